// Window manager interface of the PM layer: the platform's names, values and structures.
#pragma once

#include "pmtypes.h"

// ---- Special window handles ---------------------------------------------------------------------
#define HWND_DESKTOP ((HWND)1)
// These handles are small integers, not objects, so 0 stays free to mean "no window". HWND_OBJECT
// stands for a parent, while HWND_TOP and HWND_BOTTOM are places in the z-order, used where a call
// takes hwndInsertBehind.
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)
#define HWND_THREADCAPTURE ((HWND)5)

// Ticket of one enumeration: WinBeginEnumWindows gives it, WinGetNextWindow advances it,
// WinEndEnumWindows gives it back.
typedef LHANDLE HENUM;
typedef HPOINTER* PHPOINTER;

// ---- Window styles ------------------------------------------------------------------------------
#define WS_VISIBLE 0x80000000L
// The WS_ bits start at bit 16 (WS_GROUP, 0x00010000). The low 16 bits of a window's style belong
// to its class, so a new general style must not be put there.
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L

// ---- Class styles -------------------------------------------------------------------------------
#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
// From here on the CS_ values equal those of the WS_ styles of the same name, so a class style can
// be carried into a window's style without translation. Changing one side alone breaks that.
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

// ---- Standard window classes (pseudo-pointers, as on the platform) ------------------------------
#define WC_FRAME ((PSZ)0xffff0001L)
// The high half 0xffff marks a class number, not an address: WC_COMBOBOX is class 2. Code that
// takes a class name must test for this form before it reads the argument as text.
#define WC_COMBOBOX ((PSZ)0xffff0002L)
#define WC_BUTTON ((PSZ)0xffff0003L)
#define WC_MENU ((PSZ)0xffff0004L)
#define WC_STATIC ((PSZ)0xffff0005L)
#define WC_ENTRYFIELD ((PSZ)0xffff0006L)
#define WC_LISTBOX ((PSZ)0xffff0007L)
#define WC_SCROLLBAR ((PSZ)0xffff0008L)
#define WC_TITLEBAR ((PSZ)0xffff0009L)
#define WC_MLE ((PSZ)0xffff000AL)
#define WC_SPINBUTTON ((PSZ)0xffff0020L)
#define WC_CONTAINER ((PSZ)0xffff0025L)
#define WC_SLIDER ((PSZ)0xffff0026L)
#define WC_VALUESET ((PSZ)0xffff0027L)
#define WC_NOTEBOOK ((PSZ)0xffff0028L)

// ---- Messages -----------------------------------------------------------------------------------
#define WM_NULL 0x0000
// Sent while the window is being created, with the CREATESTRUCT in mp2. A TRUE answer stops the
// creation, which is how a procedure reports that its per-window record could not be attached.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
// Comes before a move, size or z-order change takes effect; mp1 points to the SWP, which the
// procedure may alter in place. WM_WINDOWPOSCHANGED comes after the change.
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000a
#define WM_QUERYWINDOWPARAMS 0x000b
#define WM_HITTEST 0x000c
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_SETSELECTION 0x0010
#define WM_PPAINT 0x0011
#define WM_PSETFOCUS 0x0012
#define WM_PSYSCOLORCHANGE 0x0013
#define WM_PSIZE 0x0014
#define WM_PACTIVATE 0x0015
#define WM_PCONTROL 0x0016
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
// Stays due until the update region is empty. A procedure that handles it has to go through
// WinBeginPaint and WinEndPaint even if it draws nothing, or the message comes again and again.
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_SEM1 0x0025
#define WM_SEM2 0x0026
#define WM_SEM3 0x0027
#define WM_SEM4 0x0028
#define WM_CLOSE 0x0029
// WinGetMsg answers FALSE for this message, and that ends the usual message loop.
#define WM_QUIT 0x002a
#define WM_SYSCOLORCHANGE 0x002b
#define WM_SYSVALUECHANGED 0x002d
#define WM_APPTERMINATENOTIFY 0x002e
#define WM_PRESPARAMCHANGED 0x002f
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003a
#define WM_INITDLG 0x003b
#define WM_SUBSTITUTESTRING 0x003c
#define WM_MATCHMNEMONIC 0x003d
#define WM_SAVEAPPLICATION 0x003e
#define WM_FLASHWINDOW 0x0040
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_SETBORDERSIZE 0x0044
#define WM_TRACKFRAME 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004a
#define WM_TRANSLATEACCEL 0x004b
#define WM_QUERYTRACKINFO 0x004c
#define WM_QUERYBORDERSIZE 0x004d
#define WM_NEXTMENU 0x004e
#define WM_ERASEBACKGROUND 0x004f
#define WM_QUERYFRAMEINFO 0x0050
#define WM_QUERYFOCUSCHAIN 0x0051
#define WM_OWNERPOSCHANGE 0x0052
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_ADJUSTFRAMEPOS 0x0056
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_QUERYHELPINFO 0x005b
#define WM_SETHELPINFO 0x005c
#define WM_ERROR 0x005d
#define WM_REALIZEPALETTE 0x005e

