// Shared pieces of the standard controls, and their registration at WinInitialize.
#include "ctl.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "win/window.h"

namespace pm::ctl {

// Gives the control procedures their shared route to the owner, their colours, edge drawing and
// text handling, and hands the class registrations to a registrar object. Colours leave here as
// RGB values or negative system constants, which works because Painter puts its presentation space
// into RGB mode. Edges are built from thin Fill rectangles or single pels. Text layout rests on
// Metrics, which substitutes fixed figures when the font cannot be queried.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM mp2) {
  HWND owner = Owner(hwnd);
  if (!owner) return nullptr;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(Id(hwnd), code), mp2);
}

// QPF_ID2COLORINDEX asks for a value stored in the index form to be converted to RGB, so both
// forms arrive as one LONG. The size test turns away a missing parameter, and the mask drops the
// top byte so that the result is a plain RGB value.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysDefault) {
  LONG rgb = 0;
  ULONG found = 0;
  if (WinQueryPresParam(hwnd, ppRgb, ppIndex, &found, sizeof rgb, &rgb, QPF_ID2COLORINDEX) == sizeof rgb)
    return rgb & 0xffffff;
  return sysDefault;
}
LONG IndexColor(HWND hwnd, LONG index) {
  if (index < 0) return index;  // CLR_ and SYSCLR_ values work in RGB mode as they are
  // The lookup needs a space still in index mode. In a Painter's space the index would already
  // count as an RGB value.
  MeasurePS ps(hwnd);
  LONG rgb = GpiQueryRGBColor(ps.hps(), 0, index);
  return rgb >= 0 ? rgb : SYSCLR_WINDOWTEXT;
}

LONG Foreground(HWND hwnd, LONG sysDefault) {
  return PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, sysDefault);
}
LONG Background(HWND hwnd, LONG sysDefault) {
  return PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, sysDefault);
}

Painter::Painter(HWND hwnd) {
  hps_ = WinBeginPaint(hwnd, 0, nullptr);
  WinQueryWindowRect(hwnd, &rect_);
  if (hps_) GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
}
Painter::~Painter() {
  if (hps_) WinEndPaint(hps_);
}

void Fill(HPS hps, const RECTL& r, LONG color) {
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  RECTL c = r;
  WinFillRect(hps, &c, color);
}

void Bevel(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight, LONG width) {
  for (LONG i = 0; i < width; ++i) {
    // Each pass draws one ring further in. The top row and left column own the two corners where
    // the colours meet: for 0,0,10,10 the bottom row covers x 1 to 9 and the right column y 0 to
    // 8.
    RECTL b = Inset(r, i, i);
    Fill(hps, RECTL{b.xLeft, b.yTop - 1, b.xRight, b.yTop}, topLeft);
    Fill(hps, RECTL{b.xLeft, b.yBottom, b.xLeft + 1, b.yTop}, topLeft);
    Fill(hps, RECTL{b.xLeft + 1, b.yBottom, b.xRight, b.yBottom + 1}, bottomRight);
    Fill(hps, RECTL{b.xRight - 1, b.yBottom, b.xRight, b.yTop - 1}, bottomRight);
  }
}

void Outline(HPS hps, const RECTL& r, LONG color) { Bevel(hps, r, color, color, 1); }

void DottedOutline(HPS hps, const RECTL& r, LONG color) {
  GpiSetColor(hps, color);
  auto dot = [&](LONG x, LONG y) {
    // Parity of the absolute coordinates picks the pels, so a corner visited by both loops gets
    // the same answer twice.
    if ((x + y) % 2 == 0) {
      POINTL p{x, y};
      GpiSetPel(hps, &p);
    }
  };
  for (LONG x = r.xLeft; x < r.xRight; ++x) {
    dot(x, r.yBottom);
    dot(x, r.yTop - 1);
  }
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    dot(r.xLeft, y);
    dot(r.xRight - 1, y);
  }
}

RECTL Inset(const RECTL& r, LONG dx, LONG dy) {
  return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight - dx, r.yTop - dy};
}

FontMetrics Metrics(HPS hps) {
  FONTMETRICS fm{};
  FontMetrics m;
  // The fixed figures add up to a height of 13, so callers still get usable nonzero sizes without
  // a font.
  if (!hps || !GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
    m.ascender = 10;
    m.descender = 3;
    m.aveWidth = 6;
  } else {
    m.ascender = fm.lMaxAscender;
    m.descender = fm.lMaxDescender;
    m.aveWidth = std::max<LONG>(fm.lAveCharWidth, 1);
  }
  m.height = std::max<LONG>(m.ascender + m.descender, 1);
  return m;
}

