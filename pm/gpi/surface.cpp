/*
 * Holds the pels of a drawing surface in one zeroed block and converts between colours and stored
 * pixels. Create sets the format and must run before pels are reached; Widen later turns 24 bits
 * into 32 by running Row24To32 over bands of rows. On 8-bit surfaces MapRGB tries an exact palette
 * entry, then the nearest, which it caches; a palette change raises the generation count and
 * empties that cache. The non-const Row sets a flag that makes KeptReduction drop its shrunken
 * copy. AddDirty gathers one rectangle, which TakeDirty hands over once.
 */
#include "surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bands.h"
#include "colors.h"

namespace pm::gpi {

namespace {

// src already points at pel x while dst is the start of the row, so the shuffle version can hand
// over its tail.
void Row24To32Plain(uint32_t* dst, const uint8_t* src, long x, long n) {
  static_assert(std::endian::native == std::endian::little);
  // Four pels from three words at a time, then one by one.
  for (; x + 4 <= n; x += 4, src += 12) {
    uint32_t w[3];
    std::memcpy(w, src, 12);
    dst[x] = w[0] & 0xffffff;
    // Bytes 01 to 08 load as 0x04030201 and 0x08070605; the second pel takes 04 from the first
    // word and 0605 from the next, giving 0x060504.
    dst[x + 1] = w[0] >> 24 | (w[1] & 0xffff) << 8;
    dst[x + 2] = w[1] >> 16 | (w[2] & 0xff) << 16;
    dst[x + 3] = w[2] >> 8;
  }
  for (; x < n; ++x, src += 3) dst[x] = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

#if defined(__x86_64__)
// Four pels per byte shuffle; a load takes 16 bytes, so it stops while six pels remain.
__attribute__((target("ssse3"))) void Row24To32Shuffle(uint32_t* dst, const uint8_t* src, long n) {
  // An index of -1 makes the shuffle write zero, which clears the top byte of each pel.
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  long x = 0;
  // Five pels are 15 bytes, one short of a load. With n = 10 the passes at 0 and 4 do eight pels
  // and the plain loop does two.
  for (; x + 6 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_shuffle_epi8(v, order));
  }
  Row24To32Plain(dst, src + 3 * x, x, n);
}
#endif

}  // namespace

void Row24To32(uint32_t* dst, const uint8_t* src, long n) {
#if defined(__x86_64__)
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return Row24To32Shuffle(dst, src, n);
#endif
  Row24To32Plain(dst, src, 0, n);
}

void Surface::Create(int cx, int cy, int bits) {
  cx_ = std::max(cx, 1);
  cy_ = std::max(cy, 1);
  bits_ = bits == 8 || bits == 24 ? bits : 32;
  maskOverride_ = 0;
  stride_ = size_t(cx_) * (bits_ / 8);
  // Rounds up to 4 bytes: five pels of 24 bits are 15 bytes and take 16.
  stride_ = (stride_ + 3) & ~size_t(3);
  // The old block goes first, so two never exist at once.
  pixels_.reset();
  pixels_.reset(static_cast<uint8_t*>(std::calloc(stride_ * size_t(cy_), 1)));
  if (!pixels_) throw std::bad_alloc();
  if (bits_ == 8) {
    palette_ = DefaultHardwarePalette();
    nearest_.assign(32768, -1);
  } else {
    palette_.fill(0);
    nearest_.clear();
  }
  hasDirty_ = false;
  paletteGen_.fetch_add(1, std::memory_order_relaxed);
  written_.store(true, std::memory_order_relaxed);
}

Surface::Reduction& Surface::KeptReduction() const {
  // Reading the flag also clears it, so a reduction filled in by the caller lasts until the next
  // write.
  if (written_.exchange(false, std::memory_order_relaxed)) reduction_ = Reduction{};
  return reduction_;
}

bool Surface::Widen() {
  if (bits_ != 24) return true;
  const size_t stride = size_t(cx_) * 4;
  std::unique_ptr<uint8_t[], Free> wide(static_cast<uint8_t*>(std::malloc(stride * size_t(cy_))));
  if (!wide) return false;
  ForBands(0, cy_, std::max(16, int((1 << 20) / stride)), [&](LONG a, LONG b) {
    for (LONG y = a; y < b; ++y)
      Row24To32(reinterpret_cast<uint32_t*>(wide.get() + size_t(y) * stride), Row(y), cx_);
  });
  // The loop read through the old stride_, so the members change only after it.
  pixels_ = std::move(wide);
  stride_ = stride;
  bits_ = 32;
  return true;
}

uint32_t Surface::MapRGB(uint32_t rgb) {
  rgb &= 0xffffff;
  if (bits_ != 8) return rgb;
  // Exact matches first, so the colours of the default table map to themselves.
  for (int i = 0; i < 256; ++i)
    if (palette_[i] == rgb) return uint32_t(i);
  // Five bits of each colour: 0xff8040 gives 0x7e08. Colours that share a key share the first
  // answer found.
  int key = int(((rgb >> 9) & 0x7c00) | ((rgb >> 6) & 0x3e0) | ((rgb >> 3) & 0x1f));
  if (nearest_[key] >= 0) return uint32_t(nearest_[key]);
  int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < 256; ++i) {
    int pr = (palette_[i] >> 16) & 0xff, pg = (palette_[i] >> 8) & 0xff, pb = palette_[i] & 0xff;
    long d = long(pr - r) * (pr - r) + long(pg - g) * (pg - g) + long(pb - b) * (pb - b);
    // The strict comparison lets the lowest index win a tie.
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  nearest_[key] = int16_t(best);
  nearestUsed_ = true;
  return uint32_t(best);
}

void Surface::ForgetNearest() {
  // Many entries change at once when a palette is realised or animated: clear the cache once.
  if (nearestUsed_ && !nearest_.empty()) std::fill(nearest_.begin(), nearest_.end(), int16_t(-1));
  nearestUsed_ = false;
}

void Surface::SetPalette(const uint32_t* rgb, int n) {
  n = std::clamp(n, 0, 256);
  // With n = 0 every entry becomes black and rgb is not read.
  for (int i = 0; i < 256; ++i) palette_[size_t(i)] = (i < n ? rgb[i] : n > 0 ? rgb[0] : 0) & 0xffffff;
  paletteGen_.fetch_add(1, std::memory_order_relaxed);
  ForgetNearest();
}

void Surface::SetPaletteEntry(int i, uint32_t rgb) {
  // Setting the same colour again keeps the cache and the generation.
  if (i < 0 || i > 255 || palette_[size_t(i)] == (rgb & 0xffffff)) return;
  palette_[size_t(i)] = rgb & 0xffffff;
  paletteGen_.fetch_add(1, std::memory_order_relaxed);
  ForgetNearest();
}

uint32_t Surface::ToRGB(uint32_t pixel) const { return bits_ == 8 ? palette_[pixel & 0xff] : pixel & 0xffffff; }

uint32_t Surface::RawPixel(int x, int y) const {
  const uint8_t* row = Row(y);
  if (bits_ == 8) return row[x];
  if (bits_ == 24) return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
  return reinterpret_cast<const uint32_t*>(row)[x];
}

void Surface::AddDirty(const RECTL& r) {
  // An empty rectangle would otherwise stretch the union.
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  if (!hasDirty_) {
    dirty_ = r;
    hasDirty_ = true;
    return;
  }
  dirty_.xLeft = std::min(dirty_.xLeft, r.xLeft);
  dirty_.yBottom = std::min(dirty_.yBottom, r.yBottom);
  dirty_.xRight = std::max(dirty_.xRight, r.xRight);
  dirty_.yTop = std::max(dirty_.yTop, r.yTop);
}

bool Surface::TakeDirty(RECTL* r) {
  if (!hasDirty_) return false;
  *r = dirty_;
  hasDirty_ = false;
  return true;
}

}  // namespace pm::gpi
