// Frames, frame controls (title bar, scroll bar), menus and accelerator tables: the platform's
// names, values and structures. Handles and item handles are pointer-sized on 64-bit builds.
#pragma once

#include "pmwin.h"

// ---- Frame flags (QWS_FLAGS) --------------------------------------------------------------------
#define FF_FLASHWINDOW 0x0001
#define FF_ACTIVE 0x0002
#define FF_FLASHHILITE 0x0004
#define FF_OWNERHIDDEN 0x0008
#define FF_DLGDISMISSED 0x0010
#define FF_OWNERDISABLED 0x0020
#define FF_SELECTED 0x0040
#define FF_NOACTIVATESWP 0x0080
#define FF_DIALOGBOX 0x0100

// Frame creation data: mp1 of WM_CREATE for WC_FRAME, pCtlData of WinCreateWindow.
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  HMODULE hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// Bytes of the frame class's window words (QWL_USER at 0 is the application's).
#define FRAME_CBWINDOWDATA 0x60

// WM_CALCVALIDRECTS answer bits
#define CVR_ALIGNLEFT 0x0001
#define CVR_ALIGNBOTTOM 0x0002
#define CVR_ALIGNRIGHT 0x0004
#define CVR_ALIGNTOP 0x0008
#define CVR_REDRAW 0x0010

// ---- System commands (WM_SYSCOMMAND mp1) --------------------------------------------------------
#define SC_DBE_FIRST 0x8018
#define SC_DBE_LAST 0x801F
#define SC_BEGINDRAG 0x8020
#define SC_ENDDRAG 0x8021
#define SC_SELECT 0x8022
#define SC_OPEN 0x8023
#define SC_CONTEXTMENU 0x8024
#define SC_CONTEXTHELP 0x8025
#define SC_TEXTEDIT 0x8026
#define SC_BEGINSELECT 0x8027
#define SC_ENDSELECT 0x8028
#define SC_WINDOW 0x8029

// ---- Title bar ----------------------------------------------------------------------------------
#define TBM_SETHILITE 0x01e3
#define TBM_QUERYHILITE 0x01e4

// ---- Scroll bar ---------------------------------------------------------------------------------
#define SBM_SETSCROLLBAR 0x01a0
#define SBM_SETPOS 0x01a1
#define SBM_QUERYPOS 0x01a2
#define SBM_QUERYRANGE 0x01a3
#define SBM_SETTHUMBSIZE 0x01a6
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

typedef struct _SBCDATA {
  USHORT cb;
  USHORT sHilite;
  SHORT posFirst;
  SHORT posLast;
  SHORT posThumb;
  SHORT cVisible;
  SHORT cTotal;
} SBCDATA, *PSBCDATA;

// ---- Menus --------------------------------------------------------------------------------------
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MID_NONE MIT_NONE
#define MID_ERROR (-1)

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018a
#define MM_QUERYITEMTEXT 0x018b
#define MM_QUERYITEMTEXTLENGTH 0x018c
#define MM_SETITEMHANDLE 0x018d
#define MM_SETITEMTEXT 0x018e
#define MM_ITEMPOSITIONFROMID 0x018f
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MM_QUERYITEMRECT 0x0194
#define MM_QUERYDEFAULTITEMID 0x0431
#define MM_SETDEFAULTITEMID 0x0432

// The item handle (hItem) holds a bitmap handle, a pointer or the owner's value: pointer-sized.
typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  uintptr_t hItem;
} MENUITEM, *PMENUITEM;

// WM_MEASUREITEM / WM_DRAWITEM of owner-drawn menu items (mp2).
typedef struct _OWNERITEM {
  HWND hwnd;
  HPS hps;
  ULONG fsState;
  ULONG fsAttribute;
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;
  LONG idItem;
  uintptr_t hItem;
} OWNERITEM, *POWNERITEM;

// WinPopupMenu
#define PU_NONE 0x0000L
#define PU_POSITIONONITEM 0x0001L
#define PU_HCONSTRAIN 0x0002L
#define PU_VCONSTRAIN 0x0004L
#define PU_MOUSEBUTTON1DOWN 0x0008L
#define PU_MOUSEBUTTON2DOWN 0x0010L
#define PU_MOUSEBUTTON3DOWN 0x0018L
#define PU_SELECTITEM 0x0020L
#define PU_MOUSEBUTTON1 0x0040L
#define PU_MOUSEBUTTON2 0x0080L
#define PU_MOUSEBUTTON3 0x0100L
#define PU_KEYBOARD 0x0200L

PM_EXTERN_C HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
PM_EXTERN_C HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt);
PM_EXTERN_C BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                                       ULONG fs);

// The platform's menu-item macros, as inline functions so that a call may stand as a statement.
inline BOOL WinCheckMenuItem(HWND hwndMenu, ULONG usId, BOOL fCheck) {
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
                    MPFROM2SHORT(MIA_CHECKED, fCheck ? MIA_CHECKED : 0)) != nullptr;
}
inline BOOL WinIsMenuItemChecked(HWND hwndMenu, ULONG usId) {
  return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(usId, TRUE), MPFROMLONG(MIA_CHECKED)) != nullptr;
}
inline BOOL WinEnableMenuItem(HWND hwndMenu, ULONG usId, BOOL fEnable) {
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
                    MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED)) != nullptr;
}
inline BOOL WinIsMenuItemEnabled(HWND hwndMenu, ULONG usId) {
  return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(usId, TRUE), MPFROMLONG(MIA_DISABLED)) == nullptr;
}
inline BOOL WinIsMenuItemValid(HWND hwndMenu, ULONG usId) {
  return WinSendMsg(hwndMenu, MM_ISITEMVALID, MPFROM2SHORT(usId, TRUE), MPFROMLONG(FALSE)) != nullptr;
}
inline BOOL WinSetMenuItemText(HWND hwndMenu, ULONG usId, PCSZ psz) {
  return WinSendMsg(hwndMenu, MM_SETITEMTEXT, MPFROMSHORT(usId), MPFROMP(const_cast<PSZ>(psz))) != nullptr;
}

// ---- Accelerator tables -------------------------------------------------------------------------
typedef struct _ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;

PM_EXTERN_C HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
PM_EXTERN_C HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
PM_EXTERN_C BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
PM_EXTERN_C ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
// hwndFrame NULLHANDLE: the calling thread's queue table.
PM_EXTERN_C BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
PM_EXTERN_C HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
PM_EXTERN_C BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---- Frames -------------------------------------------------------------------------------------
PM_EXTERN_C HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                             PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod,
                                             ULONG idResources, PHWND phwndClient);
PM_EXTERN_C BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
PM_EXTERN_C BOOL APIENTRY WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);
PM_EXTERN_C BOOL APIENTRY WinFlashWindow(HWND hwndFrame, BOOL fFlash);
