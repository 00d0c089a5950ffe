// Presentation spaces and drawing: creation and association, attributes, lines, boxes, arcs,
// areas, paths, clipping, pels, boundary data and palettes.
#pragma once

#include "pmtypes.h"

// GpiCreatePS options
#define PU_ARBITRARY 0x0004L
// The units are one field counted in steps of 4, not flags: PU_ARBITRARY | PU_PELS = 0x0C, which
// is PU_LOMETRIC. Choose exactly one.
#define PU_PELS 0x0008L
#define PU_LOMETRIC 0x000CL
#define PU_HIMETRIC 0x0010L
#define PU_LOENGLISH 0x0014L
#define PU_HIENGLISH 0x0018L
#define PU_TWIPS 0x001CL
#define GPIF_DEFAULT 0L
#define GPIF_SHORT 0x0100L
// One value from each group is combined into the options: PU_PELS | GPIF_LONG | GPIT_MICRO |
// GPIA_ASSOC = 0x8 | 0x200 | 0x1000 | 0x4000 = 0x5208.
#define GPIF_LONG 0x0200L
#define GPIT_NORMAL 0L
#define GPIT_MICRO 0x1000L
#define GPIT_INK 0x2000L
#define GPIA_NOASSOC 0L
#define GPIA_ASSOC 0x4000L

#define GRES_ATTRS 0x0001L
#define GRES_SEGMENTS 0x0002L
#define GRES_ALL 0x0004L

// Patterns
#define PATSYM_ERROR (-1L)
#define PATSYM_DEFAULT 0L
#define PATSYM_DENSE1 1L
#define PATSYM_DENSE2 2L
#define PATSYM_DENSE3 3L
#define PATSYM_DENSE4 4L
#define PATSYM_DENSE5 5L
#define PATSYM_DENSE6 6L
#define PATSYM_DENSE7 7L
#define PATSYM_DENSE8 8L
#define PATSYM_VERT 9L
#define PATSYM_HORIZ 10L
#define PATSYM_DIAG1 11L
#define PATSYM_DIAG2 12L
#define PATSYM_DIAG3 13L
#define PATSYM_DIAG4 14L
#define PATSYM_NOSHADE 15L
#define PATSYM_SOLID 16L
#define PATSYM_HALFTONE 17L
#define PATSYM_HATCH 18L
#define PATSYM_DIAGHATCH 19L
#define PATSYM_BLANK 64L

// Line types
#define LINETYPE_ERROR (-1L)
#define LINETYPE_DEFAULT 0L
#define LINETYPE_DOT 1L
#define LINETYPE_SHORTDASH 2L
#define LINETYPE_DASHDOT 3L
#define LINETYPE_DOUBLEDOT 4L
#define LINETYPE_LONGDASH 5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID 7L
#define LINETYPE_INVISIBLE 8L
#define LINETYPE_ALTERNATE 9L

// Markers
#define MARKSYM_ERROR (-1L)
#define MARKSYM_DEFAULT 0L
#define MARKSYM_CROSS 1L
#define MARKSYM_PLUS 2L
#define MARKSYM_DIAMOND 3L
#define MARKSYM_SQUARE 4L
#define MARKSYM_SIXPOINTSTAR 5L
#define MARKSYM_EIGHTPOINTSTAR 6L
#define MARKSYM_SOLIDDIAMOND 7L
#define MARKSYM_SOLIDSQUARE 8L
#define MARKSYM_DOT 9L
#define MARKSYM_SMALLCIRCLE 10L
#define MARKSYM_BLANK 64L

// GpiBox, GpiFullArc
#define DRO_FILL 1L
#define DRO_OUTLINE 2L
// Both actions together, 1 | 2 = 3.
#define DRO_OUTLINEFILL 3L

// Maps the unit circle to an ellipse: x' = P*x + R*y and y' = S*x + Q*y. P = Q = 1 with R = S = 0
// gives a circle. With P = 3, Q = 1 and a multiplier of 50 in GpiFullArc, the half-axes are 150
// and 50.
typedef struct _ARCPARAMS {
  LONG lP;
  LONG lQ;
  LONG lR;
  LONG lS;
} ARCPARAMS, *PARCPARAMS;

// Areas and paths
#define BA_NOBOUNDARY 0L
#define BA_BOUNDARY 0x0002L
#define BA_ALTERNATE 0L
// Winding is 0x4 for areas but 0x2 for paths, and 0x2 here means BA_BOUNDARY, so BA_ and FPATH_
// options are not interchangeable.
#define BA_WINDING 0x0004L
#define BA_INCL 0L
#define BA_EXCL 0x0008L
#define FPATH_ALTERNATE 0L
#define FPATH_WINDING 0x0002L
#define FPATH_INCL 0L
#define FPATH_EXCL 0x0008L
#define SCP_ALTERNATE 0L
#define SCP_WINDING 0x0002L
// Intersects the new path with the current clip path; without this bit (SCP_RESET) the path
// replaces it.
#define SCP_AND 0x0004L
#define SCP_RESET 0L
#define SCP_INCL 0L
#define SCP_EXCL 0x0008L

