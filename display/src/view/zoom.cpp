/*
 * Scales each axis separately by a whole-number ratio kept in the view, which the coordinate
 * conversions apply with truncating division.
 */
#include "view_internal.h"

namespace orvview {

namespace {
void Axis(LONG window, LONG image, LONG& num, LONG& den) {
  if (window <= 0 || image <= 0) return;
  // Rounding down can leave the image larger than the window: 200 over 500 gives 1/2, so 250 wide.
  if (window >= image) num = window / image, den = 1;
  else num = 1, den = image / window;
}
}  // namespace

void SetZoom(ViewState& v, LONG w, LONG h) {
  Axis(w, v.width, v.zoomNumX, v.zoomDenX);
  Axis(h, v.height, v.zoomNumY, v.zoomDenY);
}

}  // namespace orvview

LONG ViewToImageX(const ViewState& v, LONG x) { return x * v.zoomDenX / v.zoomNumX; }
LONG ViewToImageY(const ViewState& v, LONG y) { return y * v.zoomDenY / v.zoomNumY; }
LONG ImageToViewX(const ViewState& v, LONG x) { return x * v.zoomNumX / v.zoomDenX; }
LONG ImageToViewY(const ViewState& v, LONG y) { return y * v.zoomNumY / v.zoomDenY; }
