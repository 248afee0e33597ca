// The failure a reported fault raises, on either backend.
#include "fpu.h"

namespace velmora::fpu {

void RaiseFault(uint16_t faults) {
  Initialise(Mode());
  if (faults & kInvalid) throw EInvalidOp("Invalid floating point operation");
  if (faults & kZeroDivide) throw EZeroDivide("Floating point division by zero");
  if (faults & kOverflow) throw EOverflow("Floating point overflow");
  if (faults & kUnderflow) throw EUnderflow("Floating point underflow");
  throw EMathError("Floating point error");
}

}  // namespace velmora::fpu
