/*
 * Asks the view by sent messages, which return only after the view has answered, so locals can
 * receive the replies. Without a view the preset defaults stand.
 */
#include "op_support.h"

#include "ops/operations.h"
#include "orvdisp/view.h"

namespace orvops {

Selection QuerySelection(HWND view, TovImagePtr* mask) {
  LONG rect[4] = {0, 0, 0, 0};
  TovImage* raw = nullptr;
  if (view) WinSendMsg(view, XMM_QUERYSELECTION, MPFROMP(rect), mask ? MPFROMP(&raw) : nullptr);
  // The caller's pointer takes ownership of the mask.
  if (mask) mask->reset(raw);
  return Selection{rect[0], rect[1], rect[2], rect[3]};
}

Background QueryBackground(HWND view) {
  Background b;
  if (view) WinSendMsg(view, XMM_QUERYBACKGROUND, MPFROMP(&b.index), MPFROMP(&b.color));
  return b;
}

int Refuse(TovProgress* progress) {
  TovEndProgress(progress);
  return TOV_ERR_INVALID;
}

}  // namespace orvops
