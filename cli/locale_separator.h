#pragma once

#include "number_text.h"

namespace velmora {

// The decimal separator of the user's numeric locale (LC_ALL, then LC_NUMERIC,
// then LANG), or "." when that locale cannot be loaded or its separator is not
// exactly one character.
DecimalSeparator LocaleDecimalSeparator();

}  // namespace velmora
