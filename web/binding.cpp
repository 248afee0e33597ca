// The page's view of the window's description and of the conversion command,
// for page.js: the description, the key filter, a conversion's steps in
// order, the box rule, the glyphs' coverage and the logo's picture for a
// density, each
// through one function of the module. Texts cross as UTF-8, answers as JSON.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "box_text.h"
#include "contrast.h"
#include "conversion_command.h"
#include "embedded_image.h"
#include "form.h"
#include "fpu.h"
#include "glyph_shapes.h"
#include "json_string.h"

namespace {

using velmora::FieldId;
namespace form = velmora::form;

// JSON written by hand: the module stays small (a JSON library was most of it).
std::string Quoted(std::string_view text) {
  std::string out;
  velmora::AppendJsonString(out, text);
  return out;
}

// An object of the members given, each a key and its JSON text.
std::string Object(std::initializer_list<std::pair<const char*, std::string>> members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ",";
    out += Quoted(key) + ":" + value;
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

const char* EditOf(FieldId field) { return form::EditFor(field).name; }

std::string FontOf(const form::Font& font) {
  const char* face = font.face == form::Face::Serif ? "serif" : font.face == form::Face::SansSerif ? "sans" : "sans-cjk";
  return Object({{"face", Quoted(face)}, {"pixels", Number(font.pixels)}});
}

std::string RgbOf(form::Rgb rgb) { return Array({Number(rgb.red), Number(rgb.green), Number(rgb.blue)}); }

// Every control with what the page needs of it, and the window's constants.
std::string Description() {
  std::vector<std::string> controls;
  const char* kinds[] = {"speed-button", "label", "edit", "link", "picture"};
  const char* commands[] = {"none", "convert", "clear", "open-site"};
  for (const form::Control& c : form::Controls()) {
    const auto [left, top, width, height] = c.rect;
    controls.push_back(Object({{"kind", Quoted(kinds[int(c.kind)])},
                               {"name", Quoted(c.name)},
                               {"command", Quoted(commands[int(c.command)])},
                               {"rect", Array({Number(left), Number(top), Number(width), Number(height)})},
                               {"caption", Quoted(form::CaptionOf(c))},
                               {"font", FontOf(c.font.value_or(form::kWindowFont))},
                               {"tabOrder", Number(c.tabOrder)},
                               {"accessibleName", Quoted(form::AccessibleName(c))},
                               {"accessibleDescription", Quoted(form::AccessibleDescription(c))},
                               {"labels", Quoted(c.labels)},
                               {"glyph", c.glyph ? Number(int(*c.glyph)) : "null"},
                               {"glyphInk", c.glyph ? RgbOf(form::GlyphInk(*c.glyph)) : "null"}}));
  }
  // The edits that show the conversion's fields, in the order convert()
  // takes their texts.
  std::vector<std::string> fields;
  for (FieldId field : {FieldId::DbmInput, FieldId::WattResult, FieldId::WattInput, FieldId::DbmResult}) {
    fields.push_back(Quoted(EditOf(field)));
  }
  return Object({{"title", Quoted(form::kTitle)},
                 {"clientWidth", Number(form::kClientWidth)},
                 {"clientHeight", Number(form::kClientHeight)},
                 {"glyphPixels", Number(form::kGlyphPixels)},
                 {"glyphCaptionGap", Number(form::kGlyphCaptionGap)},
                 {"linkInk", RgbOf(form::kLinkInk)},
                 {"linkMargin", Number(form::kLinkMargin)},
                 {"siteAddress", Quoted(form::SiteAddress())},
                 {"linkHint", Quoted(form::LinkHint())},
                 {"hintPauseMs", Number(form::kHintPauseMs)},
                 {"hintShowMs", Number(form::kHintShowMs)},
                 {"textContrast", std::to_string(form::kTextContrast)},
                 {"graphicContrast", std::to_string(form::kGraphicContrast)},
                 {"controls", Array(controls)},
                 {"fields", Array(fields)}});
}

// Whether the key filter lets `character` through while `separator` (the
// page's setting, UTF-8) is the decimal separator.
bool Accepts(int character, const std::string& separator) {
  const velmora::DecimalSeparator decimal = velmora::DecimalSeparator::FromSetting(separator);
  return form::IsAcceptedCharacter(char32_t(character), form::SeparatorCharacter(decimal));
}

// The fields as the page holds them; the run's writes and messages are kept
// in their order, to be shown one box at a time as the window shows them.
class PageFields : public velmora::ConversionView {
 public:
  explicit PageFields(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  std::string FieldText(FieldId field) override { return texts_[std::size_t(field)]; }
  void SetFieldText(FieldId field, const std::string& text) override {
    texts_[std::size_t(field)] = text;
    steps_.push_back(Object({{"field", Quoted(EditOf(field))}, {"text", Quoted(text)}}));
  }
  void ShowMessage(const std::string& text) override { steps_.push_back(Object({{"message", Quoted(text)}})); }
  std::vector<std::string> steps_;

 private:
  std::vector<std::string> texts_;  // by FieldId
};

// One run of the conversion command over the four fields' texts with
// `separator`: its steps in order, the error box's text or null, and what
// screen readers are told.
std::string Convert(const std::string& dbmInput, const std::string& wattResult, const std::string& wattInput,
                    const std::string& dbmResult, const std::string& separator) {
  PageFields fields({dbmInput, wattResult, wattInput, dbmResult});
  const velmora::DecimalSeparator decimal = velmora::DecimalSeparator::FromSetting(separator);
  const form::ConversionRun run = form::RunConversionCommand(fields, decimal);
  return Object({{"steps", Array(fields.steps_)},
                 {"error", run.errorBox ? Quoted(*run.errorBox) : "null"},
                 {"news", Quoted(run.news)}});
}

// What a box shows of `message`.
// (A page's texts are UTF-16, as the rule counts them.)
std::u16string ShownMessage(const std::u16string& message) { return form::ShownMessage(message); }

// The glyph sampled at the centres of a square of `side` device pixels, row
// by row: 1 where it covers the pixel.
std::string GlyphCoverage(int glyph, int side) {
  std::string covered;
  for (const bool c : form::GlyphPixels(form::Glyph(glyph), side)) covered += c ? '1' : '0';
  return covered;
}

// `wanted` as it reads on `ground` (both [red, green, blue]) with at least
// `minimum` contrast: lighter on a dark ground, darker on a light one.
emscripten::val ReadableOn(const emscripten::val& wanted, const emscripten::val& ground, double minimum) {
  auto rgb = [](const emscripten::val& c) {
    return form::Rgb{std::uint8_t(c[0].as<int>()), std::uint8_t(c[1].as<int>()), std::uint8_t(c[2].as<int>())};
  };
  const form::Rgb ink = form::ReadableOn(rgb(wanted), rgb(ground), minimum);
  emscripten::val answer = emscripten::val::array();
  answer.call<void>("push", int(ink.red), int(ink.green), int(ink.blue));
  return answer;
}

// Which of the logo's pictures, made for the ratios `madeFor` (an array), is
// drawn at `ratio` device pixels per pixel.
int LogoFor(const emscripten::val& madeFor, double ratio) {
  std::vector<EmbeddedImage> pictures;
  const int count = madeFor["length"].as<int>();
  for (int i = 0; i < count; ++i) pictures.push_back({madeFor[i].as<double>(), 0, 0, false, nullptr});
  return int(&PictureForRatio(pictures, ratio) - pictures.data());
}

// The arithmetic's mode, once, before the first conversion.
const bool kArithmeticReady = [] {
  velmora::fpu::Initialise(velmora::fpu::kArithmeticMode);
  return true;
}();

}  // namespace

EMSCRIPTEN_BINDINGS(velmora) {
  emscripten::function("description", &Description);
  emscripten::function("accepts", &Accepts);
  emscripten::function("convert", &Convert);
  emscripten::function("shownMessage", &ShownMessage);
  emscripten::function("glyphCoverage", &GlyphCoverage);
  emscripten::function("logoFor", &LogoFor);
  emscripten::function("readableOn", &ReadableOn);
}
