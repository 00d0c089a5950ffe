/*
 * Turns the nonzero regions of a mask into a linked list of corner polygons. A scan from the
 * highest row index down looks for unvisited set pixels with a clear pixel to their left. Each one
 * starts a border trace, which is reduced to the ends of its straight raster runs and appended as
 * a record if more than two points remain. All traces share the visited map, so a pixel already
 * walked over starts no second trace.
 */
#include <cstdio>
#include <new>
#include <vector>

#include "line_walk.h"
#include "tov/polygon.h"

namespace {

// Codes 0 to 7 turn in 45-degree steps from +x, with 2 at +y; odd codes are diagonal moves.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

struct Traced {
  // The code is the direction of the move that reached the point; 8 marks the start, which no move
  // reached.
  int32_t x, y, code;
};

bool IsSet(const TovImage* mask, int32_t x, int32_t y) {
  // Pixels outside the mask count as clear, so a trace can run along the mask's edge.
  return x >= 0 && y >= 0 && x < mask->width && y < mask->height && TovGetRowAddress(mask, y)[x] != 0;
}

// Follows the border from a start pixel, marking every pixel moved to.
std::vector<Traced> TraceBorder(const TovImage* mask, std::vector<uint8_t>& visited, int32_t x0, int32_t y0) {
  std::vector<Traced> points{{x0, y0, 8}};
  int32_t x = x0, y = y0;
  int heading = 6;
  const auto w = static_cast<size_t>(mask->width);
  for (;;) {
    bool moved = false;
    for (int tries = 0; tries < 3 && !moved; ++tries) {
      // Heading 6 tries 5, 6 and 7; if none is set it becomes 0 and tries 7, 0 and 1. A move taken
      // with turn -1 also swings the heading back by 2, which keeps the walk close to the border.
      for (int turn = -1; turn <= 1 && !moved; ++turn) {
        const int dir = (heading + turn + 8) % 8;
        if (!IsSet(mask, x + kDx[dir], y + kDy[dir])) continue;
        x += kDx[dir];
        y += kDy[dir];
        points.push_back({x, y, dir});
        visited[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = 255;
        if (turn == -1) heading = (heading + 6) % 8;
        moved = true;
      }
      if (!moved) heading = (heading + 2) % 8;
    }
    // An isolated pixel ends here with one point. Otherwise the first return to the start closes
    // the border, and that closing move is what marks the start visited.
    if (!moved || (x == x0 && y == y0)) return points;
  }
}

// Whether the traced points k..j are exactly the raster line between their ends.
bool Straight(const std::vector<Traced>& p, size_t k, size_t j) {
  const bool xMajor = std::abs(p[j].x - p[k].x) > std::abs(p[j].y - p[k].y);
  const bool fromK = xMajor ? p[k].x <= p[j].x : p[k].y <= p[j].y;
  const int64_t major = xMajor ? std::abs(p[j].x - p[k].x) : std::abs(p[j].y - p[k].y);
  // A line with a major distance of 5 has six points, so k and j must be five apart. When k has
  // the larger major coordinate, the points are compared from j backwards.
  if (static_cast<size_t>(major) != j - k) return false;
  size_t i = 0;
  bool same = true;
  tov::WalkLine(p[k].x, p[k].y, p[j].x, p[j].y, [&](int32_t x, int32_t y) {
    const Traced& t = p[fromK ? k + i : j - i];
    same &= t.x == x && t.y == y;
    ++i;
  });
  return same;
}

// Extends a run until it stops being straight, keeps the point before and tries the same j again
// from there. For (0,0), (1,0), (2,0), (2,1) the run breaks at the last point, so (2,0) becomes a
// corner. Direct neighbours are accepted untested, which guarantees progress.
std::vector<Traced> Simplify(const std::vector<Traced>& p) {
  std::vector<Traced> out{p[0]};
  size_t k = 0, j = 1;
  while (j < p.size()) {
    if (j > k + 1 && !Straight(p, k, j)) {
      out.push_back(p[j - 1]);
      k = j - 1;
    } else {
      ++j;
    }
  }
  const Traced& last = p.back();
  // A closed border ends on its start pixel, so the start is stored again as the last point.
  if (out.back().x != last.x || out.back().y != last.y) out.push_back(last);
  return out;
}

void FreePoints(TovPolygonPoint* p) {
  while (p) {
    TovPolygonPoint* next = p->next;
    _freemem(p);
    p = next;
  }
}

// A list record of the given points; none when memory runs out.
TovPolygon* MakePolygon(const std::vector<Traced>& points) {
  auto* poly = static_cast<TovPolygon*>(_getmem(sizeof(TovPolygon)));
  if (!poly) return nullptr;
  *poly = {0, static_cast<int32_t>(points.size()), nullptr, 0, nullptr};
  TovPolygonPoint** tail = &poly->points;
  for (const Traced& t : points) {
    auto* pt = static_cast<TovPolygonPoint*>(_getmem(sizeof(TovPolygonPoint)));
    if (!pt) {
      FreePoints(poly->points);
      _freemem(poly);
      return nullptr;
    }
    *pt = {t.x, t.y, t.code, nullptr};
    *tail = pt;
    // Each point is linked with a null next before the following allocation, so the list can be
    // freed at any stage.
    tail = &pt->next;
  }
  return poly;
}

}  // namespace

int TovTraceMask(const TovImage* mask, TovPolygon** list, int maxPolygons) {
  *list = nullptr;
  std::vector<uint8_t> visited;
  try {
    visited.assign(static_cast<size_t>(mask->width) * static_cast<size_t>(mask->height), 0);
  } catch (const std::bad_alloc&) {
    return TOV_ERR_NOMEMORY;
  }
  TovPolygon* first = nullptr;
  TovPolygon** tail = &first;
  int count = 0;
  int rc = TOV_OK;
  const auto w = static_cast<size_t>(mask->width);
  try {
    for (int32_t y = mask->height - 1; y >= 0; --y) {
      std::printf("%d rows to go...\n", y);
      std::fflush(stdout);
      const uint8_t* row = TovGetRowAddress(mask, y);
      uint8_t previous = 0;
      for (int32_t x = 0; x < mask->width; previous = row[x], ++x) {
        if (row[x] == 0 || previous != 0 || visited[static_cast<size_t>(y) * w + static_cast<size_t>(x)]) continue;
        const std::vector<Traced> border = TraceBorder(mask, visited, x, y);
        const std::vector<Traced> corners = Simplify(border);
        if (corners.size() > 2) {
          TovPolygon* poly = MakePolygon(corners);
          if (!poly) throw std::bad_alloc();
          *tail = poly;
          tail = &poly->next;
          // Only the first record carries the running count of the whole list.
          first->polygonCount = ++count;
        }
        // A limit of zero or less means no limit.
        if (maxPolygons > 0 && count >= maxPolygons) goto done;
      }
    }
  } catch (const std::bad_alloc&) {
    rc = TOV_ERR_NOMEMORY;
  }
done:
  if (rc != TOV_OK) {
    TovDeletePolygons(first);
    return rc;
  }
  *list = first;
  return TOV_OK;
}

// Each next pointer is read before its record is freed; a null list is a no-op.
int TovDeletePolygons(TovPolygon* list) {
  while (list) {
    TovPolygon* next = list->next;
    FreePoints(list->points);
    _freemem(list);
    list = next;
  }
  return TOV_OK;
}
