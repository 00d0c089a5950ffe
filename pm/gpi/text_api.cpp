// Fonts and text on presentation spaces: logical fonts by local id, the character attributes,
// drawing and measuring strings, and the font queries.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/error.h"
#include "font.h"
#include "pm/pmwin.h"
#include "gstate.h"
#include "ps.h"

namespace pm::gpi {
namespace {

// FIXED has 16 fraction bits: 1.5 becomes 98304. The clamp keeps the product inside 32 bits, as
// 32767 * 65536 is 2147418112.
FIXED ToFixed(double v) { return FIXED(std::lround(std::clamp(v, -32767.0, 32767.0) * 65536.0)); }

// A point is 1/72 inch. The result is rounded because fonts set by size use whole-pixel em
// heights.
double PointsToPixels(double points) { return std::round(points * kFontDpi / 72.0); }

// The clamp comes before the cast, so a huge layout value ends near the 32-bit limit and does not
// wrap.
LONG Round(double v) { return LONG(std::lround(std::clamp(v, -2147483000.0, 2147483000.0))); }

// A null pointer is fine with a count of 0. The error is set here, so callers just return their
// failure value.
bool CountOk(LONG n, const void* p) {
  if (n < 0 || (n > 0 && !p)) {
    core::SetError(PMERR_INV_LENGTH_OR_COUNT);
    return false;
  }
  return true;
}

// Draws device-placed text at world point pt in the PS's clip (and clipDev when given).
void DrawWorld(PresSpace* ps, POINTL pt, const char* s, size_t n, uint32_t rgb, const uint32_t* backRgb,
               const RECTL* clipDev, TextLayout* deviceLayout) {
  Region scratch;
  // A copy of its own, so that narrowing it by clipDev cannot alter a region the PS keeps.
  Region clip = EffectiveClip(ps, scratch);
  if (clipDev) clip &= *clipDev;
  POINTL d = ToDev(ps, pt);
  const Font& font = PSFont(ps);  // before the surface lock: the first use reads the window's font
  // Asks for the device placement, view matrix included, to match d, which ToDev has already taken
  // to device coordinates.
  Placement place = PSPlacement(ps, true);
  std::lock_guard sl(ps->surface->Lock());
  uint32_t pixel = PixelOfRGB(ps, rgb), back = backRgb ? PixelOfRGB(ps, *backRgb) : 0;
  DrawText(*ps->surface, clip, d.x, d.y, font, place, s, n, pixel, ps->mix, backRgb ? &back : nullptr,
           deviceLayout);
}

// Draws at the current position and moves it to the end of the string.
LONG DrawAtCurrent(PresSpace* ps, LONG n, const CHAR* s) {
  TextLayout lay;
  uint32_t rgb = 0, back = 0;
  // A PS without gs counts as having an identity view and the display switched on.
  const bool identity = !ps->gs || ps->gs->identityView;
  const bool display = !ps->gs || ps->gs->display;
  if (display && ps->surface && ResolveRGB(ps, ps->color, false, &rgb)) {
    // The background is painted only in BM_OVERPAINT and when its colour resolves; otherwise a
    // null pointer leaves what is under the text.
    bool opaque = ps->backMix == BM_OVERPAINT && ResolveRGB(ps, ps->backColor, true, &back);
    DrawWorld(ps, ps->pos, s, size_t(n), rgb, opaque ? &back : nullptr, nullptr, identity ? &lay : nullptr);
  }
  // In an identity view the layout from drawing is also the world layout and is used again. In
  // other views, or when nothing was drawn, the text is measured here, so the current position
  // moves even with the display off.
  if (!identity || lay.x.empty()) LayoutText(PSFont(ps), PSPlacement(ps, false), s, size_t(n), nullptr, &lay);
  if (ps->gs && ps->gs->boundary && n > 0) {
    // The text box, for the boundary data.
    RECTL r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    // The box starts inside out, so the first corner sets all four sides. Corners are offsets from
    // the current position and go through ToDev one by one, since a view can turn the box. Right
    // and top add 1 because the box is half-open: a lone corner at (10, 20) gives 10, 20, 11, 21.
    for (const auto& c : lay.corner) {
      POINTL d = ToDev(ps, POINTL{ps->pos.x + Round(c[0]), ps->pos.y + Round(c[1])});
      r = RECTL{std::min(r.xLeft, d.x), std::min(r.yBottom, d.y), std::max(r.xRight, d.x + 1),
                std::max(r.yTop, d.y + 1)};
    }
    AccumulateBounds(ps, r);
  }
  // The last layout entry is the point after the final character. back() needs at least one entry,
  // so a layout of an empty string must still hold its start.
  ps->pos.x += Round(lay.x.back());
  ps->pos.y += Round(lay.y.back());
  return GPI_OK;
}

}  // namespace

Font DefaultFont() {
  Font f;
  f.face = DefaultFace();
  f.em = PointsToPixels(10);
  return f;
}

Font FontFromAttrs(const FATTRS& fa, bool* matched) {
  Font f;
  // Code page 0 in the attributes selects 850.
  f.codePage = fa.usCodePage ? fa.usCodePage : 850;
  const bool bold = fa.fsSelection & FATTR_SEL_BOLD, italic = fa.fsSelection & FATTR_SEL_ITALIC;
  // A face name that fills the whole array has no terminator, hence the bounded length.
  std::string name(fa.szFacename, strnlen(fa.szFacename, FACESIZE));
  const FaceInfo* face = nullptr;
  // A match number picks one particular face, but only if the name agrees with its face or family;
  // an empty name accepts the number alone. If several faces pass, the last one is taken, and if
  // none does the name decides below.
  if (fa.lMatch != 0) {
    std::string want = FoldName(name);
    for (const FaceInfo& fi : Faces())
      if (fi.match == fa.lMatch && (want.empty() || FoldName(fi.face) == want || FoldName(fi.family) == want))
        face = &fi;
  }
  bool exact = false;
  if (!face) face = MapFaceName(name, bold, italic, &exact);
  *matched = face != nullptr;
  // matched is settled before this point, so a substitute face is reported as FONT_DEFAULT by
  // GpiCreateLogFont, although the font is usable.
  if (!face) face = MapFaceName("Helv", bold, italic, &exact);
  if (!face) face = DefaultFace();
  f.face = face;
  if (face) {
    // The flags stay set only for what the face itself lacks: a face of weight class 7 is bold
    // already and is not emboldened again, and an italic face is not slanted twice.
    f.bold = bold && face->weightClass <= 5;
    f.italic = italic && !face->italic;
  }
  f.hollow = fa.fsSelection & FATTR_SEL_OUTLINE;
  f.underscore = fa.fsSelection & FATTR_SEL_UNDERSCORE;
  f.strikeout = fa.fsSelection & FATTR_SEL_STRIKEOUT;
  // Without a size the font can only be an outline one, sized by the character box.
  f.scalable = (fa.fsFontUse & FATTR_FONTUSE_OUTLINE) || fa.lMaxBaselineExt <= 0;
  // A scalable font keeps the em it was constructed with, as its size comes from the character
  // box. Others get a whole-pixel em of at least 1.
  if (!f.scalable) f.em = std::max(1.0, std::round(EmForBaselineExt(face, fa.lMaxBaselineExt)));
  return f;
}

// Reads text such as "12.Helv.Bold.Italic": 12 points, face Helv, bold and italic. *out is written
// only on success, so a caller's font survives text that cannot be read.
bool FontFromNameSize(const char* text, Font* out) {
  if (!text) return false;
  const char* dot = std::strchr(text, '.');
  if (!dot || dot == text) return false;
  double points = 0;
  for (const char* p = text; p < dot; ++p) {
    if (*p < '0' || *p > '9') return false;
    points = points * 10 + (*p - '0');
    // Tested at each digit, so a long run of digits ends early and the value stays small. 10000
    // itself still passes.
    if (points > 10000) return false;
  }
  if (points <= 0) return false;
  // The face name, then style words (".Bold", ".Italic", ...) at the end.
  std::vector<std::string> parts;
  // Empty pieces are kept, so parts has at least one entry: "10." yields one empty part, which is
  // refused below as an empty name.
  for (const char* p = dot + 1;;) {
    const char* q = std::strchr(p, '.');
    parts.emplace_back(p, q ? size_t(q - p) : std::strlen(p));
    if (!q) break;
    p = q + 1;
  }
  Font f;
  // Style words are taken from the end until one is unknown, and the first part is never tried:
  // "10.Bold" asks for a face called Bold. In "8.Foo.Bar.Bold" the loop stops at Bar, and the name
  // is joined again as "Foo.Bar".
  while (parts.size() > 1) {
    std::string w = FoldName(parts.back());
    if (w == "bold") f.bold = true;
    else if (w == "italic") f.italic = true;
    else if (w == "underscore") f.underscore = true;
    else if (w == "strikeout") f.strikeout = true;
    else if (w == "outline") f.hollow = true;
    else break;
    parts.pop_back();
  }
  std::string name = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) name += "." + parts[i];
  if (name.empty()) return false;
  bool exact = false;
  const FaceInfo* face = MapFaceName(name, f.bold, f.italic, &exact);
  // The fallback here is the system face, where FontFromAttrs falls back to Helv.
  if (!face) face = MapFaceName("System Proportional", f.bold, f.italic, &exact);
  if (!face) face = DefaultFace();
  f.face = face;
  if (face) {
    f.bold = f.bold && face->weightClass <= 5;
    f.italic = f.italic && !face->italic;
  }
  f.em = std::max(1.0, PointsToPixels(points));
  *out = f;
  return true;
}