// The FIRST and LAST names are bounds for message filters: 0x0070 to 0x0079 takes moves and
// buttons, while starting at WM_BUTTONCLICKFIRST leaves the moves out. Each button has three
// values in the order down, up, double click, so button n goes down with 0x0071 + 3 * (n - 1); for
// button 3 that is 0x0077.
#define WM_MOUSEFIRST 0x0070
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTONCLICKFIRST 0x0071
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_BUTTONCLICKLAST 0x0079
#define WM_MOUSELAST 0x0079
#define WM_CHAR 0x007a
#define WM_VIOCHAR 0x007b
#define WM_JOURNALNOTIFY 0x007c
#define WM_MOUSEMAP 0x007d

// The range runs to 0x00af although the last message in use is 0x00a9, so a filter on FIRST to
// LAST also takes in the unassigned values 0x00aa to 0x00ae.
#define WM_DDE_FIRST 0x00a0
#define WM_DDE_INITIATE 0x00a0
#define WM_DDE_REQUEST 0x00a1
#define WM_DDE_ACK 0x00a2
#define WM_DDE_DATA 0x00a3
#define WM_DDE_ADVISE 0x00a4
#define WM_DDE_UNADVISE 0x00a5
#define WM_DDE_POKE 0x00a6
#define WM_DDE_EXECUTE 0x00a7
#define WM_DDE_TERMINATE 0x00a8
#define WM_DDE_INITIATEACK 0x00a9
#define WM_DDE_LAST 0x00af

// A second mouse range, apart from WM_MOUSEFIRST to WM_MOUSELAST: a filter on the first range does
// not pass clicks, chords or motion starts. The step is again three per button, so button 2 starts
// at 0x0414.
#define WM_EXTMOUSEFIRST 0x0410
#define WM_CHORD 0x0410
#define WM_BUTTON1MOTIONSTART 0x0411
#define WM_BUTTON1MOTIONEND 0x0412
#define WM_BUTTON1CLICK 0x0413
#define WM_BUTTON2MOTIONSTART 0x0414
#define WM_BUTTON2MOTIONEND 0x0415
#define WM_BUTTON2CLICK 0x0416
#define WM_BUTTON3MOTIONSTART 0x0417
#define WM_BUTTON3MOTIONEND 0x0418
#define WM_BUTTON3CLICK 0x0419
#define WM_EXTMOUSELAST 0x0419

#define WM_HELPBASE 0x0f00
#define WM_HELPTOP 0x0fff
// Private messages start here. The file dialog's FDM_ messages also lie in this range, at 0x1028
// to 0x102a, so a procedure for that dialog must keep its own messages off those values.
#define WM_USER 0x1000

