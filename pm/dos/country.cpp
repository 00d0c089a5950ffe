// Country information, read from the system profile's national settings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pm/pmdos.h"
#include "pm/pmnls.h"
#include "pm/pmshl.h"

static_assert(sizeof(COUNTRYINFO) == 44, "the platform's layout");

namespace {

constexpr ULONG kProcessCodePage = 850;

std::string National(const char* key, const char* fallback) {
  char buf[64];
  PrfQueryProfileString(HINI_SYSTEMPROFILE, "PM_National", key, fallback, buf, sizeof buf);
  return buf;
}

// Text that does not start with a digit, such as "-1", gives the fallback. Digits count up to the
// first other character, so "12x" gives 12.
ULONG NationalInt(const char* key, ULONG fallback) {
  const std::string s = National(key, "");
  if (s.empty() || s[0] < '0' || s[0] > '9') return fallback;
  return ULONG(std::strtoul(s.c_str(), nullptr, 10));
}

// Copies text into a field of n bytes, cut at a character boundary of UTF-8 so that no partial
// character is left, always terminated.
template <size_t N>
void Field(CHAR (&dst)[N], const std::string& text) {
  // One byte stays free for the terminator. With N = 2 and a three-byte character, len starts at
  // 1, text[1] is a continuation byte, and len drops to 0, leaving the field empty.
  size_t len = std::min(text.size(), N - 1);
  while (len > 0 && len < text.size() && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
  std::memset(dst, 0, N);
  std::memcpy(dst, text.data(), len);
}

}  // namespace

// The answer is built in a local copy, so a short buffer still gets its leading part: cb = 20
// copies 20 bytes, reports 20 and returns the truncation code.
PM_EXTERN_C APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual) {
  if (!pcc || !pci || !pcbActual) return ERROR_INVALID_PARAMETER;
  COUNTRYINFO ci{};
  ci.country = NationalInt("iCountry", 1);
  ci.codepage = kProcessCodePage;
  // Only the configured country can be answered for; zero asks for whichever that is.
  if (pcc->country != 0 && pcc->country != ci.country) return ERROR_NLS_NO_CTRY_CODE;
  if (pcc->codepage != 0) ci.codepage = pcc->codepage;
  ci.fsDateFmt = std::min<ULONG>(NationalInt("iDate", 0), 2);
  Field(ci.szCurrency, National("sCurrency", ""));
  Field(ci.szThousandsSeparator, National("sThousand", ","));
  Field(ci.szDecimal, National("sDecimal", "."));
  Field(ci.szDateSeparator, National("sDate", "/"));
  Field(ci.szTimeSeparator, National("sTime", ":"));
  // The mask keeps the low three bits, so 9 becomes 1, while iDate and iDigits are capped instead.
  ci.fsCurrencyFmt = UCHAR(NationalInt("iCurrency", 0) & 7);
  ci.cDecimalPlace = UCHAR(std::min<ULONG>(NationalInt("iDigits", 2), 9));
  ci.fsTimeFmt = UCHAR(NationalInt("iTime", 0) ? 1 : 0);
  Field(ci.szDataSeparator, National("sList", ","));
  const ULONG n = std::min<ULONG>(cb, sizeof ci);
  std::memcpy(pci, &ci, n);
  *pcbActual = n;
  return cb < sizeof ci ? ERROR_NLS_TABLE_TRUNCATED : NO_ERROR;
}
