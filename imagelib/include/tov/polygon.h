// Borders of a mask traced into polygons, and polygons filled into a mask.
#pragma once

#include "tov/image.h"

extern "C" {

struct TovPolygonPoint {
  int32_t x;
  int32_t y;
  int32_t code;  // the step that reached the point, 0..7, or 8 for the start
  TovPolygonPoint* next;
};

struct TovPolygon {
  int32_t polygonCount;  // in the first record: polygons in the list; 0 in the others
  int32_t pointCount;
  TovPolygonPoint* points;
  int32_t reserved;
  TovPolygon* next;
};

struct TovPoint {
  int32_t x;
  int32_t y;
};
static_assert(sizeof(TovPoint) == 8);

int TovTraceMask(const TovImage* mask, TovPolygon** list, int maxPolygons);
int TovDeletePolygons(TovPolygon* list);
// 1 for fewer than 3 points (nothing drawn), TOV_ERR_NOMEMORY when the edges cannot be had.
int TovFillPolygonMask(TovImage* mask, int pointCount, const TovPoint* points);

}  // extern "C"
