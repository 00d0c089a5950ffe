// The font engine: FreeType faces, one-bit glyphs (hinted for monochrome, as the platform drew
// text), a glyph cache, text layout under the character box, angle and shear, and drawing onto a
// surface through a clip region. One lock guards FreeType and the cache; pixels are written
// after it is released.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "codepage.h"
#include "font.h"
#include "raster.h"

namespace pm::gpi {
namespace {

constexpr double kItalicSlant = 0.21;        // the simulated italic: about 12 degrees
constexpr size_t kCacheBudget = 16u << 20;   // bytes of glyph bitmaps kept
// Compared with a strict greater-than, so a glyph of exactly 512 by 512 is still kept. At one byte
// a pixel that is 256 KiB, a sixty-fourth of the budget.
constexpr long kMaxCachedArea = 512 * 512;   // larger glyphs are rendered per draw, clipped

// All lengths are in the face's own design units; a caller multiplies by pixels per em over upem
// to get pixels. The defaults stand for whatever the face does not supply.
struct FaceMetrics {
  double upem = 1000;
  double ascender = 800, descender = 200, height = 1200;  // descender positive, below the baseline
  double underlinePos = 100, underlineSize = 50;          // position positive below the baseline
  double strikePos = 250, strikeSize = 50;
  double xHeight = 500, lowerAscent = 700, lowerDescent = 200;
  double aveWidth = 500, maxAdvance = 1000;
  double subX = 650, subY = 600, subXOff = 0, subYOff = 75;
  double supX = 650, supY = 600, supXOff = 0, supYOff = 350;
  SHORT familyClass = 0;
  PANOSE panose{};
};

// One entry per FaceInfo. A null ft records that the file could not be opened. sizeX and sizeY
// mirror the size set inside ft, so the two must change together.
struct OpenFace {
  FT_Face ft = nullptr;
  FaceMetrics m;
  int sizeX = 0, sizeY = 0;  // the char size last set, 26.6
};

// Everything that changes a glyph's bits or advance has to be in this key, or the cache would
// return the wrong bitmap. The pen position is absent because glyphs are rendered relative to a
// pen on a whole pixel.
struct GlyphKey {
  // Compared by address, so a FaceInfo must stay where it is while the cache and the face map
  // refer to it.
  const FaceInfo* face;
  int32_t sx, sy;      // ppem, 26.6
  int32_t m[4];        // device matrix, 16.16
  uint32_t glyph;
  uint8_t sim;         // 1 bold, 2 hollow
  bool operator==(const GlyphKey& o) const {
    return face == o.face && sx == o.sx && sy == o.sy && std::memcmp(m, o.m, sizeof m) == 0 && glyph == o.glyph &&
           sim == o.sim;
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.face);
    // Folds one value into the hash, depending on order. The callers pack two 32-bit fields into
    // each value and go through uint32_t first, since a negative matrix entry would otherwise be
    // sign-extended over the upper half.
    auto mix = [&](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(uint64_t(uint32_t(k.sx)) << 32 | uint32_t(k.sy));
    mix(uint64_t(uint32_t(k.m[0])) << 32 | uint32_t(k.m[1]));
    mix(uint64_t(uint32_t(k.m[2])) << 32 | uint32_t(k.m[3]));
    mix(uint64_t(k.glyph) << 8 | k.sim);
    return h;
  }
};

// A rendered glyph: column 0 is at x = left from the pen, row 0 (the top) at y = top - 1.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> bits;  // width * rows, 1 = set
  double advX = 0, advY = 0;  // device pixels
  bool big = false;           // not kept: rendered at draw time, clipped
};

struct Engine {
  std::mutex lock;
  FT_Library lib = nullptr;
  // Pointers to the mapped values survive a rehash and nothing is erased, so the OpenFace pointers
  // handed out by Open stay valid while other faces are added.
  std::unordered_map<const FaceInfo*, OpenFace> faces;
  // Shared ownership lets a draw in progress keep its glyphs after the cache has been cleared.
  std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash> cache;
  size_t cacheBytes = 0;
};

Engine& Eng() {
  static Engine* e = [] {
    auto* n = new Engine;  // lives for the process: text may be drawn from static destructors
    // FreeType returns nonzero on failure. With lib null, Open gives nullptr for every face, and
    // text is then laid out with no glyphs and no advances of its own.
    if (FT_Init_FreeType(&n->lib)) n->lib = nullptr;
    return n;
  }();
  return *e;
}

// Runs once per face, from Open, and loads glyphs unscaled so that the results are in design
// units. It overwrites the face's glyph slot.
void ReadMetrics(FT_Face f, FaceMetrics* m) {
  m->upem = f->units_per_EM ? f->units_per_EM : 1000;
  // The line gap is shared out above and below, so that a line is ascender plus descender and
  // accents have room, as the platform's faces had internal leading.
  double gap = std::max<double>(0, f->height - (f->ascender - f->descender));
  // FreeType's descender is negative below the baseline. With ascender 900, descender -200 and
  // height 1200 the gap is 100, giving 950 above, 250 below and a total of 1200.
  m->ascender = f->ascender + gap / 2;
  m->descender = -f->descender + gap / 2;
  m->height = m->ascender + m->descender;
  // The sign is turned because the face gives a negative position for a line below the baseline.
  // Zero counts as not given and becomes a tenth of the em.
  m->underlinePos = f->underline_position ? -f->underline_position : m->upem / 10;
  m->underlineSize = f->underline_thickness ? f->underline_thickness : m->upem / 20;
  m->maxAdvance = f->max_advance_width;
  // Measures one letter's control box in design units. If the load fails the outputs are not
  // written, so the defaults in FaceMetrics remain.
  auto glyphBox = [&](char c, double* top, double* bottom) {
    if (FT_Load_Char(f, FT_ULong(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
    FT_BBox b;
    FT_Outline_Get_CBox(&f->glyph->outline, &b);
    if (top) *top = b.yMax;
    if (bottom) *bottom = -b.yMin;
    return true;
  };
  glyphBox('x', &m->xHeight, nullptr);
  glyphBox('d', &m->lowerAscent, nullptr);
  glyphBox('p', nullptr, &m->lowerDescent);
  m->strikePos = m->xHeight / 2;
  m->strikeSize = m->underlineSize;
  // The table is null for faces that are not sfnt based, and FreeType marks an absent one with
  // version 0xFFFF. Each value is tested where zero would be useless as a size or position.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    m->aveWidth = os2->xAvgCharWidth;  // unless the lower-case letters say otherwise, below
    if (os2->yStrikeoutSize > 0) m->strikeSize = os2->yStrikeoutSize;
    if (os2->yStrikeoutPosition > 0) m->strikePos = os2->yStrikeoutPosition;
    // The x-height field exists only from version 2 of the table; before that the measured height
    // of 'x' is kept.
    if (os2->version >= 2 && os2->sxHeight > 0) m->xHeight = os2->sxHeight;
    m->subX = os2->ySubscriptXSize, m->subY = os2->ySubscriptYSize;
    m->subXOff = os2->ySubscriptXOffset, m->subYOff = os2->ySubscriptYOffset;
    m->supX = os2->ySuperscriptXSize, m->supY = os2->ySuperscriptYSize;
    m->supXOff = os2->ySuperscriptXOffset, m->supYOff = os2->ySuperscriptYOffset;
    m->familyClass = os2->sFamilyClass;
    BYTE* p = &m->panose.bFamilyType;
    // Writes through a pointer to the first member, so it relies on PANOSE being ten consecutive
    // bytes in the table's order.
    for (int i = 0; i < 10; ++i) p[i] = os2->panose[i];
  }
  // The average width the platform's faces had: that of the lower-case letters (dialog units
  // are made from it), narrower than the OpenType average over every character.
  double sum = 0;
  int n = 0;
  for (char c = 'a'; c <= 'z'; ++c)
    if (FT_Get_Char_Index(f, FT_ULong(c)) && !FT_Load_Char(f, FT_ULong(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
      sum += double(f->glyph->metrics.horiAdvance);
      ++n;
    }
  // An average over part of the alphabet would mislead, so all 26 letters must be present and
  // loadable; otherwise the earlier value stays.
  if (n == 26) m->aveWidth = sum / n;
}

// Opens a face on first use and returns the same entry afterwards. The engine lock must be held,
// as the map and FreeType's library object are shared.
OpenFace* Open(Engine& e, const FaceInfo* info) {
  if (!e.lib || !info) return nullptr;
  auto it = e.faces.find(info);
  if (it != e.faces.end()) return it->second.ft ? &it->second : nullptr;
  // The entry is made before the file is tried, so a failure is remembered as a null ft and the
  // file is not opened again for each character.
  OpenFace& of = e.faces[info];
  if (FT_New_Face(e.lib, info->file.c_str(), info->index, &of.ft)) {
    of.ft = nullptr;
    return nullptr;
  }
  // Type 1 fonts come with a metrics file beside them sometimes; nothing needed from it here.
  FT_Select_Charmap(of.ft, FT_ENCODING_UNICODE);
  // Has to follow the choice of the Unicode charmap, because the metrics are measured on letters
  // looked up by character code.
  ReadMetrics(of.ft, &of.m);
  return &of;
}

// A face that has the character: the font's own, else a DejaVu face as a last resort.
const FaceInfo* FallbackFace() {
  // The search runs on the first call only, and its answer, even a null one, is kept for the life
  // of the process.
  static const FaceInfo* fb = [] {
    for (const FaceInfo& f : Faces())
      if (f.family == "DejaVu Sans" && !f.italic && f.weightClass == 5) return &f;
    return static_cast<const FaceInfo*>(nullptr);
  }();
  return fb;
}

// The clamp keeps the product inside 32 bits: 32767 * 65536 is 2147418112, just under the limit.
// 0.5 becomes 32768.
int32_t Fix16(double v) { return int32_t(std::lround(std::clamp(v, -32767.0, 32767.0) * 65536.0)); }
// Pixels to FreeType's 26.6 form: 12.5 becomes 800.
FT_F26Dot6 To26(double v) { return FT_F26Dot6(std::lround(v * 64.0)); }

// The matrix from the hinted, upright glyph (pixels of the em size) to the device.
struct Transform {
  double m[4];    // xx, xy, yx, yy
  double ex, ey;  // em width and height in pixels (positive)
};

// Splits the placement into a size, at which FreeType hints the upright glyph, and a matrix of
// unit directions applied afterwards. Vectors a = (20, 0) and b = (0, 20) give ex = ey = 20 and
// the identity. A zero vector gets an upright axis and 1/64 pixel, which avoids dividing by zero.
Transform MakeTransform(const Font& f, const Placement& p) {
  Transform t;
  double la = std::hypot(p.ax, p.ay), lb = std::hypot(p.bx, p.by);
  t.ex = std::max(la, 1.0 / 64);
  t.ey = std::max(lb, 1.0 / 64);
  double m00 = la > 0 ? p.ax / la : 1, m10 = la > 0 ? p.ay / la : 0;
  double m01 = lb > 0 ? p.bx / lb : 0, m11 = lb > 0 ? p.by / lb : 1;
  // The lean is scaled by the width so that it follows a narrow or wide box. With ex 10 and ey 20,
  // k is 0.105, and the top of the em moves 2.1 pixels, 0.21 of its width.
  double k = f.italic ? kItalicSlant * t.ex / t.ey : 0;
  t.m[0] = m00;
  t.m[1] = m00 * k + m01;
  t.m[2] = m10;
  t.m[3] = m10 * k + m11;
  return t;
}

// Loads a glyph's outline into the face's slot, sized, simulated and transformed to the device.
bool LoadOutline(OpenFace& of, const GlyphKey& k, double* advX, double* advY) {
  // Setting the size is skipped when the face already has it. At 72 dpi a point is a pixel, so the
  // key's 26.6 pixel sizes can be passed as they are.
  if (of.sizeX != k.sx || of.sizeY != k.sy) {
    if (FT_Set_Char_Size(of.ft, k.sx, k.sy, 72, 72)) return false;
    of.sizeX = k.sx;
    of.sizeY = k.sy;
  }
  // Embolding and the matrix work on outlines only, so embedded bitmaps are refused. The mono
  // target asks for hinting suited to one-bit rendering.
  if (FT_Load_Glyph(of.ft, k.glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)) return false;
  FT_GlyphSlot slot = of.ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  double adv = double(slot->advance.x) / 64.0;
  if (k.sim & 1) {
    // The platform's bold simulation: strokes about one pixel wider, and so is the advance.
    FT_Pos strength = std::max<FT_Pos>(64, FT_Pos(k.sy / 24));
    // Strength is a twenty-fourth of the em height but at least one pixel: a 48 pixel em gives
    // 128, two pixels, while 12 pixels gives 32 and is raised to 64. It is applied before the
    // matrix, so the strokes widen along the character's own baseline even when the text is
    // turned.
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    adv += double(strength) / 64.0;
  }
  // The order is xx, xy, yx, yy. The advance lies along the baseline, so it needs only the first
  // column, m[0] and m[2].
  FT_Matrix fm{k.m[0], k.m[1], k.m[2], k.m[3]};
  FT_Outline_Transform(&slot->outline, &fm);
  *advX = adv * k.m[0] / 65536.0;
  *advY = adv * k.m[2] / 65536.0;
  return true;
}

// Renders the slot's outline into a one-bit-per-byte bitmap covering device box [x0,x1)x[y0,y1)
// (pixels relative to the pen).
void RenderBox(Engine& e, FT_Outline* outline, int x0, int y0, int x1, int y1, bool hollow, Glyph* g) {
  // The box has y going up and the bitmap has rows going down, so top is y1 and row 0 covers y1 -
  // 1.
  g->left = x0;
  g->top = y1;
  g->width = x1 - x0;
  g->rows = y1 - y0;
  if (g->width <= 0 || g->rows <= 0) {
    g->width = g->rows = 0;
    return;
  }
  FT_Bitmap bm;
  FT_Bitmap_Init(&bm);
  bm.width = unsigned(g->width);
  bm.rows = unsigned(g->rows);
  bm.pitch = (g->width + 7) / 8;
  bm.pixel_mode = FT_PIXEL_MODE_MONO;
  bm.num_grays = 2;
  // FreeType draws into the buffer it is given without clearing it, hence the zero fill. The pitch
  // is positive, so the first row is the top one; a width of 9 needs two bytes a row.
  std::vector<uint8_t> packed(size_t(bm.pitch) * bm.rows, 0);
  bm.buffer = packed.data();
  // Moves the box's lower left corner to the bitmap's origin, in 26.6 units. Parts of the outline
  // outside the box are clipped by FreeType.
  FT_Outline_Translate(outline, -x0 * 64, -y0 * 64);
  FT_Outline_Get_Bitmap(e.lib, outline, &bm);
  // Undoes the shift, leaving the slot's outline relative to the pen again.
  FT_Outline_Translate(outline, x0 * 64, y0 * 64);
  g->bits.assign(size_t(g->width) * size_t(g->rows), 0);
  for (int r = 0; r < g->rows; ++r) {
    const uint8_t* src = packed.data() + size_t(r) * size_t(bm.pitch);
    uint8_t* dst = g->bits.data() + size_t(r) * size_t(g->width);
    // The leftmost pixel is the highest bit: column 10 is read from byte 1 with a shift of 5.
    for (int c = 0; c < g->width; ++c) dst[c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
  }
  if (hollow) {
    // Hollow characters: only the pixels at the edge of the shape remain.
    std::vector<uint8_t> out(g->bits.size(), 0);
    // Positions outside the bitmap count as unset, so a shape touching the border gets an edge
    // there. A caller that cuts a glyph must therefore leave a margin.
    auto at = [&](int r, int c) {
      return r >= 0 && c >= 0 && r < g->rows && c < g->width && g->bits[size_t(r) * size_t(g->width) + size_t(c)];
    };
    // A pixel goes only when all four direct neighbours are set: a solid 3 by 3 block loses just
    // its centre. The result is built in a second buffer, as clearing in place would change the
    // neighbours still to be tested.
    for (int r = 0; r < g->rows; ++r)
      for (int c = 0; c < g->width; ++c)
        out[size_t(r) * size_t(g->width) + size_t(c)] =
            at(r, c) && !(at(r - 1, c) && at(r + 1, c) && at(r, c - 1) && at(r, c + 1));
    g->bits.swap(out);
  }
}

// Returns a glyph in every case. One that fails to load is cached as well, empty and with a zero
// advance, so it is not tried again until the cache is cleared. May replace the contents of the
// face's glyph slot.
std::shared_ptr<const Glyph> GetGlyph(Engine& e, OpenFace& of, const GlyphKey& k) {
  auto it = e.cache.find(k);
  if (it != e.cache.end()) return it->second;
  auto g = std::make_shared<Glyph>();
  if (LoadOutline(of, k, &g->advX, &g->advY)) {
    FT_BBox b;
    FT_Outline_Get_CBox(&of.ft->glyph->outline, &b);
    // Pixels whose centres fall inside: the box rounded outwards is enough.
    int x0 = int(std::floor(b.xMin / 64.0)), y0 = int(std::floor(b.yMin / 64.0));
    int x1 = int(std::ceil(b.xMax / 64.0)), y1 = int(std::ceil(b.yMax / 64.0));
    // For a large glyph only the box and the advance are stored; bits stays empty, and DrawText
    // renders the visible part.
    if (long(x1 - x0) * long(y1 - y0) > kMaxCachedArea) {
      g->big = true;
      g->left = x0, g->top = y1, g->width = x1 - x0, g->rows = y1 - y0;
    } else {
      RenderBox(e, &of.ft->glyph->outline, x0, y0, x1, y1, k.sim & 2, g.get());
    }
  }
  // The whole cache is dropped at once. The test comes before the new glyph is added, so the total
  // can pass the budget by one glyph.
  if (e.cacheBytes > kCacheBudget) {
    e.cache.clear();
    e.cacheBytes = 0;
  }
  // Entries without bits are charged too, so blank and big glyphs also count towards the budget.
  e.cacheBytes += g->bits.size() + sizeof(Glyph) + 64;
  e.cache.emplace(k, g);
  return g;
}

// A null of means that no face could be opened, and the key is then not filled in. Otherwise of
// and key.face belong together, whether to the font's face or to the fallback.
struct Resolved {
  OpenFace* of = nullptr;
  GlyphKey key{};
};

// The face and glyph key of one character (engine lock held).
Resolved Resolve(Engine& e, const Font& f, const Transform& t, unsigned char byte) {
  Resolved r;
  const FaceInfo* face = f.face ? f.face : DefaultFace();
  r.of = Open(e, face);
  if (!r.of) return r;
  char32_t u = CodePageToUnicode(f.codePage, byte);
  FT_UInt gi = FT_Get_Char_Index(r.of->ft, u);
  // Only characters from 0x80 up look for a substitute, and only if the fallback really has them.
  // In the remaining cases index 0 stays, the face's missing-glyph shape.
  if (gi == 0 && u >= 0x80) {
    if (OpenFace* fb = Open(e, FallbackFace()); fb && FT_Get_Char_Index(fb->ft, u)) {
      r.of = fb;
      // The key must name the fallback as well: glyph indexes mean something only within one face,
      // and the same index in the first face would otherwise share a cache entry.
      face = FallbackFace();
      gi = FT_Get_Char_Index(fb->ft, u);
    }
  }
  r.key.face = face;
  // Never zero, because FreeType takes a zero size in one direction as equal to the other.
  r.key.sx = int32_t(std::max<FT_F26Dot6>(1, To26(t.ex)));
  r.key.sy = int32_t(std::max<FT_F26Dot6>(1, To26(t.ey)));
  for (int i = 0; i < 4; ++i) r.key.m[i] = Fix16(t.m[i]);
  r.key.glyph = gi;
  // Italic has no bit here, since its slant is already in the matrix.
  r.key.sim = uint8_t((f.bold ? 1 : 0) | (f.hollow ? 2 : 0));
  return r;
}

// Lays the text out (engine lock held); glyphs (optional) receives each character's glyph.
void Layout(Engine& e, const Font& f, const Placement& p, const char* text, size_t n, const LONG* inc,
            TextLayout* out, std::vector<std::pair<Resolved, std::shared_ptr<const Glyph>>>* glyphs) {
  Transform t = MakeTransform(f, p);
  // x and y end up with n + 1 entries: entry i is where character i starts and the last is the end
  // of the text. They stay unrounded here, so rounding errors do not add up along the line.
  out->x.assign(1, 0.0);
  out->y.assign(1, 0.0);
  double px = 0, py = 0;
  double bx = t.m[0], by = t.m[2];
  for (size_t i = 0; i < n; ++i) {
    Resolved r = Resolve(e, f, t, static_cast<unsigned char>(text[i]));
    std::shared_ptr<const Glyph> g = r.of ? GetGlyph(e, *r.of, r.key) : nullptr;
    // Given increments replace the glyphs' own advances and run along the unit baseline direction.
    // An increment of 8 on a baseline pointing straight up adds 8 to y.
    if (inc) {
      px += inc[i] * bx;
      py += inc[i] * by;
    } else if (g) {
      px += g->advX;
      py += g->advY;
    }
    out->x.push_back(px);
    out->y.push_back(py);
    // Pushed even when there is no glyph, so that index i keeps matching character i of the text.
    if (glyphs) glyphs->emplace_back(r, std::move(g));
  }
  const FaceInfo* face = f.face ? f.face : DefaultFace();
  // The box is taken from the font's own face, even if some characters came from the fallback. An
  // ascender of 950 in a 1000 unit em, at 20 pixels, gives 19.
  OpenFace* of = Open(e, face);
  double asc = 0, desc = 0;
  if (of) {
    asc = of->m.ascender * t.ey / of->m.upem;
    desc = of->m.descender * t.ey / of->m.upem;
  }
  double ux = t.m[1], uy = t.m[3];  // one pixel up the character
  // Corners are relative to the starting pen. The left pair stands on the start of the baseline
  // and the right pair on its end, both following the character's up direction, so the box leans
  // with sheared or italic text.
  out->corner[TXTBOX_TOPLEFT][0] = asc * ux, out->corner[TXTBOX_TOPLEFT][1] = asc * uy;
  out->corner[TXTBOX_BOTTOMLEFT][0] = -desc * ux, out->corner[TXTBOX_BOTTOMLEFT][1] = -desc * uy;
  out->corner[TXTBOX_TOPRIGHT][0] = px + asc * ux, out->corner[TXTBOX_TOPRIGHT][1] = py + asc * uy;
  out->corner[TXTBOX_BOTTOMRIGHT][0] = px - desc * ux, out->corner[TXTBOX_BOTTOMRIGHT][1] = py - desc * uy;
}

// Fills the pixels whose centres lie inside a convex polygon.
void FillConvex(Surface& s, const Region& clip, const double (*pts)[2], int n, uint32_t pixel, LONG mix) {
  double ymin = pts[0][1], ymax = pts[0][1];
  for (int i = 1; i < n; ++i) ymin = std::min(ymin, pts[i][1]), ymax = std::max(ymax, pts[i][1]);
  // The rows whose centres lie between the extremes, limited to the surface: from 2.3 to 5.7 these
  // are rows 2 to 5.
  int y0 = std::max(0, int(std::ceil(ymin - 0.5))), y1 = std::min(s.Height() - 1, int(std::floor(ymax - 0.5)));
  for (int y = y0; y <= y1; ++y) {
    double cy = y + 0.5, xl = 1e18, xr = -1e18;
    for (int i = 0; i < n; ++i) {
      const double* a = pts[i];
      const double* b = pts[(i + 1) % n];
      // Each edge includes its lower end and excludes its upper one, so a vertex lying on the scan
      // line is not counted twice where the outline passes through. Level edges never qualify,
      // which keeps the division below from being by zero.
      if ((a[1] <= cy && b[1] > cy) || (b[1] <= cy && a[1] > cy)) {
        double x = a[0] + (cy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
        // The smallest and largest crossings bound the row only because the polygon is convex; a
        // notch would be filled over.
        xl = std::min(xl, x), xr = std::max(xr, x);
      }
    }
    if (xl > xr) continue;
    // The span is half-open: 2.3 to 5.7 gives columns 2 to 5. Two shapes sharing an edge therefore
    // do not both paint the pixels along it.
    LONG xa = LONG(std::ceil(xl - 0.5)), xb = LONG(std::ceil(xr - 0.5));
    if (xa < xb) FillRect(s, RECTL{xa, y, xb, y + 1}, clip, pixel, mix);
  }
}

void Blit(Surface& s, const Region& clip, const Glyph& g, int ox, int oy, uint32_t pixel, LONG mix) {
  if (g.width <= 0 || g.rows <= 0) return;
  RECTL gr{ox + g.left, oy + g.top - g.rows, ox + g.left + g.width, oy + g.top};
  // Limiting the glyph's rectangle to the surface also keeps the row and column indexes below
  // within the glyph's bits.
  RECTL bounds = RectIntersect(gr, RECTL{0, 0, s.Width(), s.Height()});
  if (RectEmpty(bounds)) return;
  const uint32_t mask = s.PixelMask();
  pixel &= mask;
  const bool eight = s.Bits() == 8;
  clip.ForEachRect([&](const RECTL& c) {
    RECTL a = RectIntersect(c, bounds);
    if (RectEmpty(a)) return;
    for (LONG y = a.yBottom; y < a.yTop; ++y) {
      // Surface rows go up and glyph rows go down. With oy 100 and top 12, y = 111 reads row 0 and
      // y = 100 reads row 11.
      const uint8_t* src = g.bits.data() + size_t(oy + g.top - 1 - y) * size_t(g.width);
      const LONG x0 = ox + g.left;
      uint8_t* row = s.Row(y);
      for (LONG x = a.xLeft; x < a.xRight; ++x) {
        // Unset pixels leave the surface alone; a background is painted separately by DrawText.
        if (!src[x - x0]) continue;
        if (eight) row[x] = uint8_t(MixPixel(mix, row[x], pixel, mask));
        else {
          uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
          *p = (mix == FM_OVERPAINT || mix == FM_DEFAULT) ? pixel : MixPixel(mix, *p, pixel, mask);
        }
      }
    }
    // Reports the whole clipped rectangle, including pixels that were not set.
    s.AddDirty(a);
  });
}

}  // namespace

// Produces two device vectors: a is the em width along the baseline, b the em height up the
// character. Layout and drawing take size, turn and shear from these alone.
Placement PlaceFont(const Font& f, SIZEF box, GRADIENTL angle, POINTL shear, LONG charMode, const MATRIXLF* view) {
  double cx = f.em, cy = f.em;
  // The box is in 16.16 units, so 20 pixels is 20 * 65536. A fixed-size font ignores it and uses
  // its own em both ways.
  if (f.scalable) cx = box.cx / 65536.0, cy = box.cy / 65536.0;
  double ux = 1, uy = 0, s = 0;
  const bool turns = f.scalable || charMode == CM_MODE2 || charMode == CM_MODE3;
  if (turns) {
    // A zero angle vector keeps the baseline level, and a shear with y of zero means upright.
    if (double len = std::hypot(double(angle.x), double(angle.y)); len > 0) ux = angle.x / len, uy = angle.y / len;
    if (shear.y != 0) s = double(shear.x) / double(shear.y);
  }
  Placement p;
  p.ax = cx * ux, p.ay = cx * uy;
  // Up is the baseline direction turned a quarter left, plus s times the baseline. For the angle
  // (0, 1) without shear, b is (-cy, 0); for level text with shear (1, 2), it is (cy / 2, cy).
  p.bx = cy * (s * ux - uy), p.by = cy * (s * uy + ux);
  // Only the matrix's linear part is used, because a and b are directions and not points. A
  // fixed-size font follows the view in mode 3 only.
  if (view && (f.scalable || charMode == CM_MODE3)) {
    const double m11 = view->fxM11 / 65536.0, m12 = view->fxM12 / 65536.0;
    const double m21 = view->fxM21 / 65536.0, m22 = view->fxM22 / 65536.0;
    Placement d;
    d.ax = p.ax * m11 + p.ay * m21, d.ay = p.ax * m12 + p.ay * m22;
    d.bx = p.bx * m11 + p.by * m21, d.by = p.bx * m12 + p.by * m22;
    p = d;
  }
  return p;
}

void LayoutText(const Font& f, const Placement& p, const char* text, size_t n, const LONG* increments,
                TextLayout* out) {
  Engine& e = Eng();
  // Even a pure measurement can open faces, change a face's size and fill the cache, so it needs
  // the lock.
  std::lock_guard g(e.lock);
  Layout(e, f, p, text, n, increments, out, nullptr);
}

void DrawText(Surface& s, const Region& clip, double x, double y, const Font& f, const Placement& p,
              const char* text, size_t n, uint32_t pixel, LONG mix, const uint32_t* backPixel, TextLayout* layout) {
  // On failure nothing is drawn and the caller's layout is left as it was.
  if (!s.Widen()) return;
  Engine& e = Eng();
  TextLayout lay;
  if ((p.ax == 0 && p.ay == 0) || (p.bx == 0 && p.by == 0)) {  // a zero character box draws nothing
    // LayoutText takes the engine lock itself, so this call has to come before the lock is taken
    // below; the mutex is not recursive.
    if (layout) LayoutText(f, p, text, n, nullptr, layout);
    return;
  }
  // Holds the glyphs alive after the lock is released. The plain pointers in draw depend on it,
  // since another thread may clear the cache meanwhile.
  std::vector<std::pair<Resolved, std::shared_ptr<const Glyph>>> glyphs;
  std::vector<std::unique_ptr<Glyph>> big;  // rendered now, clipped to what can be seen
  std::vector<const Glyph*> draw(n, nullptr);
  Transform t = MakeTransform(f, p);
  double ulPos = 0, ulSize = 0, soPos = 0, soSize = 0;
  {
    std::lock_guard g(e.lock);
    Layout(e, f, p, text, n, nullptr, &lay, &glyphs);
    RECTL vis = RectIntersect(clip.Bounds(), RECTL{0, 0, s.Width(), s.Height()});
    for (size_t i = 0; i < n; ++i) {
      auto& [r, gl] = glyphs[i];
      if (!gl) continue;
      if (!gl->big) {
        draw[i] = gl.get();
        continue;
      }
      // Must round exactly as the drawing loop below does, because the cut bitmap is placed
      // relative to this pixel.
      int ox = int(std::lround(x + lay.x[i])), oy = int(std::lround(y + lay.y[i]));
      // One pixel more each side, so hollow characters get no false edge at the cut.
      RECTL gr{ox + gl->left, oy + gl->top - gl->rows, ox + gl->left + gl->width, oy + gl->top};
      RECTL cut = RectIntersect(gr, RECTL{vis.xLeft - 1, vis.yBottom - 1, vis.xRight + 1, vis.yTop + 1});
      double ax, ay;
      // The outline is loaded again because the face's slot keeps only the last glyph, and layout
      // has since gone through the rest of the text.
      if (RectEmpty(cut) || !LoadOutline(*r.of, r.key, &ax, &ay)) continue;
      auto bg = std::make_unique<Glyph>();
      RenderBox(e, &r.of->ft->glyph->outline, cut.xLeft - ox, cut.yBottom - oy, cut.xRight - ox, cut.yTop - oy,
                r.key.sim & 2, bg.get());
      draw[i] = bg.get();
      // Moving the unique_ptr does not move the glyph, so the pointer just put in draw stays good.
      big.push_back(std::move(bg));
    }
    if (OpenFace* of = Open(e, f.face ? f.face : DefaultFace())) {
      double k = t.ey / of->m.upem;
      // Lines are at least one pixel thick, however small the text.
      ulPos = of->m.underlinePos * k, ulSize = std::max(1.0, of->m.underlineSize * k);
      soPos = of->m.strikePos * k, soSize = std::max(1.0, of->m.strikeSize * k);
    }
  }
  if (mix == FM_DEFAULT) mix = FM_OVERPAINT;
  auto quad = [&](double lo, double hi, uint32_t px, LONG mx) {
    // A band between heights lo and hi above the baseline, along the whole text.
    double ux = t.m[1], uy = t.m[3], ex = lay.x.back(), ey = lay.y.back();
    double pts[4][2] = {{x + lo * ux, y + lo * uy}, {x + ex + lo * ux, y + ey + lo * uy},
                        {x + ex + hi * ux, y + ey + hi * uy}, {x + hi * ux, y + hi * uy}};
    FillConvex(s, clip, pts, 4, px, mx);
  };
  // The background goes first, or it would cover the characters. It overpaints whatever the
  // foreground mix is.
  if (backPixel) {
    const auto& c = lay.corner;
    double pts[4][2] = {{x + c[TXTBOX_BOTTOMLEFT][0], y + c[TXTBOX_BOTTOMLEFT][1]},
                        {x + c[TXTBOX_BOTTOMRIGHT][0], y + c[TXTBOX_BOTTOMRIGHT][1]},
                        {x + c[TXTBOX_TOPRIGHT][0], y + c[TXTBOX_TOPRIGHT][1]},
                        {x + c[TXTBOX_TOPLEFT][0], y + c[TXTBOX_TOPLEFT][1]}};
    FillConvex(s, clip, pts, 4, *backPixel, FM_OVERPAINT);
  }
  for (size_t i = 0; i < n; ++i) {
    if (!draw[i]) continue;
    int ox = int(std::lround(x + lay.x[i])), oy = int(std::lround(y + lay.y[i]));
    Blit(s, clip, *draw[i], ox, oy, pixel, mix);
  }
  // ulPos is measured downwards, so it is negated: position 2 and size 1 give a band from -2.5 to
  // -1.5. The strikeout position is already measured upwards.
  if (f.underscore) quad(-ulPos - ulSize / 2, -ulPos + ulSize / 2, pixel, mix);
  if (f.strikeout) quad(soPos - soSize / 2, soPos + soSize / 2, pixel, mix);
  // Moved out last, as the loop and both lines above still read lay.
  if (layout) *layout = std::move(lay);
}

void QueryFontMetrics(const Font& f, const Placement& p, FONTMETRICS* fm) {
  *fm = FONTMETRICS{};
  Engine& e = Eng();
  std::lock_guard g(e.lock);
  const FaceInfo* face = f.face ? f.face : DefaultFace();
  // Without a face the metrics stay all zero; if the face is known but cannot be opened, only the
  // names and the code page are filled in.
  if (!face) return;
  std::snprintf(fm->szFamilyname, FACESIZE, "%s", face->family.c_str());
  std::snprintf(fm->szFacename, FACESIZE, "%s", face->face.c_str());
  fm->usCodePage = f.codePage;
  OpenFace* of = Open(e, face);
  if (!of) return;
  const FaceMetrics& m = of->m;
  double ey = std::hypot(p.bx, p.by), ex = std::hypot(p.ax, p.ay);
  // Heights and widths scale separately, so a box 10 wide and 20 high gives half the scale across
  // that it gives upwards.
  double ky = ey / m.upem, kx = ex / m.upem;
  auto R = [](double v) { return LONG(std::lround(v)); };
  fm->lEmHeight = R(ey);
  fm->lXHeight = R(m.xHeight * ky);
  fm->lMaxAscender = R(m.ascender * ky);
  fm->lMaxDescender = R(m.descender * ky);
  fm->lLowerCaseAscent = R(m.lowerAscent * ky);
  fm->lLowerCaseDescent = R(m.lowerDescent * ky);
  fm->lMaxBaselineExt = fm->lMaxAscender + fm->lMaxDescender;
  fm->lInternalLeading = std::max<LONG>(0, fm->lMaxBaselineExt - fm->lEmHeight);
  // ReadMetrics has already shared the line gap out between ascender and descender, so this comes
  // to zero.
  fm->lExternalLeading = std::max<LONG>(0, R((m.height - m.ascender - m.descender) * ky));
  // The extra pixel matches the least widening of the simulated bold.
  fm->lAveCharWidth = std::max<LONG>(1, R(m.aveWidth * kx + (f.bold ? 1 : 0)));
  fm->lMaxCharInc = R(m.maxAdvance * kx + (f.bold ? 1 : 0));
  fm->lEmInc = R(ex);
  // Simulated bold lifts a face of class 5 or less to 7; a heavier face keeps its own class. The
  // selection flags below read the result, so this has to come first.
  fm->usWeightClass = f.bold && face->weightClass <= 5 ? 7 : face->weightClass;
  fm->usWidthClass = face->widthClass;
  fm->sXDeviceRes = fm->sYDeviceRes = kFontDpi;
  fm->sFirstChar = 1;
  fm->sLastChar = 254;
  // Counted from sFirstChar, which is 1: '?' is 63 and is stored as 62.
  fm->sDefaultChar = '?' - 1;
  fm->sBreakChar = ' ' - 1;
  // In tenths of a point, 720 to the inch, clamped to what a SHORT holds.
  fm->sNominalPointSize = SHORT(std::clamp<long>(std::lround(ey * 720.0 / kFontDpi), 1, 32767));
  fm->sMinimumPointSize = 10;
  fm->sMaximumPointSize = 32767;
  fm->fsType = face->fixedPitch ? FM_TYPE_FIXED : 0;
  fm->fsDefn = FM_DEFN_OUTLINE;
  fm->fsSelection = USHORT((face->italic || f.italic ? FM_SEL_ITALIC : 0) | (fm->usWeightClass > 5 ? FM_SEL_BOLD : 0) |
                           (f.underscore ? FM_SEL_UNDERSCORE : 0) | (f.strikeout ? FM_SEL_STRIKEOUT : 0) |
                           (f.hollow ? FM_SEL_OUTLINE : 0));
  fm->lSubscriptXSize = R(m.subX * kx), fm->lSubscriptYSize = R(m.subY * ky);
  fm->lSubscriptXOffset = R(m.subXOff * kx), fm->lSubscriptYOffset = R(m.subYOff * ky);
  fm->lSuperscriptXSize = R(m.supX * kx), fm->lSuperscriptYSize = R(m.supY * ky);
  fm->lSuperscriptXOffset = R(m.supXOff * kx), fm->lSuperscriptYOffset = R(m.supYOff * ky);
  fm->lUnderscoreSize = std::max<LONG>(1, R(m.underlineSize * ky));
  fm->lUnderscorePosition = std::max<LONG>(1, R(m.underlinePos * ky));
  fm->lStrikeoutSize = std::max<LONG>(1, R(m.strikeSize * ky));
  fm->lStrikeoutPosition = R(m.strikePos * ky);
  fm->sFamilyClass = m.familyClass;
  fm->lMatch = face->match;
  fm->panose = m.panose;
}

// The em height of a fixed-size font whose maximum baseline extent is ext pixels.
double EmForBaselineExt(const FaceInfo* face, double ext) {
  Engine& e = Eng();
  std::lock_guard g(e.lock);
  OpenFace* of = Open(e, face ? face : DefaultFace());
  if (!of) return ext;
  // Undoes the scaling in QueryFontMetrics. With 950 above and 250 below in a 1000 unit em, an
  // extent of 24 gives an em of 20. Without an open face the extent itself is returned.
  double total = (of->m.ascender + of->m.descender) / of->m.upem;
  return total > 0 ? ext / total : ext;
}

}  // namespace pm::gpi
