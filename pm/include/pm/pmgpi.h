// Graphics interface of the PM layer: regions, colours and the presentation-space basics.
#pragma once

#include "pmtypes.h"

#define GPI_ERROR 0L
#define GPI_OK 1L
// As -1 is nonzero, a plain truth test takes this for success; compare explicitly wherever a call
// can return it.
#define GPI_ALTERROR (-1L)

// ---- Colours ------------------------------------------------------------------------------------
#define CLR_ERROR (-255L)
// The special colours are negative, apart from table indexes, which start at 0. Keep colours in a
// signed LONG so that these comparisons work.
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)

#define RGB_ERROR (-255L)
#define RGB_BLACK 0x00000000L
// Layout is 0x00RRGGBB with blue in the lowest byte, the reverse of the Win32 COLORREF order.
// Mixed colours are sums of the bytes: red 0xFF0000 | green 0x00FF00 = yellow 0xFFFF00.
#define RGB_BLUE 0x000000FFL
#define RGB_GREEN 0x0000FF00L
#define RGB_CYAN 0x0000FFFFL
#define RGB_RED 0x00FF0000L
#define RGB_PINK 0x00FF00FFL
#define RGB_YELLOW 0x00FFFF00L
#define RGB_WHITE 0x00FFFFFFL

// GpiCreateLogColorTable
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOL_OVERRIDE_DEFAULT_COLORS 0x0008L
#define LCOL_REALIZED 0x0010L
#define LCOLF_DEFAULT 0L
// The table is a list of index and RGB pairs, so lCount counts LONGs, not colours: three entries
// need 6.
#define LCOLF_INDRGB 1L
// Colours alone, loaded into consecutive indexes from lStart; here lCount equals the number of
// entries.
#define LCOLF_CONSECRGB 2L
// Colour arguments are then RGB values themselves rather than indexes, so GpiSetColor can take
// RGB_RED directly.
#define LCOLF_RGB 3L
#define LCOLF_PALETTE 4L
#define LCOLOPT_REALIZED 0x0001L
#define LCOLOPT_INDEX 0x0002L

// Mixes
#define FM_ERROR (-1L)
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
// The value 3 is unassigned, so the modes are not a gapless range. They are single choices and
// can't be combined with |.
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_SUBTRACT 7L
#define FM_MASKSRCNOT 8L
#define FM_ZERO 9L
#define FM_NOTMERGESRC 10L
#define FM_NOTXORSRC 11L
#define FM_INVERT 12L
#define FM_MERGESRCNOT 13L
#define FM_NOTCOPYSRC 14L
#define FM_MERGENOTSRC 15L
#define FM_NOTMASKSRC 16L
#define FM_ONE 17L

#define BM_ERROR (-1L)
// Shared names have the same numbers as the foreground mixes, but the defaults differ: the
// background default leaves the target alone, while the foreground default overpaints.
#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_XOR 4L
#define BM_LEAVEALONE 5L

// ---- Regions ------------------------------------------------------------------------------------
#define HRGN_ERROR ((HRGN)-1)

#define CRGN_OR 1L
#define CRGN_COPY 2L
#define CRGN_XOR 4L
#define CRGN_AND 6L
// First source minus second, so the order of the sources matters here, unlike with OR, XOR and
// AND.
#define CRGN_DIFF 7L

#define RGN_ERROR 0L
// An empty region is a successful result with a nonzero value; failure is RGN_ERROR, 0.
#define RGN_NULL 1L
#define RGN_RECT 2L
#define RGN_COMPLEX 3L

#define PRGN_ERROR 0L
// Outside is 1 and so counts as true. Compare the result with PRGN_INSIDE instead of testing it as
// a boolean; the rectangle and equality results below need the same care.
#define PRGN_OUTSIDE 1L
#define PRGN_INSIDE 2L

#define RRGN_ERROR 0L
#define RRGN_OUTSIDE 1L
#define RRGN_PARTIAL 2L
#define RRGN_INSIDE 3L

#define EQRGN_ERROR 0L
#define EQRGN_NOTEQUAL 1L
#define EQRGN_EQUAL 2L

#define RECTDIR_LFRT_TOPBOT 1L
#define RECTDIR_RTLF_TOPBOT 2L
#define RECTDIR_LFRT_BOTTOP 3L
#define RECTDIR_RTLF_BOTTOP 4L

// Control block for fetching rectangles in batches. The caller sets ircStart, counted from 1, and
// crc, the buffer's capacity; crcReturned tells how many came back. With 20 rectangles and crc 16,
// the first call yields 16, and the next with ircStart 17 yields 4.
typedef struct _RGNRECT {
  ULONG ircStart;
  ULONG crc;
  ULONG crcReturned;
  ULONG ulDirection;
} RGNRECT, *PRGNRECT;

