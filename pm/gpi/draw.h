// Primitive rasterisation: every primitive becomes horizontal spans, drawn through a clip region
// with a colour, a mix and an optional 8 x 8 pattern. End points follow the platform: lines
// include both ends, boxes and arcs include their boundary, areas include their boundary unless
// asked to exclude it. Coordinates here are device pixels.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "region.h"
#include "surface.h"

namespace pm::gpi {

struct Paint {
  uint32_t fg = 0, bg = 0;  // device pixels
  LONG mix = FM_OVERPAINT;
  LONG backMix = BM_LEAVEALONE;
  const uint8_t* pattern = nullptr;  // 8 rows (row 0 at the bottom), bit 7 leftmost; nullptr solid
  LONG patX = 0, patY = 0;           // device position of the pattern's origin
};

// The 8 x 8 bits of a pattern symbol (nullptr for solid; PATSYM_NOSHADE/BLANK are all zero).
const uint8_t* PatternBits(LONG symbol);
// The 16-pel on/off mask of a line type, most significant bit first.
uint16_t LineStyleMask(LONG lineType);

// Draws spans on a surface through a clip (both in device pixels). The caller holds the surface
// lock. Changed areas are reported to the surface when it is done.
class Spanner {
 public:
  Spanner(Surface& s, const Region& clip, const Paint& p);
  ~Spanner();
  Spanner(const Spanner&) = delete;
  Spanner& operator=(const Spanner&) = delete;
  void Span(LONG y, LONG x1, LONG x2);  // half-open
  void Pixel(LONG x, LONG y) { Span(y, x, x + 1); }

 private:
  void Draw(LONG y, LONG x1, LONG x2);
  Surface& s_;
  Paint p_;
  std::vector<RECTL> clip_;  // bottom to top, clipped to the surface
  RECTL dirty_{0, 0, 0, 0};
  bool any_ = false;
};

inline void SpanRect(Spanner& sp, const RECTL& r) {
  for (LONG y = r.yBottom; y < r.yTop; ++y) sp.Span(y, r.xLeft, r.xRight);
}

// A set of pixels as sorted, merged spans per row, so that a pixel is drawn once (XOR-safe).
class SpanSet {
 public:
  void Add(LONG y, LONG x1, LONG x2);  // half-open
  void Subtract(const SpanSet& o);
  void Normalize();
  bool Empty() const { return rows_.empty(); }
  RECTL Bounds() const;  // half-open; zero when empty
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [y, v] : rows_)
      for (const auto& s : v) f(y, s.first, s.second);
  }
  void DrawTo(Spanner& sp) const {
    ForEach([&](LONG y, LONG a, LONG b) { sp.Span(y, a, b); });
  }

 private:
  std::map<LONG, std::vector<std::pair<LONG, LONG>>> rows_;
  bool normalized_ = true;
};

// The pixels of a line from a to b, both ends included; style (a line-type mask) with *step
// continuing across calls. skipFirst leaves out a, for joined segments.
void LineSpans(POINTL a, POINTL b, uint16_t style, uint32_t* step, bool skipFirst, SpanSet& out);
// The pixels inside closed figures (sampled at pixel centres, the figures closed implicitly);
// winding or alternate rule. The boundary is not included: add LineSpans of the edges for that.
void PolygonSpans(const std::vector<std::vector<POINTL>>& figs, bool winding, SpanSet& out);
void PolygonEdges(const std::vector<std::vector<POINTL>>& figs, bool close, uint16_t style, uint32_t* step,
                  SpanSet& out);
// An axis-aligned ellipse of radii rx, ry around c: fill (boundary included) and outline.
void EllipseSpans(POINTL c, double rx, double ry, bool fill, SpanSet& out);
// Points on an ellipse given by the arc parameters (p, q, r, s) times mult around c.
std::vector<POINTL> EllipsePolygon(POINTL c, double p, double q, double r, double s, double mult);

}  // namespace pm::gpi
