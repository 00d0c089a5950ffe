/*
 * Finds the windows around a document by their place in the window tree, the main client two
 * parents up and the view by its child id, and sends the main client its box and status messages.
 */
#include "document/doc_util.h"

#include "orv/ids.h"
#include "orv/messages.h"
#include "orvdisp/view.h"

HWND DocumentMainClient(HWND document) { return WinQueryWindow(WinQueryWindow(document, QW_PARENT), QW_PARENT); }

HWND DocumentView(HWND document) { return WinWindowFromID(document, ORV_VIEW_ID); }

void ShowNotAvailable(HWND document) {
  WinSendMsg(DocumentMainClient(document), XMM_MESSAGEBOX, MPFROM2SHORT(IDS_NOT_AVAILABLE, 0), nullptr);
}

void ShowStatusMessage(HWND document, USHORT stringId) {
  WinSendMsg(DocumentMainClient(document), XMM_STATUSMSG, MPFROMSHORT(stringId), nullptr);
}

void SetSystemPointer(LONG pointer) { WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointer, FALSE)); }
