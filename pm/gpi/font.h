// Outline fonts and text. The installed faces come from fontconfig; the platform's face names
// map onto them; FreeType renders the glyphs without anti-aliasing (one bit per pixel, as the
// platform drew text), and they are cached. Text honours the character box, angle and shear.
//
// Two levels: the font engine below works on a surface with a device clip and needs no lock;
// the PS helpers at the end work on a presentation space with GpiLock held (WinDrawText is
// built on them).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pm/pmgpi.h"
#include "region.h"
#include "surface.h"

namespace pm::gpi {

struct PresSpace;

constexpr int kFontDpi = 96;  // the screen's font resolution: points to pixels

// One installed outline face.
struct FaceInfo {
  std::string file;
  int index = 0;             // face within the file
  std::string family, face;  // as GpiQueryFonts reports them (at most FACESIZE - 1 bytes)
  USHORT weightClass = 5;    // 1 (thin) .. 9 (black); 5 is normal
  USHORT widthClass = 5;     // 1 .. 9; 5 is normal
  bool italic = false;
  bool fixedPitch = false;
  LONG match = 0;            // lMatch: position in Faces() plus 1
};

// The installed faces, sorted by family and then face name (bytes); read once per process.
const std::vector<FaceInfo>& Faces();
// An installed face for a face name: an installed face name (that face), a family name or one of
// the platform's names ("Helv", "System Proportional", "Tms Rmn", "Courier" ...; the family's
// face nearest to bold/italic). nullptr when nothing fits. *exact tells an installed face name.
const FaceInfo* MapFaceName(const std::string& name, bool bold, bool italic, bool* exact);
// The face used when nothing matches (the Helvetica-like sans); nullptr without any fonts.
const FaceInfo* DefaultFace();
// A face name in the form names are compared in (ASCII letters in lower case).
std::string FoldName(std::string name);

// A font: a face and the styles to simulate on it, sized by the character box (scalable) or
// fixed at em pixels (an image font, as the platform's bitmap faces were).
struct Font {
  const FaceInfo* face = nullptr;
  bool scalable = false;
  double em = 13;  // em height of a fixed-size font, in pixels
  bool bold = false, italic = false, hollow = false;  // simulated on the face
  bool underscore = false, strikeout = false;
  USHORT codePage = 850;
};

// FATTRS to a font; *matched false when the default face stands in.
Font FontFromAttrs(const FATTRS& fa, bool* matched);
// A presentation-parameter font: "8.Helv", "10.System Proportional", "12.Tms Rmn.Bold.Italic".
bool FontFromNameSize(const char* text, Font* out);
Font DefaultFont();  // "10.System Proportional"

// How characters sit on the device: the device vectors of one em along the baseline (a) and
// one em up the characters (b). The character box sizes them (negative mirrors), the angle
// turns them, the shear leans b, and the view matrix maps them like any other vector.
struct Placement {
  double ax = 13, ay = 0;
  double bx = 0, by = 13;
};
// The placement of a font under a PS's character attributes (box in world units, 16.16); view
// (optional) maps world to device. Fixed-size fonts keep their size and, in the default
// character mode and mode 1, stay upright.
Placement PlaceFont(const Font& f, SIZEF box, GRADIENTL angle, POINTL shear, LONG charMode,
                    const MATRIXLF* view = nullptr);

// Laid-out text, in device pixels from the start point (the baseline origin), y up.
struct TextLayout {
  std::vector<double> x, y;  // start of each character; one more entry for the end point
  double corner[4][2]{};     // TXTBOX_TOPLEFT, TXTBOX_BOTTOMLEFT, TXTBOX_TOPRIGHT, TXTBOX_BOTTOMRIGHT
};
// increments (optional): the advance of each character along the baseline, in the units of p.
void LayoutText(const Font& f, const Placement& p, const char* text, size_t n, const LONG* increments,
                TextLayout* out);

// Draws n bytes of text with the start point at device (x, y), clipped to clip and the surface,
// in a device pixel with an FM_ mix. backPixel, when given, first fills the text box. layout
// (optional) receives the layout. The caller holds the surface lock.
void DrawText(Surface& s, const Region& clip, double x, double y, const Font& f, const Placement& p,
              const char* text, size_t n, uint32_t pixel, LONG mix, const uint32_t* backPixel = nullptr,
              TextLayout* layout = nullptr);

// Metrics of the font at the placement's size, in device pixels.
void QueryFontMetrics(const Font& f, const Placement& p, FONTMETRICS* fm);
// The em height of a face whose maximum baseline extent is ext pixels.
double EmForBaselineExt(const FaceInfo* face, double ext);

// ---- Presentation spaces (GpiLock held) ---------------------------------------------------------

struct LogicalFont {
  Font font;
  FATTRS attrs{};
};

// The character attributes and logical fonts of a PS (PresSpace::text).
struct TextState {
  std::map<LONG, LogicalFont> fonts;  // by local id 1..254
  Font defaultFont;                   // lcid 0: the window's font parameter, else the system font
  LONG charSet = LCID_DEFAULT;
  LONG charMode = CM_DEFAULT;
  SIZEF box{};
  GRADIENTL angle{1, 0};
  POINTL shear{0, 1};
};
TextState& PSText(PresSpace* ps);
const Font& PSFont(PresSpace* ps);
// The placement in world units (metrics, text boxes) or on the device (drawing).
Placement PSPlacement(PresSpace* ps, bool device);

struct LineMetrics {
  LONG ascender = 0, descender = 0;  // above and below the baseline
  LONG externalLeading = 0;
  LONG baselineExt = 0;              // ascender + descender
  LONG aveCharWidth = 0;
  LONG emHeight = 0;
};
LineMetrics PSLineMetrics(PresSpace* ps);
// Width in world units of n bytes of text in the PS's font; positions (optional) receives the
// offset of each character and of the end (n + 1 values).
LONG PSTextWidth(PresSpace* ps, const char* text, size_t n, std::vector<LONG>* positions = nullptr);
// Draws text with its baseline start at world point pt in colour rgb (0x00RRGGBB) with the PS's
// mix, clipped to the PS and, when given, to clipWorld (half-open, world units of a PS without
// a rotating view). Leaves the current position. The caller does not hold the surface lock.
void PSDrawString(PresSpace* ps, POINTL pt, const char* text, size_t n, uint32_t rgb, const RECTL* clipWorld);

}  // namespace pm::gpi
