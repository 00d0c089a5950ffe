// Drawing attributes, the current position and the primitives (lines, boxes, arcs, markers,
// pels), areas and paths, clipping, draw control and boundary data.
#include <algorithm>
#include <cmath>

#include "bitmap.h"
#include "core/error.h"
#include "draw.h"
#include "gstate.h"
#include "raster.h"

namespace pm::gpi {
namespace {

using core::SetError;

// Both signs of this value fit even a 32-bit LONG, a rectangle built from them is 2^30 across, and
// there is still room to shift its edges, as GpiOffsetClipRegion may.
constexpr LONG kHuge = 1 << 29;  // "everything" for clip rectangles without a clip region

// ToDev gives surface coordinates with the window's origin included. Recorded figures, the pattern
// reference and the clip are stored without it, and the current ps->origin goes back on when
// figures are drawn, so they follow a window that moves in between. With origin (100, 50), device
// point (130, 90) is stored as (30, 40).
POINTL Page(PresSpace* ps, POINTL p) {  // world to window-relative device coordinates
  POINTL d = ToDev(ps, p);
  return POINTL{d.x - ps->origin.x, d.y - ps->origin.y};
}

// The colours, mixes and (for areas) pattern the PS draws with now.
Paint CurrentPaint(PresSpace* ps, const GpiState& g, bool area) {
  Paint p;
  // A colour that can't be resolved falls back to CLR_DEFAULT. The bool selects the role: false
  // resolves a foreground colour, true a background one, and the default is looked up for the same
  // role.
  if (!ResolvePixel(ps, ps->color, false, &p.fg)) ResolvePixel(ps, CLR_DEFAULT, false, &p.fg);
  if (!ResolvePixel(ps, ps->backColor, true, &p.bg)) ResolvePixel(ps, CLR_DEFAULT, true, &p.bg);
  p.mix = ps->mix;
  if (area) {
    p.backMix = ps->backMix;
    p.pattern = PatternBits(g.pattern);
    // patternRef is window-relative, so the origin is added at each draw and the pattern stays
    // fixed to the window's contents rather than to the surface.
    p.patX = ps->origin.x + g.patternRef.x;
    p.patY = ps->origin.y + g.patternRef.y;
  }
  return p;
}

// Draws a pixel set (device coordinates) with the line attributes, or with the area attributes.
void Emit(PresSpace* ps, const SpanSet& set, bool area) {
  if (set.Empty()) return;
  // Bounds are handed on before clipping and before the display test, so boundary data can be
  // gathered while DCTL_DISPLAY is off or no surface is attached.
  AccumulateBounds(ps, set.Bounds());
  GpiState& g = GS(ps);
  if (!g.display || !ps->surface) return;
  // EffectiveClip may build its result in scratch and return a reference to it, so scratch has to
  // live as long as clip and the Spanner that uses it.
  Region scratch;
  const Region& clip = EffectiveClip(ps, scratch);
  // The lock is taken before CurrentPaint so that colours are resolved and pels written under one
  // hold of the surface.
  std::lock_guard lk(ps->surface->Lock());
  const Paint p = CurrentPaint(ps, g, area);
  Spanner sp(*ps->surface, clip, p);
  set.DrawTo(sp);
}

// Disjoint device rectangles (half-open), drawn as Emit draws a pixel set.
void EmitRects(PresSpace* ps, const std::vector<RECTL>& rects, bool area) {
  // The first and last row of a rectangle are enough to give its bounding box. yTop is exclusive:
  // a rectangle with yBottom 10 and yTop 20 adds rows 10 and 19.
  SpanSet bounds;
  for (const RECTL& r : rects)
    if (!RectEmpty(r)) bounds.Add(r.yBottom, r.xLeft, r.xRight), bounds.Add(r.yTop - 1, r.xLeft, r.xRight);
  if (bounds.Empty()) return;
  AccumulateBounds(ps, bounds.Bounds());
  GpiState& g = GS(ps);
  if (!g.display || !ps->surface) return;
  Region scratch;
  const Region& clip = EffectiveClip(ps, scratch);
  std::lock_guard lk(ps->surface->Lock());
  const Paint p = CurrentPaint(ps, g, area);
  Spanner sp(*ps->surface, clip, p);
  for (const RECTL& r : rects) SpanRect(sp, r);
}

// Undoes the subtraction done by Page, in place. Call it once, just before drawing recorded
// figures; immediate drawing uses ToDev and already includes the origin.
void OffsetFigs(std::vector<std::vector<POINTL>>& figs, POINTL o) {
  for (auto& f : figs)
    for (POINTL& p : f) p = POINTL{p.x + o.x, p.y + o.y};
}

// Fills figures (device coordinates) as an area: interior and, unless excluded, the boundary.
// With a boundary drawn in line attributes, the interior keeps off the boundary pixels.
void FillFigures(PresSpace* ps, std::vector<std::vector<POINTL>> figs, bool winding, bool exclude, bool outline) {
  SpanSet fill, edges;
  PolygonSpans(figs, winding, fill);
  // The edge set used for cutting or widening the interior is solid (mask 0xFFFF) whatever the
  // line type, and the local counter leaves the PS's own dash position alone.
  uint32_t step = 0;
  PolygonEdges(figs, true, 0xFFFF, &step, edges);
  // Taking the edge pels out matters when an outline follows: a mix that combines with the
  // destination, such as XOR, would otherwise act twice on them.
  if (exclude || outline)
    fill.Subtract(edges);
  else {
    // Without an outline or exclusion the boundary belongs to the area, so its pels are merged
    // into the fill. The two sets can overlap, hence the Normalize before drawing.
    edges.ForEach([&](LONG y, LONG a, LONG b) { fill.Add(y, a, b); });
    fill.Normalize();
  }
  Emit(ps, fill, true);
  if (outline) {
    // The outline is traced again with the real line type, its dashes starting at 0. The fill was
    // cut by the solid edge, so the gaps of a dashed outline keep what was on the surface.
    SpanSet line;
    step = 0;
    PolygonEdges(figs, true, LineStyleMask(GS(ps).lineType), &step, line);
    line.Normalize();
    Emit(ps, line, false);
  }
}

// Passing the PS's styleStep by address lets a dash pattern run on from one call to the next, so a
// line drawn by several GpiLine calls looks like one polyline. GpiMove and the path strokes set it
// back to 0. close also joins the last point of a figure to its first.
void StrokeFigures(PresSpace* ps, const std::vector<std::vector<POINTL>>& figs, bool close) {
  SpanSet line;
  PolygonEdges(figs, close, LineStyleMask(GS(ps).lineType), &GS(ps).styleStep, line);
  line.Normalize();
  Emit(ps, line, false);
}

// Looks at ps->gs directly: a PS that has no GPI state yet counts as not building.
bool Building(PresSpace* ps) { return ps->gs && ps->gs->building != GpiState::Build::None; }

// Polygon for a box with rounded corners; needs x1 <= x2 and y1 <= y2. hr and vr are full axis
// lengths, halved to radii and limited to half a side so that opposite corners can't overlap: for
// a box 100 wide and 20 high with both at 30, rx is 15 and ry is 10. If just one is zero, the
// corners come out square.
std::vector<POINTL> RoundedBox(LONG x1, LONG y1, LONG x2, LONG y2, LONG hr, LONG vr) {
  double rx = std::min<double>(std::abs(hr) / 2.0, (x2 - x1) / 2.0), ry = std::min<double>(std::abs(vr) / 2.0, (y2 - y1) / 2.0);
  std::vector<POINTL> pts;
  const int n = 8;
  // Nine points cover each quarter turn, both ends included. The four calls run counter-clockwise
  // with y upwards, so the straight sides arise from joining the last point of one corner to the
  // first of the next.
  auto corner = [&](double cx, double cy, double a0) {
    for (int i = 0; i <= n; ++i) {
      double t = a0 + (M_PI / 2) * i / n;
      pts.push_back(POINTL{LONG(std::lround(cx + rx * std::cos(t))), LONG(std::lround(cy + ry * std::sin(t)))});
    }
  };
  corner(x2 - rx, y2 - ry, 0);
  corner(x1 + rx, y2 - ry, M_PI / 2);
  corner(x1 + rx, y1 + ry, M_PI);
  corner(x2 - rx, y1 + ry, 3 * M_PI / 2);
  return pts;
}

// Turns spans into half-open rectangles one row high: the span from 2 to 8 on row 5 becomes {2, 5,
// 8, 6}. Each is joined by its own union, so the cost grows with the number of spans.
Region RegionOfSpans(const SpanSet& set) {
  Region r;
  // Rows with equal spans become one rectangle.
  std::vector<RECTL> rects;
  set.ForEach([&](LONG y, LONG a, LONG b) { rects.push_back(RECTL{a, y, b, y + 1}); });
  for (const RECTL& rc : rects) r |= Region(rc);
  return r;
}

// Callers test the DRO_FILL and DRO_OUTLINE bits separately afterwards, and DRO_OUTLINEFILL has
// both, so this check must come first to keep out values with neither bit or with extra ones.
bool ValidControl(LONG c) { return c == DRO_FILL || c == DRO_OUTLINE || c == DRO_OUTLINEFILL; }

}  // namespace
}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

