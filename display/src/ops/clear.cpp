/*
 * Fills the selection with the view's background, in place: through the mask if there is one, else
 * the rectangle, else the whole image.
 */
#include "document/doc_util.h"
#include "op_support.h"
#include "operations_more.h"
#include "tov/fill.h"
#include "tov/geometry.h"

int OpClearSelection(TovProgress* progress, TovImage* image, TovImage**) {
  const HWND view = DocumentView(OperationDocument());
  TovImagePtr mask;
  orvops::Selection s = orvops::QuerySelection(view, &mask);
  const orvops::Background bg = orvops::QueryBackground(view);
  if (mask) return TovFillMasked(progress, image, mask.get(), s.left, s.bottom, bg.index, bg.color);
  if (s.Empty()) s = {0, 0, image->width - 1, image->height - 1};
  // Bounds are inclusive: left 10 and right 19 make 10 columns.
  return TovFillRect(progress, image, s.left, s.bottom, s.right - s.left + 1, s.top - s.bottom + 1, bg.index,
                     bg.color);
}