FontMetrics WindowMetrics(HWND hwnd) {
  MeasurePS ps(hwnd);
  return Metrics(ps.hps());
}

LONG TextWidth(HPS hps, std::string_view text) {
  if (text.empty() || !hps) return 0;
  POINTL box[TXTBOX_COUNT];
  if (!GpiQueryTextBox(hps, LONG(text.size()), text.data(), TXTBOX_COUNT, box)) return LONG(text.size()) * 6;
  // The concatenation point is where a following string would start, so trailing blanks count
  // towards the width.
  return box[TXTBOX_CONCAT].x;
}

std::string StripMnemonic(std::string_view text, LONG* position) {
  std::string out;
  if (position) *position = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // A marker needs a following character other than a tilde, so a lone tilde at the end stays as
    // text. Positions count in the stripped string: "E~xit" gives "Exit" and 1, "A~~B" gives "A~B"
    // and -1. Later markers are removed too, but the first keeps the position.
    if (text[i] == '~' && i + 1 < text.size() && text[i + 1] != '~') {
      if (position && *position < 0) *position = LONG(out.size());
      continue;
    }
    if (text[i] == '~' && i + 1 < text.size()) ++i;  // "~~" is a tilde
    out += text[i];
  }
  return out;
}

bool MatchesMnemonic(std::string_view text, USHORT ch) {
  LONG pos;
  std::string plain = StripMnemonic(text, &pos);
  // The character after a marker is copied to the output, so a position of 0 or more is a valid
  // index into plain. The range check keeps ch within what tolower accepts.
  if (pos < 0 || ch == 0 || ch > 0xff) return false;
  return std::tolower(static_cast<unsigned char>(plain[size_t(pos)])) == std::tolower(ch);
}

LONG DrawTextLine(HPS hps, std::string_view text, RECTL r, LONG color, ULONG dt) {
  return WinDrawText(hps, LONG(text.size()), text.data(), &r, color, 0, dt & ~ULONG(DT_ERASERECT));
}

void DrawTextBlock(HPS hps, std::string_view text, const RECTL& r, LONG color, ULONG dt) {
  if (!(dt & DT_WORDBREAK)) {
    DrawTextLine(hps, text, r, color, dt);
    return;
  }
  FontMetrics m = Metrics(hps);
  RECTL line = r;
  // The last line may hang below the rectangle by the descender. With height 13, descender 3 and a
  // rectangle from 0 to 36, lines start at 36, 23 and 10, and a fourth is refused.
  while (!text.empty() && line.yTop - m.height >= r.yBottom - m.descender) {
    LONG used = DrawTextLine(hps, text, line, color, dt & ~ULONG(DT_VCENTER | DT_BOTTOM));
    // A call that uses up no characters would otherwise repeat forever on the same text.
    if (used <= 0) break;
    text.remove_prefix(std::min<size_t>(size_t(used), text.size()));
    line.yTop -= m.height;
  }
}

std::string WindowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string s(size_t(n) + 1, '\0');
  LONG got = WinQueryWindowText(hwnd, n + 1, s.data());
  s.resize(size_t(std::max<LONG>(got, 0)));
  return s;
}

namespace {

void RegisterControls(HAB hab) {
  WinRegisterClass(hab, WC_BUTTON, ButtonProc, kCtlClassStyle, kCtlWords);
  WinRegisterClass(hab, WC_STATIC, StaticProc, kCtlClassStyle | CS_HITTEST, kCtlWords);
  WinRegisterClass(hab, WC_ENTRYFIELD, EntryFieldProc, kCtlClassStyle, kCtlWords);
  WinRegisterClass(hab, WC_LISTBOX, ListBoxProc, kCtlClassStyle, kCtlWords);
  WinRegisterClass(hab, WC_COMBOBOX, ComboBoxProc, kCtlClassStyle | CS_CLIPCHILDREN, kCtlWords);
  WinRegisterClass(hab, WC_SPINBUTTON, SpinButtonProc, kCtlClassStyle | CS_CLIPCHILDREN, kCtlWords);
  WinRegisterClass(hab, WC_SLIDER, SliderProc, kCtlClassStyle, kCtlWords);
  WinRegisterClass(hab, WC_VALUESET, ValueSetProc, kCtlClassStyle, kCtlWords);
  WinRegisterClass(hab, WC_NOTEBOOK, NotebookProc, kCtlClassStyle | CS_CLIPCHILDREN, kCtlWords);
}

// The constructor runs during static initialization, so linking this object in is enough to hand
// RegisterControls over.
const pm::win::SystemClassRegistrar registrar(RegisterControls);

}  // namespace
}  // namespace pm::ctl
