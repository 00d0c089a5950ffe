// What the operations that read stored settings share: the view's answers about the selection
// and the background, and the refusal of a stored value they cannot use.
#pragma once

#include "pm/pm.h"
#include "tov/image.h"

namespace orvops {

// The selection rectangle (left, bottom, right, top), all 0 when there is none or no tool
// answers; mask (when given) receives the selection's mask, or stays empty.
struct Selection {
  LONG left = 0, bottom = 0, right = 0, top = 0;
  bool Empty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};
Selection QuerySelection(HWND view, TovImagePtr* mask);

// The view's background: palette index and colour; index 0 and white when no view answers, as
// for the rotations' corners.
struct Background {
  LONG index = 0;
  TovColor color{255, 255, 255};
};
Background QueryBackground(HWND view);

// Makes the closing progress call, as a library call would, and returns TOV_ERR_INVALID.
int Refuse(TovProgress* progress);

}  // namespace orvops
