// Device contexts and presentation spaces on them: DevOpenDC / DevCloseDC / DevQueryCaps,
// WinOpenWindowDC, GpiCreatePS / GpiDestroyPS / GpiAssociate and the PS-wide resets.
#include "dc.h"

#include <cctype>
#include <map>
#include <string>

#include "backend/screen.h"
#include "bitmap.h"
#include "core/error.h"
#include "core/handles.h"
#include "gstate.h"
#include "palette.h"
#include "pm/pmwin.h"
#include "raster.h"
#include "win/paint.h"
#include "spl/printdc.h"

namespace pm::gpi {
namespace {

using core::SetError;

// Keeps the device contexts and ties presentation spaces to them. One handle table maps an HDC to
// its DevContext, and a map remembers the DC opened for each window. Creating a PS with
// GPIA_ASSOC, or associating it later, stores its handle in the DC's assoc and runs Bind, which
// gives the PS the DC's drawing surface; GpiErase then draws through the PS alone. Closing the DC,
// or detaching or destroying the PS, takes the link apart again. The exported calls that change
// these links hold GpiLock, while the spooler's open and close calls run before it is taken.
core::HandleTable<DevContext>& DCs() {
  static core::HandleTable<DevContext> t(core::Kind::DevContext);
  return t;
}

std::map<HWND, HDC>& WindowDCs() {
  static std::map<HWND, HDC> m;
  return m;
}

// Null becomes an empty string. The cast matters because toupper is undefined for negative char
// values.
std::string Upper(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Points the PS at what its DC draws on.
void Bind(PresSpace* ps, DevContext* dc) {
  GpiState& g = GS(ps);
  g.hdc = dc ? dc->hdc : 0;
  ps->screen = false;
  ps->gen = 0;
  // A memory DC has no pels of its own: the PS draws on the bitmap selected into it, and without
  // one it has no surface.
  if (dc && dc->type == OD_MEMORY) {
    ps->hwnd = 0;
    Bitmap* bm = SelectedBitmap(ps);
    ps->surface = bm ? &bm->surface : nullptr;
    ps->clip = bm ? Region(RECTL{0, 0, bm->surface.Width(), bm->surface.Height()}) : Region();
    ps->origin = POINTL{0, 0};
  } else if (dc && dc->page) {
    ps->hwnd = 0;
    ps->surface = dc->page.get();
    ps->clip = Region(RECTL{0, 0, dc->page->Width(), dc->page->Height()});
    ps->origin = POINTL{0, 0};
  } else if (dc && dc->page) {  // a printer's page
    ps->hwnd = 0;
    ps->surface = dc->page.get();
    ps->clip = Region(RECTL{0, 0, dc->page->Width(), dc->page->Height()});
    ps->origin = POINTL{0, 0};
  } else if (dc && dc->hwnd) {
    // Only the window and surface are set here; clip and origin keep their former values, unlike
    // in the other branches.
    ps->hwnd = dc->hwnd;
    ps->surface = &win::ScreenSurface();
  } else {
    ps->hwnd = 0;
    ps->surface = nullptr;
    ps->clip.Clear();
    ps->origin = POINTL{0, 0};
  }
}

// Looks up the DC before Bind clears g.hdc. The assoc test keeps a PS from cutting a link that now
// belongs to another one.
void Unbind(PresSpace* ps) {
  GpiState& g = GS(ps);
  if (DevContext* dc = FindDC(g.hdc); dc && dc->assoc == ps->hps) dc->assoc = 0;
  Bind(ps, nullptr);
}

// The colours, mixes, pattern, line type, marker and arc go back to defaults in either case; all
// also drops position, font, view transform, clipping, open paths and bounds. The link to the DC
// is untouched.
void ResetAttrs(PresSpace* ps, bool all) {
  GpiState& g = GS(ps);
  ps->colors = ColorTable{};
  ps->color = CLR_DEFAULT;
  ps->backColor = CLR_DEFAULT;
  ps->mix = FM_DEFAULT;
  ps->backMix = BM_DEFAULT;
  g.pattern = PATSYM_DEFAULT;
  g.patternRef = POINTL{0, 0};
  g.lineType = LINETYPE_DEFAULT;
  g.marker = MARKSYM_DEFAULT;
  g.arc = ARCPARAMS{1, 1, 0, 0};
  if (all) {
    ps->pos = POINTL{0, 0};
    ps->text.reset();
    // Identity: 65536 is 1.0 in 16.16 fixed point, while the last element is a plain integer 1.
    // identityView has to be kept in step with this matrix.
    g.view = MATRIXLF{65536, 0, 0, 0, 65536, 0, 0, 0, 1};
    g.identityView = true;
    g.hasClip = g.hasClipPath = false;
    g.clip.Clear();
    g.clipPath.Clear();
    g.hrgnClip = 0;
    g.building = GpiState::Build::None;
    g.figures = Figures{};
    g.path = Figures{};
    g.hasPath = false;
    g.hasBounds = false;
    g.display = true;
    g.boundary = false;
  }
}

}  // namespace

DevContext* FindDC(HDC hdc) { return DCs().Get(hdc); }

// Created on first use and then shared. If the stored handle no longer finds a DC, for instance
// after DevCloseDC, a new one is made.
HDC ScreenDC() {
  static HDC screen = 0;
  if (FindDC(screen)) return screen;
  auto dc = std::make_unique<DevContext>();
  dc->type = OD_DIRECT;
  DevContext* raw = dc.get();
  screen = DCs().Add(std::move(dc));
  // The handle exists only once the table has taken ownership, hence the raw pointer saved before
  // the move.
  if (screen) raw->hdc = screen;
  return screen;
}

// A DC with its own caps table is answered from that alone, with 0 outside its range. Others are
// answered from the current screen driver, so results follow the framebuffer's size and depth.
LONG QueryCap(const DevContext& dc, LONG index) {
  if (!dc.caps.empty()) return index >= 0 && size_t(index) < dc.caps.size() ? dc.caps[size_t(index)] : 0;
  backend::ScreenDriver& screen = backend::Screen();
  Surface& fb = screen.Framebuffer();
  const bool pal = screen.HasPaletteManager();
  const bool eight = fb.Bits() == 8;
  // Per metre: 96 / 0.0254 = 3779.5, rounded up.
  const LONG ppm = 3780;  // 96 pels per inch
  switch (index) {
    case CAPS_FAMILY: return dc.type;
    case CAPS_IO_CAPS: return CAPS_IO_SUPPORTS_IO;
    case CAPS_TECHNOLOGY: return CAPS_TECH_RASTER_DISPLAY;
    case CAPS_DRIVER_VERSION: return 0x0200;
    case CAPS_HEIGHT: return fb.Height();
    case CAPS_WIDTH: return fb.Width();
    case CAPS_HEIGHT_IN_CHARS: return fb.Height() / 16;
    case CAPS_WIDTH_IN_CHARS: return fb.Width() / 8;
    case CAPS_VERTICAL_RESOLUTION:
    case CAPS_HORIZONTAL_RESOLUTION: return ppm;
    case CAPS_CHAR_HEIGHT: return 16;
    case CAPS_CHAR_WIDTH: return 8;
    case CAPS_SMALL_CHAR_HEIGHT: return 12;
    case CAPS_SMALL_CHAR_WIDTH: return 6;
    case CAPS_COLORS:
    case CAPS_PHYS_COLORS: return eight ? 256 : 16777216;
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return eight ? 8 : 24;
    case CAPS_COLOR_TABLE_SUPPORT:
      return CAPS_COLTABL_RGB_8 | CAPS_COLTABL_RGB_8_PLUS | CAPS_COLTABL_TRUE_MIX | (pal ? CAPS_COLTABL_REALIZE : 0);
    case CAPS_MOUSE_BUTTONS: return 3;
    case CAPS_FOREGROUND_MIX_SUPPORT:
      return CAPS_FM_OR | CAPS_FM_OVERPAINT | CAPS_FM_XOR | CAPS_FM_LEAVEALONE | CAPS_FM_AND | CAPS_FM_GENERAL_BOOLEAN;
    case CAPS_BACKGROUND_MIX_SUPPORT: return CAPS_BM_OR | CAPS_BM_OVERPAINT | CAPS_BM_XOR | CAPS_BM_LEAVEALONE;
    case CAPS_BITMAP_FORMATS: return 4;
    case CAPS_RASTER_CAPS:
      return CAPS_RASTER_BITBLT | CAPS_RASTER_BITBLT_SCALING | CAPS_RASTER_SET_PEL | CAPS_RASTER_FONTS;
    case CAPS_MARKER_HEIGHT:
    case CAPS_MARKER_WIDTH: return 7;
    case CAPS_GRAPHICS_SUBSET: return 3;
    case CAPS_GRAPHICS_VERSION: return 2;
    case CAPS_ADDITIONAL_GRAPHICS:
      return CAPS_FONT_OUTLINE_DEFAULT | CAPS_COLOR_CURSOR_SUPPORT | CAPS_DIRECT_FILL | CAPS_CLIP_FILLS |
             (pal ? CAPS_PALETTE_MANAGER : 0);
    case CAPS_COLOR_INDEX: return eight ? 255 : 16777215;
    case CAPS_GRAPHICS_CHAR_WIDTH: return 8;
    case CAPS_GRAPHICS_CHAR_HEIGHT: return 16;
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES: return 96;
    case CAPS_LINEWIDTH_THICK: return 2;
    default: return 0;
  }
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA pdopData, HDC) {
  auto dc = std::make_unique<DevContext>();
  dc->type = lType;
  switch (lType) {
    case OD_MEMORY: break;
    case OD_INFO:
    case OD_QUEUED:
    case OD_DIRECT: {
      // Element 1 is the driver name, so at least two elements must be present before it is read.
      if (lCount < 2 || !pdopData || !pdopData[1]) {
        SetError(PMERR_INV_DC_DATA);
        return DEV_ERROR;
      }
      std::string driver = Upper(pdopData[1]);
      // Drops an extension, so "display.drv" becomes "DISPLAY"; with no dot, find returns npos and
      // the whole name stays.
      driver = driver.substr(0, driver.find('.'));
      dc->driver = driver;
      // Any other driver is a printer's: the spooler knows its queue.
      if (driver != "DISPLAY") {
        if (!pm::spl::OpenPrinterDC(*dc, lType, lCount, pdopData)) return DEV_ERROR;
        break;
      }
      // The display driver can be opened by name for information only; OD_DIRECT and OD_QUEUED on
      // it are errors.
      if (lType != OD_INFO) {
        SetError(PMERR_INV_DRIVER_NAME);
        return DEV_ERROR;
      }
      break;
    }
    default: SetError(PMERR_INV_DC_TYPE); return DEV_ERROR;
  }
  std::lock_guard g(GpiLock());
  DevContext* raw = dc.get();
  HDC h = DCs().Add(std::move(dc));
  if (h) raw->hdc = h;
  return h;
}

PM_EXTERN_C HMF APIENTRY DevCloseDC(HDC hdc) {
  pm::spl::ClosePrinterDC(hdc);  // ends what the print system still has open (without the lock)
  std::lock_guard g(GpiLock());
  DevContext* dc = FindDC(hdc);
  if (!dc) {
    SetError(PMERR_INV_HDC);
    return DEV_ERROR;
  }
  // Detach the PS before the DC goes, since its surface may be a raw pointer to the DC's page.
  if (PresSpace* ps = FindPS(dc->assoc)) Bind(ps, nullptr);
  if (dc->hwnd) WindowDCs().erase(dc->hwnd);
  DCs().Remove(hdc);
  return DEV_OK;
}

// A count of 0 may come with a null array, but the HDC must still be valid. Capabilities are
// consecutive indices: lStart 4 with lCount 2 fills in 4 and 5.
PM_EXTERN_C BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  if (lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  // QueryCap runs on this copy after the lock is released; it reads only type and caps, so a new
  // field it depends on must be copied here too.
  DevContext copy;
  {
    std::lock_guard g(GpiLock());
    DevContext* dc = FindDC(hdc);
    if (!dc) {
      SetError(PMERR_INV_HDC);
      return FALSE;
    }
    copy.type = dc->type;
    copy.hwnd = dc->hwnd;
    copy.caps = dc->caps;
  }
  for (LONG i = 0; i < lCount; ++i) alArray[i] = QueryCap(copy, lStart + i);
  return TRUE;
}

PM_EXTERN_C HDC APIENTRY WinOpenWindowDC(HWND hwnd) {
  if (!hwnd || !WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::lock_guard g(GpiLock());
  auto it = WindowDCs().find(hwnd);
  // Opening the same window again returns the same HDC. An entry whose DC is gone falls through
  // and is overwritten below.
  if (it != WindowDCs().end() && FindDC(it->second)) return it->second;
  auto dc = std::make_unique<DevContext>();
  dc->type = OD_DIRECT;
  dc->hwnd = hwnd;
  DevContext* raw = dc.get();
  HDC h = DCs().Add(std::move(dc));
  if (!h) return 0;
  raw->hdc = h;
  WindowDCs()[hwnd] = h;
  return h;
}

// Looks up without creating: a window with no open DC gives 0, and no error is set.
PM_EXTERN_C HDC APIENTRY WinQueryWindowDC(HWND hwnd) {
  std::lock_guard g(GpiLock());
  auto it = WindowDCs().find(hwnd);
  return it != WindowDCs().end() && FindDC(it->second) ? it->second : 0;
}

// Without GPIA_ASSOC the hdc is ignored and the PS starts with no device.
PM_EXTERN_C HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL psizlSize, ULONG flOptions) {
  const ULONG units = flOptions & 0x00FC;
  if (units != 0 && units != PU_PELS && units != PU_ARBITRARY && units != PU_LOMETRIC && units != PU_HIMETRIC &&
      units != PU_LOENGLISH && units != PU_HIENGLISH && units != PU_TWIPS) {
    SetError(PMERR_INV_PS_SIZE);
    return 0;
  }
  std::lock_guard g(GpiLock());
  DevContext* dc = nullptr;
  if (flOptions & GPIA_ASSOC) {
    dc = FindDC(hdc);
    if (!dc) {
      SetError(PMERR_INV_HDC);
      return 0;
    }
    // An assoc handle whose PS no longer exists does not count as taken.
    if (dc->assoc && FindPS(dc->assoc)) {
      SetError(PMERR_DC_IS_ASSOCIATED);
      return 0;
    }
  }
  auto ps = std::make_unique<PresSpace>();
  PresSpace* raw = ps.get();
  GpiState& gs = GS(raw);
  gs.micro = flOptions & GPIT_MICRO;
  gs.options = flOptions;
  if (psizlSize) gs.size = *psizlSize;
  HPS hps = AddPS(std::move(ps));
  if (!hps) return 0;
  // The link is made only after AddPS succeeds, so a failure leaves the DC free.
  if (dc) {
    dc->assoc = hps;
    Bind(raw, dc);
  }
  return hps;
}

PM_EXTERN_C BOOL APIENTRY GpiDestroyPS(HPS hps) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = FindPS(hps);
  if (!ps || ps->cached) {
    SetError(PMERR_INV_HPS);
    return FALSE;
  }
  GpiState& gs = GS(ps);
  // Release the bitmap, or it would stay marked as selected in a PS that no longer exists.
  if (Bitmap* bm = SelectedBitmap(ps)) bm->selectedIn = 0;
  gs.hbm = 0;
  // Palettes keep a count rather than one owner, so this PS gives back just its own share.
  if (Palette* pal = SelectedPalette(ps)) --pal->selected;
  gs.hpal = 0;
  Unbind(ps);
  RemovePS(hps);
  return TRUE;
}

// An hdc of 0 only detaches. Otherwise all checks come before Unbind, so a refused call leaves the
// existing association as it was.
PM_EXTERN_C BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = FindPS(hps);
  if (!ps || ps->cached) {
    SetError(PMERR_INV_HPS);
    return FALSE;
  }
  if (!hdc) {
    Unbind(ps);
    return TRUE;
  }
  DevContext* dc = FindDC(hdc);
  if (!dc) {
    SetError(PMERR_INV_HDC);
    return FALSE;
  }
  // Associating again with the DC the PS already has is allowed and simply rebinds it.
  if (dc->assoc && dc->assoc != hps && FindPS(dc->assoc)) {
    SetError(PMERR_DC_IS_ASSOCIATED);
    return FALSE;
  }
  Unbind(ps);
  dc->assoc = hps;
  Bind(ps, dc);
  return TRUE;
}

