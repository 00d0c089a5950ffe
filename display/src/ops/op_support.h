// What the operations share: their way back to the document (the progress record's window is
// the progress bar, owned by the document window, whose child 3 is the view) and the refusal of
// a stored value they cannot use.
#pragma once

#include "pm/pm.h"
#include "tov/image.h"

namespace orvops {

// The document window of the operation, or 0 when it runs without a progress bar.
HWND OperationDocument(const TovProgress* progress);
// The document's view, or 0.
HWND OperationView(const TovProgress* progress);

// The selection rectangle (left, bottom, right, top), all 0 when there is none or no view
// answers; mask (when given) receives the selection's mask, owned by the caller, or null.
struct Selection {
  LONG left = 0, bottom = 0, right = 0, top = 0;
  bool Empty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};
Selection QuerySelection(HWND view, TovImagePtr* mask);

// The view's background colour: palette index (-1 for true colour) and colour; index 0 and
// black when no view answers.
struct Background {
  LONG index = 0;
  TovColor color{0, 0, 0};
};
Background QueryBackground(HWND view);

// Makes the closing progress call, as a library call would, and returns TOV_ERR_INVALID.
int Refuse(TovProgress* progress);

}  // namespace orvops