// ---- Message queue ------------------------------------------------------------------------------
typedef struct _QMSG {
  // Null for a message posted to the queue itself (WinPostQueueMsg). Such a message has no window
  // procedure to go to, so the loop has to handle it before dispatching.
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  // Pointer position in desktop coordinates belonging to the message; by the time it is handled
  // WinQueryPointerPos may give another place.
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

// For WinPeekMsg. PM_NOREMOVE is 0 and so cannot be tested as a bit; with it the message stays
// queued and the next peek finds it again.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

typedef struct _QVERSDATA {
  USHORT environment;
  USHORT version;
} QVERSDATA, *PQVERSDATA;

// WinQueryQueueStatus / WinQueryQueueInfo bits
#define QS_KEY 0x0001
#define QS_MOUSEBUTTON 0x0002
#define QS_MOUSEMOVE 0x0004
// The sum of the two bits above, 0x0002 | 0x0004. A plain AND with it is true for either, so
// compare with the single bits to tell buttons from moves.
#define QS_MOUSE 0x0006
#define QS_TIMER 0x0008
#define QS_PAINT 0x0010
#define QS_POSTMSG 0x0020
#define QS_SEM1 0x0040
#define QS_SEM2 0x0080
#define QS_SEM3 0x0100
#define QS_SEM4 0x0200
#define QS_SENDMSG 0x0400

// ---- Window structures --------------------------------------------------------------------------
typedef struct _SWP {
  ULONG fl;
  // Height comes before width and y before x, the reverse of WinSetWindowPos. A positional
  // initialiser must follow this order: { fl, cy, cx, y, x, ... }.
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// Each of the first three bits makes part of the request count: SWP_SIZE the cx and cy, SWP_MOVE
// the x and y, SWP_ZORDER the hwndInsertBehind. Values whose bit is missing are ignored. Size,
// move and show together are 0x000B.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE 0x8000

// mp2 of WM_ADJUSTWINDOWPOS and WM_WINDOWPOSCHANGED
#define AWP_MINIMIZED 0x00010000L
// The AWP_ bits begin at bit 16, just above SWP_NOAUTOCLOSE (0x8000), so they cannot be confused
// with SWP_ flags in the same 32 bits.
#define AWP_MAXIMIZED 0x00020000L
#define AWP_RESTORED 0x00040000L
#define AWP_ACTIVATE 0x00080000L
#define AWP_DEACTIVATE 0x00100000L

// The members are the arguments of WinCreateWindow in exactly reversed order, from pPresParams
// back to hwndParent. Keep the two in step: a member added or moved on one side only shifts the
// rest.
typedef struct _CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PSZ pszText;
  PSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

typedef struct _CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  // Bytes of window words that each window of the class gets for its own use, addressed by indices
  // from 0 up. It has to cover the highest offset that the class uses, including any kept through
  // WindowState.
  ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;

// Carried by WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS. fsStatus holds WPM_ bits that say which
// members take part; the others are not to be read.
typedef struct _WNDPARAMS {
  ULONG fsStatus;
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
// The length bits let a caller ask for sizes first, allocate, then ask for the contents. Text
// length and control data size in one query are 0x0008 | 0x0010 = 0x0018.
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// One parameter of variable length. ab is declared with one byte but holds cb of them, so the next
// PARAM starts cb bytes after ab begins, not sizeof(PARAM) after this one.
typedef struct _PARAM {
  ULONG id;
  ULONG cb;
  BYTE ab[1];
} PARAM, *NPPARAM, *PPARAM;

// cb counts the bytes of all the parameters behind it and not itself. With 4-byte ULONGs, a single
// 4-byte colour takes 4 (id) + 4 (cb) + 4 (data), so cb here is 12. A walk over the list ends when
// that many bytes are used up.
typedef struct _PRESPARAMS {
  ULONG cb;
  PARAM aparam[1];
} PRESPARAMS, *NPPRESPARAMS, *PPRESPARAMS;

// Describes one tracking operation. rclTrack is both input and output: it starts as the rectangle
// to be dragged and ends as the result, while rclBoundary and the two sizes limit it.
typedef struct _TRACKINFO {
  LONG cxBorder;
  LONG cyBorder;
  LONG cxGrid;
  LONG cyGrid;
  LONG cxKeyboard;
  LONG cyKeyboard;
  RECTL rclTrack;
  RECTL rclBoundary;
  POINTL ptlMinTrackSize;
  POINTL ptlMaxTrackSize;
  ULONG fs;
} TRACKINFO, *PTRACKINFO;

#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
// All four side bits together, 1 | 2 | 4 | 8: dragging every side at once moves the rectangle.
// Test it with (fs & TF_MOVE) == TF_MOVE, because a plain AND is also nonzero when a single side
// is sized.
#define TF_MOVE 0x000F
#define TF_SETPOINTERPOS 0x0010
#define TF_GRID 0x0020
#define TF_STANDARD 0x0040
#define TF_ALLINBOUNDARY 0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY 0x0200

// ---- WinQueryWindow --------------------------------------------------------------------------------
#define QW_NEXT 0
// To go through a window's children, ask the parent for QW_TOP, then each child for QW_NEXT until
// null comes back. This follows the live z-order, so restacking or destroying windows on the way
// upsets the walk.
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// ---- Window words -------------------------------------------------------------------------------
#define QWS_USER 0
// Negative indices name words that the window system keeps for every window; indices from 0 up are
// bytes of the class. The prefix tells which accessor fits: QWS_ the UShort pair, QWL_ the ULong
// pair, QWP_ the Ptr pair.
#define QWS_ID (-1)
#define QWS_MIN (-1)
#define QWL_USER 0
#define QWL_STYLE (-2)
// Goes with the Ptr accessors, since a procedure's address does not fit a ULONG where pointers
// have 64 bits.
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
#define QWL_RESERVED (-5)
#define QWL_MIN (-6)
// Frame window words (offsets into the frame's own window bytes)
#define QWL_HHEAP 0x0004
#define QWL_HWNDFOCUSSAVE 0x0018
#define QWL_DEFBUTTON 0x0040
#define QWL_PSSCBLK 0x0048
#define QWL_PFEPBLK 0x004c
#define QWL_PSTATBLK 0x0050
// From here to QWS_YMINIMIZE the words are 2 bytes apart, 0x0008 to 0x0016. The last ends at
// 0x0018, where QWL_HWNDFOCUSSAVE begins, so none of them can grow wider.
#define QWS_FLAGS 0x0008
#define QWS_RESULT 0x000a
// This word and the next three keep the position and size a minimized or maximized frame goes back
// to when it is restored.
#define QWS_XRESTORE 0x000c
#define QWS_YRESTORE 0x000e
#define QWS_CXRESTORE 0x0010
#define QWS_CYRESTORE 0x0012
#define QWS_XMINIMIZE 0x0014
#define QWS_YMINIMIZE 0x0016

// ---- Hit testing --------------------------------------------------------------------------------
#define HT_NORMAL 0
// Answers to WM_HITTEST. HT_TRANSPARENT lets the search go on to a window behind this one;
// HT_DISCARD drops the mouse message.
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

// ---- Keyboard -----------------------------------------------------------------------------------
#define KC_NONE 0x0000
// The first three bits say which parts of a WM_CHAR are valid: character, virtual key, scan code.
// Check the bit before using the part. A character typed with Shift held can arrive as 0x0001 |
// 0x0004 | 0x0008 = 0x000D.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// Releases come as WM_CHAR too. Code that acts on a key press must leave when this bit is set, or
// it acts twice per stroke.
#define KC_KEYUP 0x0040
// The key was already down, which marks the repeats of a held key.
#define KC_PREVDOWN 0x0080
// Set on a release when no other key was pressed in between; it tells a tap on Alt alone from Alt
// used in a combination.
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
// The main Enter key. VK_ENTER (0x1E) is the one on the numeric keypad, so code that means "Enter"
// has to test both.
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
// The function keys are consecutive: Fn is VK_F1 + n - 1, which gives 0x20 + 9 = 0x29 for F10 and
// 0x37 for F24.
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
#define VK_F13 0x2C
#define VK_F14 0x2D
#define VK_F15 0x2E
#define VK_F16 0x2F
#define VK_F17 0x30
#define VK_F18 0x31
#define VK_F19 0x32
#define VK_F20 0x33
#define VK_F21 0x34
#define VK_F22 0x35
#define VK_F23 0x36
#define VK_F24 0x37
#define VK_ENDDRAG 0x38
// The same value as VK_F10, so one switch cannot have a case for each.
#define VK_MENU VK_F10
#define VKC_NONE 0

// Mouse message parameter helpers (mp1: signed 16-bit x, y; mp2: hit test, KC_ flags)
#define SHORT1FROMMP_S(mp) ((SHORT)(USHORT)(uintptr_t)(mp))
// The cast through SHORT keeps the sign, which matters when the mouse is captured and lies left of
// or below the window. An mp1 of 0xFFF60014 gives x = 20 and y = -10; without the sign y would
// read 65526.
#define SHORT2FROMMP_S(mp) ((SHORT)(USHORT)((uintptr_t)(mp) >> 16))

// ---- Focus change flags (WinFocusChange, mp2 of WM_FOCUSCHANGE) ---------------------------------
#define FC_NOSETFOCUS 0x0001
// Another name for the same bit, as is FC_NOBRINGTOPFIRSTWINDOW for FC_NOLOSEFOCUS: asking for one
// asks for the other.
#define FC_NOBRINGTOTOP FC_NOSETFOCUS
#define FC_NOLOSEFOCUS 0x0002
#define FC_NOBRINGTOPFIRSTWINDOW FC_NOLOSEFOCUS
#define FC_NOSETACTIVE 0x0004
#define FC_NOLOSEACTIVE 0x0008
#define FC_NOSETSELECTION 0x0010
#define FC_NOLOSESELECTION 0x0020
#define FC_QUERYACTIVE 0x0040
#define FC_QUERYACTIVEONLY 0x0080
#define FC_NOACTIVATE 0x0100

// ---- Frame ids (used here by WinWindowFromID callers) --------------------------------------------
#define FID_SYSMENU 0x8002
// Ids of a frame's own children: WinWindowFromID(hwndFrame, FID_CLIENT) finds the client window.
// They lie above 0x8000, so keep an id in an unsigned type; in a SHORT 0x8008 turns negative and
// no longer compares equal.
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// ---- Command sources (WM_COMMAND mp2) ------------------------------------------------------------
#define CMDSRC_PUSHBUTTON 1
// The source is in the low 16 bits of mp2; the high 16 bits tell whether the mouse was used, so
// mask before comparing.
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5
#define CMDSRC_PRINTDLG 6
#define CMDSRC_COLORDLG 7
#define CMDSRC_OTHER 0

// ---- System values ------------------------------------------------------------------------------
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE 11
#define SV_NUMBEREDLISTS 12
#define SV_WARNINGFREQ 13
#define SV_NOTEFREQ 14
#define SV_ERRORFREQ 15
#define SV_WARNINGDURATION 16
#define SV_NOTEDURATION 17
#define SV_ERRORDURATION 18
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_DEBUG 42
#define SV_CMOUSEBUTTONS 43
// The same index as SV_CMOUSEBUTTONS; likewise 49 and 50 each have two names below. A table or
// switch over the indices can hold each value once.
#define SV_CPOINTERBUTTONS 43
#define SV_POINTERLEVEL 44
#define SV_CURSORLEVEL 45
#define SV_TRACKRECTLEVEL 46
#define SV_CTIMERS 47
#define SV_MOUSEPRESENT 48
#define SV_CXBYTEALIGN 49
#define SV_CXALIGN 49
#define SV_CYBYTEALIGN 50
#define SV_CYALIGN 50
#define SV_NOTRESERVED 56
#define SV_EXTRAKEYBEEP 57
#define SV_SETLIGHTS 58
#define SV_INSERTMODE 59
#define SV_MENUROLLDOWNDELAY 64
#define SV_MENUROLLUPDELAY 65
#define SV_ALTMNEMONIC 66
#define SV_TASKLISTMOUSEACCESS 67
#define SV_CXICONTEXTWIDTH 68
#define SV_CICONTEXTLINES 69
#define SV_CHORDTIME 70
#define SV_CXCHORD 71
#define SV_CYCHORD 72
#define SV_CXMOTIONSTART 73
#define SV_CYMOTIONSTART 74
// The size for a table indexed by SV_ values, not the number of names: the highest index here is
// 74, and there are gaps such as 51 to 55. Code that loops over the range must expect indices
// without a meaning.
#define SV_CSYSVALUES 100

// ---- System colours -----------------------------------------------------------------------------
#define SYSCLR_SHADOWHILITEBGND (-50L)
// System colours are negative, which sets them apart from 0x00RRGGBB values where a call accepts
// either kind.
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)
// The values run without a gap from -50 to -10, which makes 41. Adding 50 gives a table index:
// SYSCLR_WINDOW, -20, is entry 30 and SYSCLR_HELPHILITE entry 40. A new colour has to change this
// count.
#define SYSCLR_CSYSCOLORS 41L

// ---- System pointers ----------------------------------------------------------------------------
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
// Equal to SPTR_ICONWARNING, so it bounds only the first run of pointers. SPTR_ILLEGAL to
// SPTR_PROGRAM (18 to 22) lie above it, and a range check against this value would refuse them.
#define SPTR_CPTR 14
#define SPTR_ILLEGAL 18
#define SPTR_FILE 19
#define SPTR_FOLDER 20
#define SPTR_MULTFILE 21
#define SPTR_PROGRAM 22
#define SPTR_HANDICON SPTR_ICONERROR
#define SPTR_QUESICON SPTR_ICONQUESTION
#define SPTR_BANGICON SPTR_ICONWARNING
#define SPTR_NOTEICON SPTR_ICONINFORMATION

// ---- Alarms -------------------------------------------------------------------------------------
#define WA_WARNING 0
// The type passed to WinAlarm; pm::test::Alarms gives the recorded ones back in order.
#define WA_NOTE 1
#define WA_ERROR 2

// ---- Presentation parameters --------------------------------------------------------------------
#define PP_FOREGROUNDCOLOR 1L
// A colour can be set as an RGB value or as a colour index, under two ids. The index form is the
// RGB id plus 1 in each pair of this list, also where the pairs start on an even number (18 and
// 19).
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR 11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR 13L
#define PP_BORDERCOLORINDEX 14L
// Text of the form "10.Helv": the point size, a dot, the face name. The NUL counts in the
// parameter's length, so this one takes 8 bytes.
#define PP_FONTNAMESIZE 15L
#define PP_FONTHANDLE 16L
#define PP_RESERVED 17L
#define PP_ACTIVECOLOR 18L
#define PP_ACTIVECOLORINDEX 19L
#define PP_INACTIVECOLOR 20L
#define PP_INACTIVECOLORINDEX 21L
#define PP_ACTIVETEXTFGNDCOLOR 22L
#define PP_ACTIVETEXTFGNDCOLORINDEX 23L
#define PP_ACTIVETEXTBGNDCOLOR 24L
#define PP_ACTIVETEXTBGNDCOLORINDEX 25L
#define PP_INACTIVETEXTFGNDCOLOR 26L
#define PP_INACTIVETEXTFGNDCOLORINDEX 27L
#define PP_INACTIVETEXTBGNDCOLOR 28L
#define PP_INACTIVETEXTBGNDCOLORINDEX 29L
#define PP_SHADOW 30L
#define PP_MENUFOREGROUNDCOLOR 31L
#define PP_MENUFOREGROUNDCOLORINDEX 32L
#define PP_MENUBACKGROUNDCOLOR 33L
#define PP_MENUBACKGROUNDCOLORINDEX 34L
#define PP_MENUHILITEFGNDCOLOR 35L
#define PP_MENUHILITEFGNDCOLORINDEX 36L
#define PP_MENUHILITEBGNDCOLOR 37L
#define PP_MENUHILITEBGNDCOLORINDEX 38L
#define PP_MENUDISABLEDFGNDCOLOR 39L
#define PP_MENUDISABLEDFGNDCOLORINDEX 40L
#define PP_MENUDISABLEDBGNDCOLOR 41L
#define PP_MENUDISABLEDBGNDCOLORINDEX 42L
// First id for an application's own parameters, clear of the standard ones.
#define PP_USER 0x8000L

// Without this bit WinQueryPresParam goes on to the owners when the window itself lacks the
// parameter.
#define QPF_NOINHERIT 0x0001
// Says that id1 names a colour index, which is then given back as an RGB value; the next bit does
// the same for id2.
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
// The four bits above together, 1 | 2 | 4 | 8. A new flag must be added here too.
#define QPF_VALIDFLAGS 0x000F

// ---- Error information --------------------------------------------------------------------------
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
// Severity goes into the high 16 bits and the error into the low 16: SEVERITY_ERROR with
// PMERR_INVALID_HWND makes 0x00081001. Take the error out with ERRORIDERROR before comparing it
// with a PMERR_ value, as the whole id does not match.
#define MAKEERRORID(sev, error) (ERRORID)(MAKEULONG((error), (sev)))
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid) (HIUSHORT(errid))

#define PMERR_OK 0x0000
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_CALL_FROM_WRONG_THREAD 0x1009
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_STRING_PARM 0x100B
#define PMERR_HEAP_OUT_OF_MEMORY 0x1011
#define PMERR_QUEUE_TOO_LARGE 0x1018
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HACCEL 0x101A
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_INVALID_HENUM 0x101C
#define PMERR_NOT_IN_A_PM_SESSION 0x1020
#define PMERR_QUEUE_FULL 0x1021
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1037

// ---- Window management functions ----------------------------------------------------------------
PM_EXTERN_C HAB APIENTRY WinInitialize(ULONG flOptions);
// The last step of a thread's use of the window system. The order is WinInitialize,
// WinCreateMsgQueue, the message loop, WinDestroyMsgQueue, then this.
PM_EXTERN_C BOOL APIENTRY WinTerminate(HAB hab);
PM_EXTERN_C HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
// Ask directly after the call that failed, as a later failure replaces the error.
PM_EXTERN_C ERRORID APIENTRY WinGetLastError(HAB hab);
// Milliseconds in 32 bits, which wrap after about 49.7 days. Take differences unsigned instead of
// comparing times: from 0xFFFFFFF0 to 0x00000010 the subtraction still gives 32.
PM_EXTERN_C ULONG APIENTRY WinGetCurrentTime(HAB hab);

// The queue belongs to the calling thread, and a thread has one at most. A cmsg of 0 asks for the
// default size.
PM_EXTERN_C HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
PM_EXTERN_C BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
// Waits for a message. A null window with both bounds 0 takes everything; with a narrower filter
// the messages that do not match stay queued.
PM_EXTERN_C BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
PM_EXTERN_C BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                                     ULONG fl);
PM_EXTERN_C MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
PM_EXTERN_C BOOL APIENTRY WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
// The window procedure has run when this returns. For a window of another thread the caller waits
// until that thread takes the message, so a busy receiver holds up the sender.
PM_EXTERN_C MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns before the message is handled. Whatever mp1 and mp2 point to must still exist then, so
// an address of a local variable will not do. Check the result: a full queue refuses the message.
PM_EXTERN_C BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PM_EXTERN_C BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
PM_EXTERN_C ULONG APIENTRY WinQueryQueueStatus(HWND hwndDesktop);
PM_EXTERN_C BOOL APIENTRY WinInSendMsg(HAB hab);
PM_EXTERN_C BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PVOID pmqi, ULONG cbCopy);
PM_EXTERN_C BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid);

