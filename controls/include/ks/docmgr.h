// The document-window manager: the document frames inside the main client, newest first, in a
// list through window word 0 of the frames (the head in window word 0 of the main frame). Each
// frame is subclassed so that the main client learns of activation, minimising, restoring and
// destruction, and its window commands and menu keys go to the main frame. Also: tiling, the
// Window menu with one item per document, the window-list dialog, and two dialog helpers.
#ifndef KS_DOCMGR_H
#define KS_DOCMGR_H

#include "pm/pm.h"

// Sent or posted to the main client (the frames' parent).
#ifndef XMM_UPDATEUI
#define XMM_UPDATEUI 0x4900      // frame or 0
#define XMM_DOCMINIMIZED 0x4901  // frame
#define XMM_DOCRESTORED 0x4902   // frame
#endif

// Items of the Window menu: first .. first + 8 the documents, first + 9 the window list.
#define KS_WINDOWMENU_ITEMS 10
#define KS_WINDOWMENU_TITLE_MAX 80
// The window-list dialog's template id; its list box has the same id.
#define KS_WINDOWLIST_DLG 3
#define KS_WINDOWLIST_TITLE_MAX 256

ULONG RegisterDocWindow(HWND frame);
ULONG ActivateDocWindow(HWND frame);
// n = 0 is the newest; a position past the end activates nothing.
ULONG ActivateDocWindowByIndex(HWND mainClient, ULONG n);
ULONG TileDocWindows(HWND mainClient);
// Items inserted, or 0xFFFF when no submenu of the main frame's menu bar holds firstId.
ULONG BuildWindowMenu(HWND mainClient, USHORT firstId, PCSZ listText);
MRESULT EXPENTRY WindowListDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG CenterDialogOverOwner(HWND hwnd);
ULONG TrimSystemMenu(HWND systemSubmenu);
MRESULT EXPENTRY DocFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The frames in list order (newest first), for the main program's loops.
HWND FirstDocWindow(HWND mainClient);
HWND NextDocWindow(HWND frame);

#endif
