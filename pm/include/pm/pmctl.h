// The standard controls: buttons, static controls, entry fields, list boxes, combination boxes,
// spin buttons, sliders, value sets and notebooks. The platform's styles, messages, notices and
// control data; item handles and handles in records are pointer-sized on 64-bit builds.
#pragma once

#include "pmwin.h"
#include "pmdlg.h"    // DLGC_ answers
#include "pmframe.h"  // OWNERITEM (shared with owner-drawn menu items)

// ---- Buttons ------------------------------------------------------------------------------------
#define BS_TEXT 0x0010L
#define BS_MINIICON 0x0020L

typedef struct _BTNCDATA {
  // Length of the record in bytes. Fill it with sizeof, since hImage holds a handle whose size
  // depends on the build.
  USHORT cb;
  USHORT fsCheckState;
  USHORT fsHiliteState;
  LHANDLE hImage;
} BTNCDATA, *PBTNCDATA;

// BN_PAINT of user buttons: mp2 points to this.
typedef struct _USERBUTTON {
  HWND hwnd;
  HPS hps;
  // Both state fields hold BDS_ bits. Comparing the new state with fsStateOld shows which aspects
  // changed and so what has to be repainted.
  ULONG fsState;
  ULONG fsStateOld;
} USERBUTTON, *PUSERBUTTON;

// Single bits that can occur together, so test each with a mask: a highlighted default button has
// 0x0100 | 0x0400 = 0x0500.
#define BDS_HILITED 0x0100
#define BDS_DISABLED 0x0200
#define BDS_DEFAULT 0x0400

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define BM_AUTOSIZE 0x0128

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// The window is looked up by id and the message is sent, not posted, so the new state is in effect
// when the macro returns. The answer goes through uintptr_t because a message result is
// pointer-sized, and casting it straight to USHORT would not compile cleanly.
#define WinCheckButton(hwndDlg, usId, usChkstate) \
  ((USHORT)(uintptr_t)WinSendMsg(WinWindowFromID(hwndDlg, usId), BM_SETCHECK, MPFROMSHORT(usChkstate), MPVOID))
// Yields 0 for unchecked, 1 for checked and 2 for the indeterminate state of a three-state button,
// so comparing with TRUE misses the third state.
#define WinQueryButtonCheckstate(hwndDlg, usId) \
  ((USHORT)(uintptr_t)WinSendMsg(WinWindowFromID(hwndDlg, usId), BM_QUERYCHECK, MPVOID, MPVOID))

// ---- Static controls ----------------------------------------------------------------------------
#define SM_SETHANDLE 0x0100
#define SM_QUERYHANDLE 0x0101

// ---- Entry fields -------------------------------------------------------------------------------
typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  // The selection runs between two character offsets; when both are equal nothing is selected and
  // the offset is the insertion point.
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014a
#define EM_SETREADONLY 0x014b
#define EM_SETINSERTMODE 0x014c

// Entry field notices are single bits while list box notices count 1 to 5, and the ranges overlap:
// 2 is EN_KILLFOCUS here but LN_SETFOCUS there. A WM_CONTROL handler must check the control's id
// before the notice code.
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// ---- List boxes ---------------------------------------------------------------------------------
#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016a
#define LM_SEARCHSTRING 0x016b
#define LM_SETITEMHEIGHT 0x016c
#define LM_QUERYTOPINDEX 0x016d
#define LM_DELETEALL 0x016e
#define LM_INSERTMULTITEMS 0x016f

// Requests and answers share these numbers, so the direction decides the meaning. As an insert
// position -1 is LIT_END, as a search start LIT_FIRST, as an answer LIT_NONE. Likewise -2 asks for
// ascending order but reports lack of memory, and -3 asks for descending order but reports an
// error.
#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

// LM_INSERTMULTITEMS: mp1 points to this, mp2 to the array of texts.
typedef struct _LBOXINFO {
  // Position for the first new text, or one of the LIT_ insert positions.
  LONG lItemIndex;
  // Must match the number of entries in the text array, as nothing else in the record tells where
  // that array ends.
  ULONG ulItemCount;
  ULONG reserved;
  ULONG reserved2;
} LBOXINFO, *PLBOXINFO;