// ---- Attributes ---------------------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY GpiSetPattern(HPS hps, LONG lPatternSymbol) {
  // PATSYM_BLANK lies outside the contiguous range and needs its own test. The symbol is checked
  // before the PS is looked up, and a rejected one leaves the current pattern unchanged.
  if (!(lPatternSymbol >= PATSYM_DEFAULT && lPatternSymbol <= PATSYM_DIAGHATCH) && lPatternSymbol != PATSYM_BLANK) {
    SetError(PMERR_INV_PATTERN_ATTR);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return GS(ps).pattern = lPatternSymbol, TRUE; }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryPattern(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return GS(ps).pattern; }, PATSYM_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetPatternRefPoint(HPS hps, const POINTL* p) {
  if (!p) return FALSE;
  // The point is transformed when it is set: changing the view matrix later doesn't move the
  // pattern, while moving the window does.
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return GS(ps).patternRef = Page(ps, *p), TRUE; }, FALSE);
}
PM_EXTERN_C BOOL APIENTRY GpiSetLineType(HPS hps, LONG t) {
  if (t < LINETYPE_DEFAULT || t > LINETYPE_ALTERNATE) {
    SetError(PMERR_INV_LINE_TYPE_ATTR);
    return FALSE;
  }
  // styleStep is left as it is, so a line type changed in mid-figure goes on from the dash
  // position reached.
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return GS(ps).lineType = t, TRUE; }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryLineType(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return GS(ps).lineType; }, LINETYPE_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetMarker(HPS hps, LONG s) {
  // More symbols are accepted here than have a shape of their own; GpiMarker draws the rest as the
  // diagonal cross.
  if (!((s >= MARKSYM_DEFAULT && s <= MARKSYM_SMALLCIRCLE) || s == MARKSYM_BLANK)) {
    SetError(PMERR_INV_MARKER_SYMBOL_ATTR);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return GS(ps).marker = s, TRUE; }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryMarker(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return GS(ps).marker; }, MARKSYM_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetArcParams(HPS hps, const ARCPARAMS* a) {
  if (!a) return FALSE;
  // The parameters are kept in world units and scaled by the view only when GpiFullArc runs, so a
  // later change of the view matrix affects them.
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return GS(ps).arc = *a, TRUE; }, FALSE);
}
PM_EXTERN_C BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS a) {
  if (!a) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return *a = GS(ps).arc, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* m, LONG lOptions) {
  if (lCount < 0 || lCount > 9 || (lCount > 0 && !m)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  if (lOptions != TRANSFORM_REPLACE && lOptions != TRANSFORM_ADD && lOptions != TRANSFORM_PREEMPT) {
    SetError(PMERR_INV_TRANSFORM_TYPE);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    // Starts from identity so that elements beyond lCount have sensible values; a count of 0 with
    // TRANSFORM_REPLACE therefore resets the view. The fx members are 16.16 fixed point, where
    // 65536 is 1.0, while the translation in lM31 and lM32 is in whole units.
    MATRIXLF n{65536, 0, 0, 0, 65536, 0, 0, 0, 1};
    // The matrix is walked as nine consecutive LONGs from fxM11, so this relies on the member
    // order and equal member sizes of MATRIXLF.
    LONG* dst = &n.fxM11;
    const LONG* src = m ? &m->fxM11 : nullptr;
    for (LONG i = 0; i < lCount; ++i) dst[i] = src[i];
    if (lOptions != TRANSFORM_REPLACE) {
      // Compose: ADD applies the new matrix after the current one, PREEMPT before it.
      const MATRIXLF& a = lOptions == TRANSFORM_ADD ? g.view : n;
      const MATRIXLF& b = lOptions == TRANSFORM_ADD ? n : g.view;
      auto f = [](LONG v) { return v / 65536.0; };
      // Points are row vectors, so the product a * b applies a first and then b. Only the 2x2 part
      // is fixed point and needs converting.
      double a11 = f(a.fxM11), a12 = f(a.fxM12), a21 = f(a.fxM21), a22 = f(a.fxM22);
      double b11 = f(b.fxM11), b12 = f(b.fxM12), b21 = f(b.fxM21), b22 = f(b.fxM22);
      MATRIXLF c{};
      c.fxM11 = FIXED(std::lround((a11 * b11 + a12 * b21) * 65536));
      c.fxM12 = FIXED(std::lround((a11 * b12 + a12 * b22) * 65536));
      c.fxM21 = FIXED(std::lround((a21 * b11 + a22 * b21) * 65536));
      c.fxM22 = FIXED(std::lround((a21 * b12 + a22 * b22) * 65536));
      // The translation of a passes through b before b's own is added. With a current scale of 2
      // and shift of 10, adding scale 3 and shift 5 gives scale 6 and shift 10 * 3 + 5 = 35;
      // pre-empting gives shift 5 * 2 + 10 = 20.
      c.lM31 = LONG(std::lround(a.lM31 * b11 + a.lM32 * b21 + b.lM31));
      c.lM32 = LONG(std::lround(a.lM31 * b12 + a.lM32 * b22 + b.lM32));
      c.lM33 = 1;
      n = c;
    }
    g.view = n;
    // A cached test that must be renewed whenever view changes: GpiFullArc skips its scaling on
    // the strength of it.
    g.identityView = n.fxM11 == 65536 && n.fxM22 == 65536 && n.fxM12 == 0 && n.fxM21 == 0 && n.lM31 == 0 && n.lM32 == 0;
    return TRUE;
  }, FALSE);
}
// Copies the first lCount elements in the order GpiSetDefaultViewMatrix takes them and leaves the
// rest of *m untouched.
PM_EXTERN_C BOOL APIENTRY GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, PMATRIXLF m) {
  if (lCount < 0 || lCount > 9 || (lCount > 0 && !m)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    const LONG* src = &GS(ps).view.fxM11;
    LONG* dst = &m->fxM11;
    for (LONG i = 0; i < lCount; ++i) dst[i] = src[i];
    return TRUE;
  }, FALSE);
}

