// The page's module: the key filter, a conversion's steps in order, the box
// rule, the glyphs' coverage, the logo's picture for a density and the
// readable ink, each one exported function (page.js loads the module with
// no run-time script of its own).
//
// Texts come in through the module's input buffer (velmora_input) as UTF-8,
// or UTF-16 where the rule counts UTF-16 units; an answer stays in the
// module's answer buffer until the next call, its size in bytes given by
// velmora_answer_size.
#include <cstdint>
#include <cstring>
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

#define VELMORA_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

using velmora::FieldId;
namespace form = velmora::form;
using velmora::JsonString;

std::vector<char> input;
std::string answer;

// The fields as the page holds them; the run's writes and messages are kept
// in their order as JSON, to be shown one box at a time as the window shows
// them.
class PageFields : public velmora::ConversionView {
 public:
  explicit PageFields(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  std::string FieldText(FieldId field) override { return texts_[std::size_t(field)]; }
  void SetFieldText(FieldId field, const std::string& text) override {
    texts_[std::size_t(field)] = text;
    Step() += "{\"field\":" + JsonString(form::EditFor(field).name) + ",\"text\":" + JsonString(text) + "}";
  }
  void ShowMessage(const std::string& text) override { Step() += "{\"message\":" + JsonString(text) + "}"; }
  std::string steps = "[";

 private:
  std::string& Step() { return steps.size() > 1 ? steps += "," : steps; }
  std::vector<std::string> texts_;  // by FieldId
};

// Rgb as 0xRRGGBB, the page's way of passing a colour.
form::Rgb RgbOf(std::uint32_t packed) {
  return {std::uint8_t(packed >> 16), std::uint8_t(packed >> 8), std::uint8_t(packed)};
}

}  // namespace

// Room for `bytes` of input, valid until the next call.
VELMORA_EXPORT("velmora_input") char* Input(std::size_t bytes) {
  input.resize(bytes);
  return input.data();
}

VELMORA_EXPORT("velmora_answer_size") std::size_t AnswerSize() { return answer.size(); }

// The arithmetic's mode, once, before the first conversion.
VELMORA_EXPORT("velmora_start") void Start() { velmora::fpu::Initialise(velmora::fpu::kArithmeticMode); }

// Whether the key filter lets `character` through while the input's
// `separatorBytes` (the page's setting, UTF-8) are the decimal separator.
VELMORA_EXPORT("velmora_accepts") bool Accepts(std::uint32_t character, std::size_t separatorBytes) {
  const velmora::DecimalSeparator separator = velmora::DecimalSeparator::FromSetting({input.data(), separatorBytes});
  return form::IsAcceptedCharacter(char32_t(character), form::SeparatorCharacter(separator));
}

// One run of the conversion command over the input: the sizes of five
// texts (32-bit words), then the texts one after another: the four fields'
// in the description's field order and the separator. The answer is JSON:
// the steps in order, the error box's text or null, and what screen readers
// are told.
VELMORA_EXPORT("velmora_convert") const char* Convert() {
  constexpr int kTexts = 5;
  std::uint32_t sizes[kTexts];
  std::memcpy(sizes, input.data(), sizeof sizes);
  std::vector<std::string> texts;
  std::size_t at = sizeof sizes;
  for (const std::uint32_t size : sizes) {
    texts.emplace_back(input.data() + at, size);
    at += size;
  }
  const velmora::DecimalSeparator separator = velmora::DecimalSeparator::FromSetting(texts.back());
  texts.pop_back();
  PageFields fields(std::move(texts));
  const form::ConversionRun run = form::RunConversionCommand(fields, separator);
  answer = "{\"steps\":" + fields.steps + "],\"error\":" + (run.errorBox ? JsonString(*run.errorBox) : "null") +
           ",\"notification\":" + JsonString(run.notification) + "}";
  return answer.data();
}

// What a box shows of the input's `units` UTF-16 units (a page's texts are
// UTF-16, as the rule counts them); the answer is UTF-16 too.
VELMORA_EXPORT("velmora_shown_message") const char* ShownMessage(std::size_t units) {
  const std::u16string shown = form::ShownMessage({reinterpret_cast<const char16_t*>(input.data()), units});
  answer.assign(reinterpret_cast<const char*>(shown.data()), shown.size() * sizeof(char16_t));
  return answer.data();
}

// The glyph sampled at the centres of a square of `side` device pixels, row
// by row: 1 where it covers the pixel, else 0.
VELMORA_EXPORT("velmora_glyph_coverage") const char* GlyphCoverage(int glyph, int side) {
  answer.clear();
  for (const bool covered : form::GlyphPixels(form::Glyph(glyph), side)) answer += char(covered);
  return answer.data();
}

// Which of the logo's pictures, made for the input's `count` ratios
// (doubles), is drawn at `ratio` device pixels per pixel.
VELMORA_EXPORT("velmora_logo_for") int LogoFor(int count, double ratio) {
  std::vector<EmbeddedImage> pictures;
  for (int i = 0; i < count; ++i) {
    pictures.push_back({reinterpret_cast<const double*>(input.data())[i], 0, 0, false, nullptr});
  }
  return int(&PictureForRatio(pictures, ratio) - pictures.data());
}

// `wanted` as it reads on `background` (both 0xRRGGBB) with at least `minimum`
// contrast: lighter on a dark background, darker on a light one.
VELMORA_EXPORT("velmora_readable_on")
std::uint32_t ReadableOn(std::uint32_t wanted, std::uint32_t background, double minimum) {
  const form::Rgb ink = form::ReadableOn(RgbOf(wanted), RgbOf(background), minimum);
  return std::uint32_t(ink.red) << 16 | std::uint32_t(ink.green) << 8 | ink.blue;
}
