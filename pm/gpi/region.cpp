/*
 * Implements set operations on pixel regions held as horizontal bands. Combine cuts both operands
 * into strips at their y edges, CombineSpans merges the x edges within a strip, and Append joins
 * strips that repeat. The result has one form for each set of pixels, which lets equality and
 * RectIn compare bands directly.
 */
#include "region.h"

#include <algorithm>

namespace pm::gpi {

Region::Region(const RECTL& r) {
  if (!RectEmpty(r)) bands_.push_back(Band{r.yBottom, r.yTop, {r.xLeft, r.xRight}});
}

// Rectangles are added one at a time, so overlaps and duplicates merge and empty ones add nothing.
Region::Region(const RECTL* rects, size_t count) {
  for (size_t i = 0; i < count; ++i) *this |= Region(rects[i]);
}

RECTL Region::Bounds() const {
  if (bands_.empty()) return RECTL{0, 0, 0, 0};
  RECTL r{bands_.front().xs.front(), bands_.front().y1, bands_.front().xs.back(), bands_.back().y2};
  // The y limits come from the first and last band, but the widest band may be any of them.
  for (const Band& b : bands_) {
    r.xLeft = std::min(r.xLeft, b.xs.front());
    r.xRight = std::max(r.xRight, b.xs.back());
  }
  return r;
}

LONG Region::Complexity() const {
  if (bands_.empty()) return RGN_NULL;
  return bands_.size() == 1 && bands_[0].xs.size() == 2 ? RGN_RECT : RGN_COMPLEX;
}

size_t Region::RectCount() const {
  size_t n = 0;
  for (const Band& b : bands_) n += b.xs.size() / 2;
  return n;
}

bool Region::Contains(LONG x, LONG y) const {
  for (const Band& b : bands_) {
    // Bands ascend, so a y below this one lies in a gap or under the whole region.
    if (y < b.y1) return false;
    if (y >= b.y2) continue;
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
      if (x >= b.xs[i] && x < b.xs[i + 1]) return true;
    return false;
  }
  return false;
}

LONG Region::RectIn(const RECTL& r) const {
  if (RectEmpty(r)) return RRGN_OUTSIDE;
  Region inter = *this;
  inter &= r;
  if (inter.Empty()) return RRGN_OUTSIDE;
  // The part of r inside the region equals r only when r is wholly covered. For a region of x 0 to
  // 10, a rectangle of 5 to 15 at the same height leaves 5 to 10, so the answer is partial.
  return inter == Region(r) ? RRGN_INSIDE : RRGN_PARTIAL;
}

bool Region::operator==(const Region& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].y1 != o.bands_[i].y1 || bands_[i].y2 != o.bands_[i].y2 || bands_[i].xs != o.bands_[i].xs)
      return false;
  return true;
}

// Every edge moves by the same amount, so order and gaps hold and no bands need merging.
void Region::Offset(LONG dx, LONG dy) {
  for (Band& b : bands_) {
    b.y1 += dy;
    b.y2 += dy;
    for (LONG& x : b.xs) x += dx;
  }
}

// Combine builds a separate result before the assignment, so o may be this same region; r ^= r
// gives an empty one.
Region& Region::operator|=(const Region& o) { return *this = Combine(*this, o, kOr); }
Region& Region::operator&=(const Region& o) { return *this = Combine(*this, o, kAnd); }
Region& Region::operator-=(const Region& o) { return *this = Combine(*this, o, kDiff); }
Region& Region::operator^=(const Region& o) { return *this = Combine(*this, o, kXor); }

Region& Region::operator&=(const RECTL& r) {
  if (RectEmpty(r)) {
    bands_.clear();
    return *this;
  }
  // Append writes into bands_, so the source bands are moved out first.
  std::vector<Band> old;
  old.swap(bands_);
  for (Band& b : old) {
    LONG y1 = std::max(b.y1, r.yBottom), y2 = std::min(b.y2, r.yTop);
    if (y1 >= y2) continue;
    std::vector<LONG> xs;
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
      LONG x1 = std::max(b.xs[i], r.xLeft), x2 = std::min(b.xs[i + 1], r.xRight);
      if (x1 < x2) {
        xs.push_back(x1);
        xs.push_back(x2);
      }
    }
    // Clipping can make neighbours equal: bands reaching x 20 and x 30, both cut at 15, become one
    // band.
    if (!xs.empty()) Append(y1, y2, std::move(xs));
  }
  return *this;
}