PM_EXTERN_C BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
PM_EXTERN_C BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
PM_EXTERN_C LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);

// WM_CREATE is handled before this returns, so the caller's variable for the new window is not yet
// set while the procedure runs; the procedure must use the handle it is passed. The parent sets
// the coordinates and clipping, the owner receives the notifications.
PM_EXTERN_C HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                                          LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                                          PVOID pCtlData, PVOID pPresParams);
// Child windows are destroyed along with it. Each procedure gets WM_DESTROY, the place to release
// its record.
PM_EXTERN_C BOOL APIENTRY WinDestroyWindow(HWND hwnd);
PM_EXTERN_C BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
PM_EXTERN_C MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the procedure that was in force. Keep it and pass on to it the messages the new one does
// not handle, or the window loses the behaviour of its class.
PM_EXTERN_C PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
PM_EXTERN_C HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
PM_EXTERN_C HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);

PM_EXTERN_C ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
PM_EXTERN_C BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PM_EXTERN_C USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
PM_EXTERN_C BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PM_EXTERN_C PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
// Pointers need this pair rather than the ULong one, which would keep only 32 bits:
// 0x00007F1234567890 would come back as 0x34567890.
PM_EXTERN_C BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
// flMask chooses the bits to change and flData gives their new values; the rest stay. With a word
// of 0x5, data 0x2 and mask 0x3 the result is 0x6.
PM_EXTERN_C BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

