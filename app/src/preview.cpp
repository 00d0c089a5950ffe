// OrvPrev: the preview control. Every control owns its own record (a dialog never shares one with
// another) and draws off screen into a 4-bit memory bitmap, copied to the window in one blit.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "ks/units.h"
#include "orv/preview.h"
#include "pm/pmstate.h"

namespace {

// The arrow's outline: {angle offset in degrees, radius in 700ths of the arrow's radius}, tip,
// left barb, left inner corner, left foot, right foot, right inner corner, right barb.
struct ArrowPoint {
  int offset;
  LONG radius;
};
// The tip sits at offset 90, so at angle 0 the arrow points up.
constexpr std::array<ArrowPoint, 7> kPreviewArrowPoints = {
    {{90, 300}, {153, 224}, {135, 141}, {243, 224}, {297, 224}, {45, 141}, {27, 224}}};

struct PreviewState {
  PreviewProps props;
  LONG pagePatternColor = CLR_BLACK, pageColor = CLR_WHITE, pagePattern = 0;
  LONG imagePatternColor = CLR_BLACK, imageColor = CLR_WHITE, imagePattern = 0;
  HDC hdc = NULLHANDLE;
  HPS hps = NULLHANDLE;
  HBITMAP hbm = NULLHANDLE;
  LONG cx = 0, cy = 0;  // the bitmap's size
};
using State = pm::WindowState<PreviewState, 0>;

// The edges, fill and pattern of a box; the variants differ only in what they skip.
struct BoxRules {
  bool skipFill;  // no fill when the colour is `noFill`
  LONG noFill;
  bool pattern;        // the pattern is drawn
  bool skipInsideOut;  // nothing at all when the inner rectangle is inside out
};

// Draws the edges one pixel wide just inside r, then fills within them. For r from 0 to 10 both
// ways, L and B are 1 and R and T are 9: the first colour runs along the top and down the left,
// the second along the bottom and up the right. Swapping the two colours makes the box look sunken
// or raised.
void DrawBox(HPS hps, const RECTL& r, bool sunken, LONG fill, LONG patternColor, LONG pattern, const BoxRules& rules) {
  const LONG L = r.xLeft + 1, R = r.xRight - 1, B = r.yBottom + 1, T = r.yTop - 1;
  if (rules.skipInsideOut && (R < L || T < B)) return;
  const LONG dark = SYSCLR_BUTTONDARK, light = SYSCLR_BUTTONLIGHT;
  POINTL p{R, T};
  GpiSetColor(hps, sunken ? dark : light);
  GpiMove(hps, &p);
  p = {L - 1, T};
  GpiLine(hps, &p);
  p = {L - 1, B};
  GpiLine(hps, &p);
  GpiSetColor(hps, sunken ? light : dark);
  p = {L - 1, B - 1};
  GpiMove(hps, &p);
  p = {R, B - 1};
  GpiLine(hps, &p);
  p = {R, T - 1};
  GpiLine(hps, &p);
  if (!(rules.skipFill && fill == rules.noFill)) {
    // WinFillRect leaves out the right and top borders, so this covers pixels L to R - 1, the same
    // area as the pattern box below, which names its last pixel itself.
    RECTL inner{L, B, R, T};
    WinFillRect(hps, &inner, fill);
  }
  if (rules.pattern && pattern != 0) {
    GpiSetColor(hps, patternColor);
    GpiSetPattern(hps, pattern);
    p = {L, B};
    GpiMove(hps, &p);
    p = {R - 1, T - 1};
    GpiBox(hps, DRO_FILL, &p, 0, 0);
  }
}

// Half away from zero, as the fixed-point sine table is read.
LONG Scaled(LONG t, LONG q) {
  // The product needs 64 bits. 150000 gives 2 and -150000 gives -2; plain division would cut both
  // towards zero, and adding the half to negatives too would make shapes lopsided around the
  // centre.
  const int64_t v = int64_t(t) * q;
  return LONG(v >= 0 ? (v + 50000) / 100000 : (v - 50000) / 100000);
}
POINTL OnCircle(LONG cx, LONG cy, int angle, LONG radius) {
  return POINTL{cx + Scaled(CosDeg(angle), radius), cy + Scaled(SinDeg(angle), radius)};
}

// Where an inner box of `size` starts in the page from lo to hi: against the far edge (right or
// top, which wins), the near edge, or centred.
LONG PlaceAlong(ULONG flags, ULONG farBit, ULONG nearBit, LONG lo, LONG hi, LONG size) {
  // From 10 to 110 with size 20, the far edge gives 89, the near edge 11 and the centre 50; the
  // box stays one pixel clear of the page's edge.
  if (flags & farBit) return hi - size - 1;
  if (flags & nearBit) return lo + 1;
  return (lo + hi - size) / 2;
}

// DrawBox takes a pixel from each side for the edges, so 3 is the smallest size that still shows a
// fill.
LONG AtLeast3(int64_t v) { return LONG(std::max<int64_t>(v, 3)); }

// On failure the handles already opened stay in the record; the caller must run Close, as Create
// does.
bool Open(HWND hwnd, PreviewState& s, ULONG style) {
  const HAB hab = WinQueryAnchorBlock(hwnd);
  s.hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  if (!s.hdc) return false;
  SIZEL page{0, 0};
  s.hps = GpiCreatePS(hab, s.hdc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!s.hps) return false;
  // In this mode colours are read as RGB values instead of indexes.
  if (style & PREVS_RGBCOLORS) GpiCreateLogColorTable(s.hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  return true;
}

void DropBitmap(PreviewState& s) {
  if (!s.hbm) return;
  // A bitmap cannot be deleted while it is selected in a presentation space.
  GpiSetBitmap(s.hps, NULLHANDLE);
  GpiDeleteBitmap(s.hbm);
  s.hbm = NULLHANDLE;
  s.cx = s.cy = 0;
}

// A bitmap of the window's size; a control made at size 0 and sized later gets one then.
void FitBitmap(HWND hwnd, PreviewState& s) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  // Repaints at the same size reuse the bitmap; a new one is made only after the size has changed.
  if (s.hbm && s.cx == r.xRight && s.cy == r.yTop) return;
  DropBitmap(s);
  if (r.xRight <= 0 || r.yTop <= 0) return;
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = ULONG(r.xRight);
  h.cy = ULONG(r.yTop);
  h.cPlanes = 1;
  h.cBitCount = 4;
  s.hbm = GpiCreateBitmap(s.hps, &h, 0, nullptr, nullptr);
  // On failure the size stays 0 and hbm null, so Paint draws nothing and the next paint tries
  // again.
  if (!s.hbm) return;
  GpiSetBitmap(s.hps, s.hbm);
  s.cx = r.xRight;
  s.cy = r.yTop;
}

// Undoes Open from the inside out: the bitmap is selected in the presentation space, and that is
// associated with the device context. Each handle is tested because Open may have stopped halfway.
void Close(PreviewState& s) {
  DropBitmap(s);
  if (s.hps) GpiDestroyPS(s.hps);
  if (s.hdc) DevCloseDC(s.hdc);
  s.hps = NULLHANDLE;
  s.hdc = NULLHANDLE;
}

MRESULT Create(HWND hwnd, const CREATESTRUCT* cs) {
  PreviewState* s = State::Make(hwnd);
  // A nonzero answer to WM_CREATE stops the window from being created.
  if (!s) return MRFROMLONG(1);
  if (!Open(hwnd, *s, cs ? cs->flStyle : 0)) {
    Close(*s);
    State::Detach(hwnd);
    return MRFROMLONG(1);
  }
  return nullptr;
}

void Destroy(HWND hwnd) {
  // The handles are released while the record can still be reached, before Detach parts it from
  // the window.
  if (PreviewState* s = State::Get(hwnd)) Close(*s);
  State::Detach(hwnd);
}

// The stored field of a property, or null for a number outside 1..12.
LONG* Field(PreviewState& s, USHORT property) {
  switch (property) {
    case PREV_FLAGS: return reinterpret_cast<LONG*>(&s.props.flags);
    case PREV_ANGLE: return reinterpret_cast<LONG*>(&s.props.angle);
    case PREV_PAGEPATTERN: return &s.pagePattern;
    case PREV_PAGEPATTERNCOLOR: return &s.pagePatternColor;
    case PREV_PAGECOLOR: return &s.pageColor;
    case PREV_PAGEWIDTH: return &s.props.pageWidth;
    case PREV_PAGEHEIGHT: return &s.props.pageHeight;
    case PREV_IMAGEPATTERN: return &s.imagePattern;
    case PREV_IMAGEPATTERNCOLOR: return &s.imagePatternColor;
    case PREV_IMAGECOLOR: return &s.imageColor;
    case PREV_IMAGEWIDTH: return &s.props.imageWidth;
    case PREV_IMAGEHEIGHT: return &s.props.imageHeight;
    default: return nullptr;
  }
}

// An unknown property is ignored and an unchanged value causes no repaint. Angles are reduced
// first, so 450 is stored as 90 and setting 90 after it changes nothing.
void SetProperty(HWND hwnd, PreviewState& s, USHORT property, ULONG value) {
  LONG* field = Field(s, property);
  if (!field) return;
  const LONG v = LONG(property == PREV_ANGLE ? value % 360 : value);
  if (*field == v) return;
  *field = v;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Render(const PreviewState& s, const PreviewLayout& l, LONG w, LONG h) {
  const HPS hps = s.hps;
  // The page leaves part of the window free, and the bitmap still holds the last drawing there, so
  // all of it is cleared.
  if (l.margin) {
    RECTL all{0, 0, w, h};
    WinFillRect(hps, &all, SYSCLR_BUTTONMIDDLE);
  }
  DrawPreviewBox(hps, l.page, true, s.pageColor, s.pagePatternColor, s.pagePattern);
  if (l.inner) {
    DrawPreviewBox(hps, l.image, false, s.imageColor, s.imagePatternColor, s.imagePattern);
    // Edges only: CLR_FALSE turns off the fill and 0 the pattern. Drawn last, they mark the part
    // of the image that lies on the page.
    DrawPreviewBox(hps, l.clipped, false, CLR_FALSE, 0, 0);
    return;
  }
  if (!l.arrow) return;
  // The outline need not return to its first point, because filling a path closes it.
  auto fillPath = [hps](const POINTL* pts, LONG n) {
    GpiBeginPath(hps, 1);
    GpiMove(hps, &pts[0]);
    GpiPolyLine(hps, n, pts);
    GpiEndPath(hps);
    GpiFillPath(hps, 1, FPATH_ALTERNATE);
  };
  GpiSetColor(hps, SYSCLR_BUTTONDARK);
  GpiSetPattern(hps, PATSYM_HALFTONE);
  fillPath(l.square.data(), LONG(l.square.size()));
  // Colour and pattern stay set in the presentation space; without this reset the arrow would be
  // filled with the square's halftone.
  GpiSetPattern(hps, PATSYM_DEFAULT);
  GpiSetColor(hps, CLR_WHITE);
  fillPath(l.arrowPoints.data(), LONG(l.arrowPoints.size()));
}

void Paint(HWND hwnd, PreviewState& s) {
  FitBitmap(hwnd, s);
  // Begin and end are called even without a bitmap, since they validate the window; otherwise
  // WM_PAINT would keep coming.
  const HPS paint = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  if (!paint) return;
  if (s.hbm) {
    Render(s, LayoutPreview(s.props, s.cx, s.cy), s.cx, s.cy);
    // Target corners, then the source's lower left: the same size on both sides, so nothing is
    // stretched.
    const POINTL pts[3] = {{0, 0}, {s.cx, s.cy}, {0, 0}};
    GpiBitBlt(paint, s.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
  }
  WinEndPaint(paint);
}

void Clicked(HWND hwnd) {
  const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CONTROL, MPFROM2SHORT(id, PREVN_CLICKED), nullptr);
}

}  // namespace

void DrawPreviewBox(HPS hps, const RECTL& r, bool sunken, LONG fill, LONG patternColor, LONG pattern) {
  // CLR_FALSE as the colour means no fill.
  DrawBox(hps, r, sunken, fill, patternColor, pattern, BoxRules{true, CLR_FALSE, true, false});
}
void DrawSunkenBox(HPS hps, const RECTL& r, LONG fill, LONG patternColor, LONG pattern) {
  DrawBox(hps, r, true, fill, patternColor, pattern, BoxRules{false, 0, true, false});
}
void DrawFrameBox(HPS hps, const RECTL& r, bool sunken, LONG fill) {
  DrawBox(hps, r, sunken, fill, 0, 0, BoxRules{false, 0, false, false});
}
void DrawPaletteBox(HPS hps, const RECTL& r, bool sunken, LONG fill) {
  // Here -1 means no fill, and a cell too small for an inside is not drawn at all.
  DrawBox(hps, r, sunken, fill, 0, 0, BoxRules{true, -1, false, true});
}

// Works out positions without drawing. Page and image share one scale, so their proportions to
// each other hold: the longest side of either becomes m, the window's shorter side. In a 100 x 100
// window, a 200 x 100 page with a 400 x 100 image has s = 400; the page becomes 50 x 25 at (25,
// 37) and the image 100 x 25.
PreviewLayout LayoutPreview(const PreviewProps& p, LONG W, LONG H) {
  PreviewLayout l;
  const int64_t m = std::min(W, H);
  const bool pageSet = p.pageWidth && p.pageHeight, imageSet = p.imageWidth && p.imageHeight;
  int64_t s = 0;
  if (pageSet) s = std::max(p.pageWidth, p.pageHeight);
  if (imageSet) s = std::max<int64_t>(s, std::max(p.imageWidth, p.imageHeight));
  if (s) {
    l.margin = true;
    // A page without a size beside an image that has one comes out as 3 x 3.
    const LONG w = AtLeast3(m * p.pageWidth / s), h = AtLeast3(m * p.pageHeight / s);
    l.page.xLeft = (W - w) / 2;
    l.page.yBottom = (H - h) / 2;
    l.page.xRight = l.page.xLeft + w;
    l.page.yTop = l.page.yBottom + h;
  } else {
    l.page = RECTL{0, 0, W, H};
  }
  const RECTL& pg = l.page;
  if (p.flags & PREVF_PLACEMENT) {
    l.inner = true;
    // An image without a size is shown as half the window.
    LONG w = W / 2, h = H / 2;
    if (imageSet && s) {  // s can only be 0 here for sizes that are not lengths (negative)
      w = AtLeast3(m * p.imageWidth / s);
      h = AtLeast3(m * p.imageHeight / s);
    }
    RECTL& r = l.image;
    r.xLeft = PlaceAlong(p.flags, PREVF_RIGHT, PREVF_LEFT, pg.xLeft, pg.xRight, w);
    r.xRight = r.xLeft + w;
    r.yBottom = PlaceAlong(p.flags, PREVF_TOP, PREVF_BOTTOM, pg.yBottom, pg.yTop, h);
    r.yTop = r.yBottom + h;
    // The overlap of image and page; an image larger than the page is cut at the page's edges.
    l.clipped = RECTL{std::max(r.xLeft, pg.xLeft), std::max(r.yBottom, pg.yBottom), std::min(r.xRight, pg.xRight),
                      std::min(r.yTop, pg.yTop)};
  } else if (p.flags & PREVF_ARROW) {
    l.arrow = true;
    const LONG cx = W / 2, cy = H / 2, r = LONG((m / 2 - 3) * 10);
    const int angle = int(p.angle % 360);
    // The corners lie a quarter turn apart, starting at 45 degrees. The sum can pass 360, for
    // example 350 + 45 + 270 = 665, so the sine and cosine functions are given such angles too.
    for (int k = 0; k < 4; ++k) l.square[size_t(k)] = OnCircle(cx, cy, angle + 45 + 90 * k, r);
    // The radius is multiplied before dividing, as 300 / 700 alone would be 0: with m = 100, r is
    // 470 and the tip's radius 201.
    for (size_t k = 0; k < kPreviewArrowPoints.size(); ++k)
      l.arrowPoints[k] =
          OnCircle(cx, cy, angle + kPreviewArrowPoints[k].offset, r * kPreviewArrowPoints[k].radius / 700);
  }
  return l;
}

MRESULT EXPENTRY PreviewWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return Create(hwnd, static_cast<const CREATESTRUCT*>(mp2));
    case WM_DESTROY: Destroy(hwnd); return nullptr;
    default: break;
  }
  PreviewState* s = State::Get(hwnd);
  // Messages outside the record's life, before WM_CREATE or after WM_DESTROY, get the default
  // handling.
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case XMM_PREV_SET: SetProperty(hwnd, *s, SHORT1FROMMP(mp1), ULONG(LONGFROMMP(mp2))); return nullptr;
    // The owner is told first, and the click then still goes to the default procedure.
    case WM_BUTTON1DOWN: Clicked(hwnd); break;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL RegisterPreviewClass(HAB hab) {
  // CS_SIZEREDRAW repaints the whole control after a size change, and it is in that paint that the
  // bitmap is fitted to the new size.
  return WinRegisterClass(hab, ORV_PREVIEW_CLASS, PreviewWndProc, CS_SIZEREDRAW, 4);
}
