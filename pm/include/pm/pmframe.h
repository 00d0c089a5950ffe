// Frames, frame controls (title bar, scroll bar), menus and accelerator tables: the platform's
// names, values and structures. Handles and item handles are pointer-sized on 64-bit builds.
#pragma once

#include "pmwin.h"

// ---- Frame creation flags (FRAMECDATA, WinCreateStdWindow) --------------------------------------
#ifndef FCF_TITLEBAR
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
// Equals FCF_MINBUTTON | FCF_MAXBUTTON (0x10 | 0x20 = 0x30), so a nonzero test against it is true
// when just one button is asked for; compare the masked value with 0x30 to require both.
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L
#define FCF_SYSMODAL 0x00010000L
#define FCF_SCREENALIGN 0x00020000L
#define FCF_MOUSEALIGN 0x00040000L
#define FCF_HIDEBUTTON 0x01000000L
// Carries two bits, FCF_HIDEBUTTON and FCF_MAXBUTTON (0x01000000 | 0x20). Clearing this mask
// therefore also removes the maximize button bit.
#define FCF_HIDEMAX 0x01000020L
#define FCF_AUTOICON 0x40000000L
// 0x3F is title bar, system menu, menu, size border and both buttons; 0xC00 is shell position and
// task list; 0xC000 is icon and accelerator table. The menu, icon and accelerator bits need
// matching resources under the frame's resource id.
#define FCF_STANDARD 0x0000CC3FL
#endif

// ---- Frame styles -------------------------------------------------------------------------------
#ifndef FS_ICON
#define FS_ICON 0x00000001L
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L
#define FS_AUTOICON 0x00001000L
// The sum of the four lowest styles: 1 | 2 | 4 | 8 = 0xF. FS_ and FCF_ bits are numbered
// differently: 0x1 is FS_ICON here but FCF_TITLEBAR in the creation flags, so one set can't be
// passed for the other.
#define FS_STANDARD 0x0000000FL
#endif

// ---- Frame flags (QWS_FLAGS) --------------------------------------------------------------------
#ifndef FF_FLASHWINDOW
#define FF_FLASHWINDOW 0x0001
// These are independent bits sharing one 16-bit window word. Change one by reading the word,
// altering that bit and storing it back, or the other states are lost.
#define FF_ACTIVE 0x0002
#define FF_FLASHHILITE 0x0004
#define FF_OWNERHIDDEN 0x0008
#define FF_DLGDISMISSED 0x0010
#define FF_OWNERDISABLED 0x0020
#define FF_SELECTED 0x0040
#define FF_NOACTIVATESWP 0x0080
#define FF_DIALOGBOX 0x0100
#endif