// ---- Errors -------------------------------------------------------------------------------------
#define PMERR_INV_COLOR_ATTR 0x2045
#define PMERR_INV_COLOR_DATA 0x2046
#define PMERR_INV_COLOR_FORMAT 0x2047
#define PMERR_INV_COLOR_INDEX 0x2048
#define PMERR_INV_COLOR_OPTIONS 0x2049
#define PMERR_INV_COLOR_START_INDEX 0x204A
#define PMERR_INV_HPS 0x207F
#define PMERR_INV_HRGN 0x2088
#define PMERR_INV_MIX_ATTR 0x20A1
#define PMERR_INV_RECT 0x20A9
#define PMERR_INV_REGION_CONTROL 0x20AA

// ---- Functions ----------------------------------------------------------------------------------
PM_EXTERN_C HRGN APIENTRY GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles);
PM_EXTERN_C BOOL APIENTRY GpiDestroyRegion(HPS hps, HRGN hrgn);
// hrgnDest must be an existing region, whose former contents are replaced. The return value is the
// RGN_ complexity of the result.
PM_EXTERN_C LONG APIENTRY GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
PM_EXTERN_C BOOL APIENTRY GpiSetRegion(HPS hps, HRGN hrgn, LONG lcount, const RECTL* arclRectangles);
PM_EXTERN_C LONG APIENTRY GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
PM_EXTERN_C BOOL APIENTRY GpiQueryRegionRects(HPS hps, HRGN hrgn, const RECTL* prclBound, PRGNRECT prgnrcControl,
                                              PRECTL prclRect);
PM_EXTERN_C LONG APIENTRY GpiPtInRegion(HPS hps, HRGN hrgn, const POINTL* pptlPoint);
PM_EXTERN_C LONG APIENTRY GpiRectInRegion(HPS hps, HRGN hrgn, const RECTL* prclRect);
PM_EXTERN_C BOOL APIENTRY GpiOffsetRegion(HPS hps, HRGN hrgn, const POINTL* pptlOffset);
PM_EXTERN_C LONG APIENTRY GpiEqualRegion(HPS hps, HRGN hrgnSrc1, HRGN hrgnSrc2);

PM_EXTERN_C BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
PM_EXTERN_C LONG APIENTRY GpiQueryColor(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
PM_EXTERN_C LONG APIENTRY GpiQueryBackColor(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);
PM_EXTERN_C LONG APIENTRY GpiQueryMix(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
PM_EXTERN_C LONG APIENTRY GpiQueryBackMix(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                                 const LONG* alTable);
PM_EXTERN_C LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
PM_EXTERN_C LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);

// ---- Fonts and text -----------------------------------------------------------------------------
#define FACESIZE 32

// A fixed eight-character array, so STR8* steps by 8 bytes and the name needs no terminating zero
// when it fills the array.
typedef CHAR STR8[8];
typedef STR8* PSTR8;

typedef struct _SIZEF {
  // 16.16 fixed point: a width of 12 units is stored as 12 * 65536 = 0x000C0000.
  FIXED cx;
  FIXED cy;
} SIZEF, *PSIZEF;

typedef struct _GRADIENTL {
  // A direction given as a ratio, not an angle in degrees: (1, 0) is a horizontal baseline and (1,
  // 1) rises at 45 degrees.
  LONG x;
  LONG y;
} GRADIENTL, *PGRADIENTL;

typedef struct _FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  // Zero lets the font be chosen by the other attributes; the nonzero lMatch from a FONTMETRICS
  // record asks for that very font.
  LONG lMatch;
  // The array includes the terminating zero, leaving room for 31 characters.
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
} FATTRS, *PFATTRS;

#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
// Skips 0x0004, which is FM_SEL_NEGATIVE in the metrics. The other selection bits have equal
// values in both sets, so mask that one out when copying fsSelection from metrics to attributes.
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020
#define FATTR_TYPE_KERNING 0x0004
#define FATTR_TYPE_MBCS 0x0008
#define FATTR_TYPE_DBCS 0x0010
#define FATTR_TYPE_ANTIALIASED 0x0020
#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
  BYTE fbPassedISO;
  BYTE fbFailedISO;
} PANOSE, *PPANOSE;

typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  // Given as an offset from sFirstChar, as are the default and break characters: first 32 and last
  // 223 mean code point 255.
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  // In tenths of a point, so 120 means 12 point.
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;

