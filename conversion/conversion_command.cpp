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
// which gives the same number (the separator never changes during a run).
class FieldValues {
 public:
  explicit FieldValues(ConversionView& view) : view_(view) {}
  bool IsEmpty(FieldId field) { return view_.FieldText(field).empty(); }
  Extended ValueOf(FieldId field) {
    Slot& slot = slots_[static_cast<size_t>(field)];
    std::string text = view_.FieldText(field);
    if (!slot.parsed || text != slot.text) {
      slot.value = NumberFromText(text);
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
  Slot slots_[4];
};

void SpeedButton3Click(ConversionView& view) {
  using enum FieldId;
  FieldValues fields(view);
  auto isEmpty = [&](FieldId field) { return fields.IsEmpty(field); };
  auto valueOf = [&](FieldId field) { return fields.ValueOf(field); };

  if (isEmpty(Edt_M_MtoW) && isEmpty(Edt_W_WtoM)) StopAfterMessage(view, kMsgInputRequired);

  if (!isEmpty(Edt_M_MtoW) && valueOf(Edt_M_MtoW) > kDbmMaximum) {
    view.SetFieldText(Edt_M_MtoW, "9999");
    StopAfterMessage(view, kMsgDbmAboveMaximum);
  }
  if (!isEmpty(Edt_M_MtoW) && valueOf(Edt_M_MtoW) < kDbmMinimum) {
    view.SetFieldText(Edt_M_MtoW, "-9999");
    StopAfterMessage(view, kMsgDbmBelowMinimum);
  }

  // The dBm value goes through a 64-bit double before any arithmetic.
  double dbmValue = 0;
  if (!isEmpty(Edt_M_MtoW)) dbmValue = valueOf(Edt_M_MtoW).ToDouble();

  if (!isEmpty(Edt_M_MtoW)) {
    const Extended dbm = Extended::FromDouble(dbmValue);
    if (valueOf(Edt_M_MtoW) >= kZero) {
      const Extended x = dbm / kTen - kThree;
      view.SetFieldText(Edt_W_MtoW, NumberToText(RaisePower(kTen, x)));
    } else {
      const Extended x = dbm.Abs() / kTen + kThree;
      view.SetFieldText(Edt_W_MtoW, NumberToText(kOne / RaisePower(kTen, x)));
    }
  }

  // The watt input stays in extended precision throughout.
  if (!isEmpty(Edt_W_WtoM)) {
    if (valueOf(Edt_W_WtoM) >= kZero) {
      const Extended w = valueOf(Edt_W_WtoM);
      const Extended d = DecimalLogarithm(w * kThousand) * kTen;
      view.SetFieldText(Edt_M_WtoM, NumberToText(d));
    } else {
      view.ShowMessage(std::string(kMsgNegativeWatts));
    }
  }
}

}  // namespace velmora
