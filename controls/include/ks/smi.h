// KsSmi: a bar of picture buttons (KsSmiBtn) built from a menu template, one button per bitmap
// item, carrying the item's id. A click gives the owner the WM_COMMAND a menu item would, and the
// bar answers MM_QUERYITEMATTR / MM_SETITEMATTR like a menu, so one enabling routine serves both.
#ifndef KS_SMI_H
#define KS_SMI_H

#include "pm/pm.h"

#define KS_SMI_CLASS "KsSmi"
#define KS_SMIBTN_CLASS "KsSmiBtn"

// The most buttons a bar holds; further bitmap items of a template are ignored.
#define KS_SMI_MAX 40

// Bar styles.
#define SMS_RADIO 0x0001     // the buttons are one group of radio buttons
#define SMS_LARGEIMAGES 0x0002  // on screens wider than 640 pixels the template id + 1 is used

// Item style bit of a template that makes the image a pointer (icon) rather than a bitmap.
#define SMIS_POINTER 0x0100

// Messages to the bar.
#define XMM_SMI_QUERYSIZE 0x1000  // ULONG[2] out: button width, height
#define XMM_SMI_SETSIZE 0x1001    // MPFROM2SHORT(width, height)
#define XMM_SMI_QUERYCOUNT 0x1002 // -> number of buttons
#define XMM_SMI_SYNCMENU 0x1003   // a menu or 0: every button takes its item's attributes
#define XMM_SMI_LOAD 0x1004       // template id, module: the buttons rebuilt
// To the owner on a click with mouse button 2: (item id, 0x10002).
#define XMM_SMI_CLICK2 0x1005

// WM_CONTROL codes from a button to the bar (mp1: button id, code).
#define SMN_CLICK 1
#define SMN_CLICK2 2
#define SMN_PRESSED 0x1000
#define SMN_RELEASED 0x1001

// One button: its position, the template item's style, attributes (MIA_HILITED, MIA_DISABLED,
// MIA_CHECKED) and id, and its image (a bitmap, or a pointer with SMIS_POINTER).
typedef struct _SMIENTRY {
  USHORT index;
  USHORT style;
  USHORT attribute;
  USHORT id;
  ULONG reserved;
  LHANDLE image;
} SMIENTRY, *PSMIENTRY;

typedef struct _SMIRECORD {
  USHORT count;
  USHORT cxButton;
  USHORT cyButton;
  SMIENTRY entries[KS_SMI_MAX];
} SMIRECORD, *PSMIRECORD;

// Creation data of a bar: the template's module and id. Without it the template is the bar's own
// window id in the program's own resources.
typedef struct _SMICDATA {
  HMODULE module;
  USHORT templateId;
} SMICDATA, *PSMICDATA;

BOOL RegisterToolbarClasses(HAB hab);
// Reads the template's bitmap items into the record (count and entries, each image loaded);
// the resource system's return code, 0 when loaded. `unused` is not read.
ULONG LoadToolbarTemplate(HMODULE module, ULONG unused, ULONG templateId, PSMIRECORD record);
// Releases the images of the record's entries.
void FreeToolbarImages(PSMIRECORD record);
MRESULT EXPENTRY ToolbarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ToolbarButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
