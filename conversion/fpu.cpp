// The arithmetic and parse modes and the fault flags, on either backend.
#include "extended.h"

namespace velmora::fpu {

#if VELMORA_SOFT_EXTENDED

void Initialise(uint16_t mode) {
  tSoftStatus = 0;
  SetMode(mode);
}

void SetMode(uint16_t mode) {
  tMode = mode;
  tReportedFaults = kAllFaults & ~mode;
}

uint16_t FaultFlags() { return tSoftStatus & kAllFaults; }

void ClearFaultFlags() { tSoftStatus &= ~(kInvalid | kZeroDivide | kOverflow); }

#else

namespace {
void LoadControlWord(uint16_t mode) {
  // The hardware keeps every fault masked; the mode's unmasked faults are
  // checked after each operation. Precision and rounding are the hardware's own.
  uint16_t cw = mode | kAllFaults;
  if (cw == tHardwareControlWord) return;
  __asm__ volatile("fldcw %0" : : "m"(cw));
  tHardwareControlWord = cw;
}
}  // namespace

void Initialise(uint16_t mode) {
  __asm__ volatile("fninit");
  tHardwareControlWord = 0;
  SetMode(mode);
}

void SetMode(uint16_t mode) {
  tMode = mode;
  tReportedFaults = kAllFaults & ~mode;
  LoadControlWord(mode);
}

uint16_t FaultFlags() {
  uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=a"(sw));
  return sw & kAllFaults;
}

void ClearFaultFlags() {
  if (FaultFlags() & (kInvalid | kZeroDivide | kOverflow)) __asm__ volatile("fnclex");
}

#endif

void RaiseFault(uint16_t faults) {
  Initialise(Mode());
  if (faults & kInvalid) throw EInvalidOp("Invalid floating point operation");
  if (faults & kZeroDivide) throw EZeroDivide("Floating point division by zero");
  if (faults & kOverflow) throw EOverflow("Floating point overflow");
  if (faults & kUnderflow) throw EUnderflow("Floating point underflow");
  throw EMathError("Floating point error");
}

}  // namespace velmora::fpu
