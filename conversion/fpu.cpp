// The failure a reported fault raises, on either backend.
#include "fpu.h"

namespace velmora::fpu {

void RaiseFault(uint16_t faults) {
  Initialise(Mode());
  if (faults & kInvalid) throw EInvalidOp("Invalid floating point operation");
  if (faults & kZeroDivide) throw EZeroDivide("Floating point division by zero");
  // The arithmetic mode reports these three alone (underflow is masked in
  // every mode the program sets), so the last is an overflow.
  throw EOverflow("Floating point overflow");
}

}  // namespace velmora::fpu
