// Bitmaps and raster operations: the two bitmap header forms, bitmap objects, bit transfer and
// block transfer between presentation spaces.
#pragma once

#include "pmtypes.h"

typedef struct _RGB {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
} RGB, *PRGB;

typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
} RGB2, *PRGB2;

// The first form: 12 bytes, followed by RGB triples.
typedef struct _BITMAPINFOHEADER {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct _BITMAPINFO {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
  RGB argbColor[1];
} BITMAPINFO, *PBITMAPINFO;

// The second form: up to 64 bytes (cbFix says how many are given), followed by RGB2 entries.
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

typedef struct _BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#define BCA_UNCOMP 0L
#define BMB_ERROR (-1L)
#define HBM_ERROR ((HBITMAP)-1)

#define CBM_INIT 0x0004L

// Raster operations (pattern P, source S, destination D)
#define ROP_SRCCOPY 0x00CCL
#define ROP_SRCPAINT 0x00EEL
#define ROP_SRCAND 0x0088L
#define ROP_SRCINVERT 0x0066L
#define ROP_SRCERASE 0x0044L
#define ROP_NOTSRCCOPY 0x0033L
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY 0x00C0L
#define ROP_MERGEPAINT 0x00BBL
#define ROP_PATCOPY 0x00F0L
#define ROP_PATPAINT 0x00FBL
#define ROP_PATINVERT 0x005AL
#define ROP_DSTINVERT 0x0055L
#define ROP_ZERO 0x0000L
#define ROP_ONE 0x00FFL

// What happens to rows and columns dropped when shrinking
#define BBO_OR 0L
#define BBO_AND 1L
#define BBO_IGNORE 2L
#define BBO_PAL_COLORS 4L
#define BBO_NO_COLOR_INFO 8L

#define PMERR_INV_HBITMAP 0x207B
#define PMERR_INV_BITMAP_DIMENSION 0x2064
#define PMERR_INV_INFO_TABLE 0x208B
#define PMERR_INV_SCAN_START 0x20B0
#define PMERR_BITMAP_IS_SELECTED 0x2016
#define PMERR_BITMAP_NOT_SELECTED 0x2017
#define PMERR_INV_BITBLT_MIX 0x2030
#define PMERR_INV_BITBLT_STYLE 0x2031
#define PMERR_INV_COORDINATE 0x205B
#define PMERR_INCOMPATIBLE_BITMAP 0x2071

PM_EXTERN_C HBITMAP APIENTRY GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                                             const BYTE* pbInitData, const BITMAPINFO2* pbmiInfoTable);
PM_EXTERN_C BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
PM_EXTERN_C HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);
PM_EXTERN_C LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer,
                                           const BITMAPINFO2* pbmiInfoTable);
PM_EXTERN_C LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                                             PBITMAPINFO2 pbmiInfoTable);
// The layer's own addition, for callers that compute a true-colour picture row by row: calls
// pfnRow(pUser, scan, pels, cx) once for each scan of [lScanStart, lScanStart + lScans) (limited to
// the bitmap) of the 24-bit bitmap selected in hps, where pels are the cx pels of that row as
// 0x00RRGGBB, to be written in place. Rows may be handed to several threads at once, each row to
// one; every call has returned when this one does. pfnRow must not call the layer. Returns the
// rows handed out, or GPI_ALTERROR: PMERR_BITMAP_NOT_SELECTED, PMERR_INCOMPATIBLE_BITMAP (not a
// 24-bit bitmap), PMERR_INV_SCAN_START.
typedef VOID(APIENTRY* PFNBITMAPROW)(PVOID pUser, LONG lScan, PULONG pulPels, LONG cx);
PM_EXTERN_C LONG APIENTRY PmFillBitmapRows(HPS hps, LONG lScanStart, LONG lScans, PFNBITMAPROW pfnRow, PVOID pUser);
PM_EXTERN_C BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
PM_EXTERN_C BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
PM_EXTERN_C BOOL APIENTRY GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray);
PM_EXTERN_C HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight);
PM_EXTERN_C LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                                    ULONG flOptions);
PM_EXTERN_C LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints,
                                      LONG lRop, ULONG flOptions);
PM_EXTERN_C LONG APIENTRY GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount,
                                      const POINTL* aptlPoints, LONG lRop, ULONG flOptions);