// The text state is made at the first text call on a PS, and the other functions reach it through
// here. That first call may query the window, so DrawWorld makes it before locking the surface.
TextState& PSText(PresSpace* ps) {
  if (!ps->text) {
    auto t = std::make_shared<TextState>();
    t->defaultFont = DefaultFont();
    // A window's presentation space starts with the window's font parameter, as the platform
    // gives a window's cached PS.
    if (ps->cached && ps->hwnd && !ps->screen) {
      char buf[FACESIZE + 32];
      // One byte is held back for the terminator written on the next line, whatever length comes
      // back.
      ULONG n = WinQueryPresParam(ps->hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof buf - 1, buf, 0);
      buf[std::min<ULONG>(n, sizeof buf - 1)] = 0;
      Font f;
      // With no parameter, or one that does not parse, the default font stays.
      if (n && FontFromNameSize(buf, &f)) t->defaultFont = f;
    }
    // The character box starts as a square of the default font's em, so a scalable font has a
    // sensible size before GpiSetCharBox is called.
    t->box = SIZEF{ToFixed(t->defaultFont.em), ToFixed(t->defaultFont.em)};
    ps->text = std::move(t);
  }
  return *ps->text;
}

// LCID_DEFAULT has no entry in the map and so gives the default font. The reference leads into the
// text state: deleting or replacing the local id changes what it refers to.
const Font& PSFont(PresSpace* ps) {
  TextState& t = PSText(ps);
  auto it = t.fonts.find(t.charSet);
  return it == t.fonts.end() ? t.defaultFont : it->second.font;
}

