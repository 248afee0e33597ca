// The modes and the fault flags of the software backend: the mode decides
// which flags are faults; the flags are the software status word.
#include "software_backend.h"

namespace velmora::fpu {

void Initialise(uint16_t mode) {
  software::tStatus = 0;
  SetMode(mode);
}

void SetMode(uint16_t mode) {
  tMode = mode;
  tReportedFaults = kAllFaults & ~mode;
}

uint16_t FaultFlags() { return software::tStatus & kAllFaults; }

void ClearFaultFlags() { software::tStatus &= ~(kInvalid | kZeroDivide | kOverflow); }

}  // namespace velmora::fpu
