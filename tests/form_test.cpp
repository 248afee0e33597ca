// The window's description holds together: every front end builds its
// window from it and looks controls up by the names it gives.
#include "form.h"

#include "box_text.h"
#include "contrast.h"
#include "embedded_image.h"
#include "glyph_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora::form {
namespace {

// Both halves must hold for lookup by name to work: insert reports false on a repeated name, and
// the addresses are compared, so ControlNamed has to hand back the very element Controls() yields,
// not an equal copy.
TEST(Form, NamesAreUniqueAndFoundByName) {
  std::set<std::string> names;
  for (const Control& c : Controls()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_EQ(&ControlNamed(c.name), &c) << c.name;
  }
}

// A negative tabOrder marks a control that stays out of the tab order. The equality in the loop
// works both ways: an edit without an order fails, and so does a label or button that has one.
TEST(Form, TheFourEditsAloneTakeTheKeyboardInTabOrder) {
  std::set<int> orders;
  for (const Control& c : Controls()) {
    EXPECT_EQ(c.tabOrder >= 0, c.kind == Kind::Edit) << c.name;
    if (c.tabOrder >= 0) orders.insert(c.tabOrder);
  }
  // The orders have to run from 0 to 3 with no gap. Two edits sharing a number would collapse in
  // the set, so four edits numbered 0, 1, 1, 3 leave {0, 1, 3} and fail.
  EXPECT_EQ(orders, (std::set<int>{0, 1, 2, 3}));
}

TEST(Form, EachLabelledControlIsAnEdit) {
  int labelled = 0;
  for (const Control& c : Controls()) {
    // An empty string, not a null pointer, says that a control labels nothing: the first character
    // is read here, so a control table entry must give labels a string even when it has nothing to
    // name.
    if (!*c.labels) continue;
    EXPECT_EQ(c.kind, Kind::Label) << c.name;
    EXPECT_EQ(ControlNamed(c.labels).kind, Kind::Edit) << c.name;
    ++labelled;
  }
  // Without this count the loop would pass with no check made if each labels string were empty.
  EXPECT_EQ(labelled, 4);
}

// Screen readers say a field's label where they would say its name: each
// label carries its edit's name, and no two edits share one.
TEST(Form, EachLabelIsNamedAsTheEditItLabels) {
  std::set<std::string> names;
  for (const Control& c : Controls()) {
    if (!*c.labels) continue;
    EXPECT_EQ(AccessibleName(c), AccessibleName(ControlNamed(c.labels))) << c.name;
    // The visible caption will not do as the spoken name, because captions repeat: Label1 and
    // Label3 both show "Dbm:", one beside the input and one beside the result.
    EXPECT_NE(AccessibleName(c), CaptionOf(c)) << c.name;
    EXPECT_TRUE(names.insert(AccessibleName(c)).second) << c.name;
  }
  EXPECT_EQ(names, (std::set<std::string>{"Dbm 输入", "Dbw 结果", "Dbw 输入", "Dbm 结果"}));
}

// The three texts are matched by position and share one type, so a row with two of them swapped
// still compiles and shows up only as a failing test.
struct Shown {
  const char* name;
  std::string caption, accessibleName, accessibleDescription;
  Command command;
};

class ControlShows : public ::testing::TestWithParam<Shown> {};

// What each control shows, what screen readers call it and say of it, and
// what a click on it runs.
TEST_P(ControlShows, ItsCaptionNamesAndCommand) {
  const Control& c = ControlNamed(GetParam().name);
  EXPECT_EQ(CaptionOf(c), GetParam().caption);
  EXPECT_EQ(AccessibleName(c), GetParam().accessibleName);
  EXPECT_EQ(AccessibleDescription(c), GetParam().accessibleDescription);
  EXPECT_EQ(c.command, GetParam().command);
}

// Held as a std::string so that the rows below can append it to a literal. It is defined above
// them because objects in one source file are initialised from top to bottom. SiteAddress()
// therefore runs before main and cannot count on the dynamically initialised globals of another
// source file.
const std::string kSite = SiteAddress();
// The two arrow buttons have no caption, so their spoken names must come from elsewhere than
// CaptionOf; for SpeedButton3 and SpeedButton4 the two texts agree. The lambda turns the row's
// name into part of the test's name, which GoogleTest requires to be unique within the suite and
// made of letters and digits, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlShows,
    ::testing::Values(Shown{"SpeedButton1", "", "转换（上行箭头）", kConvertsDescription, Command::Convert},
                      Shown{"SpeedButton2", "", "转换（下行箭头）", kConvertsDescription, Command::Convert},
                      Shown{"SpeedButton3", "转换", "转换", kConvertsDescription, Command::Convert},
                      Shown{"SpeedButton4", "清除", "清除", "清空全部四个数值框", Command::Clear},
                      Shown{"Label1", "Dbm:", "Dbm 输入", "", Command::None},
                      Shown{"Label2", "Dbw:", "Dbw 输入", "", Command::None},
                      Shown{"Label3", "Dbm:", "Dbm 结果", "", Command::None},
                      Shown{"Label4", "Dbw:", "Dbw 结果", "", Command::None},
                      Shown{"lablogin", kSite, kSite, "在浏览器中打开 " + kSite, Command::OpenSite},
                      Shown{"Image1", "", "Velmora 标志", "在浏览器中打开 " + kSite, Command::OpenSite},
                      Shown{"Edt_M_MtoW", "", "Dbm 输入", "要换算为瓦特的 Dbm 数值", Command::None},
                      Shown{"Edt_W_MtoW", "", "Dbw 结果", "由 Dbm 换算得到的功率，单位为瓦特", Command::None},
                      Shown{"Edt_W_WtoM", "", "Dbw 输入", "要换算为 Dbm 的功率，单位为瓦特", Command::None},
                      Shown{"Edt_M_WtoM", "", "Dbm 结果", "由瓦特换算得到的 Dbm 数值", Command::None}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters beyond the keyboard: input, result, input, result is also the order in which
// HeldFields below lays out its four texts. EXPECT_STREQ compares the characters of the names;
// EXPECT_EQ on two const char* would compare addresses.
TEST(Form, TheEditsInTabOrderShowTheFieldsInTheirOrder) {
  std::vector<std::string> names;
  for (const Control* c : EditsInTabOrder()) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}));
  EXPECT_STREQ(EditFor(FieldId::DbmInput).name, "Edt_M_MtoW");
  EXPECT_STREQ(EditFor(FieldId::WattResult).name, "Edt_W_MtoW");
  EXPECT_STREQ(EditFor(FieldId::WattInput).name, "Edt_W_WtoM");
  EXPECT_STREQ(EditFor(FieldId::DbmResult).name, "Edt_M_WtoM");
  EXPECT_STREQ(TheOne(Kind::Link).name, "lablogin");
  EXPECT_STREQ(TheOne(Kind::Picture).name, "Image1");
}

