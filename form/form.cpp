/*
 * Holds the converter window as one constant table of controls, with the lookups and texts that
 * are derived from it. Controls refer to one another by name, so the names in the table, in its
 * labels entries and in EditFor must change together; a lookup that finds no match aborts the
 * program. A conversion runs against a recording view that forwards to the window's own view, and
 * what it recorded then becomes the screen reader notification. The last functions turn the
 * decimal separator into a code point and decide which typed characters pass.
 */
#include "form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace velmora::form {

namespace {

// clang-format off
constexpr Control kControls[] = {
    {.kind = Kind::SpeedButton, .name = "SpeedButton1", .rect = {248, 63, 25, 19}, .command = Command::Convert,
     .glyph = Glyph::ArrowRight, .accessibleName = "转换（上行箭头）", .accessibleDescription = kConvertsDescription},
    {.kind = Kind::SpeedButton, .name = "SpeedButton2", .rect = {248, 103, 25, 19}, .command = Command::Convert,
     .glyph = Glyph::ArrowRight, .accessibleName = "转换（下行箭头）", .accessibleDescription = kConvertsDescription},
    {.kind = Kind::Label, .name = "Label1", .rect = {32, 64, 32, 16}, .caption = Caption::Text, .text = "Dbm:",
     .font = kUnitFont, .labels = "Edt_M_MtoW"},
    {.kind = Kind::Label, .name = "Label2", .rect = {32, 104, 30, 16}, .caption = Caption::Text, .text = "Dbw:",
     .font = kUnitFont, .labels = "Edt_W_WtoM"},
    {.kind = Kind::Label, .name = "Label3", .rect = {288, 104, 32, 16}, .caption = Caption::Text, .text = "Dbm:",
     .font = kUnitFont, .labels = "Edt_M_WtoM"},
    {.kind = Kind::Label, .name = "Label4", .rect = {288, 64, 30, 16}, .caption = Caption::Text, .text = "Dbw:",
     .font = kUnitFont, .labels = "Edt_W_MtoW"},
    {.kind = Kind::SpeedButton, .name = "SpeedButton3", .rect = {128, 144, 113, 25}, .command = Command::Convert,
     .caption = Caption::Text, .text = "转换", .glyph = Glyph::Check, .accessibleName = "转换",
     .accessibleDescription = kConvertsDescription},
    {.kind = Kind::SpeedButton, .name = "SpeedButton4", .rect = {264, 144, 113, 25}, .command = Command::Clear,
     .caption = Caption::Text, .text = "清除", .glyph = Glyph::CurvingBack, .accessibleName = "清除",
     .accessibleDescription = "清空全部四个数值框"},
    {.kind = Kind::Link, .name = "lablogin", .rect = {368, 195, 103, 19}, .command = Command::OpenSite,
     .caption = Caption::SiteAddress, .font = kLinkFont},
    {.kind = Kind::Picture, .name = "Image1", .rect = {8, 8, 131, 45}, .command = Command::OpenSite,
     .accessibleName = "Velmora 标志"},
    {.kind = Kind::Label, .name = "Label5", .rect = {80, 199, 280, 13}, .caption = Caption::Text,
     .text = "Velmora RF tools: power converters and meters"},
    {.kind = Kind::Label, .name = "Label6", .rect = {144, 31, 337, 13}, .caption = Caption::Text,
     .text = "Velmora 射频工具：功率换算器与功率计"},
    {.kind = Kind::Edit, .name = "Edt_M_MtoW", .rect = {67, 63, 153, 19}, .tabOrder = 0, .accessibleName = "Dbm 输入",
     .accessibleDescription = "要换算为瓦特的 Dbm 数值"},
    {.kind = Kind::Edit, .name = "Edt_W_MtoW", .rect = {323, 63, 145, 19}, .tabOrder = 1, .accessibleName = "Dbw 结果",
     .accessibleDescription = "由 Dbm 换算得到的功率，单位为瓦特"},
    {.kind = Kind::Edit, .name = "Edt_W_WtoM", .rect = {67, 103, 153, 19}, .tabOrder = 2, .accessibleName = "Dbw 输入",
     .accessibleDescription = "要换算为 Dbm 的功率，单位为瓦特"},
    {.kind = Kind::Edit, .name = "Edt_M_WtoM", .rect = {323, 103, 145, 19}, .tabOrder = 3, .accessibleName = "Dbm 结果",
     .accessibleDescription = "由瓦特换算得到的 Dbm 数值"},
};
// clang-format on

}  // namespace

// The table is a constant with static storage, so this span and the control references and
// pointers returned below stay valid for the whole run.
std::span<const Control> Controls() { return kControls; }

const Control& ControlNamed(std::string_view name) {
  // Comparing a string_view with the C string compares characters, not addresses, so the caller's
  // name may live in any buffer.
  const auto* found =
      std::find_if(std::begin(kControls), std::end(kControls), [&](const Control& c) { return name == c.name; });
  if (found == std::end(kControls)) std::abort();  // a name not in the table is a fault of the caller
  return *found;
}

// The end of each name tells the row: the MtoW edits stand in the upper one (top 63), the WtoM
// edits in the lower one (top 103).
const Control& EditFor(FieldId field) {
  switch (field) {
    case FieldId::DbmInput: return ControlNamed("Edt_M_MtoW");
    case FieldId::WattResult: return ControlNamed("Edt_W_MtoW");
    case FieldId::WattInput: return ControlNamed("Edt_W_WtoM");
    case FieldId::DbmResult: return ControlNamed("Edt_M_WtoM");
  }
  std::abort();  // not a field
}