// Frame creation data: mp1 of WM_CREATE for WC_FRAME, pCtlData of WinCreateWindow.
typedef struct _FRAMECDATA {
  // Size of the structure in bytes, to be set with sizeof before the data is handed over.
  USHORT cb;
  ULONG flCreateFlags;
  HMODULE hmodResources;
  // One id serves the menu, icon and accelerator table alike; the FCF_ bits in flCreateFlags
  // decide which of them are loaded.
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// Bytes of the frame class's window words (QWL_USER at 0 is the application's).
#define FRAME_CBWINDOWDATA 0x60

// WM_CALCVALIDRECTS answer bits
#ifndef CVR_ALIGNLEFT
#define CVR_ALIGNLEFT 0x0001
#define CVR_ALIGNBOTTOM 0x0002
#define CVR_ALIGNRIGHT 0x0004
#define CVR_ALIGNTOP 0x0008
#define CVR_REDRAW 0x0010
#endif

// ---- System commands (WM_SYSCOMMAND mp1) --------------------------------------------------------
#ifndef SC_SIZE
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_NEXTFRAME 0x8009
// The numbering jumps from 0x8009 to 0x8010, skipping 0x800A to 0x800F, so these commands can't be
// walked as a dense range.
#define SC_NEXTWINDOW 0x8010
#define SC_TASKMANAGER 0x8011
#define SC_HELPKEYS 0x8012
#define SC_HELPINDEX 0x8013
#define SC_HELPEXTENDED 0x8014
#define SC_SWITCHPANELIDS 0x8015
// First and last are both inclusive: 0x8018 to 0x801F spans eight command values.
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
#define SC_HIDE 0x802a
#endif

// ---- Title bar ----------------------------------------------------------------------------------
#ifndef TBM_SETHILITE
#define TBM_SETHILITE 0x01e3
#define TBM_QUERYHILITE 0x01e4
#endif

// ---- Scroll bar ---------------------------------------------------------------------------------
#ifndef SBS_HORZ
#define SBS_HORZ 0L
// Since SBS_HORZ is 0 it can't be tested as a bit; a horizontal bar is one whose style lacks
// SBS_VERT.
#define SBS_VERT 1L
#define SBS_THUMBSIZE 2L
#define SBS_AUTOTRACK 4L
#define SBS_AUTOSIZE 0x2000L
#endif
#ifndef SBM_SETSCROLLBAR
#define SBM_SETSCROLLBAR 0x01a0
#define SBM_SETPOS 0x01a1
#define SBM_QUERYPOS 0x01a2
#define SBM_QUERYRANGE 0x01a3
#define SBM_SETTHUMBSIZE 0x01a6
#endif
#ifndef SB_LINEUP
#define SB_LINEUP 1
#define SB_LINEDOWN 2
// The left and right names reuse the up and down values, so a switch can't hold both SB_LINEUP and
// SB_LINELEFT as cases. The message (WM_VSCROLL or WM_HSCROLL) tells the direction.
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
// Sent once the slider is released, while SB_SLIDERTRACK arrives repeatedly during the drag.
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7
#endif

typedef struct _SBCDATA {
  USHORT cb;
  USHORT sHilite;
  // Range and position are signed 16-bit values, so larger documents must be scaled before they
  // are given to the bar.
  SHORT posFirst;
  SHORT posLast;
  SHORT posThumb;
  SHORT cVisible;
  SHORT cTotal;
} SBCDATA, *PSBCDATA;

// ---- Menus --------------------------------------------------------------------------------------
#ifndef MS_ACTIONBAR
#define MS_ACTIONBAR 0x00000001L
#define MS_TITLEBUTTON 0x00000002L
#define MS_VERTICALFLIP 0x00000004L
#define MS_CONDITIONALCASCADE 0x00000040L
#endif

#ifndef MIS_TEXT
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
// MIS_SYSCOMMAND and MIS_HELP choose the message a selected item produces: WM_SYSCOMMAND or
// WM_HELP in place of WM_COMMAND.
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800
#define MIS_GROUP 0x1000
#define MIS_SINGLE 0x2000
#endif

#ifndef MIA_NODISMISS
// Attribute values overlap style values: 0x0020 is also MIS_MULTMENU, and 0x2000 is both
// MIA_CHECKED and MIS_SINGLE. Keep them in their own MENUITEM fields, afAttribute and afStyle.
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
#endif

#ifndef MIT_END
// Four MIT_ names share -1, so the message that was sent decides the meaning. Cast a 16-bit reply
// to SHORT before comparing: as an unsigned value 0xFFFF is 65535 and doesn't equal -1.
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MID_NONE MIT_NONE
#define MID_ERROR (-1)
#endif

#ifndef MM_INSERTITEM
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
// Takes the item out but leaves its submenu window alive for the caller, whereas MM_DELETEITEM
// destroys the submenu too.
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
#endif

// The item handle (hItem) holds a bitmap handle, a pointer or the owner's value: pointer-sized.
typedef struct _MENUITEM {
  // Zero-based place in the menu; MIT_END appends on insertion.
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
  // The old state and attributes stand beside the new ones so that the owner can compare them and
  // repaint just what changed, such as the highlight.
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;
  LONG idItem;
  uintptr_t hItem;
} OWNERITEM, *POWNERITEM;

// WinPopupMenu
#ifndef PU_POSITIONONITEM
#define PU_NONE 0x0000L
#define PU_POSITIONONITEM 0x0001L
#define PU_HCONSTRAIN 0x0002L
#define PU_VCONSTRAIN 0x0004L
// The three DOWN values form a two-bit field, not separate flags: 0x08 | 0x10 = 0x18 is button 3.
// Mask with 0x18 and compare, since 0x18 & 0x08 is nonzero as well.
#define PU_MOUSEBUTTON1DOWN 0x0008L
#define PU_MOUSEBUTTON2DOWN 0x0010L
#define PU_MOUSEBUTTON3DOWN 0x0018L
#define PU_SELECTITEM 0x0020L
#define PU_MOUSEBUTTON1 0x0040L
#define PU_MOUSEBUTTON2 0x0080L
#define PU_MOUSEBUTTON3 0x0100L
#define PU_KEYBOARD 0x0200L
#endif

PM_EXTERN_C HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
PM_EXTERN_C HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt);
PM_EXTERN_C BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                                       ULONG fs);

