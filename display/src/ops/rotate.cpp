// Quarter and half turns into a new image.
#include "document/doc_util.h"
#include "ops/operations.h"
#include "orvdisp/view.h"
#include "tov/rotate.h"

int RotateWithBackground(TovProgress* progress, TovImage* image, TovImage** result, int degrees) {
  // White when the view cannot be asked, so the corners never take an undefined colour.
  LONG index = 0;
  TovColor background{255, 255, 255};
  WinSendMsg(DocumentView(OperationDocument()), XMM_QUERYBACKGROUND, MPFROMP(&index), MPFROMP(&background));
  return TovRotateImage(progress, image, result, degrees * 10, background);
}

int OpRotate90(TovProgress* progress, TovImage* image, TovImage** result) {
  return RotateWithBackground(progress, image, result, 90);
}

int OpRotate180(TovProgress* progress, TovImage* image, TovImage** result) {
  return RotateWithBackground(progress, image, result, 180);
}

int OpRotate270(TovProgress* progress, TovImage* image, TovImage** result) {
  return RotateWithBackground(progress, image, result, 270);
}
