#include "conversion_command.h"

#include "arithmetic.h"
#include "number_text.h"

namespace velmora {

namespace {
constexpr Extended kZero = Extended::FromInt(0);
constexpr Extended kOne = Extended::FromInt(1);
constexpr Extended kThree = Extended::FromInt(3);
constexpr Extended kTen = Extended::FromInt(10);
constexpr Extended kThousand = Extended::FromInt(1000);
constexpr Extended kDbmMaximum = Extended::FromInt(9999);
constexpr Extended kDbmMinimum = Extended::FromInt(-9999);

[[noreturn]] void StopAfterMessage(ConversionView& view, std::string_view message) {
  view.ShowMessage(std::string(message));
  throw EAbort();
}
}  // namespace

// The value of a field's text as last read. Every step reads its field again;
// the number is parsed again unless the text is the very one parsed before,
// which gives the same number (the separator is the same for the whole run).
class FieldValues {
 public:
  FieldValues(ConversionView& view, const DecimalSeparator& separator) : view_(view), separator_(separator) {}
  bool IsEmpty(FieldId field) { return view_.FieldText(field).empty(); }
  Extended ValueOf(FieldId field) {
    Slot& slot = slots_[static_cast<size_t>(field)];
    std::string text = view_.FieldText(field);
    if (!slot.parsed || text != slot.text) {
      slot.value = NumberFromText(text, separator_);
      slot.text = std::move(text);
      slot.parsed = true;
    }
    return slot.value;
  }

 private:
  struct Slot {
    bool parsed = false;
    std::string text;
    Extended value;
  };
  ConversionView& view_;
  const DecimalSeparator& separator_;
  Slot slots_[4];
};

void RunConversion(ConversionView& view, const DecimalSeparator& separator) {
  using enum FieldId;
  FieldValues fields(view, separator);
  auto isEmpty = [&](FieldId field) { return fields.IsEmpty(field); };
  auto valueOf = [&](FieldId field) { return fields.ValueOf(field); };

  if (isEmpty(DbmInput) && isEmpty(WattInput)) StopAfterMessage(view, kMsgInputRequired);

  if (!isEmpty(DbmInput) && valueOf(DbmInput) > kDbmMaximum) {
    view.SetFieldText(DbmInput, "9999");
    StopAfterMessage(view, kMsgDbmAboveMaximum);
  }
  if (!isEmpty(DbmInput) && valueOf(DbmInput) < kDbmMinimum) {
    view.SetFieldText(DbmInput, "-9999");
    StopAfterMessage(view, kMsgDbmBelowMinimum);
  }

  // The dBm value goes through a 64-bit double before any arithmetic.
  double dbmValue = 0;
  if (!isEmpty(DbmInput)) dbmValue = valueOf(DbmInput).ToDouble();

  if (!isEmpty(DbmInput)) {
    const Extended dbm = Extended::FromDouble(dbmValue);
    if (valueOf(DbmInput) >= kZero) {
      const Extended x = dbm / kTen - kThree;
      view.SetFieldText(WattResult, NumberToText(RaisePower(kTen, x), separator));
    } else {
      const Extended x = dbm.Abs() / kTen + kThree;
      view.SetFieldText(WattResult, NumberToText(kOne / RaisePower(kTen, x), separator));
    }
  }

  // The watt input stays in extended precision throughout.
  if (!isEmpty(WattInput)) {
    if (valueOf(WattInput) >= kZero) {
      const Extended w = valueOf(WattInput);
      const Extended d = DecimalLogarithm(w * kThousand) * kTen;
      view.SetFieldText(DbmResult, NumberToText(d, separator));
    } else {
      view.ShowMessage(std::string(kMsgNegativeWatts));
    }
  }
}

}  // namespace velmora