// Each entry of written pairs a control's name with the text put into it. The spoken sentence uses
// the accessible name instead, so "Edt_W_MtoW" is heard as "Dbw 结果".
struct Notification {
  const char* name;
  std::vector<Written> written;
  std::string said;
};

class ConversionNotificationOf : public ::testing::TestWithParam<Notification> {};

// Each field the run wrote, by its name with its text, in the run's order.
TEST_P(ConversionNotificationOf, NamesEachWrittenFieldWithItsText) {
  EXPECT_EQ(ConversionNotification(GetParam().written), GetParam().said);
}

// An empty run gives an empty string. Entries are joined by the full-width comma with no space and
// none after the last. An input field is named in the same way as a result when the run itself
// rewrote it, as the clamped row shows.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConversionNotificationOf,
    ::testing::Values(Notification{"Nothing", {}, ""},
                      Notification{"OneResult", {{"Edt_W_MtoW", "5.01187233627272"}}, "Dbw 结果 5.01187233627272"},
                      Notification{"BothResults",
                                   {{"Edt_W_MtoW", "5.01187233627272"}, {"Edt_M_WtoM", "36.9897000433602"}},
                                   "Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602"},
                      Notification{"TheClampedInput", {{"Edt_M_MtoW", "9999"}}, "Dbm 输入 9999"}),
    [](const auto& info) { return std::string(info.param.name); });

