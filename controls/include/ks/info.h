// KsInfo: the status line at the bottom of the main frame. It shows a message (by string id), an
// information button, the pointer position and selection size in centimetres, inches or pixels,
// a unit button that cycles through the units, and a free text field. Fed by its owner through the
// XMM_INFO_ messages; button clicks reach the owner as WM_CONTROL (line id, INFN_SELECT).
#ifndef KS_INFO_H
#define KS_INFO_H

#include "pm/pm.h"

#define KS_INFO_CLASS "KsInfo"

// Fields, left to right.
#define INFO_MESSAGE 1
#define INFO_BUTTON 2
#define INFO_POSX 3
#define INFO_POSY 4
#define INFO_SIZEX 5
#define INFO_SIZEY 6
#define INFO_UNITS 7
#define INFO_TEXT 8
#define INFO_GROUP 9999  // every group box

#define SIZEUNIT_CM 0
#define SIZEUNIT_INCH 1
#define SIZEUNIT_PIXEL 2

#define XMM_INFO_SETTEXT 7096        // field id, text
#define XMM_INFO_SETMSG 7097         // field id, string id ("MSG_%d" when missing)
#define XMM_INFO_SETSIZE 7098        // width, height (pixels)
#define XMM_INFO_SETPOS 7099         // x, y (pixels)
#define XMM_INFO_SETRESOLUTION 7100  // x, y (pixels per metre) -> 0
#define XMM_INFO_SETUNITS 7101       // SIZEUNIT_* (larger values ignored) -> 0
#define XMM_INFO_SETMODULE 7102      // module of the string ids
#define XMM_INFO_SETUNITSTEXT 7103   // string id of the unit button's ";"-separated choices
#define XMM_INFO_SETVALUE 7106       // field id | (1 = x resolution) << 16, pixels (-1 blank, -2 again)

#define INFO_VALUE_BLANK (-1)
#define INFO_VALUE_AGAIN (-2)

// WM_CONTROL code to the owner: mp1 (line id, INFN_SELECT), mp2 (button id, new choice).
#define INFN_SELECT 1

// Class styles of the fields (the layout and painting read them).
#define INFOS_LEFT 0x0000
#define INFOS_CENTER 0x0100
#define INFOS_RIGHT 0x0200
#define INFOS_STRETCH 0x4000

BOOL RegisterStatusLineClass(HAB hab);
MRESULT EXPENTRY StatusLineWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
