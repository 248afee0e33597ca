#include "locale_separator.h"

#include <langinfo.h>
#include <locale.h>

namespace velmora {

DecimalSeparator LocaleDecimalSeparator() {
  // newlocale with "" resolves the environment in the usual order without
  // touching the process's own C locale.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return DecimalSeparator::Dot();
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  DecimalSeparator separator = DecimalSeparator::FromSetting(radix ? radix : "");
  freelocale(numeric);
  return separator;
}

}  // namespace velmora
