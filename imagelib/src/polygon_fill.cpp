/*
 * Fills a polygon into a mask by an even-odd scan-line sweep and then draws its outline over the
 * fill. Edges wait in lists keyed by their top row, join the active list when the sweep reaches
 * that row, and are stepped row by row while the list is kept sorted by x. Neighbouring active
 * edges pair up into spans, which are drawn in batches of up to 200. Coordinates may lie outside
 * the mask, since clipping happens only where pixels are written.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <vector>

#include "line_walk.h"
#include "tov/polygon.h"

namespace {

// One non-horizontal edge, stepped a row at a time with integers only.
struct Edge {
  int32_t bottomRow;  // its last row is bottomRow - 1
  int64_t x;
  // Each row moves x by m or m1, chosen by the sign of d, so that x is the exact crossing rounded
  // up. From (0,0) to (5,2): m 2, m1 3, incr1 -2, incr2 2, d 2; the steps give x 3, then 5. The
  // constructor divides by dy, so a horizontal edge must not get here.
  int64_t m, m1, incr1, incr2, d;

  Edge(TovPoint top, TovPoint bottom) : bottomRow(bottom.y), x(top.x) {
    const int64_t dy = static_cast<int64_t>(bottom.y) - top.y, dx = static_cast<int64_t>(bottom.x) - top.x;
    m = dx / dy;
    if (dx < 0) {
      m1 = m - 1;
      incr1 = -2 * dx + 2 * dy * m1;
      incr2 = -2 * dx + 2 * dy * m;
      d = 2 * m * dy - 2 * dx - 2 * dy;
    } else {
      m1 = m + 1;
      incr1 = 2 * dx - 2 * dy * m1;
      incr2 = 2 * dx - 2 * dy * m;
      d = 2 * dx - 2 * m * dy;
    }
  }
  void Step() {
    if (m1 > 0 ? d > 0 : d >= 0) {
      x += m1;
      d += incr1;
    } else {
      x += m;
      d += incr2;
    }
  }
};

// Inserts before the first edge whose x is at least the new one's.
void InsertByX(std::vector<Edge>& list, const Edge& e) {
  auto at = std::find_if(list.begin(), list.end(), [&](const Edge& o) { return o.x >= e.x; });
  list.insert(at, e);
}

void Set(TovImage* mask, int64_t x, int64_t y) {
  if (x >= 0 && y >= 0 && x < mask->width && y < mask->height)
    TovGetRowAddress(mask, static_cast<int32_t>(y))[x] = 255;
}

struct Span {
  int64_t x, y, width;
};

void DrawSpans(TovImage* mask, std::vector<Span>& spans) {
  for (const Span& s : spans) {
    if (s.y < 0 || s.y >= mask->height) continue;
    uint8_t* row = TovGetRowAddress(mask, static_cast<int32_t>(s.y));
    // Both end pixels belong to the span: x 2 with width 4 fills columns 2 to 6.
    const int64_t from = std::max<int64_t>(s.x, 0), to = std::min<int64_t>(s.x + s.width, mask->width - 1);
    if (from <= to) std::fill(row + from, row + to + 1, 255);
    std::printf("filling span : (%4d, %4d) -> %4d\n", static_cast<int>(s.x), static_cast<int>(s.y),
                static_cast<int>(s.x + s.width));
  }
  std::fflush(stdout);
  spans.clear();
}

}  // namespace

int TovFillPolygonMask(TovImage* mask, int pointCount, const TovPoint* points) {
  if (pointCount < 3) return 1;
  std::map<int32_t, std::vector<Edge>> table;  // scan-line lists by top row
  std::vector<Edge> active;
  std::vector<Span> spans;
  int32_t minY = points[0].y, maxY = points[0].y;
  try {
    for (int i = 0; i < pointCount; ++i) {
      const TovPoint a = points[i == 0 ? pointCount - 1 : i - 1], b = points[i];
      minY = std::min(minY, b.y);
      maxY = std::max(maxY, b.y);
      if (a.y == b.y) continue;
      const TovPoint top = a.y < b.y ? a : b, bottom = a.y < b.y ? b : a;
      InsertByX(table[top.y], Edge(top, bottom));
    }
    spans.reserve(200);
    active.reserve(static_cast<size_t>(pointCount));
  } catch (const std::bad_alloc&) {
    return TOV_ERR_NOMEMORY;  // nothing drawn
  }

  for (int64_t y = minY; y <= maxY; ++y) {
    if (auto it = table.find(static_cast<int32_t>(y)); it != table.end())
      for (const Edge& e : it->second) InsertByX(active, e);
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      spans.push_back({active[i].x, y, active[i + 1].x - active[i].x});
      if (spans.size() == 200) DrawSpans(mask, spans);
    }
    // Pairs step or leave together; an odd last edge steps too.
    std::vector<Edge> next;
    next.reserve(active.size());
    for (Edge& e : active) {
      // Dropping an edge before its bottom row lets the edge below take over there, so a vertex
      // between them is not counted twice.
      if (y == e.bottomRow - 1) continue;
      e.Step();
      next.push_back(e);
    }
    active.swap(next);
    // Edges can cross between rows, and both the pairing and InsertByX need the list in x order.
    for (size_t i = 1; i < active.size(); ++i)
      for (size_t j = i; j > 0 && active[j - 1].x > active[j].x; --j) std::swap(active[j - 1], active[j]);
  }
  DrawSpans(mask, spans);

  // The sweep skips horizontal edges and leaves out each edge's bottom row, so the outline
  // supplies those pixels.
  for (int i = 0; i < pointCount; ++i) {
    const TovPoint a = points[i], b = points[(i + 1) % pointCount];
    tov::WalkLine(a.x, a.y, b.x, b.y, [&](int32_t x, int32_t y) { Set(mask, x, y); });
  }
  return TOV_OK;
}