// With device false the view matrix is left out and the result is in world units, for measuring
// and for moving the current position. With device true it is included, for drawing.
Placement PSPlacement(PresSpace* ps, bool device) {
  TextState& t = PSText(ps);
  const bool view = device && ps->gs && !ps->gs->identityView;
  return PlaceFont(PSFont(ps), t.box, t.angle, t.shear, t.charMode, view ? &ViewMatrix(ps) : nullptr);
}

LineMetrics PSLineMetrics(PresSpace* ps) {
  FONTMETRICS fm;
  QueryFontMetrics(PSFont(ps), PSPlacement(ps, false), &fm);
  LineMetrics m;
  m.ascender = fm.lMaxAscender;
  m.descender = fm.lMaxDescender;
  m.externalLeading = fm.lExternalLeading;
  m.baselineExt = fm.lMaxBaselineExt;
  m.aveCharWidth = fm.lAveCharWidth;
  m.emHeight = fm.lEmHeight;
  return m;
}

// When asked for, positions takes each x of the layout: character i starts at entry i and ends at
// entry i + 1. WinDrawText uses such a pair to underline one character.
LONG PSTextWidth(PresSpace* ps, const char* text, size_t n, std::vector<LONG>* positions) {
  TextLayout lay;
  LayoutText(PSFont(ps), PSPlacement(ps, false), text, n, nullptr, &lay);
  if (positions) {
    positions->clear();
    for (double x : lay.x) positions->push_back(Round(x));
  }
  return Round(lay.x.back());
}

