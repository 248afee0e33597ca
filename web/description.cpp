// The window's description as the page reads it, written as JSON when the
// page is made (tools/make_page.py puts it into the page): every control
// with its place, kind, command, caption, font, tab order, screen-reader
// texts, label and glyph, and the window's constants.
//   velmora_page_description.js OUT.json
#include <cstdio>
#include <string>
#include <vector>

#include "contrast.h"
#include "conversion_command.h"
#include "form.h"
#include "glyph_shapes.h"
#include "json_string.h"

namespace {

using velmora::FieldId;
namespace form = velmora::form;
using velmora::JsonString;

// Unicode's last code point.
constexpr char32_t kLastCodePoint = 0x10FFFF;

// An object of the members given, each a key and its JSON text.
std::string Object(std::initializer_list<std::pair<const char*, std::string>> members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ",";
    out += JsonString(key) + ":" + value;
  }
  return out + "}";
}

std::string Array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& item : items) {
    if (out.size() > 1) out += ",";
    out += item;
  }
  return out + "]";
}

std::string Number(int n) { return std::to_string(n); }

std::string FontOf(const form::Font& font) {
  const char* face = font.face == form::Face::Serif       ? "serif"
                     : font.face == form::Face::SansSerif ? "sans"
                                                          : "sans-cjk";
  return Object({{"face", JsonString(face)}, {"pixels", Number(font.pixels)}});
}

std::string RgbOf(form::Rgb rgb) { return Array({Number(rgb.red), Number(rgb.green), Number(rgb.blue)}); }

std::string Description() {
  std::vector<std::string> controls;
  const char* kinds[] = {"speed-button", "label", "edit", "link", "picture"};
  const char* commands[] = {"none", "convert", "clear", "open-site"};
  for (const form::Control& c : form::Controls()) {
    const auto [left, top, width, height] = c.rect;
    controls.push_back(Object({{"kind", JsonString(kinds[int(c.kind)])},
                               {"name", JsonString(c.name)},
                               {"command", JsonString(commands[int(c.command)])},
                               {"rect", Array({Number(left), Number(top), Number(width), Number(height)})},
                               {"caption", JsonString(form::CaptionOf(c))},
                               {"font", FontOf(c.font.value_or(form::kWindowFont))},
                               {"tabOrder", Number(c.tabOrder)},
                               {"accessibleName", JsonString(form::AccessibleName(c))},
                               {"accessibleDescription", JsonString(form::AccessibleDescription(c))},
                               {"labels", JsonString(c.labels)},
                               {"glyph", c.glyph ? Number(int(*c.glyph)) : "null"},
                               {"glyphInk", c.glyph ? RgbOf(form::GlyphInk(*c.glyph)) : "null"}}));
  }
  // The edits that show the conversion's fields, in the order the module's
  // conversion takes their texts.
  std::vector<std::string> fields;
  for (FieldId field : {FieldId::DbmInput, FieldId::WattResult, FieldId::WattInput, FieldId::DbmResult}) {
    fields.push_back(JsonString(form::EditFor(field).name));
  }
  // The characters the key filter passes whatever the separator, so that
  // the page takes them before it knows its language's.
  std::vector<std::string> alwaysAccepted;
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    if (form::IsAcceptedWhateverTheSeparator(c)) alwaysAccepted.push_back(Number(int(c)));
  }
  return Object({{"title", JsonString(form::kTitle)},
                 {"clientWidth", Number(form::kClientWidth)},
                 {"clientHeight", Number(form::kClientHeight)},
                 {"glyphPixels", Number(form::kGlyphPixels)},
                 {"glyphCaptionGap", Number(form::kGlyphCaptionGap)},
                 {"linkInk", RgbOf(form::kLinkInk)},
                 {"linkMargin", Number(form::kLinkMargin)},
                 {"siteAddress", JsonString(form::SiteAddress())},
                 {"linkTooltip", JsonString(form::LinkTooltip())},
                 {"tooltipPauseMs", Number(form::kTooltipPauseMs)},
                 {"tooltipShowMs", Number(form::kTooltipShowMs)},
                 {"textContrast", std::to_string(form::kTextContrast)},
                 {"graphicContrast", std::to_string(form::kGraphicContrast)},
                 {"acceptedWhateverTheSeparator", Array(alwaysAccepted)},
                 {"controls", Array(controls)},
                 {"fields", Array(fields)}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: velmora_page_description OUT.json\n", stderr);
    return 64;
  }
  const std::string text = Description() + "\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (!(out && std::fclose(out) == 0 && written)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