PM_EXTERN_C HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
PM_EXTERN_C HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
PM_EXTERN_C BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
PM_EXTERN_C BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
PM_EXTERN_C BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
// Records the children as they are now, so later changes of z-order do not disturb the
// enumeration. A window may still be destroyed before its turn comes.
PM_EXTERN_C HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
PM_EXTERN_C HWND APIENTRY WinGetNextWindow(HENUM henum);
PM_EXTERN_C BOOL APIENTRY WinEndEnumWindows(HENUM henum);

// In the window's own coordinates, so the lower left corner is (0, 0). The place within the parent
// comes from WinQueryWindowPos.
PM_EXTERN_C BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
PM_EXTERN_C BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
PM_EXTERN_C BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
PM_EXTERN_C BOOL APIENTRY WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
PM_EXTERN_C BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
PM_EXTERN_C BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
PM_EXTERN_C BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
PM_EXTERN_C BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
// Converts cwpt points in place. A rectangle can be passed as two points. For a child at (10, 20)
// in its parent, the child's point (3, 4) becomes (13, 24) when mapped to the parent.
PM_EXTERN_C BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
PM_EXTERN_C HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);

PM_EXTERN_C BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
// cchBufferMax counts the NUL and the returned length does not, so a buffer for the whole text
// needs WinQueryWindowTextLength + 1.
PM_EXTERN_C LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
PM_EXTERN_C LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
PM_EXTERN_C BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Looks for id1 and id2 together; *pulId tells which was found, and the result is the length of
// its value, 0 when there is none.
PM_EXTERN_C ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                             ULONG fs);
PM_EXTERN_C BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