std::vector<const Control*> EditsInTabOrder() {
  std::vector<const Control*> edits;
  for (const Control& c : kControls) {
    if (c.kind == Kind::Edit) edits.push_back(&c);
  }
  // The table is in drawing order, so the tab order has to be established here. std::sort does not
  // keep equal elements in order, so each edit needs a tabOrder of its own; the table uses 0 to 3.
  std::sort(edits.begin(), edits.end(), [](const Control* a, const Control* b) { return a->tabOrder < b->tabOrder; });
  return edits;
}

// Returns the first match in the table. That is the only one for Link and Picture, but merely the
// first for a kind with several entries, such as Edit.
const Control& TheOne(Kind kind) {
  const auto* found =
      std::find_if(std::begin(kControls), std::end(kControls), [&](const Control& c) { return c.kind == kind; });
  if (found == std::end(kControls)) std::abort();  // a kind the window has none of is a fault of the caller
  return *found;
}

std::string SiteAddress() { return VELMORA_SITE_ADDRESS; }

std::string CaptionOf(const Control& control) {
  switch (control.caption) {
    case Caption::Text: return control.text;
    case Caption::SiteAddress: return SiteAddress();
    case Caption::None: break;
  }
  // The arrow buttons, the logo and the edits have no caption and get an empty string here.
  return {};
}

std::string AccessibleName(const Control& control) {
  if (control.kind == Kind::Link) return SiteAddress();
  // Tests the first character: labels is an empty string, not null, where nothing is labelled.
  // Label1 thus returns the name of Edt_M_MtoW, "Dbm 输入", while Label5 falls through to its own
  // empty accessibleName.
  if (*control.labels) return ControlNamed(control.labels).accessibleName;
  return control.accessibleName;
}

std::string AccessibleDescription(const Control& control) {
  if (control.kind == Kind::Link || control.kind == Kind::Picture) return "在浏览器中打开 " + SiteAddress();
  return control.accessibleDescription;
}

// Fields with the texts 0.001 and 30 give, for example, "Dbw 结果 0.001，Dbm 结果 30". Nothing written
// gives an empty string. Each field must be a name in the table, or the lookup aborts.
std::string ConversionNotification(std::span<const Written> written) {
  std::string notification;
  for (const Written& w : written) {
    if (!notification.empty()) notification += "，";
    notification += AccessibleName(ControlNamed(w.field)) + " " + w.text;
  }
  return notification;
}

namespace {

// The window's view of the fields, which notes each field the run wrote with
// its last text, in the order it first wrote them.
class Recorded : public ConversionView {
 public:
  // Keeps only a reference, so the view must outlive this object.
  explicit Recorded(ConversionView& view) : view_(view) {}
  std::string FieldText(FieldId field) override { return view_.FieldText(field); }
  void SetFieldText(FieldId field, const std::string& text) override {
    // The window is written first: if that call throws, the field is not recorded as written.
    view_.SetFieldText(field, text);
    const char* name = EditFor(field).name;
    const auto same =
        std::find_if(written_.begin(), written_.end(), [&](const form::Written& w) { return w.field == name; });
    if (same == written_.end()) {
      written_.push_back({name, text});
    } else {
      // A repeated write replaces the text but keeps the field's place. Writing 1 to a first
      // field, 2 to a second and 3 to the first again leaves 3, then 2.
      same->text = text;
    }
  }
  void ShowMessage(const std::string& text) override { view_.ShowMessage(text); }
  const std::vector<form::Written>& Wrote() const { return written_; }

 private:
  ConversionView& view_;
  std::vector<form::Written> written_;
};

}  // namespace

ConversionRun RunConversionCommand(ConversionView& view, const DecimalSeparator& separator) {
  // Declared outside the guarded call so that fields written before a failure are still there to
  // be announced.
  Recorded recorded(view);
  const CommandOutcome outcome = RunGuarded([&] { RunConversion(recorded, separator); });
  ConversionRun run;
  // With any other end errorBox stays without a value, which tells the caller to show no box.
  if (outcome.end == CommandOutcome::End::Failed) run.errorBox = ErrorBoxText(outcome.message);
  run.notification = ConversionNotification(recorded.Wrote());
  return run;
}

std::string LinkTooltip() { return "Go to " + SiteAddress(); }

char32_t SeparatorCharacter(const DecimalSeparator& separator) {
  // One well-formed UTF-8 character.
  const std::string_view text = separator.Text();
  // Reads the first byte unconditionally, so the separator's text must not be empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The mask strips the length bits from the lead byte. For U+066B, bytes D9 AB, length is 2 and
  // the mask 0x1F, leaving 0x19; shifting by 6 and adding the low six bits of AB, 0x2B, gives
  // 0x66B.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  // The second bound stops the loop at the end of a text shorter than its lead byte announces.
  for (std::size_t i = 1; i < length && i < text.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return c;
}

// 8 is the backspace character. Neither "e" nor "+" is in the set, so an exponent such as 1e+5
// does not pass.
bool IsAcceptedWhateverTheSeparator(char32_t c) { return c == 8 || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9'); }

// A comma passes only while it is the separator; the point passes in either case.
bool IsAcceptedCharacter(char32_t c, char32_t separator) { return c == separator || IsAcceptedWhateverTheSeparator(c); }

}  // namespace velmora::form
