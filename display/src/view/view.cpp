// ViewWndProc: creation and destruction of the view's device resources, and its messages.
#include <cstring>
#include <memory>

#include "ks/cprof.h"
#include "orvdisp/allocmem.h"
#include "view_internal.h"

// Throws instead of returning null; Create catches the exception and refuses the window.
void* ViewState::operator new(size_t size) {
  void* block = allocmem(size);
  if (!block) throw std::bad_alloc();
  return block;
}

// Must stay paired with operator new, since the block came from allocmem.
void ViewState::operator delete(void* block) noexcept { freemem(block); }

namespace orvview {
namespace {

// Releases what creation made, in the order the device resources depend on each other.
void ReleaseDevices(HWND hwnd, ViewState& v) {
  // Comes first because it deselects the palette from both presentation spaces, which must still
  // exist. Each handle is tested and then zeroed, so this also cleans up after an OpenDevices that
  // stopped halfway.
  DropPalette(hwnd, v, "WM_DESTROY GpiDeletePalette()");
  if (v.hdcMemory) {
    DropBitmap(hwnd, v);
    if (v.hpsMemory && !GpiDestroyPS(v.hpsMemory)) ShowPmError(hwnd, "GpiDestroyPS(mem)");
    v.hpsMemory = 0;
    if (DevCloseDC(v.hdcMemory) == HMF(DEV_ERROR)) ShowPmError(hwnd, "DevCloseDC(mem)");
    v.hdcMemory = 0;
  }
  if (v.hpsWindow) {
    // The region was created for this presentation space's device, so it goes while the space is
    // still there.
    if (v.hrgnUpdate && !GpiDestroyRegion(v.hpsWindow, v.hrgnUpdate)) ShowPmError(hwnd, "GpiDestroyRegion(scr)");
    v.hrgnUpdate = 0;
    if (!GpiDestroyPS(v.hpsWindow)) ShowPmError(hwnd, "GpiDestroyPS(scr)");
    v.hpsWindow = 0;
  }
}

// On failure it returns at once and leaves what it has opened in v; the caller must then run
// ReleaseDevices.
bool OpenDevices(HWND hwnd, ViewState& v) {
  SIZEL page{0, 0};
  v.hdcMemory = DevOpenDC(v.hab, OD_MEMORY, "*", 0, nullptr, 0);
  if (!v.hdcMemory) return ShowPmError(hwnd, "DevOpenDC(mem)"), false;
  v.hpsMemory = GpiCreatePS(v.hab, v.hdcMemory, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!v.hpsMemory) return ShowPmError(hwnd, "GpiCreatePS(mem)"), false;
  // A window's device context belongs to the system and is closed with the window, so its handle
  // is not kept for release.
  const HDC screen = WinOpenWindowDC(hwnd);
  v.hpsWindow = GpiCreatePS(v.hab, screen, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!v.hpsWindow) return ShowPmError(hwnd, "GpiCreatePS(scr)"), false;
  v.paletteManager = ScreenManagesPalette(screen) ? 1 : 0;
  // Reads two neighbouring capabilities, colour planes and bits per pixel; their product is the
  // screen's depth, for example 1 * 8 = 8.
  LONG caps[2]{};
  DevQueryCaps(screen, CAPS_COLOR_PLANES, 2, caps);
  v.screenBits = caps[0] * caps[1];
  v.hrgnUpdate = GpiCreateRegion(v.hpsWindow, 0, nullptr);
  return true;
}

// Answering WM_CREATE with 1 makes PM abandon the window, so each failure path returns it, after
// undoing whatever was already set up.
MRESULT Create(HWND hwnd) {
  ViewState* v = nullptr;
  try {
    v = State::Make(hwnd);
  } catch (const std::bad_alloc&) {
    return MRFROMLONG(1);
  }
  if (!v) return MRFROMLONG(1);
  v->hab = WinQueryAnchorBlock(hwnd);
  // One to one until SetZoom runs. Painting takes remainders by these numbers, so they must not be
  // zero.
  v->zoomNumX = v->zoomDenX = v->zoomNumY = v->zoomDenY = 1;
  if (!OpenDevices(hwnd, *v)) {
    ReleaseDevices(hwnd, *v);
    State::Detach(hwnd);
    return MRFROMLONG(1);
  }
  v->brushSize = 1;
  const int32_t weight = 255;
  TovCreateBrush(&v->brush, 1, 1, &weight);
  // The settings service is optional; without its window the view works unregistered.
  if (HWND prof = WinWindowFromID(HWND_OBJECT, KS_CPROF_ID)) WinSendMsg(prof, XMM_PROF_REGISTER, MPFROMHWND(hwnd), nullptr);
  return 0;
}

// Only the view's own things go: v.image is left alone, and DropDisplayCopy deletes the display
// only if it is a separate copy. Detach comes last because v refers to the state being detached.
void Destroy(HWND hwnd, ViewState& v) {
  ReleaseDevices(hwnd, v);
  DropDisplayCopy(hwnd, v);
  if (v.brush) TovDeleteBrush(v.brush);
  v.brush = nullptr;
  State::Detach(hwnd);
}

void RealizePalette(HWND hwnd, const ViewState& v) {
  if (!v.hpal) return;
  const HWND document = WinQueryWindow(hwnd, QW_PARENT);
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  // Goes on only if the document is the focus window or lies below it, or if dynPalette is set.
  // This keeps views in the background from taking the screen's colours from the active one.
  if (!(focus && WinIsChild(document, focus)) && !v.dynPalette) return;
  ULONG changed = 0;
  if (WinRealizePalette(document, v.hpsWindow, &changed) > 0 && changed) WinInvalidateRect(hwnd, nullptr, TRUE);
}

// The colour of an index: the display copy's palette entry; a true-colour copy keeps the colour.
void SetColour(const ViewState& v, LONG index, MPARAM bytes, TovColor& colour) {
  // Index -1 means that bytes holds the colour itself; with no bytes the present colour stays. Any
  // other index is looked up in the display's palette. The caller stores the index in either case.
  if (index == -1) {
    if (bytes) std::memcpy(&colour, PVOIDFROMMP(bytes), sizeof colour);
    return;
  }
  if (v.display && v.display->bitCount <= 8) TovGetPalette(v.display, int(index), 1, &colour);
}

// Either pointer may be null when the sender wants only the other value. The answer is written
// through the sender's pointers, so the message has to be sent, not posted.
void QueryColour(LONG index, const TovColor& colour, MPARAM mp1, MPARAM mp2) {
  if (auto* out = static_cast<LONG*>(PVOIDFROMMP(mp1))) *out = index;
  if (mp2) std::memcpy(PVOIDFROMMP(mp2), &colour, sizeof colour);
}

// The caller's array needs room for one value per index, 256 at 8 bits. With a palette manager the
// values are ranks from the usage table, otherwise packed RGB. For a true-colour display nothing
// is written, so the caller's values stand.
void QueryDisplayColours(const ViewState& v, ULONG* out) {
  if (!out || !v.display || v.display->bitCount > 8) return;
  for (int k = 0; k < (1 << v.display->bitCount); ++k) {
    const TovPaletteUsageEntry& e = v.paletteUsage[k];
    out[k] = v.paletteManager ? ULONG(e.rank) : ULONG(e.color.blue) + ULONG(e.color.green) * 256 + ULONG(e.color.red) * 65536;
  }
}

}  // namespace
}  // namespace orvview