// Casting to LONG keeps the sign, so a failure arrives as LIT_MEMERROR or LIT_ERROR and a result
// below zero is never an item index.
#define WinInsertLboxItem(hwndLbox, index, psz) \
  ((LONG)(uintptr_t)WinSendMsg(hwndLbox, LM_INSERTITEM, MPFROMLONG(index), MPFROMP(psz)))
#define WinQueryLboxCount(hwndLbox) ((LONG)(uintptr_t)WinSendMsg(hwndLbox, LM_QUERYITEMCOUNT, MPVOID, MPVOID))
// The answer is cut to 16 bits and sign-extended: 0xFFFF becomes -1, which is LIT_NONE, instead of
// 65535. Usable indices therefore end at 32767. The search starts at LIT_FIRST, so a list with
// several selected items yields the first of them.
#define WinQueryLboxSelectedItem(hwndLbox) \
  ((LONG)(SHORT)(uintptr_t)WinSendMsg(hwndLbox, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID))

// ---- Combination boxes --------------------------------------------------------------------------
#define CBID_LIST 0x029A
#define CBID_EDIT 0x029B

#define CBM_SHOWLIST 0x0170
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

// A numbering of its own, not the list box one: 4 is CBN_LBSELECT here but LN_SCROLL for a plain
// list box.
#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// ---- Spin buttons -------------------------------------------------------------------------------
#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
// The upper limit travels in mp1 and the lower in mp2, the reverse of the field order in SPBCDATA.
#define SPBM_SETLIMITS 0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#define SPBM_SETMASTER 0x0209

// Distinct codes rather than bits: 3 does not include SPBQ_ALWAYSUPDATE, so compare for equality.
#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F

typedef struct _SPBCDATA {
  ULONG cbSize;
  ULONG ulTextLimit;
  LONG lLowerLimit;
  LONG lUpperLimit;
  ULONG idMasterSpb;
  PVOID pHWXCtlData;
} SPBCDATA, *PSPBCDATA;

// ---- Sliders ------------------------------------------------------------------------------------
#define SLM_ADDDETENT 0x0369
#define SLM_QUERYDETENTPOS 0x036a
#define SLM_QUERYSCALETEXT 0x036b
#define SLM_QUERYSLIDERINFO 0x036c
#define SLM_QUERYTICKPOS 0x036d
#define SLM_QUERYTICKSIZE 0x036e
#define SLM_REMOVEDETENT 0x036f
#define SLM_SETSCALETEXT 0x0370
#define SLM_SETSLIDERINFO 0x0371
#define SLM_SETTICKSIZE 0x0372

#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4

#define SMA_SHAFTDIMENSIONS 0x0000
#define SMA_SHAFTPOSITION 0x0001
#define SMA_SLIDERARMDIMENSIONS 0x0002
#define SMA_SLIDERARMPOSITION 0x0003
// These two reuse 0 and 1 because they go in the high half of mp1, beside the SMA_ part code in
// the low half. They choose whether a position is given in pixels or in scale increments.
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001
// Takes the place of a tick number to address the whole scale at once.
#define SMA_SETALLTICKS 0xFFFF

