// The graphics engine's part of a presentation space: its device context, selected bitmap and
// palette, drawing attributes, application clipping, boundary data and the area or path being
// built. All functions here run with GpiLock held.
#pragma once

#include <vector>

#include "pm/pmgpi.h"
#include "ps.h"

namespace pm::gpi {

struct DevContext;
struct Bitmap;
struct Palette;

// Figures of an area or path in device coordinates; an open figure is closed when filled.
struct Figures {
  std::vector<std::vector<POINTL>> figs;
  void MoveTo(POINTL p) { figs.push_back({p}); }
  void LineTo(POINTL p) {
    if (figs.empty()) figs.push_back({});
    figs.back().push_back(p);
  }
  void Close() {
    if (!figs.empty() && figs.back().size() > 1 && !(figs.back().front().x == figs.back().back().x &&
                                                     figs.back().front().y == figs.back().back().y))
      figs.back().push_back(figs.back().front());
  }
  bool Empty() const { return figs.empty(); }
};

struct GpiState {
  HDC hdc = 0;
  bool micro = false;
  SIZEL size{0, 0};
  ULONG options = PU_PELS;
  HBITMAP hbm = 0;  // selected into a memory presentation space
  HPAL hpal = 0;    // selected palette

  LONG pattern = PATSYM_DEFAULT;
  POINTL patternRef{0, 0};
  LONG lineType = LINETYPE_DEFAULT;
  uint32_t styleStep = 0;  // where the line style continues
  LONG marker = MARKSYM_DEFAULT;
  ARCPARAMS arc{1, 1, 0, 0};
  MATRIXLF view{65536, 0, 0, 0, 65536, 0, 0, 0, 1};
  bool identityView = true;

  bool display = true;
  bool boundary = false;
  bool hasBounds = false;
  RECTL bounds{0, 0, 0, 0};  // inclusive, world coordinates

  HRGN hrgnClip = 0;        // the region set by GpiSetClipRegion (owned by the PS while set)
  bool hasClip = false;     // clip region, device coordinates (also from clip rectangles)
  Region clip;
  bool hasClipPath = false;
  Region clipPath;

  enum class Build { None, Area, Path } building = Build::None;
  ULONG areaOptions = 0;
  Figures figures;       // the area or path being built
  bool hasPath = false;  // a finished path (id 1)
  Figures path;
};

GpiState& GS(PresSpace* ps);

// World (page) coordinates to device coordinates, through the default view matrix.
POINTL ToDev(PresSpace* ps, POINTL p);
// The inverse for a device point (identity view only; otherwise approximate).
POINTL FromDev(PresSpace* ps, POINTL d);
const MATRIXLF& ViewMatrix(PresSpace* ps);

// The application's clipping (clip region, clip rectangles, clip path) in device coordinates;
// EffectiveClip applies it.
bool HasGpiClip(PresSpace* ps);
void ApplyGpiClip(PresSpace* ps, Region& clip);

// Colour attributes to 0x00RRGGBB, and to the device pixel of the PS's surface (surface lock
// held for the pixel). With a palette selected, colour indexes are palette entries. On a 1-bit
// bitmap a colour equal to the background colour is 0 and every other colour 1.
bool ResolveRGB(PresSpace* ps, LONG color, bool background, uint32_t* rgb);
uint32_t PixelOfRGB(PresSpace* ps, uint32_t rgb);
bool ResolvePixel(PresSpace* ps, LONG color, bool background, uint32_t* pixel);
// The colour attribute whose colour is rgb (index of the nearest entry, or RGB in RGB mode).
LONG ColorIndexOf(PresSpace* ps, uint32_t rgb);

// Boundary accumulation of a device rectangle (half-open) drawn by a primitive.
void AccumulateBounds(PresSpace* ps, const RECTL& device);

// The bitmap selected into ps, or nullptr; the palette selected, or nullptr.
Bitmap* SelectedBitmap(PresSpace* ps);
Palette* SelectedPalette(PresSpace* ps);

// Runs f(ps) with GpiLock held on a valid PS; fail otherwise (error set).
template <class F>
auto WithGpi(HPS hps, F&& f, decltype(f(std::declval<PresSpace*>())) fail) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hps);
  return ps ? f(ps) : fail;
}

}  // namespace pm::gpi