// ---- Position and primitives --------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY GpiSetCurrentPosition(HPS hps, const POINTL* p) { return GpiMove(hps, p); }
PM_EXTERN_C BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL p) {
  if (!p) return FALSE;
  // The position is held in world coordinates and transformed at each use, so the caller gets back
  // exactly what was set, even if the view has changed since.
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return *p = ps->pos, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiMove(HPS hps, const POINTL* p) {
  if (!p) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    ps->pos = *p;
    GpiState& g = GS(ps);
    // A move starts a new line, so its dashes start afresh.
    g.styleStep = 0;
    if (Building(ps)) {
      // Figures of an area are closed when the next one begins. Those of a path stay open, because
      // GpiStrokePath must not draw a closing line that wasn't asked for.
      if (g.building == GpiState::Build::Area) g.figures.Close();
      g.figures.MoveTo(Page(ps, *p));
    }
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, const POINTL* pts) {
  if (lCount < 0 || (lCount > 0 && !pts)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return GPI_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    // Leaves the position alone and protects pts[lCount - 1] below, which has no element to read
    // when the count is 0.
    if (lCount == 0) return GPI_OK;
    GpiState& g = GS(ps);
    if (Building(ps)) {
      if (g.figures.Empty()) g.figures.MoveTo(Page(ps, ps->pos));
      for (LONG i = 0; i < lCount; ++i) g.figures.LineTo(Page(ps, pts[i]));
    } else {
      std::vector<std::vector<POINTL>> f(1);
      // The current position is the first vertex, so lCount points give lCount segments. This
      // branch draws at once and takes full device coordinates, unlike the recording branch above.
      f[0].push_back(ToDev(ps, ps->pos));
      for (LONG i = 0; i < lCount; ++i) f[0].push_back(ToDev(ps, pts[i]));
      StrokeFigures(ps, f, false);
    }
    // The position advances while recording too, so the next primitive joins on in either mode.
    ps->pos = pts[lCount - 1];
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiLine(HPS hps, const POINTL* p) {
  if (!p) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return GPI_ERROR;
  }
  return GpiPolyLine(hps, 1, p);
}

PM_EXTERN_C LONG APIENTRY GpiBox(HPS hps, LONG lControl, const POINTL* p, LONG lHRound, LONG lVRound) {
  if (!p) return GPI_ERROR;
  if (!ValidControl(lControl)) {
    SetError(PMERR_INV_ARC_CONTROL);
    return GPI_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    POINTL a = ToDev(ps, ps->pos), b = ToDev(ps, *p);
    // The two corners may come in any order, and the view can flip an axis; the code below needs
    // x1 <= x2 and y1 <= y2.
    LONG x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x), y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    std::vector<POINTL> shape;
    if (lHRound || lVRound)
      shape = RoundedBox(x1, y1, x2, y2, lHRound, lVRound);
    else
      shape = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    // While recording, lControl has no effect: the later fill or stroke decides what is drawn. The
    // first point is repeated to close the shape, and the MoveTo starts a new figure at the
    // unchanged current position so that following lines don't attach to the box.
    if (Building(ps)) {
      std::vector<POINTL> f = shape;
      for (POINTL& q : f) q = POINTL{q.x - ps->origin.x, q.y - ps->origin.y};
      f.push_back(f.front());
      g.figures.figs.push_back(std::move(f));
      g.figures.MoveTo(Page(ps, ps->pos));
      return GPI_OK;
    }
    // Dashes need the step counting of PolygonEdges, so only solid outlines can take this path.
    if (!lHRound && !lVRound && (g.lineType == LINETYPE_DEFAULT || g.lineType == LINETYPE_SOLID)) {
      // The common case straight to rectangles: fill inclusive, outline as four disjoint strips.
      const bool outline = lControl & DRO_OUTLINE, filled = lControl & DRO_FILL;
      // Corners are inclusive, rectangles half-open. For a box from (10, 10) to (20, 15), a plain
      // fill is {10, 10, 21, 16}; with an outline the fill shrinks by one pel on each side to {11,
      // 11, 20, 15}.
      const LONG in = outline ? 1 : 0;
      if (filled) EmitRects(ps, {RECTL{x1 + in, y1 + in, x2 + 1 - in, y2 + 1 - in}}, true);
      if (outline) {
        // The bottom and top strips own the corner pels and the side strips run only between them.
        // The equality tests drop a second strip that would coincide with the first in a box one
        // pel high or wide, so no pel is mixed twice.
        std::vector<RECTL> strips{RECTL{x1, y1, x2 + 1, y1 + 1}};
        if (y2 != y1) strips.push_back(RECTL{x1, y2, x2 + 1, y2 + 1});
        strips.push_back(RECTL{x1, y1 + 1, x1 + 1, y2});
        if (x2 != x1) strips.push_back(RECTL{x2, y1 + 1, x2 + 1, y2});
        EmitRects(ps, strips, false);
      }
      return GPI_OK;
    }
    std::vector<std::vector<POINTL>> figs{shape};
    if (lControl & DRO_FILL)
      FillFigures(ps, figs, false, false, lControl & DRO_OUTLINE);
    else {
      // A local counter starts the box's dashes at 0 and leaves the dash position of the PS's
      // lines unchanged.
      uint32_t step = 0;
      SpanSet line;
      PolygonEdges(figs, true, LineStyleMask(g.lineType), &step, line);
      line.Normalize();
      Emit(ps, line, false);
    }
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier) {
  if (!ValidControl(lControl)) {
    SetError(PMERR_INV_ARC_CONTROL);
    return GPI_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    // The multiplier is 16.16 fixed point: 0x20000 is 2.0, so an lP of 50 gives a horizontal
    // radius of 100 in an unscaled view.
    const double m = fxMultiplier / 65536.0;
    POINTL c = ToDev(ps, ps->pos);
    const ARCPARAMS& a = g.arc;
    const double sx = g.identityView ? 1 : g.view.fxM11 / 65536.0, sy = g.identityView ? 1 : g.view.fxM22 / 65536.0;
    // Recorded as a closed figure without the origin, in the same way as GpiBox; lControl is not
    // used here either.
    if (Building(ps)) {
      std::vector<POINTL> f = EllipsePolygon(POINTL{c.x - ps->origin.x, c.y - ps->origin.y}, a.lP * sx, a.lQ * sy,
                                             a.lR * sx, a.lS * sy, m);
      f.push_back(f.front());
      g.figures.figs.push_back(std::move(f));
      g.figures.MoveTo(Page(ps, ps->pos));
      return GPI_OK;
    }
    // Only an ellipse whose axes lie along the surface's can be given by two radii. Any other arc
    // parameters, or a view with rotation or shear, go through the polygon below.
    if (a.lR == 0 && a.lS == 0 && g.view.fxM12 == 0 && g.view.fxM21 == 0) {
      SpanSet fill, line;
      const double rx = a.lP * m * sx, ry = a.lQ * m * sy;
      // A fill alone covers the whole disc, boundary included. With an outline the line's pels are
      // removed from the fill, so each pel is drawn once; for DRO_OUTLINE fill stays empty and
      // Emit returns at once.
      if (lControl == DRO_FILL) {
        EllipseSpans(c, rx, ry, true, fill);
      } else {
        EllipseSpans(c, rx, ry, false, line);
        line.Normalize();
        if (lControl & DRO_FILL) {
          EllipseSpans(c, rx, ry, true, fill);
          fill.Subtract(line);
        }
      }
      fill.Normalize();
      Emit(ps, fill, true);
      Emit(ps, line, false);
      return GPI_OK;
    }
    std::vector<std::vector<POINTL>> figs{EllipsePolygon(c, a.lP * sx, a.lQ * sy, a.lR * sx, a.lS * sy, m)};
    if (lControl & DRO_FILL)
      FillFigures(ps, figs, false, false, lControl & DRO_OUTLINE);
    else
      StrokeFigures(ps, figs, true);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiMarker(HPS hps, const POINTL* p) {
  if (!p) return GPI_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    // The position moves even if the marker is blank and nothing is drawn.
    ps->pos = *p;
    LONG sym = GS(ps).marker;
    if (sym == MARKSYM_BLANK) return GPI_OK;
    POINTL c = ToDev(ps, *p);
    SpanSet set;
    // Markers reach 3 pels each way from the centre, 7 by 7 in all. The size is in device pels, so
    // the view moves a marker but doesn't scale it.
    const LONG r = 3;
    switch (sym) {
      case MARKSYM_PLUS:
        set.Add(c.y, c.x - r, c.x + r + 1);
        // The centre pel is already in the horizontal bar and is skipped here.
        for (LONG d = -r; d <= r; ++d)
          if (d) set.Add(c.y + d, c.x, c.x + 1);
        break;
      case MARKSYM_SQUARE:
      case MARKSYM_SOLIDSQUARE:
        for (LONG d = -r; d <= r; ++d)
          if (sym == MARKSYM_SOLIDSQUARE || d == -r || d == r)
            set.Add(c.y + d, c.x - r, c.x + r + 1);
          else
            set.Add(c.y + d, c.x - r, c.x - r + 1), set.Add(c.y + d, c.x + r, c.x + r + 1);
        break;
      case MARKSYM_DOT: set.Add(c.y, c.x, c.x + 1); break;
      case MARKSYM_SMALLCIRCLE: EllipseSpans(c, 2, 2, false, set); break;
      default:  // the default marker and the others: a diagonal cross
        for (LONG d = -r; d <= r; ++d) {
          set.Add(c.y + d, c.x + d, c.x + d + 1);
          if (d) set.Add(c.y + d, c.x - d, c.x - d + 1);
        }
        break;
    }
    set.Normalize();
    Emit(ps, set, false);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiSetPel(HPS hps, const POINTL* p) {
  if (!p) return GPI_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    POINTL d = ToDev(ps, *p);
    SpanSet set;
    // One pel is a span of width 1. The current position isn't changed, unlike with GpiMarker.
    set.Add(d.y, d.x, d.x + 1);
    Emit(ps, set, false);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiQueryPel(HPS hps, const POINTL* p) {
  if (!p) return CLR_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    POINTL d = ToDev(ps, *p);
    Region scratch;
    const Region& clip = EffectiveClip(ps, scratch);
    // The clip can reach beyond the surface, so the surface's own limits are tested as well before
    // RawPixel reads memory.
    if (!ps->surface || !clip.Contains(d.x, d.y) || d.x < 0 || d.y < 0 || d.x >= ps->surface->Width() ||
        d.y >= ps->surface->Height()) {
      SetError(PMERR_INV_COORDINATE);
      return CLR_ERROR;
    }
    uint32_t rgb;
    {
      std::lock_guard lk(ps->surface->Lock());
      uint32_t px = ps->surface->RawPixel(d.x, d.y);
      Bitmap* bm = SelectedBitmap(ps);
      // A monochrome bitmap stores bits, not colours: a set bit is reported as the PS's current
      // foreground colour and a clear bit as its background. If that can't be resolved, black and
      // white stand in.
      if (bm && bm->Mono()) {
        if (!ResolveRGB(ps, px ? ps->color : ps->backColor, px == 0, &rgb)) rgb = px ? 0 : 0xffffff;
      } else {
        rgb = ps->surface->ToRGB(px);
      }
    }
    return ColorIndexOf(ps, rgb);
  }, CLR_ERROR);
}

// ---- Areas and paths ----------------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY GpiBeginArea(HPS hps, ULONG fl) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    // Areas and paths record into the same g.figures, so only one can be open at a time; the error
    // tells which one is.
    if (g.building != GpiState::Build::None) {
      SetError(g.building == GpiState::Build::Area ? PMERR_INV_IN_AREA : PMERR_INV_IN_PATH);
      return FALSE;
    }
    g.building = GpiState::Build::Area;
    g.areaOptions = fl;
    g.figures = Figures{};
    // Starting at the current position lets lines follow directly, without a GpiMove.
    g.figures.MoveTo(Page(ps, ps->pos));
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiEndArea(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    if (g.building != GpiState::Build::Area) {
      SetError(PMERR_NOT_IN_AREA);
      return GPI_ERROR;
    }
    // Recording ends and the figures are taken out before anything is drawn, so the PS is ready
    // for a new area or path.
    g.building = GpiState::Build::None;
    auto figs = std::move(g.figures.figs);
    g.figures = Figures{};
    // A move with nothing drawn after it leaves a figure of a single point, which has no edge.
    std::erase_if(figs, [](const auto& f) { return f.size() < 2; });
    OffsetFigs(figs, ps->origin);
    FillFigures(ps, std::move(figs), g.areaOptions & BA_WINDING, g.areaOptions & BA_EXCL, g.areaOptions & BA_BOUNDARY);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiBeginPath(HPS hps, LONG lPath) {
  // Only one path exists for each PS, under the identifier 1.
  if (lPath != 1) {
    SetError(PMERR_INV_PATH_ID);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    if (g.building != GpiState::Build::None) {
      SetError(g.building == GpiState::Build::Area ? PMERR_INV_IN_AREA : PMERR_INV_IN_PATH);
      return FALSE;
    }
    g.building = GpiState::Build::Path;
    g.figures = Figures{};
    g.figures.MoveTo(Page(ps, ps->pos));
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiEndPath(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    if (g.building != GpiState::Build::Path) {
      SetError(PMERR_NOT_IN_PATH);
      return FALSE;
    }
    g.building = GpiState::Build::None;
    // A finished path that was never used is replaced. hasPath is set even if no figure remains,
    // so an empty path can still be consumed without an error.
    g.path = std::move(g.figures);
    g.figures = Figures{};
    std::erase_if(g.path.figs, [](const auto& f) { return f.size() < 2; });
    g.hasPath = true;
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiCloseFigure(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    // Works in an area as well as in a path; it fails only when neither is open.
    if (g.building == GpiState::Build::None) {
      SetError(PMERR_NOT_IN_PATH);
      return FALSE;
    }
    g.figures.Close();
    return TRUE;
  }, FALSE);
}

namespace {

// Takes the finished path of ps (window-relative device coordinates), or fails.
bool TakePath(PresSpace* ps, LONG lPath, std::vector<std::vector<POINTL>>* out) {
  GpiState& g = GS(ps);
  if (lPath != 1) {
    SetError(PMERR_INV_PATH_ID);
    return false;
  }
  if (g.building == GpiState::Build::Path) {
    SetError(PMERR_INV_IN_PATH);
    return false;
  }
  if (!g.hasPath) {
    SetError(PMERR_PATH_UNKNOWN);
    return false;
  }
  *out = std::move(g.path.figs);
  // Using a path consumes it: a second fill, stroke or clip with it fails with PMERR_PATH_UNKNOWN
  // until another is recorded. The failures above leave the path as it was.
  g.path = Figures{};
  g.hasPath = false;
  return true;
}

}  // namespace

PM_EXTERN_C LONG APIENTRY GpiFillPath(HPS hps, LONG lPath, LONG lOptions) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    std::vector<std::vector<POINTL>> figs;
    if (!TakePath(ps, lPath, &figs)) return GPI_ERROR;
    OffsetFigs(figs, ps->origin);
    FillFigures(ps, std::move(figs), lOptions & FPATH_WINDING, lOptions & FPATH_EXCL, false);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiStrokePath(HPS hps, LONG lPath, ULONG) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    std::vector<std::vector<POINTL>> figs;
    if (!TakePath(ps, lPath, &figs)) return GPI_ERROR;
    OffsetFigs(figs, ps->origin);
    // Dashes start at 0 for the path, then run on through its figures. Open figures stay open
    // here; GpiOutlinePath closes them.
    GS(ps).styleStep = 0;
    StrokeFigures(ps, figs, false);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiOutlinePath(HPS hps, LONG lPath, LONG) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    std::vector<std::vector<POINTL>> figs;
    if (!TakePath(ps, lPath, &figs)) return GPI_ERROR;
    OffsetFigs(figs, ps->origin);
    GS(ps).styleStep = 0;
    StrokeFigures(ps, figs, true);
    return GPI_OK;
  }, GPI_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiSetClipPath(HPS hps, LONG lPath, LONG lOptions) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    // Path 0 removes the clip path and leaves any finished path available.
    if (lPath == 0) {
      g.hasClipPath = false;
      g.clipPath.Clear();
      return TRUE;
    }
    std::vector<std::vector<POINTL>> figs;
    if (!TakePath(ps, lPath, &figs)) return FALSE;
    // The same interior and edge rule as FillFigures, but without adding the origin: the region
    // stays window-relative like the rest of the stored clip.
    SpanSet inside, edges;
    PolygonSpans(figs, lOptions & SCP_WINDING, inside);
    uint32_t step = 0;
    PolygonEdges(figs, true, 0xFFFF, &step, edges);
    if (lOptions & SCP_EXCL)
      inside.Subtract(edges);
    else
      edges.ForEach([&](LONG y, LONG a, LONG b) { inside.Add(y, a, b); });
    inside.Normalize();
    Region r = RegionOfSpans(inside);
    // SCP_AND narrows an existing clip path; with none set, the new region is simply used.
    if ((lOptions & SCP_AND) && g.hasClipPath) r &= g.clipPath;
    g.clipPath = std::move(r);
    g.hasClipPath = true;
    return TRUE;
  }, FALSE);
}

// ---- Clipping -----------------------------------------------------------------------------------

PM_EXTERN_C LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    // The region is looked up and copied before the PS is changed, so an invalid handle leaves the
    // old clip in force. Later clip rectangles then alter the PS's copy, not the caller's region.
    Region value;
    if (hrgn) {
      Region* r = FindRegion(hrgn);
      if (!r) return RGN_ERROR;
      value = *r;
    }
    if (phrgnOld) *phrgnOld = g.hrgnClip;
    g.hrgnClip = hrgn;
    g.hasClip = hrgn != 0;
    g.clip = std::move(value);
    return g.hasClip ? g.clip.Complexity() : RGN_RECT;
  }, RGN_ERROR);
}