PM_EXTERN_C BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
PM_EXTERN_C HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
PM_EXTERN_C BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
PM_EXTERN_C BOOL APIENTRY WinFocusChange(HWND hwndDesktop, HWND hwndFocus, ULONG flFocusChange);
PM_EXTERN_C HWND APIENTRY WinQueryFocus(HWND hwndDesktop);

// A null hwnd releases the capture. While it is held, mouse messages go to that window even with
// the pointer outside it, so every path out of a drag has to release it.
PM_EXTERN_C BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
PM_EXTERN_C HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
PM_EXTERN_C BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
PM_EXTERN_C BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
// The key's state as of the message being handled, with bit 0x8000 set while it is down.
// WinGetPhysKeyState gives the state at this moment instead.
PM_EXTERN_C LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey);
PM_EXTERN_C LONG APIENTRY WinGetPhysKeyState(HWND hwndDesktop, LONG sc);

PM_EXTERN_C HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
PM_EXTERN_C BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
PM_EXTERN_C HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
// Calls nest: each hide needs its own show before the pointer appears again.
PM_EXTERN_C BOOL APIENTRY WinShowPointer(HWND hwndDesktop, BOOL fShow);
PM_EXTERN_C BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
PM_EXTERN_C HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);

// What WinQueryPointerInfo gives: the hot spot from the bottom left, hbmPointer the 1-bit AND
// mask (top half, 1 where transparent) over the XOR mask (bottom half), hbmColor the colours.
// The bitmaps belong to the pointer.
typedef struct _POINTERINFO {
  ULONG fPointer;
  LONG xHotspot;
  LONG yHotspot;
  // For a pointer of 32 x 32 this bitmap is 32 wide and 64 high, because the two masks are
  // stacked.
  HBITMAP hbmPointer;
  HBITMAP hbmColor;
  HBITMAP hbmMiniPointer;
  HBITMAP hbmMiniColor;
} POINTERINFO, *PPOINTERINFO;
PM_EXTERN_C BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO pPointerInfo);

