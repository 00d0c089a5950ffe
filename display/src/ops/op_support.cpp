#include "op_support.h"

#include "orvdisp/view.h"
#include "operations_more.h"

namespace orvops {

HWND OperationDocument(const TovProgress* progress) {
  if (!progress || !progress->window) return NULLHANDLE;
  return WinQueryWindow(HWND(progress->window), QW_OWNER);
}

HWND OperationView(const TovProgress* progress) {
  const HWND document = OperationDocument(progress);
  return document ? WinWindowFromID(document, ORV_VIEW_ID) : NULLHANDLE;
}

Selection QuerySelection(HWND view, TovImagePtr* mask) {
  LONG rect[4] = {0, 0, 0, 0};
  TovImage* raw = nullptr;
  if (view) WinSendMsg(view, XMM_QUERYSELECTION, MPFROMP(rect), mask ? MPFROMP(&raw) : nullptr);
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