PM_EXTERN_C HRGN APIENTRY GpiQueryClipRegion(HPS hps) {
  // Returns the handle last set, not the current shape: the clip rectangle and offset calls change
  // g.clip without touching hrgnClip.
  return WithGpi(hps, [&](PresSpace* ps) -> HRGN { return GS(ps).hrgnClip; }, HRGN_ERROR);
}

namespace {

LONG ClipRect(HPS hps, const RECTL* r, bool intersect) {
  if (!r) {
    SetError(PMERR_INV_RECT);
    return RGN_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    POINTL a = Page(ps, POINTL{r->xLeft, r->yBottom}), b = Page(ps, POINTL{r->xRight, r->yTop});
    // A view that mirrors an axis swaps the transformed corners, so they are sorted again.
    RECTL d{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // With no clip set there would be nothing to subtract an excluded rectangle from, so the clip
    // first becomes the whole plane.
    if (!g.hasClip) {
      g.clip = Region(RECTL{-kHuge, -kHuge, kHuge, kHuge});
      g.hasClip = true;
    }
    if (intersect)
      g.clip &= d;
    else
      g.clip -= Region(d);
    Region scratch;
    // The result describes the clip that drawing will use, not just the part edited here.
    return EffectiveClip(ps, scratch).Complexity();
  }, RGN_ERROR);
}

}  // namespace