// Starting a timer with an id already running on that window restarts it with the new interval.
// With a null hwnd the returned value is the id to stop it with.
PM_EXTERN_C ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
PM_EXTERN_C BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
#define TID_CURSOR 0xffff
#define TID_SCROLL 0xfffe
#define TID_FLASHWINDOW 0xfffd
// Application timer ids stay at or below this; the window system's own timers are numbered from
// the top, 0xffff downwards.
#define TID_USERMAX 0x7fff

PM_EXTERN_C BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);
PM_EXTERN_C LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
PM_EXTERN_C LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

// ---- Painting -----------------------------------------------------------------------------------
PM_EXTERN_C HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
// Closes the WinBeginPaint of the same presentation space. One from WinGetPS or WinGetScreenPS
// goes back through WinReleasePS instead.
PM_EXTERN_C BOOL APIENTRY WinEndPaint(HPS hps);
PM_EXTERN_C HPS APIENTRY WinGetPS(HWND hwnd);
PM_EXTERN_C HPS APIENTRY WinGetScreenPS(HWND hwndDesktop);
PM_EXTERN_C BOOL APIENTRY WinReleasePS(HPS hps);
// A null prcl means the whole window. This only adds to the update region; the drawing follows
// with WM_PAINT, or at once through WinUpdateWindow.
PM_EXTERN_C BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
PM_EXTERN_C BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
PM_EXTERN_C BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
PM_EXTERN_C BOOL APIENTRY WinValidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
PM_EXTERN_C BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
PM_EXTERN_C LONG APIENTRY WinQueryUpdateRegion(HWND hwnd, HRGN hrgn);
PM_EXTERN_C BOOL APIENTRY WinUpdateWindow(HWND hwnd);
// The left and bottom edges are filled, the right and top ones are not: a rectangle from (0, 0) to
// (10, 10) covers pels 0 to 9 each way, so neighbours that share an edge do not overlap.
PM_EXTERN_C BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
PM_EXTERN_C BOOL APIENTRY WinLockVisRegions(HWND hwndDesktop, BOOL fLock);

