#include "operations_more.h"
#include "tov/resize.h"

// A size of 0, a negative one or one past the image library's limits is refused by the library
// before it allocates anything.
int OpResize(TovProgress* progress, TovImage* image, TovImage** result) {
  LONG v[4];  // width, height, keep aspect (the dialog's), smooth
  ReadProfileValues("DlgResize", v);
  return v[3] ? TovResizeImageSmooth(progress, image, result, v[0], v[1])
              : TovResizeImage(progress, image, result, v[0], v[1]);
}