// Draw control
#define DCTL_ERASE 1L
#define DCTL_DISPLAY 2L
#define DCTL_BOUNDARY 3L
#define DCTL_DYNAMIC 4L
#define DCTL_CORRELATE 5L
#define DCTL_ERROR (-1L)
#define DCTL_OFF 0L
// DCTL_ON equals DCTL_ERASE, so swapping the control and value arguments of GpiSetDrawControl
// still compiles.
#define DCTL_ON 1L

// Transforms (the default view matrix only)
typedef struct _MATRIXLF {
  // Points are row vectors: x' = M11*x + M21*y + M31. The four scale and rotation elements are
  // 16.16 fixed point, the rest plain LONGs. With fxM11 = 0x20000, fxM21 = 0 and lM31 = 10, x = 5
  // becomes 20.
  FIXED fxM11;
  FIXED fxM12;
  LONG lM13;
  FIXED fxM21;
  FIXED fxM22;
  LONG lM23;
  LONG lM31;
  LONG lM32;
  LONG lM33;
} MATRIXLF, *PMATRIXLF;
#define TRANSFORM_REPLACE 0L
#define TRANSFORM_ADD 1L
// Applies the new matrix before the existing one, TRANSFORM_ADD after it. The order shows once
// scaling meets translation: doubling then adding 10 turns 5 into 20, the reverse into 30.
#define TRANSFORM_PREEMPT 2L

// Palettes
#define PAL_ERROR (-1L)
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define PMERR_INV_PATTERN_ATTR 0x20AB
#define PMERR_INV_LINE_TYPE_ATTR 0x2094
#define PMERR_INV_MARKER_SYMBOL_ATTR 0x209C
#define PMERR_INV_IN_AREA 0x2085
#define PMERR_INV_IN_PATH 0x2087
#define PMERR_NOT_IN_AREA 0x20CC
#define PMERR_NOT_IN_PATH 0x20CE
#define PMERR_PATH_UNKNOWN 0x20D6
#define PMERR_INV_PATH_ID 0x20A6
#define PMERR_INV_PS_SIZE 0x20A5
#define PMERR_INV_MICROPS_FUNCTION 0x209F
#define PMERR_INV_DRAW_CONTROL 0x2067
#define PMERR_INV_DRAW_VALUE 0x2068
#define PMERR_INV_ARC_CONTROL 0x2011
#define PMERR_INV_HPAL 0x2079
#define PMERR_PALETTE_SELECTED 0x20E8
#define PMERR_PS_BUSY 0x20F4
#define PMERR_INV_MATRIX_ELEMENT 0x209D
#define PMERR_INV_TRANSFORM_TYPE 0x20C9
#define PMERR_REGION_IS_CLIP_REGION 0x20D8

// Presentation spaces
PM_EXTERN_C HPS APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
PM_EXTERN_C BOOL APIENTRY GpiDestroyPS(HPS hps);
// A null device handle releases the current association, which must happen before the space is
// tied to another device.
PM_EXTERN_C BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc);
PM_EXTERN_C HDC APIENTRY GpiQueryDevice(HPS hps);
PM_EXTERN_C ULONG APIENTRY GpiQueryPS(HPS hps, PSIZEL psizlSize);
PM_EXTERN_C BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions);
PM_EXTERN_C BOOL APIENTRY GpiErase(HPS hps);

// Attributes
PM_EXTERN_C BOOL APIENTRY GpiSetPattern(HPS hps, LONG lPatternSymbol);
PM_EXTERN_C LONG APIENTRY GpiQueryPattern(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetPatternRefPoint(HPS hps, const POINTL* pptlRefPoint);
PM_EXTERN_C BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType);
PM_EXTERN_C LONG APIENTRY GpiQueryLineType(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetMarker(HPS hps, LONG lSymbol);
PM_EXTERN_C LONG APIENTRY GpiQueryMarker(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetArcParams(HPS hps, const ARCPARAMS* parcpArcParams);
PM_EXTERN_C BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams);
PM_EXTERN_C BOOL APIENTRY GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions);
PM_EXTERN_C BOOL APIENTRY GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, PMATRIXLF pmatlfArray);

