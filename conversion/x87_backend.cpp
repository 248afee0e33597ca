// The modes and the fault flags of the x87 unit itself.
#include "x87_backend.h"

namespace velmora::fpu {

namespace {

// The control word last loaded on this thread (0: none yet).
thread_local constinit uint16_t tHardwareControlWord = 0;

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

}  // namespace velmora::fpu
