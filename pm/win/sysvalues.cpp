// System values, system colours and alarms.
#include "core/error.h"
#include "gpi/colors.h"
#include "paint.h"

namespace pm::win {

// Answers queries for system metrics and colours, and records alarms. Many metrics are constants
// in a switch, while the desktop size and the pointer level come from the shared system state. The
// exported query therefore checks the index, takes the system lock and makes sure the desktop is
// set up before it reaches the switch.
LONG SysValue(LONG index) {
  const System& s = Sys();
  switch (index) {
    case SV_SWAPBUTTON: return 0;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return 4;
    case SV_ALARM: return 1;
    case SV_CURSORRATE: return 500;
    case SV_FIRSTSCROLLRATE: return 200;
    case SV_SCROLLRATE: return 50;
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN: return s.desktop.cx;
    case SV_CYSCREEN:
    case SV_CYFULLSCREEN: return s.desktop.cy;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
    case SV_CYVSCROLLARROW:
    case SV_CXHSCROLLARROW: return 16;
    case SV_CXBORDER:
    case SV_CYBORDER: return 1;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return 3;
    case SV_CYTITLEBAR: return 18;
    case SV_CYVSLIDER:
    case SV_CXHSLIDER: return 12;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON: return 18;
    case SV_CYMENU: return 18;
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER: return 32;
    case SV_CXICONTEXTWIDTH: return 80;  // a minimised frame's title under its icon
    case SV_CICONTEXTLINES: return 1;
    case SV_CMOUSEBUTTONS: return 3;
    case SV_POINTERLEVEL: return s.pointerLevel;
    case SV_CTIMERS: return 1000;
    case SV_MOUSEPRESENT: return 1;
    case SV_CXBYTEALIGN:
    case SV_CYBYTEALIGN: return 8;
    case SV_MENUROLLDOWNDELAY:
    case SV_MENUROLLUPDELAY: return 250;
    case SV_CHORDTIME: return 500;
    case SV_CXCHORD:
    case SV_CYCHORD: return 4;
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART: return 3;
    // An index in range but without a case yields 0 and sets no error, just like a metric whose
    // value is 0.
    default: return 0;
  }
}

}  // namespace pm::win

using namespace pm::win;

PM_EXTERN_C LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES) {
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  Lock lk(Sys().lock);
  // The desktop takes its size from the screen on first use. Without this step an early
  // SV_CXSCREEN query would read a width of 0.
  EnsureReady(lk);
  return SysValue(iSysValue);
}

PM_EXTERN_C LONG APIENTRY WinQuerySysColor(HWND, LONG clr, LONG) {
  uint32_t rgb;
  if (!pm::gpi::SysColorRGB(clr, &rgb)) {
    // White and black are answered here when the colour lookup doesn't know them. Any other
    // unknown index sets an error and returns 0, which is also the value for black.
    if (clr == CLR_WHITE) return 0xFFFFFF;
    if (clr == CLR_BLACK) return 0;
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  return LONG(rgb);
}

PM_EXTERN_C BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  // The type is unsigned, so this one comparison covers the whole range.
  if (rgfType > WA_ERROR) {
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  Lock lk(Sys().lock);
  Sys().alarms.push_back(rgfType);  // there is no sound; tests read what was rung
  return TRUE;
}