// Position and primitives
PM_EXTERN_C BOOL APIENTRY GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint);
PM_EXTERN_C BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
PM_EXTERN_C BOOL APIENTRY GpiMove(HPS hps, const POINTL* pptlPoint);
PM_EXTERN_C LONG APIENTRY GpiLine(HPS hps, const POINTL* pptlEndPoint);
// Starts at the current position, so lCount points draw lCount segments, and the last point
// becomes the new current position.
PM_EXTERN_C LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);
// The current position is one corner and pptlPoint the opposite one. The last two arguments are
// the full axes of the corner ellipse; zeros give square corners.
PM_EXTERN_C LONG APIENTRY GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);
// The centre is the current position, and the multiplier is 16.16 fixed point: 50 is passed as 50
// * 65536 = 3276800.
PM_EXTERN_C LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);
PM_EXTERN_C LONG APIENTRY GpiMarker(HPS hps, const POINTL* pptlPoint);
PM_EXTERN_C LONG APIENTRY GpiSetPel(HPS hps, const POINTL* pptlPoint);
PM_EXTERN_C LONG APIENTRY GpiQueryPel(HPS hps, const POINTL* pptlPoint);

// Areas and paths
PM_EXTERN_C BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions);
// Closes the bracket opened by GpiBeginArea and fills the figures collected since then.
PM_EXTERN_C LONG APIENTRY GpiEndArea(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiBeginPath(HPS hps, LONG lPath);
PM_EXTERN_C BOOL APIENTRY GpiEndPath(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiCloseFigure(HPS hps);
// Consumes the path, as do stroking and clipping with it, so define it again before another use.
PM_EXTERN_C LONG APIENTRY GpiFillPath(HPS hps, LONG lPath, LONG lOptions);
PM_EXTERN_C LONG APIENTRY GpiStrokePath(HPS hps, LONG lPath, ULONG flOptions);
PM_EXTERN_C LONG APIENTRY GpiOutlinePath(HPS hps, LONG lPath, LONG lOptions);
PM_EXTERN_C BOOL APIENTRY GpiSetClipPath(HPS hps, LONG lPath, LONG lOptions);

// Clipping
PM_EXTERN_C LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld);
PM_EXTERN_C HRGN APIENTRY GpiQueryClipRegion(HPS hps);
// Narrows the current clip region and returns its new RGN_ complexity, where RGN_NULL means
// nothing is left to draw on.
PM_EXTERN_C LONG APIENTRY GpiIntersectClipRectangle(HPS hps, const RECTL* prclRectangle);
PM_EXTERN_C LONG APIENTRY GpiExcludeClipRectangle(HPS hps, const RECTL* prclRectangle);
PM_EXTERN_C LONG APIENTRY GpiOffsetClipRegion(HPS hps, const POINTL* pptlPoint);
PM_EXTERN_C LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound);

// Draw control and boundary data
PM_EXTERN_C BOOL APIENTRY GpiSetDrawControl(HPS hps, LONG lControl, LONG lValue);
PM_EXTERN_C LONG APIENTRY GpiQueryDrawControl(HPS hps, LONG lControl);
// Returns the bounds gathered while DCTL_BOUNDARY was on; call GpiResetBoundaryData first to
// measure one drawing alone.
PM_EXTERN_C BOOL APIENTRY GpiQueryBoundaryData(HPS hps, PRECTL prclBoundary);
PM_EXTERN_C BOOL APIENTRY GpiResetBoundaryData(HPS hps);

// Palettes
PM_EXTERN_C HPAL APIENTRY GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat, ULONG ulCount,
                                           const ULONG* aulTable);
PM_EXTERN_C BOOL APIENTRY GpiDeletePalette(HPAL hpal);
// Returns the palette selected before, to be restored later. A palette must be deselected before
// GpiDeletePalette can succeed.
PM_EXTERN_C HPAL APIENTRY GpiSelectPalette(HPS hps, HPAL hpal);
PM_EXTERN_C HPAL APIENTRY GpiQueryPalette(HPS hps);
PM_EXTERN_C LONG APIENTRY GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG flOptions, ULONG ulStart, ULONG ulCount,
                                              PULONG aulArray);
PM_EXTERN_C BOOL APIENTRY GpiSetPaletteEntries(HPAL hpal, ULONG ulFormat, ULONG ulStart, ULONG ulCount,
                                               const ULONG* aulTable);
// Changes entries marked PC_RESERVED, so pixels already drawn with them take the new colours
// without a repaint.
PM_EXTERN_C LONG APIENTRY GpiAnimatePalette(HPAL hpal, ULONG ulFormat, ULONG ulStart, ULONG ulCount,
                                            const ULONG* aulTable);