typedef struct _SLDCDATA {
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

// ---- Value sets ---------------------------------------------------------------------------------
#define VIA_BITMAP 0x0001
#define VIA_ICON 0x0002
#define VIA_TEXT 0x0004
#define VIA_RGB 0x0008
#define VIA_COLORINDEX 0x0010
#define VIA_OWNERDRAW 0x0020
#define VIA_DISABLED 0x0040
#define VIA_DRAGGABLE 0x0080
#define VIA_DROPONABLE 0x0100

#define VM_QUERYITEM 0x0375
#define VM_QUERYITEMATTR 0x0376
#define VM_QUERYMETRICS 0x0377
#define VM_QUERYSELECTEDITEM 0x0378
#define VM_SELECTITEM 0x0379
#define VM_SETITEM 0x037a
#define VM_SETITEMATTR 0x037b
#define VM_SETMETRICS 0x037c

#define VMA_ITEMSIZE 0x0001
#define VMA_ITEMSPACING 0x0002

#define VN_SELECT 120
#define VN_ENTER 121
#define VN_DRAGLEAVE 122
#define VN_DRAGOVER 123
#define VN_DROP 124
#define VN_DROPHELP 125
#define VN_INITDRAG 126
#define VN_SETFOCUS 127
#define VN_KILLFOCUS 128
#define VN_HELP 129

// Owner-drawn value sets: OWNERITEM.idItem names the part, hItem holds MAKEULONG(row, column).
#define VDA_ITEM 0x0001
// The part codes are consecutive numbers, so compare for equality: VDA_SURROUNDING (3) is not
// VDA_ITEM combined with VDA_ITEMBACKGROUND.
#define VDA_ITEMBACKGROUND 0x0002
#define VDA_SURROUNDING 0x0003
#define VDA_BACKGROUND 0x0004

// VM_QUERYITEM of a text item: mp2 points to this; the answer is the length copied.
typedef struct _VSTEXT {
  // The sender provides this buffer and gives its size in ulBufLen.
  PSZ pszItemText;
  ULONG ulBufLen;
} VSTEXT, *PVSTEXT;

typedef struct _VSCDATA {
  ULONG cbSize;
  // Rows and columns are counted from 1. Row 2, column 3 packs as MAKEULONG(2, 3) = 0x00030002,
  // with the row in the low half.
  USHORT usRowCount;
  USHORT usColumnCount;
} VSCDATA, *PVSCDATA;

// ---- Notebooks ----------------------------------------------------------------------------------
// BKM_DELETEPAGE
#define BKA_ALL 0x0001
#define BKA_SINGLE 0x0002
#define BKA_TAB 0x0004
// Page order (BKM_INSERTPAGE, BKM_QUERYPAGEID)
#define BKA_FIRST 0x0004
// BKA_ values have meaning only within their group: 0x0002 is also BKA_SINGLE for deletion and
// BKA_MINORTAB for dimensions, and the compiler cannot detect a mix-up.
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020
// BKM_SETDIMENSIONS
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
// Page styles
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END 0x0200
// BKM_SETNOTEBOOKCOLORS
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
// In this group odd codes take a colour index and even codes an RGB value. They are numbers, not
// bits, so each call sets one colour.
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000A

#define BKM_CALCPAGERECT 0x0353
#define BKM_DELETEPAGE 0x0354
#define BKM_INSERTPAGE 0x0355
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359
#define BKM_QUERYPAGEDATA 0x035a
#define BKM_QUERYPAGEWINDOWHWND 0x035b
#define BKM_QUERYTABBITMAP 0x035c
#define BKM_QUERYTABTEXT 0x035d
#define BKM_SETDIMENSIONS 0x035e
#define BKM_SETPAGEDATA 0x035f
#define BKM_SETPAGEWINDOWHWND 0x0360
#define BKM_SETSTATUSLINETEXT 0x0361
#define BKM_SETTABBITMAP 0x0362
#define BKM_SETTABTEXT 0x0363
#define BKM_SETNOTEBOOKCOLORS 0x0364
#define BKM_QUERYPAGESTYLE 0x0365
#define BKM_QUERYSTATUSLINETEXT 0x0366

#define BKN_PAGESELECTED 130
#define BKN_NEWPAGESIZE 131
#define BKN_HELP 132
#define BKN_PAGEDELETED 133
#define BKN_PAGESELECTEDPENDING 134

// BKN_PAGESELECTED: mp2 points to this.
typedef struct _PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;

// BKN_PAGEDELETED: mp2 points to this.
typedef struct _DELETENOTIFY {
  HWND hwndBook;
  HWND hwndPage;
  // Pointer-sized despite its prefix, so an application can keep a pointer as page data and
  // release what it refers to on this notice.
  uintptr_t ulAppPageData;
  HBITMAP hbmTab;
} DELETENOTIFY, *PDELETENOTIFY;

// BKM_QUERYTABTEXT / BKM_QUERYSTATUSLINETEXT: mp2 points to this.
typedef struct _BOOKTEXT {
  PSZ pString;
  // Size of the buffer at pString, which the sender provides.
  ULONG textLen;
} BOOKTEXT, *PBOOKTEXT;
