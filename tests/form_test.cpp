// The window's description holds together: every front end builds its
// window from it and looks controls up by the names it gives.
#include "form.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velmora::form {
namespace {

TEST(Form, NamesAreUniqueAndFoundByName) {
  std::set<std::string> names;
  for (const Control& c : Controls()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_EQ(&ControlNamed(c.name), &c) << c.name;
  }
}

TEST(Form, TheFourEditsAloneTakeTheKeyboardInTabOrder) {
  std::set<int> orders;
  for (const Control& c : Controls()) {
    EXPECT_EQ(c.tabOrder >= 0, c.kind == Kind::Edit) << c.name;
    if (c.tabOrder >= 0) orders.insert(c.tabOrder);
  }
  EXPECT_EQ(orders, (std::set<int>{0, 1, 2, 3}));
}

TEST(Form, EachLabelledControlIsAnEdit) {
  int labelled = 0;
  for (const Control& c : Controls()) {
    if (!*c.labels) continue;
    EXPECT_EQ(c.kind, Kind::Label) << c.name;
    EXPECT_EQ(ControlNamed(c.labels).kind, Kind::Edit) << c.name;
    ++labelled;
  }
  EXPECT_EQ(labelled, 4);
}

TEST(Form, SpeedButtonsAloneHaveGlyphs) {
  for (const Control& c : Controls()) EXPECT_EQ(c.glyph.has_value(), c.kind == Kind::SpeedButton) << c.name;
}

TEST(Form, EveryControlLiesInTheClientArea) {
  for (const Control& c : Controls()) {
    EXPECT_GE(c.rect.left, 0) << c.name;
    EXPECT_GE(c.rect.top, 0) << c.name;
    EXPECT_LE(c.rect.left + c.rect.width, kClientWidth) << c.name;
    EXPECT_LE(c.rect.top + c.rect.height, kClientHeight) << c.name;
  }
}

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

INSTANTIATE_TEST_SUITE_P(Characters, KeyFilter,
                         ::testing::Values(Character{"Backspace", 8, U'.', true}, Character{"Minus", U'-', U'.', true},
                                           Character{"Point", U'.', U'.', true}, Character{"Zero", U'0', U'.', true},
                                           Character{"Nine", U'9', U'.', true},
                                           Character{"CommaUnderAPoint", U',', U'.', false},
                                           Character{"CommaUnderAComma", U',', U',', true},
                                           Character{"PointUnderAComma", U'.', U',', true},
                                           Character{"Letter", U'a', U'.', false}, Character{"Plus", U'+', U'.', false},
                                           Character{"Space", U' ', U'.', false}, Character{"Enter", 13, U'.', false},
                                           Character{"CtrlV", 22, U'.', false},
                                           Character{"FullWidthDigit", U'\uFF11', U'.', false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::form
