// Mirror and flip: in place, on the selection when a selection tool reports one.
#include <array>

#include "document/doc_util.h"
#include "ops/operations.h"
#include "tov/adjust.h"
#include "tov/geometry.h"

int ApplyToSelection(TovProgress* progress, TovImage* image, int (*function)(TovProgress*, TovImage*)) {
  // Nobody answers without a selection tool, so the zeros stand for the whole image.
  std::array<LONG, 4> r{};  // left, bottom, right, top
  WinSendMsg(DocumentView(OperationDocument()), XMM_QUERYSELECTION, MPFROMP(r.data()), nullptr);
  if (r == std::array<LONG, 4>{}) return function(progress, image);
  TovImage* raw = nullptr;
  if (const int status = TovCropImage(image, &raw, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1)) return status;
  TovImagePtr part(raw);
  int status = function(progress, part.get());
  if (status == TOV_OK) status = TovPasteImage(nullptr, image, part.get(), r[0], r[1]);
  return status;
}

int OpMirror(TovProgress* progress, TovImage* image, TovImage**) {
  return ApplyToSelection(progress, image, TovMirrorImage);
}

int OpFlip(TovProgress* progress, TovImage* image, TovImage**) {
  return ApplyToSelection(progress, image, TovFlipImage);
}