PM_EXTERN_C LONG APIENTRY GpiIntersectClipRectangle(HPS hps, const RECTL* r) { return ClipRect(hps, r, true); }
PM_EXTERN_C LONG APIENTRY GpiExcludeClipRectangle(HPS hps, const RECTL* r) { return ClipRect(hps, r, false); }

PM_EXTERN_C LONG APIENTRY GpiOffsetClipRegion(HPS hps, const POINTL* p) {
  if (!p) return RGN_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    // Only the clip region moves; a clip path stays in place. Without a region there is nothing to
    // shift, but the complexity is still returned.
    if (g.hasClip) g.clip.Offset(p->x, p->y);
    Region scratch;
    return EffectiveClip(ps, scratch).Complexity();
  }, RGN_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL box) {
  if (!box) return RGN_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    Region scratch;
    const Region& c = EffectiveClip(ps, scratch);
    // Bounds are half-open, so 1 is taken off the right and top before the conversion: {0, 0, 100,
    // 50} gives (99, 49) as the upper corner in an untransformed space at origin 0. An empty clip
    // gives all zeros, which could also be a single pel, so callers should go by the returned
    // complexity.
    RECTL b = c.Bounds();
    // World coordinates, inclusive at the top and right.
    POINTL lo = FromDev(ps, POINTL{b.xLeft, b.yBottom}), hi = FromDev(ps, POINTL{b.xRight - 1, b.yTop - 1});
    *box = c.Empty() ? RECTL{0, 0, 0, 0} : RECTL{lo.x, lo.y, hi.x, hi.y};
    return c.Complexity();
  }, RGN_ERROR);
}

