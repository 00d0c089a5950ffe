// What the standard controls share: their window words, notices to the owner, colours from
// presentation parameters, and the grey three-dimensional drawing in RGB mode.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pm/pm.h"
#include "pm/pmctl.h"
#include "pm/pmstate.h"

namespace pm::ctl {

// Window word 0 (QWL_USER) is the application's; a control keeps its state in the word at 4.
inline constexpr ULONG kCtlWords = 8;
inline constexpr LONG kStateWord = 4;
inline constexpr ULONG kCtlClassStyle = CS_PUBLIC | CS_SIZEREDRAW | CS_SYNCPAINT;

template <class T>
using CtlState = WindowState<T, kStateWord>;
template <class T>
T* StateOf(HWND hwnd) {
  return CtlState<T>::Get(hwnd);
}
template <class T>
T* AttachState(HWND hwnd) {
  return CtlState<T>::Make(hwnd);
}
template <class T>
void DetachState(HWND hwnd) {
  CtlState<T>::Detach(hwnd);
}

inline ULONG Style(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
inline USHORT Id(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
inline HWND Owner(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }
inline bool HasFocus(HWND hwnd) { return WinQueryFocus(HWND_DESKTOP) == hwnd; }

// WM_CONTROL to the owner: MPFROM2SHORT(id, code), mp2 the handle or the notice's data.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM mp2);
inline MRESULT Notify(HWND hwnd, USHORT code) { return Notify(hwnd, code, MPFROMHWND(hwnd)); }

// A colour usable in an RGB-mode presentation space: the RGB value of the presentation
// parameter (either form) when the window or an ancestor has one, else the system colour.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysDefault);
// A colour index (CLR_ or SYSCLR_) as a value for an RGB-mode presentation space.
LONG IndexColor(HWND hwnd, LONG index);
LONG Foreground(HWND hwnd, LONG sysDefault);
LONG Background(HWND hwnd, LONG sysDefault);

// A WM_PAINT session with the colour table in RGB mode.
class Painter {
 public:
  explicit Painter(HWND hwnd);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  HPS hps() const { return hps_; }
  const RECTL& rect() const { return rect_; }  // the whole window
  explicit operator bool() const { return hps_ != 0; }

 private:
  HPS hps_ = 0;
  RECTL rect_{};
};

// A presentation space outside painting, for measuring.
class MeasurePS {
 public:
  explicit MeasurePS(HWND hwnd) : hps_(WinGetPS(hwnd)) {}
  ~MeasurePS() {
    if (hps_) WinReleasePS(hps_);
  }
  MeasurePS(const MeasurePS&) = delete;
  MeasurePS& operator=(const MeasurePS&) = delete;
  HPS hps() const { return hps_; }

 private:
  HPS hps_;
};

void Fill(HPS hps, const RECTL& r, LONG color);
// A border of the given width: the top and left edges in one colour, the bottom and right in the other.
void Bevel(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight, LONG width = 1);
void Outline(HPS hps, const RECTL& r, LONG color);
void DottedOutline(HPS hps, const RECTL& r, LONG color);
RECTL Inset(const RECTL& r, LONG dx, LONG dy);

// Text in the presentation space's font.
struct FontMetrics {
  LONG ascender = 0, descender = 0, height = 0, aveWidth = 0;
};
FontMetrics Metrics(HPS hps);
FontMetrics WindowMetrics(HWND hwnd);
LONG TextWidth(HPS hps, std::string_view text);
// Drawn as WinDrawText draws one line (DT_ alignment, DT_MNEMONIC, DT_WORDBREAK, DT_HALFTONE):
// the number of characters used up, so word-wrapped text is drawn by calling again.
LONG DrawTextLine(HPS hps, std::string_view text, RECTL r, LONG color, ULONG dt);
// Word-wrapped text filling the rectangle from the top (or one centred line without DT_WORDBREAK).
void DrawTextBlock(HPS hps, std::string_view text, const RECTL& r, LONG color, ULONG dt);

// Mnemonics: "~" marks the next character.
std::string StripMnemonic(std::string_view text, LONG* position = nullptr);
bool MatchesMnemonic(std::string_view text, USHORT ch);

std::string WindowText(HWND hwnd);

// Keyboard message fields.
struct Key {
  USHORT flags, vk, ch;
  bool up() const { return flags & KC_KEYUP; }
  bool virt() const { return flags & KC_VIRTUALKEY; }
  bool shift() const { return flags & KC_SHIFT; }
  bool ctrl() const { return flags & KC_CTRL; }
  bool alt() const { return flags & KC_ALT; }
  bool character() const { return (flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && ch >= 0x20 && ch != 0x7f; }
};
inline Key KeyOf(MPARAM mp1, MPARAM mp2) {
  return Key{SHORT1FROMMP(mp1), SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)};
}
// Indexes and LIT_ answers keep their sign whether read as SHORT or as LONG.
inline MRESULT Index(LONG i) { return MRFROMLONG(ULONG(i)); }
inline POINTL PointOf(MPARAM mp1) { return POINTL{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))}; }

// The window procedures of the classes.
MRESULT EXPENTRY ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY EntryFieldProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ListBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ComboBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY SpinButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY SliderProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ValueSetProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY NotebookProc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace pm::ctl