// The equality checks both directions: a speed button lacking its glyph fails as well as another
// kind of control carrying one.
TEST(Form, SpeedButtonsAloneHaveGlyphs) {
  for (const Control& c : Controls()) EXPECT_EQ(c.glyph.has_value(), c.kind == Kind::SpeedButton) << c.name;
}

TEST(Form, EveryControlLiesInTheClientArea) {
  for (const Control& c : Controls()) {
    EXPECT_GE(c.rect.left, 0) << c.name;
    EXPECT_GE(c.rect.top, 0) << c.name;
    // left + width is the first column past the control, so a control that ends exactly at the
    // client area's edge passes; the same holds for the bottom edge below.
    EXPECT_LE(c.rect.left + c.rect.width, kClientWidth) << c.name;
    EXPECT_LE(c.rect.top + c.rect.height, kClientHeight) << c.name;
  }
}

// The character arrives as a code point, control codes included: 8 is Backspace, 13 Enter and 22
// Ctrl+V. The separator is part of the row because the answer for a comma or a point depends on
// it.
struct Character {
  const char* name;
  char32_t c;
  char32_t separator;
  bool accepted;
};

class KeyFilter : public ::testing::TestWithParam<Character> {};

TEST_P(KeyFilter, PassesBackspaceSignsDigitsAndTheSeparator) {
  EXPECT_EQ(IsAcceptedCharacter(GetParam().c, GetParam().separator), GetParam().accepted);
}

// Of the signs only the minus passes; a plus is refused. The point has no special standing: under
// a comma separator it is refused just as the comma is under a point. A digit means '0' to '9', so
// the full-width one, U+FF11, is refused although Unicode classes it as a digit.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyFilter,
    ::testing::Values(Character{"Backspace", 8, U'.', true}, Character{"Minus", U'-', U'.', true},
                      Character{"Point", U'.', U'.', true}, Character{"Zero", U'0', U'.', true},
                      Character{"Nine", U'9', U'.', true}, Character{"CommaUnderAPoint", U',', U'.', false},
                      Character{"CommaUnderAComma", U',', U',', true}, Character{"PointUnderAComma", U'.', U',', true},
                      Character{"Letter", U'a', U'.', false}, Character{"Plus", U'+', U'.', false},
                      Character{"Space", U' ', U'.', false}, Character{"Enter", 13, U'.', false},
                      Character{"CtrlV", 22, U'.', false}, Character{"FullWidthDigit", U'\uFF11', U'.', false}),
    [](const auto& info) { return std::string(info.param.name); });

// These rows carry no separator, since the function under test is not told one. It has to say yes
// only to what needs no knowledge of the setting, hence the false for a comma and for the Arabic
// separator U+066B, both of which pass elsewhere when they are the separator.
struct AlwaysAccepted {
  const char* name;
  char32_t c;
  bool accepted;
};

class KeyFilterWhateverTheSeparator : public ::testing::TestWithParam<AlwaysAccepted> {};

