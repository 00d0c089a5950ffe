#include "resize_columns.h"

#include <cstring>

#include "vector_clones.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TOV_HAVE_AVX2_COLUMNS 1
#endif

namespace {

#if TOV_HAVE_AVX2_COLUMNS
// Eight output pixels at a time: each source pixel is read as four bytes (its three and the next
// one's first; plain loads, which beat the gather instruction on the processors measured), the
// channels blended in 16-bit lanes with the row blend's exact rule, and the 24 result bytes
// packed and stored in two 16-byte writes, the second reaching 4 bytes past them.
__attribute__((target("avx2"))) int32_t Columns3Avx2(const uint8_t* src, const TovBlendColumns& cols,
                                                      uint8_t* out, int32_t end) {
  const __m256i zero = _mm256_setzero_si256();
  // The low word of each pixel's fraction repeated over its four channel words.
  const __m256i spreadLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4,
                                            5, 4, 5, 4, 5, 4, 5);
  const __m256i spreadHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9,
                                            8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                        9, 10, 12, 13, 14, -1, -1, -1, -1);
  int32_t j = 0;
  for (; j + 8 <= end; j += 8, out += 24) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols.fraction + j));
    auto at = [src](int32_t x) {
      int v;
      std::memcpy(&v, src + 3 * static_cast<size_t>(x), 4);
      return v;
    };
    const int32_t* l = cols.low + j;
    const int32_t* h = cols.high + j;
    const __m256i a = _mm256_setr_epi32(at(l[0]), at(l[1]), at(l[2]), at(l[3]), at(l[4]), at(l[5]), at(l[6]), at(l[7]));
    const __m256i b = _mm256_setr_epi32(at(h[0]), at(h[1]), at(h[2]), at(h[3]), at(h[4]), at(h[5]), at(h[6]), at(h[7]));
    // Pixels 0-1 and 4-5 (low halves of the 128-bit lanes), 2-3 and 6-7 (high halves) as words,
    // each weighted by its own fraction, as in TovLerpRows: a + high half of 2 (b - a) * 8 f.
    const __m256i f8 = _mm256_slli_epi32(f, 3);
    const __m256i wLo = _mm256_shuffle_epi8(f8, spreadLo), wHi = _mm256_shuffle_epi8(f8, spreadHi);
    const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
    const __m256i dLo = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero), aLo), 1);
    const __m256i dHi = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero), aHi), 1);
    const __m256i result = _mm256_packus_epi16(_mm256_add_epi16(aLo, _mm256_mulhi_epi16(dLo, wLo)),
                                               _mm256_add_epi16(aHi, _mm256_mulhi_epi16(dHi, wHi)));
    const __m256i packed = _mm256_shuffle_epi8(result, pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(packed, 1));
  }
  return j;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void TovLerpColumns3(const uint8_t* __restrict src, int32_t srcWidth, const TovBlendColumns& cols,
                     uint8_t* __restrict out) {
  int32_t j = 0;
#if TOV_HAVE_AVX2_COLUMNS
  if (HasAvx2()) {
    // The loads read four bytes from each pixel, so they stop before a column whose source is
    // the last pixel of the row; the stores need two pixels of room after the block.
    int32_t end = cols.count - 2;
    while (end > 0 && cols.high[end - 1] >= srcWidth - 1) --end;
    if (end >= 8) j = Columns3Avx2(src, cols, out, end);
  }
#else
  (void)srcWidth;
#endif
  TovBlendColumns rest{cols.low + j, cols.high + j, cols.fraction + j, cols.count - j};
  TovLerpColumns<3>(src, rest, out + 3 * static_cast<size_t>(j));
}

// (b - a) * f >> 12 in 16-bit lanes: the high half of (2 (b - a)) * (8 f) is the same floor, and
// both factors fit (|2 (b - a)| <= 510, 8 f <= 32760), so the loop takes sixteen bytes per step.
TOV_VECTOR_CLONES void TovLerpRows(const uint8_t* __restrict a, const uint8_t* __restrict b, int32_t f,
                                   uint8_t* __restrict out, size_t n) {
  const auto f8 = static_cast<int16_t>(f << 3);
  for (size_t k = 0; k < n; ++k) {
    const auto d = static_cast<int16_t>((b[k] - a[k]) * 2);
    out[k] = static_cast<uint8_t>(a[k] + static_cast<int16_t>((static_cast<int32_t>(d) * f8) >> 16));
  }
}
