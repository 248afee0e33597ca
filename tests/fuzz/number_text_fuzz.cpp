// libFuzzer target for the number texts and the conversion command.
//
// Any input text yields a number or EConvertError quoting the whole text;
// every number's text is 1 to 23 characters and reads back; the conversion
// command ends in one of its three ways; the unit is left in the arithmetic
// mode with no fault pending.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "conversion_command.h"
#include "field_set.h"
#include "number_text.h"

#include "require.h"

using namespace velmora;

namespace {

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void RequireCleanUnit() {
  Require(fpu::Mode() == fpu::kArithmeticMode, "mode restored");
  Require((fpu::FaultFlags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow)) == 0, "no pending fault");
}

void CheckText(const Extended& x, const DecimalSeparator& separator) {
  const std::string text = NumberToText(x, separator);
  const size_t count = CharacterCount(text);
  Require(count >= 1 && count <= 23, "text of 1 to 23 characters");
  if (text != "NAN" && text != "INF" && text != "-INF") {
    try {
      NumberFromText(text, separator);
    } catch (const EConvertError&) {
      Require(false, "a number's text reads back");
    }
  }
}

constexpr const char* kSeparators[] = {".", ",", "\xd9\xab", "e"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator; the rest is the text.
  const DecimalSeparator separator = DecimalSeparator::FromSetting(kSeparators[data[0] % 4]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  try {
    CheckText(NumberFromText(text, separator), separator);
  } catch (const EConvertError& failure) {
    Require(failure.Message() == "'" + std::string(text) + "' is not a valid floating point value",
            "message quotes the whole text");
  }
  RequireCleanUnit();

  // Any ten bytes as an extended number, unsupported encodings included.
  if (text.size() >= 10) {
    ExtendedBits bits;
    std::memcpy(&bits.mantissa, text.data(), 8);
    std::memcpy(&bits.signExponent, text.data() + 8, 2);
    CheckText(Extended::FromBits(bits), separator);
    RequireCleanUnit();
  }

  // The text split at its first newline into the dBm and watt inputs.
  const size_t cut = text.find('\n');
  FieldSet fields;
  fields.Preset(FieldId::DbmInput, std::string(text.substr(0, cut)));
  if (cut != std::string_view::npos) fields.Preset(FieldId::WattInput, std::string(text.substr(cut + 1)));
  RunGuarded([&] { RunConversion(fields, separator); });
  RequireCleanUnit();
  return 0;
}
