#include "blit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bands.h"
#include "nearest.h"

namespace pm::gpi {
namespace {

constexpr int64_t kBandPels = 256 * 1024;  // target pels from which a blit is shared out in bands

inline uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    default: break;
  }
  uint32_t r = 0;
  if (rop & 0x80) r |= p & s & d;
  if (rop & 0x40) r |= p & s & ~d;
  if (rop & 0x20) r |= p & ~s & d;
  if (rop & 0x10) r |= p & ~s & ~d;
  if (rop & 0x08) r |= ~p & s & d;
  if (rop & 0x04) r |= ~p & s & ~d;
  if (rop & 0x02) r |= ~p & ~s & d;
  if (rop & 0x01) r |= ~p & ~s & ~d;
  return r;
}

template <class D, class S, class Conv>
inline void Gather(D* dst, const S* src, const int32_t* col, LONG n, Conv conv) {
  for (LONG i = 0; i < n; ++i) dst[i] = D(conv(src[col[i]]));
}

// Unscaled 8-bit rows whose table adds a constant: no byte overflows (the offset was checked
// against the indexes in use), so eight pels add in one 64-bit step.
void OffsetRow8(uint8_t* dst, const uint8_t* src, uint8_t offset, LONG n) {
  const uint64_t add = uint64_t(offset) * 0x0101010101010101ull;
  LONG i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, src + i, 8);
    v += add;
    std::memcpy(dst + i, &v, 8);
  }
  for (; i < n; ++i) dst[i] = uint8_t(src[i] + offset);
}

// Unscaled rows of 8-bit sources through a table, eight pels per step.
void LutRow8(uint8_t* dst, const uint8_t* src, const uint8_t* lut, LONG n) {
  LONG i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v = uint64_t(lut[src[i]]) | uint64_t(lut[src[i + 1]]) << 8 | uint64_t(lut[src[i + 2]]) << 16 |
                 uint64_t(lut[src[i + 3]]) << 24 | uint64_t(lut[src[i + 4]]) << 32 | uint64_t(lut[src[i + 5]]) << 40 |
                 uint64_t(lut[src[i + 6]]) << 48 | uint64_t(lut[src[i + 7]]) << 56;
    std::memcpy(dst + i, &v, 8);
  }
  for (; i < n; ++i) dst[i] = lut[src[i]];
}

// The same through a table of pel pairs: half the lookups, for large blits that repeat a table.
using PairTable = std::vector<uint16_t>;
std::shared_ptr<const PairTable> PairsFor(const std::array<uint8_t, 256>& lut) {
  static std::mutex mu;
  static std::array<uint8_t, 256> key{};
  static std::shared_ptr<const PairTable> last;
  std::lock_guard g(mu);
  if (last && key == lut) return last;
  auto t = std::make_shared<PairTable>(65536);
  for (size_t v = 0; v < 65536; ++v) (*t)[v] = uint16_t(lut[v & 255] | lut[v >> 8] << 8);
  key = lut;
  last = t;
  return last;
}

void PairRow8(uint8_t* dst, const uint8_t* src, const uint16_t* pairs, LONG n) {
  LONG i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t s8;
    std::memcpy(&s8, src + i, 8);
    const uint64_t v = uint64_t(pairs[s8 & 0xffff]) | uint64_t(pairs[(s8 >> 16) & 0xffff]) << 16 |
                       uint64_t(pairs[(s8 >> 32) & 0xffff]) << 32 | uint64_t(pairs[s8 >> 48]) << 48;
    std::memcpy(dst + i, &v, 8);
  }
  for (; i < n; ++i) dst[i] = uint8_t(pairs[src[i]]);
}

void LutRow32(uint32_t* dst, const uint8_t* src, const uint32_t* lut, LONG n) {
  LONG i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t s4;
    std::memcpy(&s4, src + i, 4);
    dst[i] = lut[s4 & 0xff];
    dst[i + 1] = lut[(s4 >> 8) & 0xff];
    dst[i + 2] = lut[(s4 >> 16) & 0xff];
    dst[i + 3] = lut[s4 >> 24];
  }
  for (; i < n; ++i) dst[i] = lut[src[i]];
}

