// The window-list dialog: every document's title in list order, the active one selected; OK (or
// Enter in the list) activates the chosen one. The main client is the dialog's owner.
#include "ks/docmgr.h"

namespace {

// Fills a list box with the owner's document titles and activates the one picked. Fill adds rows
// in the order of the FirstDocWindow walk, and Choose passes the row number on as the document
// index, so the rows must keep that order. The list box has the same id as the dialog itself.
HWND List(HWND dlg) { return WinWindowFromID(dlg, WinQueryWindowUShort(dlg, QWS_ID)); }

void Fill(HWND dlg) {
  HWND client = WinQueryWindow(dlg, QW_OWNER);
  HWND list = List(dlg);
  // The client's topmost child counts as active; if it is not in the walk, no row is selected.
  const HWND active = WinQueryWindow(client, QW_TOP);
  SHORT index = 0;
  for (HWND f = FirstDocWindow(client); f; f = NextDocWindow(f), ++index) {
    char title[KS_WINDOWLIST_TITLE_MAX] = "";
    WinQueryWindowText(f, sizeof title, title);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title));
    if (f == active) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
  }
  CenterDialogOverOwner(dlg);
}

void Choose(HWND dlg) {
  const SHORT sel = SHORT1FROMMR(WinSendMsg(List(dlg), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
  // Selection and owner are read before the dialog is dismissed. With nothing selected it still
  // closes.
  HWND client = WinQueryWindow(dlg, QW_OWNER);
  WinDismissDlg(dlg, DID_OK);
  if (sel != LIT_NONE) ActivateDocWindowByIndex(client, ULONG(sel));
}

}  // namespace

MRESULT EXPENTRY WindowListDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: Fill(hwnd); return MRFROMLONG(FALSE);
    case WM_INITMENU:
      if (SHORT1FROMMP(mp1) == SC_SYSMENU) TrimSystemMenu(HWNDFROMMP(mp2));
      break;
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == LN_ENTER && SHORT1FROMMP(mp1) == WinQueryWindowUShort(hwnd, QWS_ID)) {
        Choose(hwnd);
        return nullptr;
      }
      break;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        Choose(hwnd);
        return nullptr;
      }
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
