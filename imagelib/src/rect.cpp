/*
 * Does arithmetic on rectangles whose x1 and y1 lie just past the last column and row, so equal or
 * reversed edges mean empty.
 */
#include "tov/brush.h"

int TovSetRectEmpty(TovRect* rect) {
  *rect = {0, 0, 0, 0};
  return TOV_OK;
}

int TovOffsetRect(TovRect* rect, int32_t dx, int32_t dy) {
  rect->x0 += dx;
  rect->x1 += dx;
  rect->y0 += dy;
  rect->y1 += dy;
  return TOV_OK;
}

int TovIsRectEmpty(const TovRect* rect) { return rect->x0 >= rect->x1 || rect->y0 >= rect->y1 ? 1 : 0; }

int TovIntersectRect(TovRect* out, const TovRect* a, const TovRect* b) {
  // Rectangles that only touch do not overlap: x 0 to 5 and x 5 to 9 give the empty rectangle.
  if (b->x0 >= a->x1 || a->x0 >= b->x1 || b->y0 >= a->y1 || a->y0 >= b->y1) return TovSetRectEmpty(out);
  *out = {a->x0 > b->x0 ? a->x0 : b->x0, a->x1 < b->x1 ? a->x1 : b->x1, a->y0 > b->y0 ? a->y0 : b->y0,
          a->y1 < b->y1 ? a->y1 : b->y1};
  return TOV_OK;
}

int TovInflateRect(TovRect* rect, int32_t dx, int32_t dy) {
  rect->x0 -= dx;
  rect->y0 -= dy;
  rect->x1 += dx;
  rect->y1 += dy;
  return TOV_OK;
}