// A pel of a 24-bit source: blue, green, red.
struct Pel24 {
  uint8_t b, g, r;
  uint32_t Rgb() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};
static_assert(sizeof(Pel24) == 3);

// Integer zooms, as the view draws: k target pels per source pel, the first run already `skip`
// pels in, each source pel converted once.
template <int K, class D, class S, class Conv>
LONG Runs(D* dst, const S*& src, LONG i, LONG n, Conv conv) {
  for (; i + K <= n; i += K) {
    const D v = D(conv(*src++));
    for (int t = 0; t < K; ++t) dst[i + t] = v;
  }
  return i;
}

template <class D, class S, class Conv>
void ExpandRow(D* dst, const S* src, LONG k, LONG skip, LONG n, Conv conv) {
  LONG i = 0;
  if (skip) {
    const D v = D(conv(*src++));
    for (; i < n && i < k - skip; ++i) dst[i] = v;
  }
  switch (k) {
    case 2: i = Runs<2>(dst, src, i, n, conv); break;
    case 4: i = Runs<4>(dst, src, i, n, conv); break;
    case 8: i = Runs<8>(dst, src, i, n, conv); break;
    case 16: i = Runs<16>(dst, src, i, n, conv); break;
    default:
      for (; i + k <= n; i += k) {
        const D v = D(conv(*src++));
        for (LONG t = 0; t < k; ++t) dst[i + t] = v;
      }
  }
  if (i < n) {
    const D v = D(conv(*src));
    for (; i < n; ++i) dst[i] = v;
  }
}

// ... and one target pel per k source pels.
template <class D, class S, class Conv>
void StrideRow(D* dst, const S* src, LONG k, LONG n, Conv conv) {
  for (LONG i = 0; i < n; ++i) dst[i] = D(conv(src[size_t(i) * size_t(k)]));
}

// A shrink by k >= kMinReduction in both directions of an 8-bit source onto 8 bits (a view at
// 25 %) reads every k-th pel of every k-th row: each row it reads costs the memory traffic of the
// whole row, and each pel a look-up. The source keeps its pels at 1/k through the table instead,
// made by the first large such blit and dropped when the source is written, and the blit copies
// them unstretched and unconverted: the same pels.
constexpr LONG kMinReduction = 3;

bool FromReduction(const BlitJob& j, const std::array<uint8_t, 256>& lut8, LONG sw, LONG sh, LONG tw, LONG th,
                   int64_t area) {
  const Surface& s = *j.src;
  if (j.rop != 0xCC || j.halftone || j.reduce || j.dstMono || s.Bits() != 8 || j.dst->Bits() != 8 || &s == j.dst)
    return false;
  if (sw % tw || sw / tw < kMinReduction || sh != sw / tw * th) return false;
  const int k = int(sw / tw);
  const int px = int((j.srcRect.xLeft % k + k) % k), py = int((j.srcRect.yBottom % k + k) % k);
  if (px >= s.Width() || py >= s.Height()) return false;
  Surface::Reduction& kept = s.KeptReduction();
  if (!kept.pels || kept.k != k || kept.px != px || kept.py != py || kept.lut != lut8) {
    if (area < kBandPels) return false;  // a strip reads the source itself
    auto pels = std::make_unique<Surface>();
    const LONG w = (s.Width() - px + k - 1) / k, h = (s.Height() - py + k - 1) / k;
    pels->Create(w, h, 8);
    ForBands(0, h, 16, [&](LONG y0, LONG y1) {
      for (LONG y = y0; y < y1; ++y) {
        const uint8_t* in = s.Row(py + int(y) * k) + px;
        uint8_t* out = pels->Row(y);
        for (LONG x = 0; x < w; ++x) out[x] = lut8[in[size_t(x) * size_t(k)]];
      }
    });
    kept = Surface::Reduction{k, px, py, lut8, std::move(pels)};
  }
  BlitJob r = j;
  r.src = kept.pels.get();
  const LONG x0 = (j.srcRect.xLeft - px) / k, y0 = (j.srcRect.yBottom - py) / k;
  r.srcRect = RECTL{x0, y0, x0 + tw, y0 + th};
  for (size_t v = 0; v < 256; ++v) r.lut[v] = uint32_t(v);
  r.lutIdentity = true;
  r.lutOffset = -1;
  Blit(r);
  return true;
}

}  // namespace

