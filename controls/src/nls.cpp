// National settings, each read once from the system's "PM_National" profile entries with the
// country information of the current country and code page as the default. A setting that gives
// nothing stays unread and is asked again. The caches are atomics: written by the first reader,
// then only read, also from the operation threads.
#include <atomic>
#include <cctype>

#include "ks/nls.h"
#include "pm/pm.h"
#include "pm/pmnls.h"

namespace {

constexpr const char* kNationalApp = "PM_National";

bool CountryInfo(COUNTRYINFO* ci) {
  COUNTRYCODE cc{0, 0};
  ULONG got = 0;
  *ci = COUNTRYINFO{};
  return DosQueryCtryInfo(sizeof *ci, &cc, ci, &got) == NO_ERROR;
}

// One character of the profile entry, the country information's text as its default.
char ProfileChar(const char* key, const char* fallback) {
  char buf[2] = "";
  PrfQueryProfileString(HINI_PROFILE, kNationalApp, key, fallback, buf, sizeof buf);
  return buf[0];
}

char CachedChar(std::atomic<char>& cache, const char* key, const CHAR (COUNTRYINFO::*field)[2]) {
  if (char c = cache.load(std::memory_order_acquire)) return c;
  COUNTRYINFO ci;
  const char fallback[2] = {CountryInfo(&ci) ? (ci.*field)[0] : '\0', '\0'};
  const char c = ProfileChar(key, fallback);
  if (c) cache.store(c, std::memory_order_release);
  return c;
}

std::atomic<char> g_decimal{0};
std::atomic<char> g_dateSeparator{0};
std::atomic<int> g_dateOrder{-1};

}  // namespace

char NlsDecimalSeparator() { return CachedChar(g_decimal, "sDecimal", &COUNTRYINFO::szDecimal); }

char NlsDateSeparator() { return CachedChar(g_dateSeparator, "sDate", &COUNTRYINFO::szDateSeparator); }

int NlsDateOrder() {
  if (int order = g_dateOrder.load(std::memory_order_acquire); order >= 0) return order;
  COUNTRYINFO ci;
  const bool known = CountryInfo(&ci);
  const char fallback[2] = {known ? char('0' + ci.fsDateFmt % 10) : '\0', '\0'};
  const char c = ProfileChar("iDate", fallback);
  if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  g_dateOrder.store(c - '0', std::memory_order_release);
  return c - '0';
}
