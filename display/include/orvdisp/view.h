// The view window OrvImage: the child of a document window that shows its image at the current
// zoom from a memory bitmap, keeps the logical palette, the two current colours and the brush, and
// answers the image, size and colour queries of the document and of the tools.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "pm/pm.h"
#include "tov/brush.h"
#include "tov/gray.h"
#include "tov/image.h"

#define ORV_VIEW_CLASS "OrvImage"
#define ORV_VIEW_ID 3
#define ORV_VIEW_WINDOW_BYTES 80
// Window words: the view's state, and the state block of the installed tool.
#define QWP_VIEWSTATE 0
#define QWP_TOOLSTATE 4

// Messages (mp1, mp2 -> result).
#define XMM_UPDATE 0x1101             // 0, 0 -> 0: rebuild palette, display copy and bitmap
#define XMM_SETTOOL 0x1102            // tool number, pointer -> 0
#define XMM_ACTIVATE 0x1103           // 1 focused / 0 not -> 0
#define XMM_SETFOREGROUND 0x110B      // index or -1, with -1 three bytes blue, green, red -> 0
#define XMM_SETBACKGROUND 0x110C      // as XMM_SETFOREGROUND
#define XMM_QUERYTOOL 0x110D          // -> current tool number
#define XMM_SETIMAGE 0x110E           // TovImage* (borrowed) -> 0
#define XMM_QUERYDISPLAYHPAL 0x110F   // -> the logical palette for 4- and 8-bit images, else 0
#define XMM_QUERYDISPLAYCOLORS 0x1110 // ULONG[256] -> 0
#define XMM_QUERYSIZE 0x1111          // LONG* width, LONG* height -> 0
#define XMM_TOOLSETTINGS 0x1124
#define XMM_TOOLDETACH 0x1125
#define XMM_PASTEOBJECT 0x1126        // TovImage* (ownership passes) -> 0
#define XMM_QUERYFOREGROUND 0x1127    // LONG* index, three bytes out -> 0
#define XMM_QUERYBACKGROUND 0x1128    // as XMM_QUERYFOREGROUND
#define XMM_BRIGHTNESSDIALOG 0x1129
#define XMM_HUEDIALOG 0x112A
#define XMM_SETDYNPALETTE 0x112B      // "DynPalette" value -> 0
#define XMM_TOOLATTACH 0x112C
#define XMM_LOADBRUSH 0x1134          // settings key, 0 read / else keep -> 0
#define XMM_OPENIMAGE 0x2231

// The display bitmap's header with a full colour table.
struct ViewBitmapInfo {
  BITMAPINFOHEADER2 header;
  RGB2 colors[256];
};

struct ViewState {
  HAB hab;
  HPS hpsWindow;
  HPS hpsMemory;
  HDC hdcMemory;
  HPAL hpal;
  HRGN hrgnUpdate;
  HBITMAP hbm;
  LONG width;
  LONG height;
  ULONG tool;
  ULONG paletteRgb[256];
  TovPaletteUsageEntry paletteUsage[256];
  ViewBitmapInfo bitmapInfo;
  ULONG paletteManager;
  ULONG dynPalette;
  LONG bgIndex;
  LONG fgIndex;
  LONG zoomNumX, zoomDenX;
  LONG zoomNumY, zoomDenY;
  LONG screenBits;
  TovColor bgColor;
  TovColor fgColor;
  TovImage* image;
  TovImage* display;
  LONG brushSize;
  TovBrush* brush;
  LONG toolSize, toolIntensity, toolShape, toolFalloff;
  BYTE brushMask[32 * 32];
  ULONG brushWeights[32 * 32];
  ULONG inactive;
  HPAL hpalAnimate;  // a colour-adjust dialog's temporary palette, deleted with the view's own
  // Bands of rows of a true-colour bitmap not yet written from the display copy (nonzero: stale).
  // Painting writes the bands it shows, so an open or a change costs what is in sight.
  std::vector<uint8_t> staleBands;

  // The block comes from the page allocator; a failure is an exhausted allocation.
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
};
static_assert(offsetof(ViewState, fgColor) == offsetof(ViewState, bgColor) + 3);

// Registers OrvImage with its class styles and window bytes.
BOOL RegisterViewClass(HAB hab);
MRESULT EXPENTRY ViewWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Window coordinates from image coordinates and back, at the view's zoom (truncated).
LONG ViewToImageX(const ViewState& v, LONG x);
LONG ViewToImageY(const ViewState& v, LONG y);
LONG ImageToViewX(const ViewState& v, LONG x);
LONG ImageToViewY(const ViewState& v, LONG y);

// A warning box owned by the window (or the desktop) naming the failed call; returns 0.
MRESULT ShowPmError(HWND hwnd, PCSZ call);