void MoveWithin(Surface& s, const Region& target, LONG dx, LONG dy) {
  if (target.Empty() || (dx == 0 && dy == 0) || !s.Widen()) return;
  struct Band {
    LONG y1, y2;
    std::vector<RECTL> spans;
  };
  std::vector<Band> bands;
  target.ForEachRect([&](const RECTL& r) {
    if (bands.empty() || bands.back().y1 != r.yBottom) bands.push_back(Band{r.yBottom, r.yTop, {}});
    bands.back().spans.push_back(r);
  });
  // Rows are written in the order that reads every source row before it is overwritten: from the
  // top down when moving up; within a row from the right when moving right.
  if (dy > 0) std::reverse(bands.begin(), bands.end());
  if (dx > 0)
    for (Band& b : bands) std::reverse(b.spans.begin(), b.spans.end());
  const size_t px = size_t(s.Bits() / 8);
  for (const Band& b : bands) {
    const LONG first = dy > 0 ? b.y2 - 1 : b.y1, step = dy > 0 ? -1 : 1;
    for (LONG y = first; y >= b.y1 && y < b.y2; y += step) {
      uint8_t* to = s.Row(y);
      const uint8_t* from = s.Row(y - dy);
      for (const RECTL& r : b.spans)
        std::memmove(to + size_t(r.xLeft) * px, from + size_t(r.xLeft - dx) * px, size_t(r.xRight - r.xLeft) * px);
    }
  }
  s.AddDirty(target.Bounds());
}