// ---- Draw control and boundary data -------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY GpiSetDrawControl(HPS hps, LONG lControl, LONG lValue) {
  if (lControl < DCTL_ERASE || lControl > DCTL_CORRELATE) {
    SetError(PMERR_INV_DRAW_CONTROL);
    return FALSE;
  }
  if (lValue != DCTL_OFF && lValue != DCTL_ON) {
    SetError(PMERR_INV_DRAW_VALUE);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    // Only these two controls are stored. The others in the range are accepted without effect, and
    // GpiQueryDrawControl reports them as DCTL_OFF.
    if (lControl == DCTL_DISPLAY) g.display = lValue == DCTL_ON;
    if (lControl == DCTL_BOUNDARY) g.boundary = lValue == DCTL_ON;
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiQueryDrawControl(HPS hps, LONG lControl) {
  if (lControl < DCTL_ERASE || lControl > DCTL_CORRELATE) {
    SetError(PMERR_INV_DRAW_CONTROL);
    return DCTL_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    GpiState& g = GS(ps);
    if (lControl == DCTL_DISPLAY) return g.display ? DCTL_ON : DCTL_OFF;
    if (lControl == DCTL_BOUNDARY) return g.boundary ? DCTL_ON : DCTL_OFF;
    return DCTL_OFF;
  }, DCTL_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryBoundaryData(HPS hps, PRECTL r) {
  if (!r) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    GpiState& g = GS(ps);
    *r = g.hasBounds ? g.bounds : RECTL{0, 0, 0, 0};
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiResetBoundaryData(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    // hasBounds is what marks the data as absent; GpiQueryBoundaryData reports zeros while it is
    // false.
    GS(ps).hasBounds = false;
    GS(ps).bounds = RECTL{0, 0, 0, 0};
    return TRUE;
  }, FALSE);
}
