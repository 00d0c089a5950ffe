// The region engine: a set of pixels kept as bands of equal height, each a sorted list of
// half-open x spans. Rectangles are inclusive at left/bottom and exclusive at right/top.
#pragma once

#include <vector>

#include "pm/pmgpi.h"

namespace pm::gpi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECTL& r);
  Region(const RECTL* rects, size_t count);

  bool Empty() const { return bands_.empty(); }
  RECTL Bounds() const;              // all zero when empty
  LONG Complexity() const;           // RGN_NULL, RGN_RECT or RGN_COMPLEX
  size_t RectCount() const;
  bool Contains(LONG x, LONG y) const;
  LONG RectIn(const RECTL& r) const;  // RRGN_OUTSIDE / PARTIAL / INSIDE
  bool operator==(const Region& o) const;

  void Offset(LONG dx, LONG dy);
  void Clear() { bands_.clear(); }

  Region& operator|=(const Region& o);
  Region& operator&=(const Region& o);
  Region& operator-=(const Region& o);
  Region& operator^=(const Region& o);
  friend Region operator|(const Region& a, const Region& b) { return Combine(a, b, kOr); }
  friend Region operator&(const Region& a, const Region& b) { return Combine(a, b, kAnd); }
  friend Region operator-(const Region& a, const Region& b) { return Combine(a, b, kDiff); }
  friend Region operator^(const Region& a, const Region& b) { return Combine(a, b, kXor); }
  Region& operator&=(const RECTL& r);  // fast clip to a rectangle

  // Rectangles in the given RECTDIR_ order. Within a band the spans are the rectangles, so the
  // set is the platform's: maximal horizontal strips, merged vertically where they repeat.
  std::vector<RECTL> Rects(LONG direction = RECTDIR_LFRT_BOTTOP) const;

  // Calls f(const RECTL&) for each rectangle, bottom to top, left to right.
  template <class F>
  void ForEachRect(F&& f) const {
    for (const Band& b : bands_)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) f(RECTL{b.xs[i], b.y1, b.xs[i + 1], b.y2});
  }

 private:
  enum Op { kOr, kAnd, kDiff, kXor };
  struct Band {
    LONG y1, y2;
    std::vector<LONG> xs;  // x1, x2 pairs, sorted, disjoint, not touching
  };
  static Region Combine(const Region& a, const Region& b, Op op);
  static void CombineSpans(const std::vector<LONG>& a, const std::vector<LONG>& b, Op op, std::vector<LONG>& out);
  void Append(LONG y1, LONG y2, std::vector<LONG>&& xs);

  std::vector<Band> bands_;  // ascending y, disjoint
};

// Rectangle helpers shared by the window manager and the rasteriser.
inline bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
inline RECTL RectIntersect(const RECTL& a, const RECTL& b) {
  RECTL r{a.xLeft > b.xLeft ? a.xLeft : b.xLeft, a.yBottom > b.yBottom ? a.yBottom : b.yBottom,
          a.xRight < b.xRight ? a.xRight : b.xRight, a.yTop < b.yTop ? a.yTop : b.yTop};
  if (RectEmpty(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

}  // namespace pm::gpi