#define FM_TYPE_FIXED 0x0001
#define FM_TYPE_LICENSED 0x0002
#define FM_TYPE_KERNING 0x0004
#define FM_TYPE_DBCS 0x0010
// Contains the FM_TYPE_DBCS bit (0x0008 | 0x0010), so compare the masked value with 0x0018 to tell
// the two apart.
#define FM_TYPE_MBCS 0x0018
#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_IFI 0x0002
#define FM_DEFN_WIN 0x0004
#define FM_DEFN_GENERIC 0x8000
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINE 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_CAP_NOMIX 0x0001

// GpiQueryFonts
#define QF_PUBLIC 0x0001L
#define QF_PRIVATE 0x0002L
#define QF_NO_GENERIC 0x0004L
#define QF_NO_DEVICE 0x0008L

// GpiCreateLogFont
#define FONT_DEFAULT 1L
#define FONT_MATCH 2L
#define LCID_ERROR (-1L)
// Same value as LCID_ERROR. Check an id for failure before passing it on to GpiDeleteSetId, which
// takes -1 as all ids.
#define LCID_ALL (-1L)
#define LCID_DEFAULT 0L

// Character modes
#define CM_ERROR (-1L)
#define CM_DEFAULT 0L
#define CM_MODE1 1L
#define CM_MODE2 2L
#define CM_MODE3 3L

// GpiQueryTextBox
#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
// Number of points for the full answer. The preceding names are array indexes; TXTBOX_CONCAT (4)
// is where a following string would start.
#define TXTBOX_COUNT 5L

// GpiQueryCharStringPos
#define CHS_OPAQUE 0x0001L
#define CHS_VECTOR 0x0002L
#define CHS_LEAVEPOS 0x0008L
#define CHS_CLIP 0x0010L
#define CHS_UNDERSCORE 0x0200L
#define CHS_STRIKEOUT 0x0400L

// A success value of drawing calls when correlation finds a hit, so success is not limited to
// GPI_OK.
#define GPI_HITS 2L

#define PMERR_INV_CHAR_ANGLE_ATTR 0x203D
#define PMERR_INV_CHAR_MODE_ATTR 0x203F
#define PMERR_INV_CHAR_POS_OPTIONS 0x2040
#define PMERR_INV_CHAR_SET_ATTR 0x2041
#define PMERR_INV_CHAR_SHEAR_ATTR 0x2042
#define PMERR_INV_FONT_ATTRS 0x2064
#define PMERR_INV_SETID 0x20C4
#define PMERR_SETID_NOT_FOUND 0x2103

// plReqFonts holds the capacity on entry and the number returned on exit; the result is how many
// matches did not fit. Asking for 0 with 40 matching fonts returns 40, which sizes the array for
// the second call.
PM_EXTERN_C LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts,
                                        LONG lMetricsLength, PFONTMETRICS afmMetrics);
// Binds the attributes to a local id but doesn't select the font; GpiSetCharSet does that. Select
// another set before GpiDeleteSetId releases the id.
PM_EXTERN_C LONG APIENTRY GpiCreateLogFont(HPS hps, const STR8* pName, LONG lLcid, const FATTRS* pfatAttrs);
PM_EXTERN_C BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid);
PM_EXTERN_C BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid);
PM_EXTERN_C LONG APIENTRY GpiQueryCharSet(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetCharMode(HPS hps, LONG lMode);
PM_EXTERN_C LONG APIENTRY GpiQueryCharMode(HPS hps);
PM_EXTERN_C BOOL APIENTRY GpiSetCharBox(HPS hps, const SIZEF* psizfxBox);
PM_EXTERN_C BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
PM_EXTERN_C BOOL APIENTRY GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle);
PM_EXTERN_C BOOL APIENTRY GpiQueryCharAngle(HPS hps, PGRADIENTL pgradlAngle);
PM_EXTERN_C BOOL APIENTRY GpiSetCharShear(HPS hps, const POINTL* pptlAngle);
PM_EXTERN_C BOOL APIENTRY GpiQueryCharShear(HPS hps, PPOINTL pptlShear);
PM_EXTERN_C LONG APIENTRY GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, const CHAR* pchString);
PM_EXTERN_C LONG APIENTRY GpiCharString(HPS hps, LONG lCount, const CHAR* pchString);
PM_EXTERN_C BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, const CHAR* pchString, LONG lCount2,
                                          PPOINTL aptlPoints);
// Writes lCount + 1 points: the start of each character and the position after the last one.
PM_EXTERN_C BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG ulOptions, LONG lCount, const CHAR* pchString,
                                                const LONG* alXincrements, PPOINTL aptlPositions);
PM_EXTERN_C BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

// Device contexts, bitmaps and drawing.
#include "pmdev.h"
#include "pmbitmap.h"
#include "pmgpidraw.h"
