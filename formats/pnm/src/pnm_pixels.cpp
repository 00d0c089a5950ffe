#include "pnm_pixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PNM_HAVE_SSSE3 1
#endif

namespace {

void SwapScalar(uint8_t* dst, const uint8_t* src, size_t pixels) {
  for (size_t i = 0; i < 3 * pixels; i += 3) {
    const uint8_t r = src[i];
    dst[i + 1] = src[i + 1];
    dst[i] = src[i + 2];
    dst[i + 2] = r;
  }
}

#ifdef PNM_HAVE_SSSE3
// Five pixels per 16-byte step; the 16th byte is copied as it is and rewritten by the next step,
// which has already read it, so the exchange also works in place.
__attribute__((target("ssse3"))) void SwapSsse3(uint8_t* dst, const uint8_t* src, size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  // A step reads and writes 16 bytes, one past its five pixels.
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, order));
  }
  SwapScalar(dst + 3 * i, src + 3 * i, pixels - i);
}
#endif

}  // namespace

void SwapRedBlue(uint8_t* dst, const uint8_t* src, size_t pixels) {
#ifdef PNM_HAVE_SSSE3
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return SwapSsse3(dst, src, pixels);
#endif
  SwapScalar(dst, src, pixels);
}