// Strips must arrive in ascending y with non-empty spans. Strips 0 to 5 and 5 to 10 with the same
// spans become one band 0 to 10.
void Region::Append(LONG y1, LONG y2, std::vector<LONG>&& xs) {
  if (!bands_.empty() && bands_.back().y2 == y1 && bands_.back().xs == xs) {
    bands_.back().y2 = y2;
    return;
  }
  bands_.push_back(Band{y1, y2, std::move(xs)});
}

// Walks both edge lists from left to right, flipping inside or outside at each edge and writing an
// x where the wanted result changes. For a = {0, 10} and b = {5, 15}, or gives {0, 15}, and {5,
// 10}, difference {0, 5}, and xor {0, 5, 10, 15}.
void Region::CombineSpans(const std::vector<LONG>& a, const std::vector<LONG>& b, Op op, std::vector<LONG>& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  auto want = [op](bool x, bool y) {
    switch (op) {
      case kOr: return x || y;
      case kAnd: return x && y;
      case kDiff: return x && !y;
      default: return x != y;
    }
  };
  while (i < a.size() || j < b.size()) {
    LONG x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j])) x = a[i];
    else x = b[j];
    // All edges at this x are used up before deciding, so {0, 5} or {5, 10} gives {0, 10} with no
    // break at 5.
    while (i < a.size() && a[i] == x) {
      inA = !inA;
      ++i;
    }
    while (j < b.size() && b[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = want(inA, inB);
    if (now != inOut) {
      if (!now && !out.empty() && out.back() == x) out.pop_back();  // zero-width span
      else out.push_back(x);
      inOut = now;
    }
  }
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
  Region out;
  if (a.Empty() && b.Empty()) return out;
  if (op == kAnd && (a.Empty() || b.Empty())) return out;
  if ((op == kDiff && b.Empty()) || ((op == kOr || op == kXor) && b.Empty())) return a;
  if ((op == kOr || op == kXor) && a.Empty()) return b;
  if (op == kDiff && a.Empty()) return out;

  // Between neighbouring y edges neither operand changes. Regions of y 0 to 10 and 5 to 15 give
  // strips 0 to 5, 5 to 10 and 10 to 15.
  std::vector<LONG> ys;
  ys.reserve((a.bands_.size() + b.bands_.size()) * 2);
  for (const Band& x : a.bands_) ys.insert(ys.end(), {x.y1, x.y2});
  for (const Band& x : b.bands_) ys.insert(ys.end(), {x.y1, x.y2});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  static const std::vector<LONG> none;
  size_t ia = 0, ib = 0;
  std::vector<LONG> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    LONG y1 = ys[k], y2 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].y2 <= y1) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y2 <= y1) ++ib;
    // A band that starts at or below y1 and has not ended there covers the whole strip, because
    // its top is also in ys. Otherwise the strip is in a gap and counts as having no spans.
    const std::vector<LONG>& sa = (ia < a.bands_.size() && a.bands_[ia].y1 <= y1) ? a.bands_[ia].xs : none;
    const std::vector<LONG>& sb = (ib < b.bands_.size() && b.bands_[ib].y1 <= y1) ? b.bands_[ib].xs : none;
    if (sa.empty() && sb.empty()) continue;
    CombineSpans(sa, sb, op, xs);
    if (!xs.empty()) out.Append(y1, y2, std::vector<LONG>(xs));
  }
  return out;
}

std::vector<RECTL> Region::Rects(LONG direction) const {
  std::vector<RECTL> out;
  out.reserve(RectCount());
  bool topDown = direction == RECTDIR_LFRT_TOPBOT || direction == RECTDIR_RTLF_TOPBOT;
  bool rightLeft = direction == RECTDIR_RTLF_TOPBOT || direction == RECTDIR_RTLF_BOTTOP;
  for (size_t n = 0; n < bands_.size(); ++n) {
    const Band& b = bands_[topDown ? bands_.size() - 1 - n : n];
    size_t spans = b.xs.size() / 2;
    for (size_t s = 0; s < spans; ++s) {
      // Only the order of the spans is reversed, not their edges: of three spans, right to left
      // starts at i = 4.
      size_t i = (rightLeft ? spans - 1 - s : s) * 2;
      out.push_back(RECTL{b.xs[i], b.y1, b.xs[i + 1], b.y2});
    }
  }
  return out;
}

}  // namespace pm::gpi