void Blit(BlitJob& j) {
  Surface& d = *j.dst;
  if (!d.Widen()) return;
  const RECTL dr = RectIntersect(j.dstRect, RECTL{0, 0, d.Width(), d.Height()});
  if (RectEmpty(dr)) return;
  std::vector<RECTL> rects;
  j.clip->ForEachRect([&](const RECTL& c) {
    RECTL r = RectIntersect(c, dr);
    if (!RectEmpty(r)) rects.push_back(r);
  });
  if (rects.empty()) return;
  RECTL cb = rects.front();
  for (const RECTL& r : rects) {
    cb.xLeft = std::min(cb.xLeft, r.xLeft);
    cb.xRight = std::max(cb.xRight, r.xRight);
    cb.yBottom = std::min(cb.yBottom, r.yBottom);
    cb.yTop = std::max(cb.yTop, r.yTop);
  }
  const bool useSrc = j.src && RopUsesSource(j.rop);
  std::array<uint8_t, 256> lut8;
  for (size_t v = 0; v < 256; ++v) lut8[v] = uint8_t(j.lut[v]);
  const LONG tw = j.dstRect.xRight - j.dstRect.xLeft, th = j.dstRect.yTop - j.dstRect.yBottom;
  LONG sw = 0, sh = 0;
  Surface copy;
  const Surface* src = j.src;
  RECTL sr = j.srcRect;
  if (useSrc) {
    sw = sr.xRight - sr.xLeft;
    sh = sr.yTop - sr.yBottom;
    if (sw <= 0 || sh <= 0) return;
    if (sw > tw) {
      int64_t area = 0;
      for (const RECTL& r : rects) area += int64_t(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
      if (FromReduction(j, lut8, sw, sh, tw, th, area)) return;
    }
    const bool plainCopy = j.rop == 0xCC && !j.halftone && !j.srcMono && !j.dstMono && sw == tw && sh == th &&
                           (d.Bits() == 32 || j.lutIdentity);
    if (src == &d && plainCopy) {
      // An unstretched copy within one surface (a scroll) moves the pels in place.
      const LONG dx = j.dstRect.xLeft - sr.xLeft, dy = j.dstRect.yBottom - sr.yBottom;
      RECTL from = RectIntersect(sr, RECTL{0, 0, d.Width(), d.Height()});
      Region target(RECTL{from.xLeft + dx, from.yBottom + dy, from.xRight + dx, from.yTop + dy});
      target &= dr;
      target &= *j.clip;
      MoveWithin(d, target, dx, dy);
      return;
    }
    if (src == &d) {
      // Source and target on one surface may overlap: read from a copy.
      RECTL part = RectIntersect(sr, RECTL{0, 0, src->Width(), src->Height()});
      if (RectEmpty(part)) return;
      copy.Create(part.xRight - part.xLeft, part.yTop - part.yBottom, src->Bits());
      const size_t px = size_t(src->Bits() / 8);
      for (LONG y = part.yBottom; y < part.yTop; ++y)
        std::memcpy(copy.Row(y - part.yBottom), src->Row(y) + size_t(part.xLeft) * px,
                    size_t(part.xRight - part.xLeft) * px);
      sr = RECTL{sr.xLeft - part.xLeft, sr.yBottom - part.yBottom, sr.xRight - part.xLeft, sr.yTop - part.yBottom};
      src = &copy;
    }
  }
  const int dpx = d.Bits() / 8;
  const uint32_t mask = d.PixelMask();

  // Source column of every target column the clip can reach; columns whose source lies off the
  // source surface are not drawn.
  std::vector<int32_t> col;
  LONG vx0 = cb.xLeft, vx1 = cb.xRight;
  if (useSrc) {
    col.resize(size_t(cb.xRight - cb.xLeft) + 1);
    vx0 = cb.xRight;
    vx1 = cb.xLeft;
    for (LONG x = cb.xLeft; x <= cb.xRight; ++x) {
      int64_t sx = sr.xLeft + int64_t(x - j.dstRect.xLeft) * sw / tw;
      col[size_t(x - cb.xLeft)] = int32_t(std::clamp<int64_t>(sx, -1, src->Width()));
      if (x < cb.xRight && sx >= 0 && sx < src->Width()) {
        vx0 = std::min(vx0, x);
        vx1 = std::max(vx1, x + 1);
      }
    }
    if (vx1 <= vx0) return;
  }
  auto rowMap = [&](LONG y) -> int64_t { return sr.yBottom + int64_t(y - j.dstRect.yBottom) * sh / th; };
  auto srcRow = [&](LONG y) -> int64_t {
    int64_t sy = rowMap(y);
    return sy >= 0 && sy < src->Height() ? sy : -1;
  };

  const bool copyOnly = j.rop == 0xCC && useSrc && !j.halftone && !(j.reduce && (sw > tw || sh > th));
  const bool sameFormat = src && ((src->Bits() == 32 && d.Bits() == 32) || (src->Bits() == 8 && d.Bits() == 8 && j.lutIdentity));
  std::optional<Nearest> nearest;
  if (useSrc && src->Bits() != 8 && d.Bits() == 8 && !j.dstMono) nearest.emplace(d);

  // Integer zoom factors along x, where the column table is a plain ratio.
  const LONG upX = useSrc && !j.reduce && tw > sw && tw % sw == 0 ? tw / sw : 0;
  const LONG downX = useSrc && !j.reduce && sw > tw && sw % tw == 0 ? sw / tw : 0;
  const bool zoomFormat = useSrc && (src->Bits() == 8 || d.Bits() == 32);
  // Row sy for target columns [x0, x0 + n) straight into the target row; false when not such a zoom.
  auto zoomRow = [&](LONG sy, LONG x0, LONG n, uint8_t* drow) {
    if (!zoomFormat || (!upX && !downX)) return false;
    const LONG first = col[size_t(x0 - cb.xLeft)];
    const LONG skip = upX ? (x0 - j.dstRect.xLeft) % upX : 0;
    auto run = [&](auto* out, const auto* in, auto conv) {
      if (upX) ExpandRow(out, in + first, upX, skip, n, conv);
      else StrideRow(out, in + first, downX, n, conv);
    };
    if (src->Bits() == 8 && d.Bits() == 8)
      run(drow, src->Row(sy), [&](uint8_t v) { return lut8[v]; });
    else if (src->Bits() == 8)
      run(reinterpret_cast<uint32_t*>(drow), src->Row(sy), [&](uint8_t v) { return j.lut[v]; });
    else if (src->Bits() == 24)
      run(reinterpret_cast<uint32_t*>(drow), reinterpret_cast<const Pel24*>(src->Row(sy)), [](Pel24 v) { return v.Rgb(); });
    else
      run(reinterpret_cast<uint32_t*>(drow), reinterpret_cast<const uint32_t*>(src->Row(sy)), [](uint32_t v) { return v; });
    return true;
  };
  // Converted source pels of row sy for target columns [x0, x1) into out.
  auto sourceRow = [&](LONG sy, LONG y, LONG x0, LONG x1, uint32_t* out) {
    const int32_t* c = col.data() + (x0 - cb.xLeft);
    const LONG n = x1 - x0;
    if (j.reduce && (sw > tw || sh > th)) {
      // A shrunk 1-bit source keeps what the dropped pels held, by OR or AND.
      const int64_t sy1 = std::clamp<int64_t>(rowMap(y + 1), sy + 1, src->Height());
      for (LONG i = 0; i < n; ++i) {
        LONG a = c[i], b = std::max<LONG>(a + 1, std::min<LONG>(c[i + 1], src->Width()));
        uint32_t v = j.reduceAnd ? 1 : 0;
        for (int64_t yy = sy; yy < sy1; ++yy)
          for (LONG xx = a; xx < b; ++xx) {
            uint32_t bit = src->Row(LONG(yy))[xx] & 1;
            v = j.reduceAnd ? (v & bit) : (v | bit);
          }
        out[i] = j.lut[v];
      }
      return;
    }
    if (src->Bits() == 8) {
      Gather(out, src->Row(sy), c, n, [&](uint8_t v) { return j.lut[v]; });
    } else if (src->Bits() == 24) {
      const Pel24* s = reinterpret_cast<const Pel24*>(src->Row(sy));
      if (d.Bits() == 32)
        Gather(out, s, c, n, [](Pel24 v) { return v.Rgb(); });
      else if (j.dstMono)
        Gather(out, s, c, n, [&](Pel24 v) { return v.Rgb() == j.backRgb ? 0u : 1u; });
      else
        Gather(out, s, c, n, [&](Pel24 v) { return uint32_t((*nearest)(v.Rgb())); });
    } else {
      const uint32_t* s = reinterpret_cast<const uint32_t*>(src->Row(sy));
      if (d.Bits() == 32)
        Gather(out, s, c, n, [](uint32_t v) { return v; });
      else if (j.dstMono)
        Gather(out, s, c, n, [&](uint32_t v) { return (v & 0xffffff) == j.backRgb ? 0u : 1u; });
      else
        Gather(out, s, c, n, [&](uint32_t v) { return uint32_t((*nearest)(v)); });
    }
  };

  // Unscaled 8-bit copies through an arbitrary table, large enough to pay for the pair table.
  std::shared_ptr<const PairTable> pairs;
  if (copyOnly && useSrc && sw == tw && src->Bits() == 8 && d.Bits() == 8 && !sameFormat && j.lutOffset < 0 &&
      !j.reduce && int64_t(cb.xRight - cb.xLeft) * (cb.yTop - cb.yBottom) >= kBandPels)
    pairs = PairsFor(lut8);

  // Rows [y0, y1) of the clip rectangle r; scratch holds a row of converted source pels.
  auto rows = [&](const RECTL& r, LONG y0, LONG y1, uint32_t* scratch) {
    const LONG n = r.xRight - r.xLeft;
    int64_t prevSy = -1;
    LONG prevY = 0;
    for (LONG y = y0; y < y1; ++y) {
      int64_t sy = useSrc ? srcRow(y) : 0;
      if (sy < 0) continue;
      uint8_t* drow = d.Row(y) + size_t(r.xLeft) * size_t(dpx);
      if (copyOnly) {
        if (sy == prevSy && prevY == y - 1) {
          // Upscaling repeats source rows: copy the target row just made.
          std::memcpy(drow, d.Row(prevY) + size_t(r.xLeft) * size_t(dpx), size_t(n) * size_t(dpx));
        } else if (sameFormat && sw == tw) {
          std::memcpy(drow, src->Row(LONG(sy)) + size_t(col[size_t(r.xLeft - cb.xLeft)]) * size_t(dpx),
                      size_t(n) * size_t(dpx));
        } else if (sw == tw && src->Bits() == 24 && dpx == 4) {
          Row24To32(reinterpret_cast<uint32_t*>(drow), src->Row(LONG(sy)) + size_t(col[size_t(r.xLeft - cb.xLeft)]) * 3, n);
        } else if (sw == tw && src->Bits() == 8 && !j.reduce) {
          const uint8_t* s8 = src->Row(LONG(sy)) + col[size_t(r.xLeft - cb.xLeft)];
          if (dpx == 4)
            LutRow32(reinterpret_cast<uint32_t*>(drow), s8, j.lut.data(), n);
          else if (j.lutOffset >= 0)
            OffsetRow8(drow, s8, uint8_t(j.lutOffset), n);
          else if (pairs)
            PairRow8(drow, s8, pairs->data(), n);
          else
            LutRow8(drow, s8, lut8.data(), n);
        } else if (zoomRow(LONG(sy), r.xLeft, n, drow)) {
        } else if (d.Bits() == 32) {
          sourceRow(LONG(sy), y, r.xLeft, r.xRight, reinterpret_cast<uint32_t*>(drow));
        } else if (src->Bits() == 8 && !j.reduce) {
          Gather(drow, src->Row(LONG(sy)), col.data() + (r.xLeft - cb.xLeft), n, [&](uint8_t v) { return lut8[v]; });
        } else {
          sourceRow(LONG(sy), y, r.xLeft, r.xRight, scratch);
          for (LONG i = 0; i < n; ++i) drow[i] = uint8_t(scratch[size_t(i)]);
        }
        prevSy = sy;
        prevY = y;
        continue;
      }
      if (useSrc) sourceRow(LONG(sy), y, r.xLeft, r.xRight, scratch);
      const uint8_t prow = j.pattern ? j.pattern[(y - j.patY) & 7] : 0xFF;
      for (LONG i = 0; i < n; ++i) {
        const LONG x = r.xLeft + i;
        if (j.halftone && ((x + y) & 1)) continue;
        const uint32_t p = ((prow >> (7 - ((x - j.patX) & 7))) & 1) ? j.patFg : j.patBg;
        const uint32_t s = useSrc ? scratch[size_t(i)] : 0;
        if (dpx == 4) {
          uint32_t* q = reinterpret_cast<uint32_t*>(drow) + i;
          *q = Rop3(j.rop, p, s, *q) & mask;
        } else {
          drow[i] = uint8_t(Rop3(j.rop, p, s, drow[i]) & mask);
        }
      }
    }
  };

  // Large areas are shared out in bands of rows; the nearest-colour cache is one thread's.
  const bool bands = !nearest;
  std::vector<uint32_t> sbuf(size_t(cb.xRight - cb.xLeft));
  for (const RECTL& r0 : rects) {
    const RECTL r{std::max(r0.xLeft, vx0), r0.yBottom, std::min(r0.xRight, vx1), r0.yTop};
    if (r.xRight <= r.xLeft) continue;
    const LONG n = r.xRight - r.xLeft;
    if (bands && int64_t(n) * (r.yTop - r.yBottom) >= kBandPels) {
      ForBands(r.yBottom, r.yTop, std::max<LONG>(8, LONG(kBandPels / 4 / n)), [&](LONG y0, LONG y1) {
        std::vector<uint32_t> scratch(static_cast<size_t>(n));
        rows(r, y0, y1, scratch.data());
      });
    } else {
      rows(r, r.yBottom, r.yTop, sbuf.data());
    }
    d.AddDirty(r);
  }
}

}  // namespace pm::gpi