// Leaves the current position alone and paints no background. It takes the surface lock inside
// DrawWorld, so the caller must not hold it.
void PSDrawString(PresSpace* ps, POINTL pt, const char* text, size_t n, uint32_t rgb, const RECTL* clipWorld) {
  if (!ps->surface) return;
  RECTL dev;
  if (clipWorld) {
    POINTL a = ToDev(ps, POINTL{clipWorld->xLeft, clipWorld->yBottom});
    POINTL b = ToDev(ps, POINTL{clipWorld->xRight, clipWorld->yTop});
    // A view can mirror an axis, so the two corners are put back in order.
    dev = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  DrawWorld(ps, pt, text, n, rgb, nullptr, clipWorld ? &dev : nullptr, nullptr);
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts,
                                        LONG lMetricsLength, PFONTMETRICS afmMetrics) {
  // The array is needed only when both the count and the length are above 0; a length of 0 just
  // counts faces.
  if (!plReqFonts || lMetricsLength < 0 || *plReqFonts < 0 || (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return GPI_ALTERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    std::vector<const FaceInfo*> list;
    if (flOptions & QF_PUBLIC) {  // every installed face is public; there are no private fonts
      std::string want = pszFacename ? FoldName(pszFacename) : std::string();
      for (const FaceInfo& f : Faces())
        if (want.empty() || FoldName(f.face) == want || FoldName(f.family) == want) list.push_back(&f);
      // A name that no face or family bears goes through the name mapping, and then all faces of
      // the family it leads to are listed.
      if (list.empty() && !want.empty()) {
        bool exact;
        if (const FaceInfo* m = MapFaceName(pszFacename, false, false, &exact))
          for (const FaceInfo& f : Faces())
            if (f.family == m->family) list.push_back(&f);
      }
    }
    LONG want = *plReqFonts, given = 0;
    TextState& t = PSText(ps);
    for (const FaceInfo* f : list) {
      if (given >= want) break;
      Font font;
      font.face = f;
      // Metrics are given at the size of the PS's character box, but upright and unsheared,
      // whatever angle and shear are set.
      font.scalable = true;
      FONTMETRICS fm;
      QueryFontMetrics(font, PlaceFont(font, t.box, GRADIENTL{1, 0}, POINTL{0, 1}, CM_DEFAULT), &fm);
      // Records lie lMetricsLength apart, so a caller with a shorter structure gets its first
      // fields and one with a longer structure keeps its extra bytes unchanged.
      if (lMetricsLength > 0)
        std::memcpy(reinterpret_cast<char*>(afmMetrics) + size_t(given) * size_t(lMetricsLength), &fm,
                    std::min<size_t>(size_t(lMetricsLength), sizeof fm));
      ++given;
    }
    *plReqFonts = given;
    // Returns how many faces were left out: with 12 faces and room for 5, *plReqFonts becomes 5
    // and the result is 7. Asking for 0 returns 12.
    return LONG(list.size()) - given;
  }, GPI_ALTERROR);
}

PM_EXTERN_C LONG APIENTRY GpiCreateLogFont(HPS hps, const STR8*, LONG lLcid, const FATTRS* pfatAttrs) {
  // This range keeps LCID_DEFAULT and LCID_ALL from becoming the id of a font.
  if (lLcid < 1 || lLcid > 254) {
    SetError(PMERR_INV_SETID);
    return GPI_ERROR;
  }
  if (!pfatAttrs || pfatAttrs->usRecordLength != sizeof(FATTRS)) {
    SetError(PMERR_INV_FONT_ATTRS);
    return GPI_ERROR;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    bool matched = false;
    LogicalFont lf;
    lf.attrs = *pfatAttrs;
    lf.font = FontFromAttrs(*pfatAttrs, &matched);
    // A local id already in use takes the new font (also while it is the current character set),
    // so code that makes id 1 again for each new text gets the new font.
    PSText(ps).fonts[lLcid] = lf;
    return matched ? FONT_MATCH : FONT_DEFAULT;
  }, GPI_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    TextState& t = PSText(ps);
    if (lLcid == LCID_ALL) {
      t.fonts.clear();
      t.charSet = LCID_DEFAULT;
      return TRUE;
    }
    if (!t.fonts.erase(lLcid)) {
      SetError(PMERR_SETID_NOT_FOUND);
      return FALSE;
    }
    // Otherwise GpiQueryCharSet would go on reporting a deleted id, and a font created later under
    // that id would become current unasked.
    if (t.charSet == lLcid) t.charSet = LCID_DEFAULT;
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid) {
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    TextState& t = PSText(ps);
    // The set must exist when it is chosen, but LCID_DEFAULT is accepted without an entry.
    if (llcid != LCID_DEFAULT && !t.fonts.count(llcid)) {
      SetError(PMERR_INV_CHAR_SET_ATTR);
      return FALSE;
    }
    t.charSet = llcid;
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiQueryCharSet(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return PSText(ps).charSet; }, LCID_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiSetCharMode(HPS hps, LONG lMode) {
  if (lMode < CM_DEFAULT || lMode > CM_MODE3) {
    SetError(PMERR_INV_CHAR_MODE_ATTR);
    return FALSE;
  }
  // The comma makes the result TRUE even for CM_DEFAULT, whose value is 0.
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return PSText(ps).charMode = lMode, TRUE; }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiQueryCharMode(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return PSText(ps).charMode; }, CM_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiSetCharBox(HPS hps, const SIZEF* psizfxBox) {
  if (!psizfxBox) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return PSText(ps).box = *psizfxBox, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
  if (!psizfxSize) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return *psizfxSize = PSText(ps).box, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle) {
  if (!pgradlAngle) {
    SetError(PMERR_INV_CHAR_ANGLE_ATTR);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    // (0, 0) is the default direction, along the x axis.
    GRADIENTL a = *pgradlAngle;
    if (a.x == 0 && a.y == 0) a = GRADIENTL{1, 0};
    PSText(ps).angle = a;
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryCharAngle(HPS hps, PGRADIENTL pgradlAngle) {
  if (!pgradlAngle) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return *pgradlAngle = PSText(ps).angle, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiSetCharShear(HPS hps, const POINTL* pptlAngle) {
  if (!pptlAngle || pptlAngle->y == 0) {  // a horizontal upright has no shear
    SetError(PMERR_INV_CHAR_SHEAR_ATTR);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return PSText(ps).shear = *pptlAngle, TRUE; }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryCharShear(HPS hps, PPOINTL pptlShear) {
  if (!pptlShear) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL { return *pptlShear = PSText(ps).shear, TRUE; }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, const CHAR* pchString) {
  if (!pptlPoint) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return GPI_ERROR;
  }
  if (!CountOk(lCount, pchString)) return GPI_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    // The position moves only after the arguments have passed, and DrawAtCurrent then leaves it at
    // the end of the string.
    ps->pos = *pptlPoint;
    return DrawAtCurrent(ps, lCount, pchString);
  }, GPI_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiCharString(HPS hps, LONG lCount, const CHAR* pchString) {
  if (!CountOk(lCount, pchString)) return GPI_ERROR;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG { return DrawAtCurrent(ps, lCount, pchString); }, GPI_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, const CHAR* pchString, LONG lCount2,
                                          PPOINTL aptlPoints) {
  if (!CountOk(lCount1, pchString) || !CountOk(lCount2, aptlPoints)) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    TextLayout lay;
    LayoutText(PSFont(ps), PSPlacement(ps, false), pchString, size_t(lCount1), nullptr, &lay);
    // Points are offsets from the start of the string, not from the origin of the PS. A smaller
    // lCount2 gets the first points only; TXTBOX_CONCAT is where a following string would start.
    for (LONG i = 0; i < std::min<LONG>(lCount2, TXTBOX_COUNT); ++i) {
      if (i == TXTBOX_CONCAT) aptlPoints[i] = POINTL{Round(lay.x.back()), Round(lay.y.back())};
      else aptlPoints[i] = POINTL{Round(lay.corner[i][0]), Round(lay.corner[i][1])};
    }
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG ulOptions, LONG lCount, const CHAR* pchString,
                                                const LONG* alXincrements, PPOINTL aptlPositions) {
  // CHS_VECTOR is the only option accepted. Its increments may be missing only when there are no
  // characters to space.
  if ((ulOptions & ~ULONG(CHS_VECTOR)) || ((ulOptions & CHS_VECTOR) && !alXincrements && lCount > 0)) {
    SetError(PMERR_INV_CHAR_POS_OPTIONS);
    return FALSE;
  }
  if (!CountOk(lCount, pchString) || !aptlPositions) return FALSE;
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    TextLayout lay;
    LayoutText(PSFont(ps), PSPlacement(ps, false), pchString, size_t(lCount),
               (ulOptions & CHS_VECTOR) ? alXincrements : nullptr, &lay);
    // Writes one point more than lCount, the last being the end of the string: three characters
    // need room for four points. Unlike GpiQueryTextBox, these include the current position, which
    // does not move.
    for (size_t i = 0; i < lay.x.size(); ++i)
      aptlPositions[i] = POINTL{ps->pos.x + Round(lay.x[i]), ps->pos.y + Round(lay.y[i])};
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    FONTMETRICS fm;
    QueryFontMetrics(PSFont(ps), PSPlacement(ps, false), &fm);
    // Copies no more than the caller's length, so a shorter structure receives the leading fields.
    if (lMetricsLength > 0) std::memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
    return TRUE;
  }, FALSE);
}
