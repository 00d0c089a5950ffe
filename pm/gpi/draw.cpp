/*
 * Turns lines, polygons and ellipses into half-open horizontal spans and mixes those spans into a
 * surface. The shape functions append spans to a SpanSet, which sorts and merges them per row.
 * DrawTo then hands them to a Spanner, which cuts each one to the clip and applies colour, mix and
 * pattern. DrawTo walks the rows as stored, so Normalize has to come first wherever a pixel drawn
 * twice would show, as with an XOR mix. A line style's phase lives in the caller's step counter,
 * which carries it from segment to segment.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>

#include "raster.h"

namespace pm::gpi {
namespace {

struct Patterns {
  uint8_t bits[20][8]{};
  uint8_t blank[8]{};
  Patterns() {
    // Densities by an ordered 8 x 8 threshold matrix: DENSE1 is the darkest, DENSE8 the lightest.
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // The matrix holds each value from 0 to 63 once, so the count is exactly the number of set
    // bits in 64: 56 for symbol 1, 4 for symbol 8. Entry 0 is not used, as the loop starts at 1.
    static const int kCount[9] = {0, 56, 48, 40, 32, 24, 16, 8, 4};
    auto set = [&](int sym, auto on) {
      for (int y = 0; y < 8; ++y) {
        uint8_t row = 0;
        for (int x = 0; x < 8; ++x)
          if (on(x, y)) row |= uint8_t(0x80 >> x);
        bits[sym][y] = row;
      }
    };
    for (int d = 1; d <= 8; ++d) set(d, [&](int x, int y) { return kBayer[y][x] < kCount[d]; });
    set(PATSYM_VERT, [](int x, int) { return x % 4 == 0; });
    set(PATSYM_HORIZ, [](int, int y) { return y % 4 == 0; });
    set(PATSYM_DIAG1, [](int x, int y) { return (x - y + 8) % 4 == 0; });
    set(PATSYM_DIAG2, [](int x, int y) { return (x - y + 8) % 4 < 2; });
    set(PATSYM_DIAG3, [](int x, int y) { return (x + y) % 4 == 0; });
    set(PATSYM_DIAG4, [](int x, int y) { return (x + y) % 4 < 2; });
    set(PATSYM_HALFTONE, [](int x, int y) { return (x + y) % 2 == 0; });
    set(PATSYM_HATCH, [](int x, int y) { return x % 4 == 0 || y % 4 == 0; });
    set(PATSYM_DIAGHATCH, [](int x, int y) { return (x - y + 8) % 4 == 0 || (x + y) % 4 == 0; });
  }
};

const Patterns& Pats() {
  // Built on first use and kept for the life of the process, so a Paint may hold a pointer into
  // the table.
  static const Patterns p;
  return p;
}

}  // namespace

const uint8_t* PatternBits(LONG symbol) {
  if (symbol == PATSYM_DEFAULT || symbol == PATSYM_SOLID) return nullptr;
  if (symbol == PATSYM_NOSHADE || symbol == PATSYM_BLANK) return Pats().blank;
  if (symbol >= 1 && symbol <= PATSYM_DIAGHATCH) return Pats().bits[symbol];
  // An unknown symbol is drawn as solid.
  return nullptr;
}

uint16_t LineStyleMask(LONG t) {
  switch (t) {
    case LINETYPE_DOT: return 0x8888;
    case LINETYPE_SHORTDASH: return 0xF0F0;
    // Bits are taken from the top: 7 pels on, 4 off, 1 on, 4 off, then again from the start.
    case LINETYPE_DASHDOT: return 0xFE10;
    case LINETYPE_DOUBLEDOT: return 0xA0A0;
    case LINETYPE_LONGDASH: return 0xFFF0;
    case LINETYPE_DASHDOUBLEDOT: return 0xFF24;
    case LINETYPE_INVISIBLE: return 0;
    case LINETYPE_ALTERNATE: return 0xAAAA;
    default: return 0xFFFF;
  }
}

// ---- Spanner ------------------------------------------------------------------------------------

Spanner::Spanner(Surface& s, const Region& clip, const Paint& p) : s_(s), p_(p) {
  // Cutting the clip to the surface once here means that Draw gets only coordinates on the surface
  // and needs no bounds check.
  const RECTL all{0, 0, s.Width(), s.Height()};
  clip.ForEachRect([&](const RECTL& r) {
    RECTL c = RectIntersect(r, all);
    if (!RectEmpty(c)) clip_.push_back(c);
  });
  if (p_.mix == FM_DEFAULT) p_.mix = FM_OVERPAINT;
  if (p_.backMix == BM_DEFAULT) p_.backMix = BM_LEAVEALONE;
  const uint32_t mask = s.PixelMask();
  p_.fg &= mask;
  p_.bg &= mask;
}

Spanner::~Spanner() {
  // The reference to the surface is used here for the last time, so the surface must outlive the
  // Spanner. Nothing is reported if every span was clipped away.
  if (any_) s_.AddDirty(dirty_);
}

void Spanner::Span(LONG y, LONG x1, LONG x2) {
  if (x2 <= x1) return;
  // The clip rectangles come in bands of rising y; find the first band that reaches above y.
  auto it = std::partition_point(clip_.begin(), clip_.end(), [&](const RECTL& r) { return r.yTop <= y; });
  for (; it != clip_.end() && it->yBottom <= y; ++it) {
    LONG a = std::max(x1, it->xLeft), b = std::min(x2, it->xRight);
    if (a < b) Draw(y, a, b);
  }
}

void Spanner::Draw(LONG y, LONG x1, LONG x2) {
  // One bounding box grows over all spans. It also takes in pixels that a pattern then leaves
  // alone.
  if (!any_) {
    dirty_ = RECTL{x1, y, x2, y + 1};
    any_ = true;
  } else {
    dirty_.xLeft = std::min(dirty_.xLeft, x1);
    dirty_.xRight = std::max(dirty_.xRight, x2);
    dirty_.yBottom = std::min(dirty_.yBottom, y);
    dirty_.yTop = std::max(dirty_.yTop, y + 1);
  }
  if (!p_.pattern) {
    MixSpan(s_, y, x1, x2, p_.fg, p_.mix);
    return;
  }
  // The mask also wraps positions below or left of the origin: with patY 2, y 1 gives -1 & 7,
  // which is row 7.
  const uint8_t bits = p_.pattern[(y - p_.patY) & 7];
  const uint32_t mask = s_.PixelMask();
  // Runs of equal pattern bits are mixed as one span.
  LONG x = x1;
  // With bits 0xF0, patX 0 and a span from 2 to 10, the runs are 2 to 4 on, 4 to 8 off and 8 to 10
  // on.
  while (x < x2) {
    bool on = (bits >> (7 - ((x - p_.patX) & 7))) & 1;
    LONG e = x + 1;
    while (e < x2 && bool((bits >> (7 - ((e - p_.patX) & 7))) & 1) == on) ++e;
    if (on)
      MixSpan(s_, y, x, e, p_.fg, p_.mix);
    else if (p_.backMix != BM_LEAVEALONE)
      MixSpan(s_, y, x, e, p_.bg & mask, p_.backMix);
    x = e;
  }
}

// ---- SpanSet ------------------------------------------------------------------------------------

void SpanSet::Add(LONG y, LONG x1, LONG x2) {
  // Returning before rows_[y] matters: the lookup would create an empty row, and Empty() and
  // Normalize() rely on there being none.
  if (x2 <= x1) return;
  auto& v = rows_[y];
  // Order holds only while each span starts beyond the end of the last one. A span that merely
  // touches it also clears the flag, so that the two get joined.
  if (!v.empty() && (x1 < v.back().first || x1 <= v.back().second)) normalized_ = false;
  v.emplace_back(x1, x2);
}

void SpanSet::Normalize() {
  if (normalized_) return;
  for (auto& [y, v] : rows_) {
    std::sort(v.begin(), v.end());
    size_t o = 0;
    for (size_t i = 1; i < v.size(); ++i) {
      // Touching spans join as well, the ends being exclusive: 0-4, 2-6, 6-8 and 10-12 become 0-8
      // and 10-12.
      if (v[i].first <= v[o].second)
        v[o].second = std::max(v[o].second, v[i].second);
      else
        v[++o] = v[i];
    }
    v.resize(o + 1);
  }
  normalized_ = true;
}

void SpanSet::Subtract(const SpanSet& other) {
  Normalize();
  SpanSet o = other;
  o.Normalize();
  for (auto it = rows_.begin(); it != rows_.end();) {
    auto f = o.rows_.find(it->first);
    if (f != o.rows_.end()) {
      std::vector<std::pair<LONG, LONG>> out;
      size_t j = 0;
      const auto& cut = f->second;
      for (auto s : it->second) {
        // The start of what is left of this span moves right past each cut. Span 0-10 with cuts
        // 2-4 and 6-12 leaves 0-2 and 4-6, and no tail, since a ends at 12.
        LONG a = s.first;
        while (j < cut.size() && cut[j].second <= a) ++j;
        // k starts at j without moving it, because a cut that reaches past this span may also hit
        // the next one.
        for (size_t k = j; k < cut.size() && cut[k].first < s.second; ++k) {
          if (cut[k].first > a) out.emplace_back(a, cut[k].first);
          a = std::max(a, cut[k].second);
        }
        if (a < s.second) out.emplace_back(a, s.second);
      }
      it->second = std::move(out);
    }
    if (it->second.empty())
      it = rows_.erase(it);
    else
      ++it;
  }
}

RECTL SpanSet::Bounds() const {
  if (rows_.empty()) return RECTL{0, 0, 0, 0};
  // The map is ordered by row, so its first and last keys give the vertical extent; the columns
  // need a scan of every span.
  RECTL r{INT32_MAX, rows_.begin()->first, INT32_MIN, rows_.rbegin()->first + 1};
  for (const auto& [y, v] : rows_)
    for (const auto& s : v) {
      r.xLeft = std::min(r.xLeft, s.first);
      r.xRight = std::max(r.xRight, s.second);
    }
  return r;
}

// ---- Lines --------------------------------------------------------------------------------------

void LineSpans(POINTL a, POINTL b, uint16_t style, uint32_t* step, bool skipFirst, SpanSet& out) {
  int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
  const LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  LONG x = a.x, y = a.y;
  // A run of pixels on one row becomes one span.
  LONG runY = 0, runA = 0, runB = 0;
  bool run = false;
  auto flush = [&] {
    if (run) out.Add(runY, runA, runB + 1);
    run = false;
  };
  bool first = true;
  for (;;) {
    if (!(first && skipFirst)) {
      bool on = style == 0xFFFF || ((style >> (15 - (*step & 15))) & 1);
      // Pixels that are off count too, but a skipped first pixel does not: the previous segment
      // has already counted it.
      ++*step;
      if (on) {
        // The run can grow at either end, since a line may go leftwards.
        if (run && y == runY && (x == runB + 1 || x == runA - 1)) {
          runA = std::min(runA, x);
          runB = std::max(runB, x);
        } else {
          flush();
          run = true;
          runY = y;
          runA = runB = x;
        }
      } else {
        flush();
      }
    }
    first = false;
    if (x == b.x && y == b.y) break;
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  flush();
}

void PolygonEdges(const std::vector<std::vector<POINTL>>& figs, bool close, uint16_t style, uint32_t* step,
                  SpanSet& out) {
  for (const auto& f : figs) {
    // A figure of one point still marks its pixel.
    if (f.size() == 1) LineSpans(f[0], f[0], style, step, false, out);
    for (size_t i = 1; i < f.size(); ++i) LineSpans(f[i - 1], f[i], style, step, i > 1, out);
    // Two points need no closing edge, as it would only retrace the line.
    if (close && f.size() > 2 && !(f.front().x == f.back().x && f.front().y == f.back().y))
      LineSpans(f.back(), f.front(), style, step, true, out);
  }
}

void PolygonSpans(const std::vector<std::vector<POINTL>>& figs, bool winding, SpanSet& out) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  LONG ymin = INT32_MAX, ymax = INT32_MIN;
  for (const auto& f : figs) {
    for (size_t i = 0; i < f.size(); ++i) {
      POINTL p = f[i], q = f[(i + 1) % f.size()];
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
      // Horizontal edges never cross a sample row; their end points still count towards ymin and
      // ymax.
      if (p.y == q.y) continue;
      if (p.y < q.y)
        edges.push_back({double(p.x), double(p.y), double(q.x), double(q.y), 1});
      else
        edges.push_back({double(q.x), double(q.y), double(p.x), double(p.y), -1});
    }
  }
  if (edges.empty()) return;
  std::vector<std::pair<double, int>> xs;
  for (LONG y = ymin; y < ymax; ++y) {
    xs.clear();
    for (const Edge& e : edges)
      if (y >= e.y0 && y < e.y1) xs.emplace_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    std::sort(xs.begin(), xs.end());
    int w = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      w = winding ? w + xs[i].second : (w ^ 1);
      // Rounding both ends up takes the pixels from the left crossing up to, but not including,
      // the right one. A square from (0,0) to (4,4) gives 0-4 on rows 0 to 3; its top row and
      // right column come from the edges.
      if (w != 0) out.Add(y, LONG(std::ceil(xs[i].first)), LONG(std::ceil(xs[i + 1].first)));
    }
  }
}

// ---- Ellipses -----------------------------------------------------------------------------------

void EllipseSpans(POINTL c, double rx, double ry, bool fill, SpanSet& out) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const LONG b = LONG(std::lround(ry));
  auto width = [&](LONG k) -> LONG {  // half width of row k from the centre row
    if (k > b) return -1;
    if (b == 0) return LONG(std::lround(rx));
    // When ry rounds up, k can exceed it: ry 2.6 gives b 3 and t above 1, hence the clamp under
    // the root.
    double t = double(k) / (ry > 0 ? ry : 1);
    return LONG(std::floor(rx * std::sqrt(std::max(0.0, 1 - t * t)) + 0.5));
  };
  for (LONG k = 0; k <= b; ++k) {
    LONG w = width(k);
    // The outline on this row reaches inwards to just outside the next row's width, which keeps
    // steep and flat parts connected. For radius 3 the widths are 3, 3, 2, 0, so row 2 marks
    // offsets 1 to 2 on each side. The minimum keeps one pixel where the next row is as wide.
    LONG inner = std::min(w, width(k + 1) + 1);
    for (int side = 0; side < (k == 0 ? 1 : 2); ++side) {
      LONG y = side == 0 ? c.y + k : c.y - k;
      if (fill) {
        out.Add(y, c.x - w, c.x + w + 1);
      } else {
        out.Add(y, c.x - w, c.x - inner + 1);
        out.Add(y, c.x + inner, c.x + w + 1);
      }
    }
  }
}

std::vector<POINTL> EllipsePolygon(POINTL c, double p, double q, double r, double s, double mult) {
  const int n = 72;
  std::vector<POINTL> pts;
  // Points lie 5 degrees apart in the parameter, from (p, s) through (r, q), scaled by mult. The
  // first is not repeated at the end, so PolygonEdges needs close set to draw the last side.
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n, co = std::cos(t), si = std::sin(t);
    pts.push_back(POINTL{c.x + LONG(std::lround(mult * (p * co + r * si))), c.y + LONG(std::lround(mult * (s * co + q * si)))});
  }
  return pts;
}

}  // namespace pm::gpi
