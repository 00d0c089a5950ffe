// The window system's drawing helpers: borders, inverted rectangles, formatted text, bitmaps,
// pointers, and palette realisation for a window.
#pragma once

#include "pmtypes.h"

// WinDrawBorder
#define DB_PATCOPY 0x0000L
// The four mix values below are numbers, not separate flags: DB_AREAMIXMODE is 3, the same bits as
// DB_PATINVERT and DB_DESTINVERT together. Mask with DB_ROP before comparing, so that 0x0103 gives
// 3 whatever else is set.
#define DB_PATINVERT 0x0001L
#define DB_DESTINVERT 0x0002L
#define DB_AREAMIXMODE 0x0003L
#define DB_ROP 0x0007L
#define DB_INTERIOR 0x0008L
#define DB_AREAATTRS 0x0010L
#define DB_STANDARD 0x0100L
#define DB_DLGBORDER 0x0200L

// WinDrawBitmap
#define DBM_NORMAL 0x0000L
// From here on each value is a bit of its own and can be combined. DBM_NORMAL is zero, so it means
// that no bit is set and cannot be tested with &.
#define DBM_INVERT 0x0001L
#define DBM_HALFTONE 0x0002L
#define DBM_STRETCH 0x0004L
#define DBM_IMAGEATTRS 0x0008L

// WinDrawPointer
#define DP_NORMAL 0x0000L
// Single bits again: DP_MINI with DP_HALFTONED is 0x0005.
#define DP_HALFTONED 0x0001L
#define DP_INVERTED 0x0002L
#define DP_MINI 0x0004L

PM_EXTERN_C BOOL APIENTRY WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                                        ULONG flCmd);
PM_EXTERN_C BOOL APIENTRY WinInvertRect(HPS hps, const RECTL* prcl);
PM_EXTERN_C LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                                      ULONG flCmd);
PM_EXTERN_C BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                                        LONG clrFore, LONG clrBack, ULONG fl);
PM_EXTERN_C BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
PM_EXTERN_C LONG APIENTRY WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr);
