/*
 * Fills a store with one application of country settings taken from the locale the environment
 * names. The values are asked of a locale object made for the purpose, so the process's own locale
 * stays as it is; several settings have a default for a locale that gives none.
 */
#include "prf/national.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace pm::prf {
namespace {

std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

std::string Info(nl_item item, locale_t loc) {
  const char* s = nl_langinfo_l(item, loc);
  return s ? std::string(s) : std::string();
}

// The first character of a date or time format that is not part of a conversion.
std::string Separator(const std::string& format, const std::string& fallback) {
  // Each % takes the next character with it and blanks are passed over, so %d.%m.%Y gives a dot;
  // %T alone gives the fallback.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%') {
      ++i;
      continue;
    }
    if (format[i] != ' ') return std::string(1, format[i]);
  }
  return fallback;
}

// 0 month-day-year, 1 day-month-year, 2 year-month-day, from the order in the date format.
int DateOrder(const std::string& format) {
  const size_t d = format.find("%d") != std::string::npos ? format.find("%d") : format.find("%e");
  const size_t m = format.find("%m");
  size_t y = format.find("%Y");
  if (y == std::string::npos) y = format.find("%y");
  // %D stands for month/day/year and %F for year-month-day, so they settle the order on their own.
  // Otherwise places decide: in %d.%m.%Y the day is at 0 and the month at 3, which gives 1.
  if (format.find("%D") != std::string::npos) return 0;
  if (format.find("%F") != std::string::npos) return 2;
  if (d == std::string::npos || m == std::string::npos || y == std::string::npos) return 0;
  if (y < m && m < d) return 2;
  if (d < m) return 1;
  return 0;
}

}  // namespace

Store NationalProfile() {
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  // newlocale fails when the environment names a locale that is not installed; should C fail too,
  // the store stays empty.
  if (!loc) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  Store store;
  if (!loc) return store;
  const std::string dfmt = Info(D_FMT, loc);
  const std::string tfmt = Info(T_FMT, loc);
  const std::string decimal = Info(RADIXCHAR, loc).empty() ? "." : Info(RADIXCHAR, loc);
  std::string thousand = Info(THOUSEP, loc);
  // The default must differ from the decimal sign, or a number could be read in two ways.
  if (thousand.empty()) thousand = decimal == "," ? "." : ",";
  std::string country = Info(_NL_TELEPHONE_INT_PREFIX, loc);
  if (country.empty()) country = "1";
  // This item points at a single number byte, not at a text, so it is not read through Info.
  const char* measurement = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
  const bool metric = !measurement || *measurement != 2;
  const bool clock24 = tfmt.find("%H") != std::string::npos || tfmt.find("%T") != std::string::npos ||
                       tfmt.find("%R") != std::string::npos || tfmt.find("%k") != std::string::npos;
  // The currency format bits: 1 the symbol follows the amount, 2 a blank between them, 4 the
  // symbol stands in place of the decimal separator.
  std::string currency = Info(CURRENCY_SYMBOL, loc);
  const std::string position = Info(CRNCYSTR, loc);  // "-X" before the amount, "+X" after, ".X" the radix
  int currencyPos = 0;
  if (!position.empty() && position[0] == '+') currencyPos |= 1;
  if (!position.empty() && position[0] == '.') currencyPos |= 4;
  if (currency.empty() && position.size() > 1) currency = position.substr(1);
  if (const char* sep = nl_langinfo_l(P_SEP_BY_SPACE, loc); sep && *sep == 1) currencyPos |= 2;
  int digits = 2;
  // A locale that leaves the digits unset gives CHAR_MAX, which is out of range, so 2 stays.
  if (const char* fd = nl_langinfo_l(FRAC_DIGITS, loc); fd && *fd >= 0 && *fd <= 9) digits = *fd;
  const char* app = "PM_National";
  store.Set(app, "iCountry", Text(country));
  store.Set(app, "iDate", Text(std::to_string(DateOrder(dfmt))));
  store.Set(app, "sDate", Text(Separator(dfmt, "/")));
  store.Set(app, "iTime", Text(clock24 ? "1" : "0"));
  store.Set(app, "sTime", Text(Separator(tfmt, ":")));
  store.Set(app, "s1159", Text(Info(AM_STR, loc)));
  store.Set(app, "s2359", Text(Info(PM_STR, loc)));
  store.Set(app, "sDecimal", Text(decimal));
  store.Set(app, "sThousand", Text(thousand));
  // A decimal comma could be taken for the list separator, so lists then use a semicolon.
  store.Set(app, "sList", Text(decimal == "," ? ";" : ","));
  store.Set(app, "sCurrency", Text(currency));
  store.Set(app, "iCurrency", Text(std::to_string(currencyPos)));
  store.Set(app, "iDigits", Text(std::to_string(digits)));
  store.Set(app, "iLzero", Text("1"));
  store.Set(app, "iMeasure", Text(metric ? "0" : "1"));
  freelocale(loc);
  return store;
}

}  // namespace pm::prf