// A comma or any other separator passes only where it is the separator.
TEST_P(KeyFilterWhateverTheSeparator, PassesBackspaceSignsDigitsAndThePointAlone) {
  EXPECT_EQ(IsAcceptedWhateverTheSeparator(GetParam().c), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Characters, KeyFilterWhateverTheSeparator,
                         ::testing::Values(AlwaysAccepted{"Backspace", 8, true}, AlwaysAccepted{"Minus", U'-', true},
                                           AlwaysAccepted{"Point", U'.', true}, AlwaysAccepted{"Zero", U'0', true},
                                           AlwaysAccepted{"Nine", U'9', true}, AlwaysAccepted{"Comma", U',', false},
                                           AlwaysAccepted{"ArabicSeparator", U'\u066B', false},
                                           AlwaysAccepted{"Letter", U'a', false}, AlwaysAccepted{"Plus", U'+', false},
                                           AlwaysAccepted{"Nul", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The integers are all in pixels and matched by position: the button's size, the glyph's side, the
// gap, the caption's size. The places in at are relative to the button's top left corner.
struct Placed {
  const char* name;
  int width, height, glyph, gap, captionWidth, captionHeight;
  bool pressed;
  SpeedButtonPlaces at;
};

class SpeedButtonPlace : public ::testing::TestWithParam<Placed> {};

// The glyph and the caption centred as one group, the press one pixel right
// and down.
TEST_P(SpeedButtonPlace, CentresTheGroup) {
  const Placed& r = GetParam();
  const SpeedButtonPlaces at =
      PlaceSpeedButton(r.width, r.height, r.glyph, r.gap, r.captionWidth, r.captionHeight, r.pressed);
  // Comparing the places as vectors makes one failure print all four numbers together.
  EXPECT_EQ(std::vector<int>({at.glyphLeft, at.glyphTop, at.captionLeft, at.captionTop}),
            std::vector<int>({r.at.glyphLeft, r.at.glyphTop, r.at.captionLeft, r.at.captionTop}));
}

// In GlyphAndCaption the group is 16 + 4 + 24 = 44 wide, so the glyph starts at (113 − 44) / 2 =
// 34, rounded down, and the caption at 34 + 16 + 4 = 54. With no caption the gap drops out: (25 −
// 16) / 2 = 4, and the caption's place is 4 + 16 = 20. At twice the density the glyph is at 69,
// not 2 × 34, because the centring is done afresh on the scaled sizes.
INSTANTIATE_TEST_SUITE_P(
    Buttons, SpeedButtonPlace,
    ::testing::Values(Placed{"ArrowAlone", 25, 19, 16, 4, 0, 0, false, {4, 1, 20, 9}},
                      Placed{"ArrowPressed", 25, 19, 16, 4, 0, 0, true, {5, 2, 21, 10}},
                      Placed{"GlyphAndCaption", 113, 25, 16, 4, 24, 13, false, {34, 4, 54, 6}},
                      Placed{"GlyphAndCaptionPressed", 113, 25, 16, 4, 24, 13, true, {35, 5, 55, 7}},
                      Placed{"AtTwiceTheDensity", 226, 50, 32, 8, 48, 26, false, {69, 9, 109, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

// The setting is UTF-8 text, while the key filter compares code points, so one character of
// several bytes must come out as a single char32_t. U+1D7CE, four bytes in UTF-8, covers the
// longest case.
struct Separator {
  const char* name;
  const char* setting;
  char32_t character;
};

class SeparatorOf : public ::testing::TestWithParam<Separator> {};

TEST_P(SeparatorOf, IsTheCharacterTheKeyFilterPasses) {
  EXPECT_EQ(SeparatorCharacter(DecimalSeparator::FromSetting(GetParam().setting)), GetParam().character);
}

// A setting of more than one character cannot be matched against a single key press; the last row
// requires the point for it, not the first of its characters.
INSTANTIATE_TEST_SUITE_P(Settings, SeparatorOf,
                         ::testing::Values(Separator{"Point", ".", U'.'}, Separator{"Comma", ",", U','},
                                           Separator{"ArabicDecimal", "\u066B", U'\u066B'},
                                           Separator{"OutsideTheBmp", "\U0001D7CE", U'\U0001D7CE'},
                                           Separator{"TwoCharactersGiveThePoint", ",,", U'.'}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields as a test holds them.
class HeldFields : public ConversionView {
 public:
  // The texts are indexed by FieldId's numeric value: Dbm input, watt result, watt input, Dbm
  // result. Reordering the enumeration would silently hand a test's input to another field, and a
  // fifth value would index past the array.
  explicit HeldFields(std::array<std::string, 4> texts) : texts_(std::move(texts)) {}
  std::string FieldText(FieldId field) override { return texts_[std::size_t(field)]; }
  // The text is stored as given, so a later FieldText in the same run sees what the run wrote, not
  // the test's original input.
  void SetFieldText(FieldId field, const std::string& text) override { texts_[std::size_t(field)] = text; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;

 private:
  std::array<std::string, 4> texts_;
};

// An errorBox of nullopt means that no box is shown, which differs from a box with empty text. The
// notification is a plain string, where empty means there is nothing to say.
struct CommandRun {
  const char* name;
  std::string dbm, watts;
  std::optional<std::string> errorBox;
  std::string notification;
};

class ConversionCommandRun : public ::testing::TestWithParam<CommandRun> {};

// A run as every window makes it: the error box's text where it failed, and
// what screen readers hear of the fields it wrote.
TEST_P(ConversionCommandRun, GivesTheErrorBoxAndTheNotification) {
  // Both results start empty, so a result named in the notification was written by this run.
  HeldFields fields({GetParam().dbm, "", GetParam().watts, ""});
  const ConversionRun run = RunConversionCommand(fields, DecimalSeparator::Dot());
  EXPECT_EQ(run.errorBox, GetParam().errorBox);
  EXPECT_EQ(run.notification, GetParam().notification);
}

// The Dbm row is converted before the watt row and the first failure ends the run. With "37" and
// "0" the watt result is already written when the logarithm of zero fails, so both an error and a
// notification come back. With "-" and "1" the first row fails, so the valid second one is never
// converted and nothing is announced. The clamped row expects just the rewritten input, with
// neither a result nor an error.
INSTANTIATE_TEST_SUITE_P(Examples, ConversionCommandRun,
                         ::testing::Values(CommandRun{"BothRows", "37", "5", std::nullopt,
                                                      "Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602"},
                                           CommandRun{"Clamped", "10000", "", std::nullopt, "Dbm 输入 9999"},
                                           CommandRun{"NothingToConvert", "", "", std::nullopt, ""},
                                           CommandRun{"AResultThenAFailure", "37", "0",
                                                      "Floating point division by zero.", "Dbw 结果 5.01187233627272"},
                                           CommandRun{"NotANumber", "-", "1",
                                                      "'-' is not a valid floating point value.", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Density {
  const char* name;
  double ratio;
  double pixelRatio;
};

class LogoPictureFor : public ::testing::TestWithParam<Density> {};

// The logo is rendered at these ratios, listed out of order here.
constexpr EmbeddedImage kLogos[] = {{2.0, 262, 90, false, nullptr},
                                    {1.0, 131, 45, false, nullptr},
                                    {3.0, 393, 135, false, nullptr},
                                    {1.5, 197, 68, false, nullptr}};

TEST_P(LogoPictureFor, IsTheSmallestMadeForAtLeastTheRatioElseTheLargest) {
  EXPECT_EQ(PictureForRatio(kLogos, GetParam().ratio).pixelRatio, GetParam().pixelRatio);
}

INSTANTIATE_TEST_SUITE_P(Ratios, LogoPictureFor,
                         ::testing::Values(Density{"Half", 0.5, 1.0}, Density{"One", 1.0, 1.0},
                                           Density{"OneAndAQuarter", 1.25, 1.5}, Density{"OneAndAHalf", 1.5, 1.5},
                                           Density{"OneAndThreeQuarters", 1.75, 2.0}, Density{"Two", 2.0, 2.0},
                                           Density{"TwoAndAHalf", 2.5, 3.0}, Density{"Three", 3.0, 3.0},
                                           Density{"ThreeAndAHalf", 3.5, 3.0}, Density{"Four", 4.0, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Contrast {
  const char* name;
  Rgb a, b;
  double ratio;  // WCAG 2's own figures, to two places
};

class ContrastOf : public ::testing::TestWithParam<Contrast> {};

// The tolerance is half a unit of the second decimal, the precision of the expected figures. The
// second check requires that it does not matter which colour is the text and which the background.
TEST_P(ContrastOf, IsWcagsRatio) {
  EXPECT_NEAR(ContrastRatio(GetParam().a, GetParam().b), GetParam().ratio, 0.005);
  EXPECT_DOUBLE_EQ(ContrastRatio(GetParam().a, GetParam().b), ContrastRatio(GetParam().b, GetParam().a));
}

// The ends of the scale are fixed by WCAG's 0.05 offset: white on black is (1 + 0.05) / (0 + 0.05)
// = 21, and a colour on itself is 1.
INSTANTIATE_TEST_SUITE_P(Colours, ContrastOf,
                         ::testing::Values(Contrast{"BlackOnWhite", {0, 0, 0}, {255, 255, 255}, 21.0},
                                           Contrast{"Same", {120, 30, 200}, {120, 30, 200}, 1.0},
                                           Contrast{"BlueOnWhite", {0, 0, 255}, {255, 255, 255}, 8.59},
                                           Contrast{"GreyOnWhite", {118, 118, 118}, {255, 255, 255}, 4.54}),
                         [](const auto& info) { return std::string(info.param.name); });

// The minimum is a contrast ratio, and kept says whether the wanted colour already reaches it
// against the background.
struct Ink {
  const char* name;
  Rgb wanted, background;
  double minimum;
  bool kept;
};

class InkOn : public ::testing::TestWithParam<Ink> {};

// A colour that already reads is kept; one that does not moves in lightness
// only as far as it must: it reaches the threshold, one step less would not.
TEST_P(InkOn, ReachesTheThresholdByTheLeastLightnessMove) {
  const Ink& row = GetParam();
  const Rgb ink = ReadableOn(row.wanted, row.background, row.minimum);
  const bool kept = ink.red == row.wanted.red && ink.green == row.wanted.green && ink.blue == row.wanted.blue;
  EXPECT_EQ(kept, row.kept);
  EXPECT_GE(ContrastRatio(ink, row.background), row.minimum);
  // The upper bound applies to a moved colour alone; a kept one may exceed the minimum by far. The
  // least move is judged by a margin of 15 percent: for a minimum of 3, the result must lie from 3
  // to just under 3.45. The margin leaves room for the jumps between colours of whole-numbered
  // channels.
  if (!row.kept) {
    EXPECT_LT(ContrastRatio(ink, row.background), row.minimum * 1.15);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, InkOn,
    ::testing::Values(Ink{"LinkOnWhiteKept", kLinkInk, {255, 255, 255}, kTextContrast, true},
                      Ink{"LinkOnBlackLightened", kLinkInk, {0, 0, 0}, kTextContrast, false},
                      Ink{"LinkOnDarkGreyLightened", kLinkInk, {42, 42, 42}, kTextContrast, false},
                      Ink{"NavyGlyphOnBlackLightened", {0, 0, 128}, {0, 0, 0}, kGraphicContrast, false},
                      Ink{"YellowOnWhiteDarkened", {255, 255, 0}, {255, 255, 255}, kGraphicContrast, false}),
    [](const auto& info) { return std::string(info.param.name); });

// most counts UTF-16 units, not characters, and includes the one unit of the "…", so a character
// outside the BMP takes up two.
struct Message {
  const char* name;
  std::u16string text;
  std::size_t most;
  std::u16string shown;
};

class BoxMessage : public ::testing::TestWithParam<Message> {};

// In "ab", U+1F600, "defghij" the third unit is the first half of the pair; it is dropped, leaving
// "ab…hij", one unit below the limit. A cut pair at the tail loses its second half in the same
// way. With 499 units before the mark and 500 after it in the last row, the odd unit goes to the
// tail.
TEST_P(BoxMessage, IsShortenedInTheMiddleWithoutSplittingAPair) {
  EXPECT_EQ(ShownMessage(GetParam().text, GetParam().most), GetParam().shown);
}

// U+1F600 is the pair D83D DE00. With 7 units at most, 3 are kept before the
// "…" and 3 after it.
INSTANTIATE_TEST_SUITE_P(
    Messages, BoxMessage,
    ::testing::Values(Message{"ShortKept", u"abcdefg", 7, u"abcdefg"},
                      Message{"LongShortened", u"abcdefghij", 7, u"abc\u2026hij"},
                      Message{"PairAtTheHeadLeftOut", u"ab\U0001F600defghij", 7, u"ab\u2026hij"},
                      Message{"PairAtTheTailLeftOut", u"abcdefg\U0001F600ij", 7, u"abc\u2026ij"},
                      Message{"PairsWholeKept", u"a\U0001F600defg\U0001F600j", 7, u"a\U0001F600\u2026\U0001F600j"},
                      Message{"BoxSizeKept", std::u16string(kShownMessageUnits, u'7'), kShownMessageUnits,
                              std::u16string(kShownMessageUnits, u'7')},
                      Message{"BoxSizeShortened", std::u16string(kShownMessageUnits + 1, u'7'), kShownMessageUnits,
                              std::u16string(499, u'7') + u"\u2026" + std::u16string(500, u'7')}),
    [](const auto& info) { return std::string(info.param.name); });

struct Wrapped {
  const char* name;
  std::u16string text;
  int most;  // in units of one character's width
  std::u16string broken;
};

class WideWords : public ::testing::TestWithParam<Wrapped> {};

// Every character one unit wide, a surrogate pair too.
int Characters(std::u16string_view text) {
  int n = 0;
  // The second half of a pair, DC00 to DFFF, adds nothing, so the first half already carries the
  // pair's whole width. A prefix that ends inside a pair therefore measures the same as one that
  // includes it, and the width alone cannot keep BrokenToWidth from splitting there.
  for (char16_t unit : text) n += (unit < 0xDC00 || unit > 0xDFFF) ? 1 : 0;
  return n;
}

// Words end at a space or a tab, and the limit applies to each word, not to the line: "ab cd ef"
// stays whole at a width of 2. Breaking between words is not done here.
TEST_P(WideWords, AreBrokenAfterTheLastCharacterThatFits) {
  EXPECT_EQ(BrokenToWidth(GetParam().text, Characters, GetParam().most, u"\n"), GetParam().broken);
}

// At width 4, "abcdef" breaks into "abcd" and "ef" while its neighbours and the tab stay as they
// are. At width 0 each piece still takes one character, without which the breaking could never
// advance. In the last row the "…" counts as an ordinary character of the word: 400, then 99 + 1 +
// 300 = 400, then the remaining 200.
INSTANTIATE_TEST_SUITE_P(
    Words, WideWords,
    ::testing::Values(Wrapped{"NarrowWordsKept", u"ab cd ef", 2, u"ab cd ef"},
                      Wrapped{"OneWideWord", u"abcdefg", 3, u"abc\ndef\ng"},
                      Wrapped{"WideWordAmongNarrowOnes", u"ab abcdef\tcd", 4, u"ab abcd\nef\tcd"},
                      Wrapped{"PairNeverSplit", u"ab\U0001F600cd", 3, u"ab\U0001F600\ncd"},
                      Wrapped{"NothingFitsOneCharacterALine", u"abc", 0, u"a\nb\nc"},
                      Wrapped{"ShortenedHugeMessage", std::u16string(499, u'7') + u"\u2026" + std::u16string(500, u'7'),
                              400,
                              std::u16string(400, u'7') + u"\n" + std::u16string(99, u'7') + u"\u2026" +
                                  std::u16string(300, u'7') + u"\n" + std::u16string(200, u'7')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::form
