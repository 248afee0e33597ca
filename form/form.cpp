#include "form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace velmora::form {

namespace {

constexpr Control kControls[] = {
    {Kind::SpeedButton, "SpeedButton1", {248, 63, 25, 19}, Caption::None, "", {}, Glyph::ArrowRight, -1,
     "转换（上行箭头）", kConvertsDescription},
    {Kind::SpeedButton, "SpeedButton2", {248, 103, 25, 19}, Caption::None, "", {}, Glyph::ArrowRight, -1,
     "转换（下行箭头）", kConvertsDescription},
    {Kind::Label, "Label1", {32, 64, 32, 16}, Caption::Text, "Dbm:", kUnitFont, {}, -1, "", "", "Edt_M_MtoW"},
    {Kind::Label, "Label2", {32, 104, 30, 16}, Caption::Text, "Dbw:", kUnitFont, {}, -1, "", "", "Edt_W_WtoM"},
    {Kind::Label, "Label3", {288, 104, 32, 16}, Caption::Text, "Dbm:", kUnitFont, {}, -1, "", "", "Edt_M_WtoM"},
    {Kind::Label, "Label4", {288, 64, 30, 16}, Caption::Text, "Dbw:", kUnitFont, {}, -1, "", "", "Edt_W_MtoW"},
    {Kind::SpeedButton, "SpeedButton3", {128, 144, 113, 25}, Caption::Text, "转换", {}, Glyph::Check, -1, "转换",
     kConvertsDescription},
    {Kind::SpeedButton, "SpeedButton4", {264, 144, 113, 25}, Caption::Text, "清除", {}, Glyph::CurvingBack, -1,
     "清除", "清空全部四个数值框"},
    {Kind::Link, "lablogin", {368, 195, 103, 19}, Caption::SiteAddress, "", kLinkFont},
    {Kind::Picture, "Image1", {8, 8, 131, 45}, Caption::None, "", {}, {}, -1, "Velmora 标志"},
    {Kind::Label, "Label5", {80, 199, 280, 13}, Caption::Text, "Velmora RF tools: power converters and meters"},
    {Kind::Label, "Label6", {144, 31, 337, 13}, Caption::Text, "Velmora 射频工具：功率换算器与功率计"},
    {Kind::Edit, "Edt_M_MtoW", {67, 63, 153, 19}, Caption::None, "", {}, {}, 0, "Dbm 输入",
     "要换算为瓦特的 Dbm 数值"},
    {Kind::Edit, "Edt_W_MtoW", {323, 63, 145, 19}, Caption::None, "", {}, {}, 1, "Dbw 结果",
     "由 Dbm 换算得到的功率，单位为瓦特"},
    {Kind::Edit, "Edt_W_WtoM", {67, 103, 153, 19}, Caption::None, "", {}, {}, 2, "Dbw 输入",
     "要换算为 Dbm 的功率，单位为瓦特"},
    {Kind::Edit, "Edt_M_WtoM", {323, 103, 145, 19}, Caption::None, "", {}, {}, 3, "Dbm 结果",
     "由瓦特换算得到的 Dbm 数值"},
};

}  // namespace

std::span<const Control> Controls() { return kControls; }

const Control& ControlNamed(std::string_view name) {
  const auto* found = std::find_if(std::begin(kControls), std::end(kControls),
                                   [&](const Control& c) { return name == c.name; });
  if (found == std::end(kControls)) std::abort();  // a name not in the table is a fault of the caller
  return *found;
}

const Control& EditFor(FieldId field) {
  switch (field) {
    case FieldId::DbmInput: return ControlNamed("Edt_M_MtoW");
    case FieldId::WattResult: return ControlNamed("Edt_W_MtoW");
    case FieldId::WattInput: return ControlNamed("Edt_W_WtoM");
    case FieldId::DbmResult: return ControlNamed("Edt_M_WtoM");
  }
  std::abort();  // not a field
}

std::string SiteAddress() { return VELMORA_SITE_ADDRESS; }

std::string CaptionOf(const Control& control) {
  switch (control.caption) {
    case Caption::Text: return control.text;
    case Caption::SiteAddress: return SiteAddress();
    case Caption::None: break;
  }
  return {};
}

std::string AccessibleName(const Control& control) {
  if (control.kind == Kind::Link) return SiteAddress();
  if (*control.labels) return ControlNamed(control.labels).accessibleName;
  return control.accessibleName;
}

std::string AccessibleDescription(const Control& control) {
  if (control.kind == Kind::Link || control.kind == Kind::Picture) return "在浏览器中打开 " + SiteAddress();
  return control.accessibleDescription;
}

std::string ConversionNews(std::span<const Written> written) {
  std::string news;
  for (const Written& w : written) {
    if (!news.empty()) news += "，";
    news += AccessibleName(ControlNamed(w.field)) + " " + w.text;
  }
  return news;
}

std::string LinkHint() { return "Go to " + SiteAddress(); }

bool IsAcceptedCharacter(char32_t c, char32_t separator) {
  return c == 8 || c == U'-' || c == U'.' || c == separator || (c >= U'0' && c <= U'9');
}

}  // namespace velmora::form