// ---- Rectangles ---------------------------------------------------------------------------------
PM_EXTERN_C BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
PM_EXTERN_C BOOL APIENTRY WinSetRectEmpty(HAB hab, PRECTL prcl);
PM_EXTERN_C BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
// Empty means no width or no height: xRight not above xLeft, or yTop not above yBottom.
PM_EXTERN_C BOOL APIENTRY WinIsRectEmpty(HAB hab, const RECTL* prcl);
// Uses the same edges as filling: a point on the left or bottom edge is inside, one on the right
// or top edge is outside.
PM_EXTERN_C BOOL APIENTRY WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);
// FALSE when the two do not overlap, and the destination is then empty.
PM_EXTERN_C BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
PM_EXTERN_C BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
// The result has to be a rectangle, so a part is cut off only when it spans a full side. Taking
// (5, 0, 10, 10) from (0, 0, 10, 10) leaves (0, 0, 5, 10); a hole in the middle changes nothing.
PM_EXTERN_C BOOL APIENTRY WinSubtractRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
PM_EXTERN_C BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
// Moves each edge outwards, so the width grows by twice cx; negative values shrink it. (10, 10,
// 20, 20) with cx 2 and cy 3 becomes (8, 7, 22, 23).
PM_EXTERN_C BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
PM_EXTERN_C BOOL APIENTRY WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);

// Drawing helpers of the window system (borders, text, bitmaps, pointers, palettes).
#include "pmwindraw.h"
