#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <span>

#include "ks/cprof.h"
#include "orvdisp/document.h"
#include "operations_more.h"
#include "tov/bw.h"

namespace {

// Reads "%d,%d,..." as scanf does: each number may follow white space and a sign, the commas
// must follow the numbers directly, and reading stops at the first thing that does not fit.
// A number beyond 32 bits saturates, so the operations' range checks see it as the huge value
// it is.
void ParseInts(const char* text, std::span<LONG> out) {
  std::fill(out.begin(), out.end(), 0);
  const char* p = text;
  size_t n = 0;
  while (n < out.size()) {
    if (n > 0) {
      if (*p != ',') break;
      ++p;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min(v * 10 + (*p - '0'), kLimit);
    v = negative ? -v : std::min(v, kLimit - 1);
    out[n++] = LONG(v);
  }
}

// The key's text from the settings service; empty when it is missing or no service runs.
std::array<char, KS_PROF_VALUE_MAX> QueryText(PCSZ key) {
  std::array<char, KS_PROF_VALUE_MAX> text{};
  if (g_settingsService) WinSendMsg(g_settingsService, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(text.data()));
  text.back() = '\0';
  return text;
}

}  // namespace

void ReadProfileValues(PCSZ key, std::span<LONG> out) { ParseInts(QueryText(key).data(), out); }

int ReadProfileInts(PCSZ key, int count, LONG* first, LONG* second) {
  std::array<LONG, 2> v{};
  const size_t wanted = count == 2 && second ? 2 : 1;
  ReadProfileValues(key, std::span(v.data(), wanted));
  if (first) *first = v[0];
  if (wanted == 2) *second = v[1];
  return 0;
}

int ReadHalftoneOptions(PCSZ key, LONG* method, LONG* kind, LONG* threshold, LONG* loss, LONG* random,
                        LONG* extra) {
  // choice, filter, loss %, random flag, matrix size, matrix family, threshold, no-colour flag
  std::array<LONG, 8> v{};
  ReadProfileValues(key, v);
  auto [choice, filter, lossPercent, randomFlag, matrixSize, family, thresholdPercent, noColour] = v;
  // The upper clamps keep the mappings below in range; a negative value has no meaning.
  if (choice < 0 || filter < 0 || lossPercent < 0 || matrixSize < 0 || thresholdPercent < 0) return TOV_ERR_INVALID;
  choice = std::min<LONG>(choice, 3);
  filter = std::min<LONG>(filter, 2);
  matrixSize = std::min<LONG>(matrixSize, 2);
  lossPercent = std::min<LONG>(lossPercent, 100);
  thresholdPercent = std::min<LONG>(thresholdPercent, 100);

  *threshold = thresholdPercent;
  if (extra) *extra = noColour;
  *loss = 0;
  constexpr std::array<LONG, 4> kMethodByChoice{TOV_BW_ORDERED, TOV_BW_DIFFUSE, TOV_BW_THRESHOLD, 0};
  *method = kMethodByChoice[size_t(choice)];
  if (*method == TOV_BW_ORDERED) {
    *kind = family == 0 ? 12 + matrixSize : 2 + matrixSize;
  } else if (*method == TOV_BW_DIFFUSE) {
    *kind = 1 + filter;
    *random = randomFlag ? 30 : 0;
    *loss = lossPercent;
    *threshold = 50;
  }
  return 0;
}