// A cached PS reports the shared screen DC instead of its stored hdc, which is 0 for a PS that was
// never bound.
PM_EXTERN_C HDC APIENTRY GpiQueryDevice(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> HDC { return ps->cached ? ScreenDC() : GS(ps).hdc; }, HDC_ERROR);
}

// Returns the complete option word given to GpiCreatePS, not just the unit bits.
PM_EXTERN_C ULONG APIENTRY GpiQueryPS(HPS hps, PSIZEL psizl) {
  return WithGpi(hps, [&](PresSpace* ps) -> ULONG {
    if (psizl) *psizl = GS(ps).size;
    return GS(ps).options;
  }, ULONG(GPI_ERROR));
}

PM_EXTERN_C BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    ResetAttrs(ps, flOptions & GRES_ALL);
    return TRUE;
  }, FALSE);
}

// A PS without a surface succeeds and draws nothing.
PM_EXTERN_C BOOL APIENTRY GpiErase(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    if (!ps->surface) return TRUE;
    // White is the starting value because the result of ResolveRGB is not checked.
    uint32_t rgb = 0xffffff;
    ResolveRGB(ps, CLR_BACKGROUND, true, &rgb);
    // Declared outside the call because the returned reference may be to this region, so it must
    // live until the fill is done.
    Region scratch;
    const Region& clip = EffectiveClip(ps, scratch);
    std::lock_guard lk(ps->surface->Lock());
    FillRect(*ps->surface, clip.Bounds(), clip, PixelOfRGB(ps, rgb));
    return TRUE;
  }, FALSE);
}