BOOL RegisterViewClass(HAB hab) {
  // CS_SIZEREDRAW matters because the zoom follows the window size: a new size changes every
  // pixel, not just the uncovered strip.
  return WinRegisterClass(hab, ORV_VIEW_CLASS, ViewWndProc, CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_SYNCPAINT | CS_SIZEREDRAW,
                          ORV_VIEW_WINDOW_BYTES);
}

MRESULT EXPENTRY ViewWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace orvview;
  // Handled before the state is fetched, since Create is what makes it. Messages that find no
  // state, before creation or after Destroy, get the default handling.
  if (msg == WM_CREATE) return Create(hwnd);
  ViewState* v = State::Get(hwnd);
  if (!v) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      Destroy(hwnd, *v);
      return 0;
    case WM_ADJUSTWINDOWPOS: {
      const auto* swp = static_cast<const SWP*>(PVOIDFROMMP(mp1));
      // The zoom is set from the coming size, before the window takes it, so the repaint that
      // follows already uses it. A zero width or height, of image or window, is skipped to keep
      // the zoom usable. Default handling still follows.
      if (swp && (swp->fl & SWP_SIZE) && v->width && v->height && swp->cx && swp->cy) SetZoom(*v, swp->cx, swp->cy);
      break;
    }
    case WM_PAINT:
      Paint(hwnd, *v);
      return 0;
    case WM_REALIZEPALETTE:
      RealizePalette(hwnd, *v);
      return 0;
    case WM_CHAR:
      // Keys the view does not take go to its owner, the document, which hands the view only the
      // keys it gets while the view has no focus (so nothing loops).
      if (Key(hwnd, *v, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case XMM_UPDATE:
      Rebuild(hwnd, *v);
      return 0;
    case XMM_ACTIVATE:
      v->inactive = SHORT1FROMMP(mp1) == 0 ? 1 : 0;
      return 0;
    case XMM_SETFOREGROUND:
      SetColour(*v, LONGFROMMP(mp1), mp2, v->fgColor);
      v->fgIndex = LONGFROMMP(mp1);
      return 0;
    case XMM_SETBACKGROUND:
      SetColour(*v, LONGFROMMP(mp1), mp2, v->bgColor);
      v->bgIndex = LONGFROMMP(mp1);
      return 0;
    case XMM_QUERYTOOL:
      return MRFROMLONG(v->tool & 0xFFFF);
    case XMM_SETIMAGE:
      SetImage(hwnd, *v, static_cast<TovImage*>(PVOIDFROMMP(mp1)));
      return 0;
    case XMM_QUERYDISPLAYHPAL: {
      // Judged by the image's depth, not the display's: a 24-bit image answers 0 even when its
      // dithered copy has a palette.
      const int32_t bits = v->image ? v->image->bitCount : 0;
      return MRFROMLONG((bits == 4 || bits == 8) ? LONG(v->hpal) : 0);
    }
    case XMM_QUERYDISPLAYCOLORS:
      QueryDisplayColours(*v, static_cast<ULONG*>(PVOIDFROMMP(mp1)));
      return 0;
    case XMM_QUERYSIZE:
      if (auto* w = static_cast<LONG*>(PVOIDFROMMP(mp1))) *w = v->width;
      if (auto* h = static_cast<LONG*>(PVOIDFROMMP(mp2))) *h = v->height;
      return 0;
    case XMM_QUERYFOREGROUND:
      QueryColour(v->fgIndex, v->fgColor, mp1, mp2);
      return 0;
    case XMM_QUERYBACKGROUND:
      QueryColour(v->bgIndex, v->bgColor, mp1, mp2);
      return 0;
    case XMM_SETDYNPALETTE:
      v->dynPalette = SHORT1FROMMP(mp1) ? 1 : 0;
      // Sent at once so that a change shows immediately; RealizePalette itself decides whether the
      // view may realize now.
      WinSendMsg(hwnd, WM_REALIZEPALETTE, nullptr, nullptr);
      return 0;
    case XMM_BRIGHTNESSDIALOG:
    case XMM_HUEDIALOG:
      // The preview rewrites the whole bitmap: no band may be written over it later.
      WriteStaleRows(hwnd, *v, 0, v->height);
      return MRFROMLONG(RunColourAdjust(hwnd, *v, msg == XMM_HUEDIALOG));
    case XMM_PROF_CHANGED:
      WinSendMsg(hwnd, XMM_TOOLSETTINGS, mp1, mp2);
      return 0;
    default:
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
