// Modal dialogs: WinProcessDlg's message loop with the owner disabled, WinDismissDlg, WinDlgBox.
#include <utility>

#include "core/error.h"
#include "win/dlg_internal.h"

namespace {

// The window a modal dialog disables: the top-level window holding its owner.
HWND OwnerToDisable(HWND dlg) {
  HWND h = WinQueryWindow(dlg, QW_OWNER);
  while (h) {
    HWND parent = WinQueryWindow(h, QW_PARENT);
    if (parent == HWND_DESKTOP || parent == HWND_OBJECT || parent == 0) break;
    h = parent;
  }
  return h == dlg ? 0 : h;
}

}  // namespace

using namespace pm::dlg;

PM_EXTERN_C BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  if (!WinIsWindow(0, hwndDlg)) return FALSE;
  HWND owner = 0;
  if (const auto s = Dialogs().Get(hwndDlg)) {
    s->result = USHORT(usResult);
    s->dismissed = true;
    owner = std::exchange(s->disabledOwner, 0);
  }
  // The owner comes back first, so that hiding the dialog activates it and nothing else.
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  const bool hadFocus = focus && WinIsChild(focus, hwndDlg);
  if (owner) WinEnableWindow(owner, TRUE);
  WinShowWindow(hwndDlg, FALSE);
  if (owner && hadFocus && WinIsWindowVisible(owner)) WinSetActiveWindow(HWND_DESKTOP, owner);
  return TRUE;
}

PM_EXTERN_C ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  if (!IsDialog(hwndDlg)) {
    pm::core::SetError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  HWND owner = OwnerToDisable(hwndDlg);
  if (owner && !WinIsWindowEnabled(owner)) owner = 0;  // someone else's to enable again
  const auto st = Dialogs().Get(hwndDlg);
  // Dismissed while it was being made (in WM_INITDLG): it ends with that result, never shown.
  if (!std::exchange(st->processed, true) && st->dismissed) return st->result;
  st->dismissed = false;
  st->result = DID_ERROR;
  st->disabledOwner = owner;
  if (owner) WinEnableWindow(owner, FALSE);
  WinShowWindow(hwndDlg, TRUE);
  SetInitialFocus(hwndDlg);

  const HAB hab = WinQueryAnchorBlock(hwndDlg);
  ULONG result = DID_ERROR;
  for (;;) {
    if (!WinIsWindow(0, hwndDlg) || !Dialogs().Get(hwndDlg)) {
      result = DID_ERROR;  // destroyed under the loop
      break;
    }
    if (st->dismissed) {
      result = st->result;
      break;
    }
    QMSG qmsg;
    if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
      // The application is ending: leave WM_QUIT for the main loop.
      WinPostQueueMsg(HMQ(WinQueryWindowULong(hwndDlg, QWL_HMQ)), WM_QUIT, qmsg.mp1, qmsg.mp2);
      WinDismissDlg(hwndDlg, DID_ERROR);
      result = DID_ERROR;
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  if (owner && WinIsWindow(0, owner) && !WinIsWindowEnabled(owner)) {
    if (std::exchange(st->disabledOwner, 0) == owner) WinEnableWindow(owner, TRUE);
  }
  return result;
}

PM_EXTERN_C ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                                     PVOID pCreateParams) {
  HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!dlg) return DID_ERROR;
  ULONG result = WinProcessDlg(dlg);
  WinDestroyWindow(dlg);
  return result;
}
