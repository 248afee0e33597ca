// The arithmetic and parse modes of the floating-point unit and its fault
// flags, on either backend: each operation is checked for the faults the mode
// in force reports; a reported fault re-initialises the unit and raises the
// failure of its class at that operation.
#pragma once

#include <cstdint>

#include "extended_bits.h"
#include "failures.h"

namespace velmora::fpu {

// 64-bit significand, round to nearest; invalid, zero-divide and overflow reported.
inline constexpr uint16_t kArithmeticMode = 0x1332;
// The same precision and rounding with every fault masked.
inline constexpr uint16_t kParseMode = 0x133F;

// Faults that the current mode reports (the unmasked ones). The hardware itself
// always runs with every fault masked; reported faults are found by testing the
// status flags after each operation.
inline thread_local constinit uint16_t tReportedFaults = kAllFaults & ~kArithmeticMode;
inline thread_local constinit uint16_t tMode = kArithmeticMode;

// Initialises the unit and loads `mode`.
void Initialise(uint16_t mode = kArithmeticMode);
inline uint16_t Mode() { return tMode; }
void SetMode(uint16_t mode);
// Sticky fault flags of the status word.
uint16_t FaultFlags();
// Clears the flags of the faults a mode can report. (The masked flags of
// denormal operand, underflow and inexact result are never examined.)
void ClearFaultFlags();
// Re-initialises the unit in the current mode and throws the failure for the
// highest-priority fault in `faults`.
[[noreturn]] void RaiseFault(uint16_t faults);

inline void Check(uint16_t status) {
  if (status & tReportedFaults) [[unlikely]]
    RaiseFault(status & tReportedFaults);
}

// Runs a block under another mode: saves the mode, clears the flags, switches;
// at the end clears the flags again and restores the saved mode.
class ModeScope {
 public:
  explicit ModeScope(uint16_t mode) : saved_(Mode()) {
    ClearFaultFlags();
    SetMode(mode);
  }
  ~ModeScope() {
    ClearFaultFlags();
    SetMode(saved_);
  }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

 private:
  uint16_t saved_;
};

}  // namespace velmora::fpu
