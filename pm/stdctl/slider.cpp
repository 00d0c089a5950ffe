// WC_SLIDER: a shaft with an arm that moves between the increments of its primary scale, tick
// marks and scale texts at the increments, optional arrow buttons, a ribbon strip and detents.
// Positions are kept in pixels along the arm's travel; increments are derived from them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ctl.h"

namespace pm::ctl {
namespace {

// The pixel is on the same scale as Slider::arm: 0 is the home end of the travel, whichever way
// the shaft runs.
struct Detent {
  ULONG id;
  LONG pixel;
};

// State of one slider window. Zero sizes and negative shaft positions stand for defaults that
// Measure resolves afresh on each call; no derived geometry is stored here, so a changed field
// counts from the next message on.
struct Slider {
  // Index 0 is the first scale, 1 the second; Primary picks the one in use.
  USHORT incr[2] = {2, 2}, spacing[2] = {0, 0};
  LONG arm = 0;  // pixels from the home end of the travel
  // Indexed by increment number and sized once, in Create. A size of 0 means no tick is drawn
  // there.
  std::vector<USHORT> ticks;
  std::vector<std::string> texts;
  std::vector<Detent> detents;
  // Only ever counts up, so the id of a removed detent is not handed out again by the increment in
  // AddDetent.
  ULONG nextDetent = 1;
  LONG shaftLen = 0, shaftBreadth = 0;  // 0: from the window
  LONG shaftX = -1, shaftY = -1;        // -1: placed by the style
  LONG armLen = 0, armBreadth = 0;
  bool dragging = false;
  LONG grab = 0;  // pointer offset from the arm's centre while dragging
};

constexpr LONG kMargin = 2, kDefaultShaft = 8, kDefaultArmLen = 10;

bool Vertical(HWND h) { return Style(h) & SLS_VERTICAL; }
int Primary(HWND h) { return (Style(h) & SLS_PRIMARYSCALE2) ? 1 : 0; }
// At least 1, so callers can use the result minus 1 as an upper bound without going negative.
LONG Increments(HWND h, const Slider* s) { return std::max<LONG>(s->incr[Primary(h)], 1); }

// One measurement of the slider in terms of "along" and "across" the shaft, so the rest of the
// code needs few separate cases for vertical sliders. Box turns such coordinates back into window
// coordinates.
struct Geometry {
  bool vert = false, reversed = false;
  LONG along0 = 0, len = 0;       // the shaft along its axis
  LONG across0 = 0, breadth = 0;  // and across it
  LONG armLen = 0, armBreadth = 0;
  LONG range = 0;  // the arm's travel in pixels
  bool buttons = false;
  LONG btnAlong0 = 0, btnSize = 0;  // two buttons side by side: decrease, then increase
  LONG W = 0, H = 0;
};

// Maps along/across coordinates to a window rectangle.
RECTL Box(const Geometry& g, LONG a0, LONG a1, LONG c0, LONG c1) {
  // A vertical slider swaps the pairs: along 10 to 30 and across 4 to 12 becomes x 4 to 12, y 10
  // to 30.
  return g.vert ? RECTL{c0, a0, c1, a1} : RECTL{a0, c0, a1, c1};
}

// Works out the layout from style, window size and the overrides in Slider. Passing a size
// replaces the window's own, which lets Size rebuild the geometry that was valid before a resize.
Geometry Measure(HWND h, const Slider* s, const SIZEL* size = nullptr) {
  Geometry g;
  RECTL r;
  WinQueryWindowRect(h, &r);
  if (size) r = RECTL{0, 0, size->cx, size->cy};
  const ULONG style = Style(h);
  g.vert = Vertical(h);
  g.reversed = style & SLS_HOMETOP;
  g.W = r.xRight;
  g.H = r.yTop;
  const LONG along = g.vert ? g.H : g.W, across = g.vert ? g.W : g.H;
  g.breadth = s->shaftBreadth ? s->shaftBreadth : kDefaultShaft;
  g.armLen = s->armLen ? s->armLen : kDefaultArmLen;
  // The arm stands out 8 pixels beyond the shaft in total unless the window is too narrow: the
  // default shaft of 8 gives 16, but only 12 in a window 12 across.
  g.armBreadth = s->armBreadth ? s->armBreadth : std::min<LONG>(g.breadth + 8, std::max<LONG>(across, 1));
  g.buttons = style & (SLS_BUTTONSLEFT | SLS_BUTTONSRIGHT);
  // A quarter of the length at most, so the pair leaves room for the shaft: in a window 40 long
  // and with an arm breadth of 16, each button is 10 and the two take 20.
  g.btnSize = g.buttons ? std::min<LONG>(g.armBreadth, std::max<LONG>(along / 4, 1)) : 0;
  LONG start = kMargin, end = along - kMargin;
  if (g.buttons) {
    if (style & SLS_BUTTONSLEFT) {
      g.btnAlong0 = start;
      // The shaft gives up the room of both buttons and a gap. With buttons of 16, start goes from
      // 2 to 36.
      start += 2 * g.btnSize + kMargin;
    } else {
      g.btnAlong0 = end - 2 * g.btnSize;
      end -= 2 * g.btnSize + kMargin;
    }
  }
  const int p = Primary(h);
  const LONG n = Increments(h, s);
  // A given spacing outranks a given shaft length. Adding the arm's length makes the travel an
  // exact multiple of the spacing: spacing 10, 5 increments and an arm of 10 give a shaft of 50
  // and a travel of 40, so increments lie exactly 10 apart.
  if (s->spacing[p] && n > 1) g.len = s->spacing[p] * (n - 1) + g.armLen;
  else g.len = s->shaftLen ? s->shaftLen : std::max<LONG>(end - start, g.armLen);
  // shaftX alone decides whether the explicit position applies, for both coordinates and both
  // orientations.
  g.along0 = s->shaftX >= 0 ? (g.vert ? s->shaftY : s->shaftX) : start;
  // The arm stays within the shaft, so its own length is lost to the travel. The result can be 0,
  // which IncrementOfPixel has to allow for.
  g.range = std::max<LONG>(g.len - g.armLen, 0);
  // Against an edge, it is the wider arm and not the shaft that keeps the margin. With 40 across,
  // shaft 8 and arm 16, across0 is 26: the shaft's centre is 30 and the arm ends at 38.
  if (s->shaftX >= 0) g.across0 = g.vert ? s->shaftX : s->shaftY;
  else if (style & SLS_TOP) g.across0 = across - kMargin - g.armBreadth / 2 - g.breadth / 2;  // SLS_RIGHT alike
  else if (style & SLS_BOTTOM) g.across0 = kMargin + g.armBreadth / 2 - g.breadth / 2;
  else g.across0 = (across - g.breadth) / 2;
  return g;
}

LONG PixelOfIncrement(HWND h, const Slider* s, const Geometry& g, LONG i) {
  const LONG n = Increments(h, s);
  if (n <= 1) return 0;
  // Rounds down: a travel of 100 with 4 increments gives 0, 33, 66 and 100. The last increment
  // always lands on the end of the travel.
  return g.range * i / (n - 1);
}

// The increment whose own pixel is nearest, so every increment's pixel maps back to it.
LONG IncrementOfPixel(HWND h, const Slider* s, const Geometry& g, LONG px) {
  const LONG n = Increments(h, s);
  // The range test also guards the division below.
  if (n <= 1 || g.range == 0) return 0;
  // The division is only a first guess, as PixelOfIncrement has rounded down. With a travel of 100
  // and 4 increments, pixel 33 gives 33 * 3 / 100 = 0, yet it belongs to increment 1; comparing
  // the distances to both neighbours corrects that.
  const LONG below = std::clamp<LONG>(px * (n - 1) / g.range, 0, n - 1);
  const LONG above = std::min(below + 1, n - 1);
  const LONG dBelow = px - PixelOfIncrement(h, s, g, below), dAbove = PixelOfIncrement(h, s, g, above) - px;
  // A tie goes to the lower increment.
  return dAbove < dBelow ? above : below;
}

// Window coordinate along the axis of the arm's centre at a travel position.
LONG AlongOf(const Geometry& g, LONG px) { return g.along0 + g.armLen / 2 + (g.reversed ? g.range - px : px); }
// The inverse of AlongOf, except that a coordinate beyond either end is held at that end, so a
// pointer dragged past the shaft leaves the arm there.
LONG PixelOfAlong(const Geometry& g, LONG a) {
  LONG px = a - g.along0 - g.armLen / 2;
  if (g.reversed) px = g.range - px;
  return std::clamp<LONG>(px, 0, g.range);
}

RECTL ArmRect(const Geometry& g, LONG px) {
  LONG c = AlongOf(g, px);
  LONG mid = g.across0 + g.breadth / 2;
  // The far edges are the near edges plus the full size, not the centre plus half, so odd sizes
  // lose no pixel: a length of 11 runs from c - 5 to c + 6.
  return Box(g, c - g.armLen / 2, c - g.armLen / 2 + g.armLen, mid - g.armBreadth / 2, mid - g.armBreadth / 2 + g.armBreadth);
}

// Moves the arm; the owner hears SLN_CHANGE (or SLN_SLIDERTRACK while dragging) with the increment.
void MoveArm(HWND h, Slider* s, LONG px, USHORT notice) {
  Geometry g = Measure(h, s);
  // Limits the position to the travel as it is now, so callers may pass any pixel.
  px = std::clamp<LONG>(px, 0, g.range);
  if (px != s->arm) {
    s->arm = px;
    WinInvalidateRect(h, nullptr, FALSE);
  }
  // Sent even when the arm did not move, for instance on a step at the end of the scale. Drag does
  // its own test to avoid repeated notices.
  Notify(h, notice, MPFROMLONG(ULONG(IncrementOfPixel(h, s, g, px))));
}

// Steps from the nearest increment, so an arm resting between two ends up on one. With a travel of
// 100 and 4 increments, an arm at 40 counts as increment 1, and a step of +1 takes it to 66.
void StepArm(HWND h, Slider* s, LONG delta) {
  Geometry g = Measure(h, s);
  LONG i = std::clamp<LONG>(IncrementOfPixel(h, s, g, s->arm) + delta, 0, Increments(h, s) - 1);
  MoveArm(h, s, PixelOfIncrement(h, s, g, i), SLN_CHANGE);
}

// The point nearest the shaft of the tick for increment i. It keeps clear of the arm so that the
// arm does not cover ticks as it passes: with the shaft's centre at 20 and an arm of 16, which
// fills 12 to 27, it lies at 29 or at 10.
POINTL TickPoint(HWND h, const Slider* s, const Geometry& g, LONG i) {
  LONG a = AlongOf(g, PixelOfIncrement(h, s, g, i));
  // The primary scale lies above a horizontal shaft (right of a vertical one), the second below.
  LONG c = Primary(h) == 0 ? g.across0 + g.breadth / 2 + g.armBreadth / 2 + 1 : g.across0 + g.breadth / 2 - g.armBreadth / 2 - 2;
  return g.vert ? POINTL{c, a} : POINTL{a, c};
}

void PaintArrowButton(HPS hps, const RECTL& b, bool vert, int dir, LONG fg) {
  Fill(hps, b, SYSCLR_BUTTONMIDDLE);
  Bevel(hps, b, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
  const LONG mx = (b.xLeft + b.xRight) / 2, my = (b.yBottom + b.yTop) / 2;
  // Three strips 1, 3 and 5 pixels wide, starting at the tip. Window y grows upwards, so a
  // positive dir puts the tip at the higher coordinate.
  for (LONG i = 0; i < 3; ++i) {
    if (vert) {
      LONG y = dir > 0 ? my + 1 - i : my - 1 + i;
      Fill(hps, RECTL{mx - i, y, mx + i + 1, y + 1}, fg);
    } else {
      LONG x = dir > 0 ? mx + 1 - i : mx - 1 + i;
      Fill(hps, RECTL{x, my - i, x + 1, my + i + 1}, fg);
    }
  }
}

// The decrement and increment buttons (SLS_BUTTONSLEFT and the like).
void ArrowButtons(const Geometry& g, RECTL* dec, RECTL* inc) {
  // Buttons are centred on the shaft's centre line and so follow it when the shaft is moved across
  // the window.
  const LONG c0 = g.across0 + g.breadth / 2 - g.btnSize / 2;
  *dec = Box(g, g.btnAlong0, g.btnAlong0 + g.btnSize, c0, c0 + g.btnSize);
  *inc = Box(g, g.btnAlong0 + g.btnSize, g.btnAlong0 + 2 * g.btnSize, c0, c0 + g.btnSize);
}

void Paint(HWND h, const Slider* s) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  Geometry g = Measure(h, s);
  const LONG fg = WinIsWindowEnabled(h) ? Foreground(h, SYSCLR_WINDOWSTATICTEXT) : SYSCLR_MENUDISABLEDTEXT;
  Fill(hps, p.rect(), Background(h, SYSCLR_DIALOGBACKGROUND));
  RECTL shaft = Box(g, g.along0, g.along0 + g.len, g.across0, g.across0 + g.breadth);
  Fill(hps, shaft, SYSCLR_BUTTONMIDDLE);
  Bevel(hps, shaft, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 1);
  if (Style(h) & SLS_RIBBONSTRIP) {
    // The strip joins the arm's centre to its centre at home. On a reversed slider home has the
    // larger coordinate, hence the min and max below.
    LONG from = AlongOf(g, 0), to = AlongOf(g, s->arm);
    LONG mid = g.across0 + g.breadth / 2;
    Fill(hps, Box(g, std::min(from, to), std::max(from, to), mid - 1, mid + 2), SYSCLR_BUTTONDARK);
  }
  FontMetrics m = Metrics(hps);
  for (LONG i = 0; i < LONG(s->ticks.size()); ++i) {
    POINTL t = TickPoint(h, s, g, i);
    LONG size = s->ticks[size_t(i)];
    const bool outward = Primary(h) == 0;
    // An increment may have a text without a tick; the text then sits 2 pixels from the tick
    // point.
    if (size) {
      // Ticks grow away from the shaft. On the second scale t is therefore the far end of the
      // rectangle: a size of 5 at y = 10 fills 6 to 10.
      RECTL tick = g.vert ? RECTL{outward ? t.x : t.x - size + 1, t.y, outward ? t.x + size : t.x + 1, t.y + 1}
                          : RECTL{t.x, outward ? t.y : t.y - size + 1, t.x + 1, outward ? t.y + size : t.y + 1};
      Fill(hps, tick, fg);
    }
    if (i < LONG(s->texts.size()) && !s->texts[size_t(i)].empty()) {
      const std::string& text = s->texts[size_t(i)];
      LONG w = TextWidth(hps, text);
      LONG gap = size + 2;
      // Each text is centred on its tick along the shaft and placed beyond the tick's end across
      // it.
      RECTL tr = g.vert ? RECTL{outward ? t.x + gap : t.x - gap - w, t.y - m.height / 2, outward ? t.x + gap + w : t.x - gap,
                                t.y - m.height / 2 + m.height}
                        : RECTL{t.x - w / 2, outward ? t.y + gap : t.y - gap - m.height, t.x - w / 2 + w + 1,
                                outward ? t.y + gap + m.height : t.y - gap};
      DrawTextLine(hps, text, tr, fg, DT_LEFT | DT_BOTTOM);
    }
  }
  for (const Detent& d : s->detents) {
    // Only the coordinate across the shaft is taken from this point; the place along it comes from
    // the detent's own pixel.
    POINTL t = TickPoint(h, s, g, 0);
    LONG a = AlongOf(g, d.pixel);
    Fill(hps, g.vert ? RECTL{t.x, a, t.x + 3, a + 1} : RECTL{a, t.y, a + 1, t.y + 3}, fg);
  }
  if (g.buttons) {
    RECTL dec, inc;
    ArrowButtons(g, &dec, &inc);
    PaintArrowButton(hps, dec, g.vert, -1, fg);
    PaintArrowButton(hps, inc, g.vert, 1, fg);
  }
  // Painted last so that it covers the shaft and the end of the ribbon strip.
  RECTL arm = ArmRect(g, s->arm);
  Fill(hps, arm, SYSCLR_BUTTONMIDDLE);
  Outline(hps, arm, SYSCLR_BUTTONDARK);
  Bevel(hps, Inset(arm, 1, 1), SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
  if (HasFocus(h)) DottedOutline(hps, Inset(arm, 2, 2), SYSCLR_BUTTONDARK);
}

// Returns false for keys it has no use for, and SliderProc then gives them to the default
// procedure.
bool OnKey(HWND h, Slider* s, const Key& k) {
  if (!k.virt()) return false;
  const bool vert = Vertical(h), rev = Style(h) & SLS_HOMETOP;
  LONG dir = 0;
  switch (k.vk) {
    case VK_LEFT: dir = vert ? 0 : -1; break;
    case VK_RIGHT: dir = vert ? 0 : 1; break;
    case VK_DOWN: dir = vert ? -1 : 0; break;
    case VK_UP: dir = vert ? 1 : 0; break;
    // Home and End mean ends of the window axis, not of the scale: Home goes to the left or bottom
    // end, which on a reversed slider is the full travel.
    case VK_HOME: MoveArm(h, s, rev ? Measure(h, s).range : 0, SLN_CHANGE); return true;
    case VK_END: MoveArm(h, s, rev ? 0 : Measure(h, s).range, SLN_CHANGE); return true;
    default: return false;
  }
  // Arrow keys across the shaft's axis are left unused.
  if (!dir) return false;
  // The keys follow the direction on screen, so on a reversed slider Up or Right lowers the
  // increment.
  StepArm(h, s, rev ? -dir : dir);
  return true;
}

// ---- Messages -----------------------------------------------------------------------------------

bool Create(HWND h, const SLDCDATA* cd, const CREATESTRUCT* cs) {
  Slider* s = AttachState<Slider>(h);
  if (!s) return false;
  // Without usable control data both scales keep their default of 2 increments.
  if (cd && cd->cbSize >= sizeof(SLDCDATA)) {
    s->incr[0] = std::max<USHORT>(cd->usScale1Increments, 1);
    s->spacing[0] = cd->usScale1Spacing;
    s->incr[1] = std::max<USHORT>(cd->usScale2Increments, 1);
    s->spacing[1] = cd->usScale2Spacing;
  }
  const int p = (cs->flStyle & SLS_PRIMARYSCALE2) ? 1 : 0;
  // Ticks and texts exist for the primary scale only. Their sizes are the bounds that later
  // messages are checked against.
  s->ticks.assign(s->incr[p], 0);
  s->texts.assign(s->incr[p], std::string());
  return true;
}

bool SetArmPosition(HWND h, Slider* s, USHORT kind, LONG v) {
  Geometry g = Measure(h, s);
  LONG px;
  if (kind == SMA_INCREMENTVALUE) {
    // An increment out of range is refused, while a pixel position out of range is clamped.
    if (v < 0 || v >= Increments(h, s)) return false;
    px = PixelOfIncrement(h, s, g, v);
  } else {
    px = std::clamp<LONG>(v, 0, g.range);
    // Going to the increment and back moves the pixel onto it: with a travel of 100 and 4
    // increments, 40 becomes 33.
    if (Style(h) & SLS_SNAPTOINCREMENT) px = PixelOfIncrement(h, s, g, IncrementOfPixel(h, s, g, px));
  }
  MoveArm(h, s, px, SLN_CHANGE);
  return true;
}

bool SetInfo(HWND h, Slider* s, USHORT attr, USHORT kind, MPARAM mp2) {
  switch (attr) {
    // Returns at once because MoveArm does its own repainting; the other attributes share the
    // repaint at the end.
    case SMA_SLIDERARMPOSITION: return SetArmPosition(h, s, kind, LONG(LONGFROMMP(mp2)));
    case SMA_SHAFTDIMENSIONS:
      // A zero in either half brings back the default for that dimension, here and for the arm.
      s->shaftLen = SHORT1FROMMP(mp2);
      s->shaftBreadth = SHORT2FROMMP(mp2);
      break;
    case SMA_SHAFTPOSITION:
      // The cast to SHORT keeps the sign, so -1 can be sent to return the shaft to the place its
      // style gives it.
      s->shaftX = SHORT(SHORT1FROMMP(mp2));
      s->shaftY = SHORT(SHORT2FROMMP(mp2));
      break;
    case SMA_SLIDERARMDIMENSIONS:
      s->armLen = SHORT1FROMMP(mp2);
      s->armBreadth = SHORT2FROMMP(mp2);
      break;
    default: return false;
  }
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

// Answers come from Measure, so defaults are reported as the sizes actually in use and not as the
// stored zeros.
MRESULT QueryInfo(HWND h, Slider* s, USHORT attr, USHORT kind) {
  Geometry g = Measure(h, s);
  switch (attr) {
    case SMA_SLIDERARMPOSITION:
      if (kind == SMA_INCREMENTVALUE) return MRFROMLONG(ULONG(IncrementOfPixel(h, s, g, s->arm)));
      // Arm position in the low word, length of the travel in the high word.
      return MRFROM2SHORT(s->arm, g.range);
    case SMA_SHAFTDIMENSIONS: return MRFROM2SHORT(g.len, g.breadth);
    case SMA_SHAFTPOSITION: {
      RECTL shaft = Box(g, g.along0, g.along0 + g.len, g.across0, g.across0 + g.breadth);
      // The lower left corner in window coordinates, whatever the orientation.
      return MRFROM2SHORT(shaft.xLeft, shaft.yBottom);
    }
    case SMA_SLIDERARMDIMENSIONS: return MRFROM2SHORT(g.armLen, g.armBreadth);
    default: return nullptr;
  }
}

bool SetTickSize(HWND h, Slider* s, USHORT which, USHORT size) {
  // The value for all ticks is tested first, before which is taken as an index.
  if (which == SMA_SETALLTICKS) std::fill(s->ticks.begin(), s->ticks.end(), size);
  else if (which < s->ticks.size()) s->ticks[which] = size;
  else return false;
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

MRESULT QueryTickPos(HWND h, Slider* s, USHORT which) {
  if (which >= Increments(h, s)) return nullptr;
  POINTL t = TickPoint(h, s, Measure(h, s), which);
  return MRFROM2SHORT(t.x, t.y);
}

bool SetScaleText(HWND h, Slider* s, USHORT which, const char* text) {
  if (which >= s->texts.size()) return false;
  // A null pointer clears the text; Paint skips empty ones.
  s->texts[which] = text ? text : "";
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

LONG QueryScaleText(const Slider* s, USHORT which, USHORT cch, char* out) {
  if (which >= s->texts.size()) return 0;
  const std::string& t = s->texts[which];
  // Without a buffer the answer is the full length, so a caller can size one first. The test for a
  // zero cch also keeps cch - 1 below from wrapping round.
  if (!out || !cch) return LONG(t.size());
  // Leaves room for the terminator, which the returned count excludes: "Hello" with cch 4 gives
  // "Hel" and 3.
  size_t n = std::min<size_t>(t.size(), cch - 1u);
  std::memcpy(out, t.data(), n);
  out[n] = 0;
  return LONG(n);
}

ULONG AddDetent(HWND h, Slider* s, SHORT pixel) {
  Geometry g = Measure(h, s);
  // Clamped to the travel at the time of the call.
  LONG px = std::clamp<LONG>(pixel, 0, g.range);
  s->detents.push_back(Detent{s->nextDetent, px});
  WinInvalidateRect(h, nullptr, FALSE);
  return s->nextDetent++;
}

MRESULT QueryDetentPos(const Slider* s, ULONG id) {
  for (const Detent& d : s->detents)
    if (d.id == id) return MRFROM2SHORT(d.pixel, 0);
  return nullptr;
}

bool RemoveDetent(HWND h, Slider* s, ULONG id) {
  auto it = std::find_if(s->detents.begin(), s->detents.end(), [&](const Detent& d) { return d.id == id; });
  if (it == s->detents.end()) return false;
  // The other detents are unaffected, as lookups go by id and not by position in the vector.
  s->detents.erase(it);
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

// A press on the arm starts a drag; on a button, one increment; on the shaft beside the arm, one
// increment towards the pointer.
void Press(HWND h, Slider* s, POINTL pt) {
  // Comes before the read-only test, so a read-only slider can still take the focus.
  WinSetFocus(HWND_DESKTOP, h);
  if (Style(h) & SLS_READONLY) return;
  Geometry g = Measure(h, s);
  RECTL arm = ArmRect(g, s->arm);
  const LONG along = g.vert ? pt.y : pt.x;
  if (WinPtInRect(0, &arm, &pt)) {
    s->dragging = true;
    // Remembering the offset keeps the arm from jumping to the pointer: with the centre at 50 and
    // a press at 53, moving to 60 puts the centre at 57.
    s->grab = along - AlongOf(g, s->arm);
    // With the capture, moves and the release arrive even when the pointer leaves the window.
    WinSetCapture(HWND_DESKTOP, h);
    return;
  }
  if (g.buttons) {
    RECTL dec, inc;
    ArrowButtons(g, &dec, &inc);
    // Buttons act by their place on screen: the left or lower one moves the arm left or down,
    // which on a reversed slider means a higher increment.
    const LONG sign = g.reversed ? -1 : 1;
    if (WinPtInRect(0, &dec, &pt)) StepArm(h, s, -sign);
    else if (WinPtInRect(0, &inc, &pt)) StepArm(h, s, sign);
    // Ends the press here, so that a button click does not also count as one beside the arm.
    if (WinPtInRect(0, &dec, &pt) || WinPtInRect(0, &inc, &pt)) return;
  }
  LONG c = AlongOf(g, s->arm);
  // Beyond the centre means forwards, unless the slider is reversed. A press level with the centre
  // has no direction and does nothing.
  if (along != c) StepArm(h, s, ((along > c) != g.reversed) ? 1 : -1);
}

void Drag(HWND h, Slider* s, POINTL pt) {
  if (!s->dragging) return;
  Geometry g = Measure(h, s);
  LONG px = PixelOfAlong(g, (g.vert ? pt.y : pt.x) - s->grab);
  // The arm follows pixel by pixel, even with SLS_SNAPTOINCREMENT; snapping waits for Release.
  // Moves that leave the position unchanged send no notice.
  if (px != s->arm) MoveArm(h, s, px, SLN_SLIDERTRACK);
}

void Release(HWND h, Slider* s) {
  if (!s->dragging) return;
  // Cleared before the capture is given up and the owner is told, so messages arriving meanwhile
  // find no drag in progress.
  s->dragging = false;
  WinSetCapture(HWND_DESKTOP, 0);
  Geometry g = Measure(h, s);
  LONG px = s->arm;
  if (Style(h) & SLS_SNAPTOINCREMENT) px = PixelOfIncrement(h, s, g, IncrementOfPixel(h, s, g, px));
  // Gives the owner one final SLN_CHANGE after the tracking notices, even if the arm stays put.
  MoveArm(h, s, px, SLN_CHANGE);
}

// The arm keeps its increment when the travel changes length.
void Size(HWND h, Slider* s, SIZEL old) {
  // The stored pixel only makes sense against the old travel, so the increment is read with the
  // old size. With 4 increments and a travel growing from 100 to 200, an arm at 33 is increment 1
  // and moves to 66.
  LONG i = IncrementOfPixel(h, s, Measure(h, s, &old), s->arm);
  // Set directly and not through MoveArm, so the owner gets no notice of a resize.
  s->arm = PixelOfIncrement(h, s, Measure(h, s), i);
  WinInvalidateRect(h, nullptr, FALSE);
}

}  // namespace

MRESULT EXPENTRY SliderProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Slider* s = StateOf<Slider>(h);
  switch (msg) {
    case WM_CREATE:
      // A nonzero answer to WM_CREATE stops the window from being created, hence TRUE for failure.
      return MRFROMLONG(Create(h, static_cast<const SLDCDATA*>(mp1), static_cast<const CREATESTRUCT*>(mp2)) ? FALSE : TRUE);
    case WM_DESTROY:
      DetachState<Slider>(h);
      return nullptr;
    default: break;
  }
  // Covers messages that arrive before the state is attached or after it is detached.
  if (!s) return WinDefWindowProc(h, msg, mp1, mp2);
  const USHORT lo = SHORT1FROMMP(mp1), hi = SHORT2FROMMP(mp1);

  switch (msg) {
    case WM_PAINT: Paint(h, s); return nullptr;

    case SLM_SETSLIDERINFO: return MRFROMLONG(SetInfo(h, s, lo, hi, mp2));
    case SLM_QUERYSLIDERINFO: return QueryInfo(h, s, lo, hi);
    case SLM_SETTICKSIZE: return MRFROMLONG(SetTickSize(h, s, lo, hi));
    case SLM_QUERYTICKSIZE: return MRFROMSHORT(lo < s->ticks.size() ? s->ticks[lo] : 0);
    case SLM_QUERYTICKPOS: return QueryTickPos(h, s, lo);
    case SLM_SETSCALETEXT: return MRFROMLONG(SetScaleText(h, s, lo, static_cast<const char*>(mp2)));
    case SLM_QUERYSCALETEXT: return MRFROMLONG(QueryScaleText(s, lo, hi, static_cast<char*>(mp2)));
    // The cast keeps the sign, so a negative position is clamped to 0 and not read as a large one.
    case SLM_ADDDETENT: return MRFROMLONG(AddDetent(h, s, SHORT(lo)));
    case SLM_QUERYDETENTPOS: return QueryDetentPos(s, LONGFROMMP(mp1));
    case SLM_REMOVEDETENT: return MRFROMLONG(RemoveDetent(h, s, LONGFROMMP(mp1)));

    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click; treating it alike makes each
    // click count as a step.
    case WM_BUTTON1DBLCLK: Press(h, s, PointOf(mp1)); return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      Drag(h, s, PointOf(mp1));
      return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_BUTTON1UP: Release(h, s); return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const Key k = KeyOf(mp1, mp2);
      // Key releases, and all keys on a read-only slider, go to the default procedure.
      if (!k.up() && !(Style(h) & SLS_READONLY) && OnKey(h, s, k)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(h, msg, mp1, mp2);
    }

    case WM_SETFOCUS:
      // The dotted outline on the arm depends on the focus.
      WinInvalidateRect(h, nullptr, FALSE);
      Notify(h, SHORT1FROMMP(mp2) ? SLN_SETFOCUS : SLN_KILLFOCUS);
      return nullptr;
    // The first parameter of WM_SIZE holds the old size, which is what Size needs.
    case WM_SIZE: Size(h, s, SIZEL{lo, hi}); return nullptr;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
      WinInvalidateRect(h, nullptr, FALSE);
      return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
