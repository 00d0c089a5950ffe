#include "operations_more.h"

// The dialog stores 0..359 with the direction folded in; a hand-edited angle turns by the same
// amount modulo a full turn, so its tenths of a degree stay in 32 bits.
int OpRotateByDialog(TovProgress* progress, TovImage* image, TovImage** result) {
  LONG degrees = 0;
  ReadProfileInts("DlgRotate", 1, &degrees, nullptr);
  return RotateWithBackground(progress, image, result, degrees % 360);
}
