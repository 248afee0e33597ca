#include "number_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace velmora {

#ifdef _WIN32

DecimalSeparator RegionalDecimalSeparator() {
  // LOCALE_SDECIMAL may be up to three characters long; FromSetting keeps it
  // only when it is exactly one.
  wchar_t wide[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, wide, 8);
  if (length <= 1) return DecimalSeparator::Dot();
  char utf8[32] = {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length - 1, utf8, sizeof utf8, nullptr, nullptr);
  if (bytes <= 0) return DecimalSeparator::Dot();
  return DecimalSeparator::FromSetting(std::string_view(utf8, static_cast<size_t>(bytes)));
}

#else

DecimalSeparator RegionalDecimalSeparator() {
  // newlocale with "" resolves the environment in the usual order without
  // touching the process's own C locale.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return DecimalSeparator::Dot();
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  DecimalSeparator separator = DecimalSeparator::FromSetting(radix ? radix : "");
  freelocale(numeric);
  return separator;
}

#endif

}  // namespace velmora