// The platform's menu-item macros, as inline functions so that a call may stand as a statement.
inline BOOL WinCheckMenuItem(HWND hwndMenu, ULONG usId, BOOL fCheck) {
  // The first parameter pairs the id with TRUE, which extends the search to submenus. The second
  // pairs a mask with the new value: (0x2000, 0x2000) checks and (0x2000, 0) unchecks, leaving the
  // other attributes untouched.
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
                    MPFROM2SHORT(MIA_CHECKED, fCheck ? MIA_CHECKED : 0)) != nullptr;
}
inline BOOL WinIsMenuItemChecked(HWND hwndMenu, ULONG usId) {
  return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(usId, TRUE), MPFROMLONG(MIA_CHECKED)) != nullptr;
}
inline BOOL WinEnableMenuItem(HWND hwndMenu, ULONG usId, BOOL fEnable) {
  // The attribute records the disabled state, so the value is inverted: enabling sends (0x4000, 0)
  // and disabling sends (0x4000, 0x4000).
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
                    MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED)) != nullptr;
}
inline BOOL WinIsMenuItemEnabled(HWND hwndMenu, ULONG usId) {
  // Enabled means that the disabled bit came back clear. A null reply counts as enabled whatever
  // its cause, so ask WinIsMenuItemValid where existence matters.
  return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(usId, TRUE), MPFROMLONG(MIA_DISABLED)) == nullptr;
}
inline BOOL WinIsMenuItemValid(HWND hwndMenu, ULONG usId) {
  return WinSendMsg(hwndMenu, MM_ISITEMVALID, MPFROM2SHORT(usId, TRUE), MPFROMLONG(FALSE)) != nullptr;
}
inline BOOL WinSetMenuItemText(HWND hwndMenu, ULONG usId, PCSZ psz) {
  // The first parameter holds just the id, without the TRUE used above. The const_cast is there
  // because message parameters carry non-const pointers.
  return WinSendMsg(hwndMenu, MM_SETITEMTEXT, MPFROMSHORT(usId), MPFROMP(const_cast<PSZ>(psz))) != nullptr;
}

// ---- Accelerator tables -------------------------------------------------------------------------
#ifndef AF_CHAR
#define AF_CHAR 0x0001
// AF_CHAR, AF_VIRTUALKEY and AF_SCANCODE say how ACCEL.key is read; the modifier bits are added to
// them. Ctrl with a virtual key is 0x0002 | 0x0010 = 0x0012.
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200
#endif

typedef struct _ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  // First element of a variable-length array holding cAccel entries. Allocate sizeof(ACCELTABLE) +
  // (n - 1) * sizeof(ACCEL): for three entries 10 + 2 * 6 = 22 bytes.
  ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;

PM_EXTERN_C HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
PM_EXTERN_C HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
PM_EXTERN_C BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
// With a null table and a zero length it returns the number of bytes needed, so callers can size
// the buffer first.
PM_EXTERN_C ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
// hwndFrame NULLHANDLE: the calling thread's queue table.
PM_EXTERN_C BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
PM_EXTERN_C HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
// On a match the WM_CHAR in pqmsg is rewritten in place as the command message, so the caller
// dispatches the same structure afterwards.
PM_EXTERN_C BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---- Frames -------------------------------------------------------------------------------------
PM_EXTERN_C HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                             PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod,
                                             ULONG idResources, PHWND phwndClient);
// Converts prcl in place. TRUE turns a frame rectangle into its client rectangle; FALSE goes from
// client to frame.
PM_EXTERN_C BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
PM_EXTERN_C BOOL APIENTRY WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);
PM_EXTERN_C BOOL APIENTRY WinFlashWindow(HWND hwndFrame, BOOL fFlash);
