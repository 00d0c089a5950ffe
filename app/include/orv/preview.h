// OrvPrev, the preview control of the program's and the display module's dialogs: a page box with
// an inner image box placed in it, or a square with an arrow turned by an angle, each box filled
// with a colour and optionally a pattern. Driven only with XMM_PREV_SET. Also the three-dimensional
// box it draws, which other windows of the program draw in their own variants.
#pragma once

#include <array>

#include "pm/pm.h"

#define ORV_PREVIEW_CLASS "OrvPrev"

// Style: colours are 0xRRGGBB values (else colour indexes).
#define PREVS_RGBCOLORS 0x0001L

// mp1 low word the property, mp2 the value; -> 0.
#define XMM_PREV_SET 0x1000
#define PREV_FLAGS 1
#define PREV_ANGLE 2  // degrees counter-clockwise, 0 = the arrow points up; kept modulo 360
#define PREV_PAGEPATTERN 3
#define PREV_PAGEPATTERNCOLOR 4
#define PREV_PAGECOLOR 5
#define PREV_PAGEWIDTH 6
#define PREV_PAGEHEIGHT 7
#define PREV_IMAGEPATTERN 8
#define PREV_IMAGEPATTERNCOLOR 9
#define PREV_IMAGECOLOR 10
#define PREV_IMAGEWIDTH 11
#define PREV_IMAGEHEIGHT 12

// PREV_FLAGS: where the inner box lies; any of these draws it, else PREVF_ARROW the arrow.
#define PREVF_LEFT 0x01
#define PREVF_HCENTER 0x02
#define PREVF_RIGHT 0x04
#define PREVF_TOP 0x10
#define PREVF_VCENTER 0x20
#define PREVF_BOTTOM 0x40
#define PREVF_PLACEMENT 0x77
#define PREVF_ARROW 0x100

// WM_CONTROL code to the owner: mouse button 1 pressed on the control.
#define PREVN_CLICKED 1

BOOL RegisterPreviewClass(HAB hab);
MRESULT EXPENTRY PreviewWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The sunken or raised box on a window rectangle (right and top exclusive): top and left edges in
// one colour, bottom and right in the other, the inside filled (not for CLR_FALSE) and then
// overlaid with the pattern (0 none) in the pattern colour. The pattern stays set.
void DrawPreviewBox(HPS hps, const RECTL& r, bool sunken, LONG fill, LONG patternColor, LONG pattern);
// The settings page's: always filled.
void DrawSunkenBox(HPS hps, const RECTL& r, LONG fill, LONG patternColor, LONG pattern);
// The tool frames': always filled, no pattern.
void DrawFrameBox(HPS hps, const RECTL& r, bool sunken, LONG fill);
// The palette window's: no fill for -1, no pattern, nothing at all for a box inside out.
void DrawPaletteBox(HPS hps, const RECTL& r, bool sunken, LONG fill);

// What the control shows in a window of width x height.
struct PreviewProps {
  ULONG flags = 0, angle = 0;
  LONG pageWidth = 0, pageHeight = 0, imageWidth = 0, imageHeight = 0;
};
struct PreviewLayout {
  bool margin = false;  // the window is filled with SYSCLR_BUTTONMIDDLE around the page
  RECTL page{};
  bool inner = false;  // the inner box is drawn, and framed again clipped to the page
  RECTL image{}, clipped{};
  bool arrow = false;
  std::array<POINTL, 4> square{};
  std::array<POINTL, 7> arrowPoints{};
};
PreviewLayout LayoutPreview(const PreviewProps& p, LONG width, LONG height);
