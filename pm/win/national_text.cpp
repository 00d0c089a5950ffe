// The window system's national comparison and case mapping (WinCompareStrings, WinUpper) over the
// layer's code pages. Texts compare letter by letter first, so "apple" < "Äpfel" < "Banana"; accents,
// then case, then the bytes decide between texts that are otherwise equal. Only identical bytes
// are equal: paths on Linux differ by case, and two names that differ must not be taken for one file.
#include <cstring>
#include <string_view>

#include "core/error.h"
#include "gpi/codepage.h"
#include "pm/pmnls.h"
#include "pm/pmwin.h"

namespace {

using pm::gpi::CodePageToUnicode;
using pm::gpi::UnicodeToCodePage;

unsigned CodePage(ULONG idcp) { return idcp ? unsigned(idcp) : 850u; }

// The base letters of U+00C0..U+00FF; '.' where the character is no letter.
constexpr std::string_view kBase = "AAAAAAACEEEEIIIIDNOOOOO.OUUUUYTSaaaaaaaceeeeiiiidnooooo.ouuuuyty";

char32_t Upper(char32_t u) {
  if (u >= 'a' && u <= 'z') return u - 0x20;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
  if (u == 0x131) return 'I';  // dotless i
  return u;
}

bool IsLowerLetter(char32_t u) { return Upper(u) != u || u == 0xDF || u == 0xFF; }

// The letter a character sorts under (upper case, accents off); other characters by their value.
char32_t Primary(char32_t u) {
  if (u >= 0xC0 && u <= 0xFF && kBase[u - 0xC0] != '.') {
    char b = kBase[u - 0xC0];
    if (u == 0xDE || u == 0xFE) return 'Z' + 1;  // thorn follows z
    return char32_t(b >= 'a' ? b - 0x20 : b);
  }
  if (u == 0x192) return 'F';
  return Upper(u);
}

template <class Key>
int CompareBy(unsigned cp, std::string_view a, std::string_view b, Key key) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto ka = key(CodePageToUnicode(cp, static_cast<unsigned char>(a[i])));
    auto kb = key(CodePageToUnicode(cp, static_cast<unsigned char>(b[i])));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

PM_EXTERN_C ULONG APIENTRY WinCompareStrings(HAB, ULONG idcp, ULONG, PCSZ psz1, PCSZ psz2, ULONG) {
  if (!psz1 || !psz2) {
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return WCS_ERROR;
  }
  const unsigned cp = CodePage(idcp);
  const std::string_view a(psz1), b(psz2);
  int c = CompareBy(cp, a, b, Primary);
  if (!c) c = CompareBy(cp, a, b, Upper);
  if (!c) c = CompareBy(cp, a, b, [](char32_t u) { return IsLowerLetter(u) ? 0 : 1; });
  if (!c) c = a.compare(b);
  return c == 0 ? WCS_EQ : c < 0 ? WCS_LT : WCS_GT;
}

PM_EXTERN_C ULONG APIENTRY WinUpper(HAB, ULONG idcp, ULONG, PSZ psz) {
  if (!psz) return 0;
  const unsigned cp = CodePage(idcp);
  const size_t n = std::strlen(psz);
  for (size_t i = 0; i < n; ++i) {
    char32_t u = CodePageToUnicode(cp, static_cast<unsigned char>(psz[i]));
    int up = UnicodeToCodePage(cp, Upper(u));
    if (up > 0) psz[i] = char(up);  // a capital the code page lacks leaves the letter as it is
  }
  return ULONG(n);
}
