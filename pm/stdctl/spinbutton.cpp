// WC_SPINBUTTON: an entry field (class "#6", its child) holding a number within limits or one of an
// array of texts, with up and down arrows on masters. A master's arrows spin whichever of its
// servants has the focus, else the master itself. Values wrap round at the limits.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "ctl.h"

namespace pm::ctl {
namespace {

constexpr ULONG kRepeatTimer = 1;
// Milliseconds. The longer first delay lets a short click make a single step; the fast one applies
// to SPBS_FASTSPIN after a run of repeats.
constexpr ULONG kFirstDelay = 300, kRepeatDelay = 60, kFastDelay = 20;

// State of one spin button. The value is the last accepted one; the field may hold newer or
// invalid text, so SpinBy and SPBM_QUERYVALUE read the field before relying on it.
struct Spin {
  HWND entry = 0;
  // Set on the servant; a master keeps no list and checks this link in Target.
  HWND master = 0;
  LONG lower = 0, upper = 0;
  LONG value = 0;  // the number, or the array index
  std::vector<std::string> array;
  bool isArray = false;
  int pressed = 0;  // +1 up arrow, -1 down arrow held with the mouse
  HWND spinning = 0;  // the spin button the held arrow works
  int repeats = 0;
  // Also the width to which SPBS_PADWITHZEROS fills.
  ULONG textLimit = 0;
};

bool HasArrows(HWND h) { return Style(h) & SPBS_MASTER; }
LONG ArrowWidth() { return WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL); }

std::string Format(HWND h, const Spin* s) {
  // An index outside the array, as with an empty one, shows as an empty field.
  if (s->isArray) return s->value >= 0 && size_t(s->value) < s->array.size() ? s->array[size_t(s->value)] : "";
  std::string text = std::to_string(s->value);
  // Negative numbers are not padded. With a limit of 5, 42 becomes "00042"; the length test keeps
  // the subtraction below from wrapping round.
  if ((Style(h) & SPBS_PADWITHZEROS) && s->value >= 0 && text.size() < s->textLimit)
    text.insert(0, s->textLimit - text.size(), '0');
  return text;
}

// Shows the value; the field's change notice makes the SPBN_CHANGE.
void Show(HWND h, Spin* s) { WinSetWindowText(s->entry, Format(h, s).c_str()); }

// Accepts one decimal number with spaces around it and nothing else: " 12 " passes, "12x" and an
// empty text fail. On failure *out is left alone.
bool ParseNumber(const std::string& text, LONG* out) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  if (!*p) return false;
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  while (end && *end == ' ') ++end;
  // end equals p when no digits were found, and *end is nonzero when something follows the number.
  if (!end || *end || end == p) return false;
  *out = LONG(v);
  return true;
}

// Reads the field: true with the number or index it holds when that is a valid value.
bool ReadField(const Spin* s, LONG* out) {
  std::string text = WindowText(s->entry);
  if (s->isArray) {
    // The text must match exactly; among equal entries the first gives the index.
    for (size_t i = 0; i < s->array.size(); ++i)
      if (s->array[i] == text) {
        *out = LONG(i);
        return true;
      }
    return false;
  }
  LONG v;
  if (!ParseNumber(text, &v) || v < s->lower || v > s->upper) return false;
  *out = v;
  return true;
}

void SpinBy(HWND h, Spin* s, LONG delta) {
  LONG v;
  // Takes over what the user typed, so spinning goes on from there. Invalid text is ignored and
  // the last value is the starting point.
  if (ReadField(s, &v)) s->value = v;
  if (s->isArray) {
    LONG n = LONG(s->array.size());
    // An empty array would make the modulo below divide by zero.
    if (n == 0) return;
    // The remainder of a negative number is negative, so n is added before the second modulo: with
    // 5 texts, index 0 and delta -1 give 4.
    s->value = ((s->value + delta) % n + n) % n;
  } else {
    // 64 bits, as the distance between the limits can exceed a LONG. Both limits count, hence the
    // + 1, and upper is never below lower, so span is at least 1.
    const int64_t span = int64_t(s->upper) - s->lower + 1;
    // Counted from the lower limit: with limits 1 to 10 and value 10, a step of +1 gives 10, which
    // wraps to 0 and so to the value 1.
    int64_t next = int64_t(s->value) + delta - s->lower;
    next = ((next % span) + span) % span;
    s->value = LONG(next + s->lower);
  }
  Show(h, s);
}

// The spin button a master's arrows work: a servant of it that has the focus, else itself.
HWND Target(HWND h) {
  // The focus is held by the entry field, so the spin button in question is its parent.
  HWND f = WinQueryFocus(HWND_DESKTOP);
  HWND spin = f ? WinQueryWindow(f, QW_PARENT) : 0;
  if (spin && spin != h) {
    Spin* other = StateOf<Spin>(spin);
    char cls[8];
    WinQueryClassName(spin, sizeof cls, cls);
    // The parent can be any kind of window, so class, master link and field must all agree before
    // it counts as a servant.
    if (std::string_view(cls) == "#32" && other && other->master == h && other->entry == f) return spin;
  }
  return h;
}

void ArrowStep(HWND target, int dir) {
  Spin* t = StateOf<Spin>(target);
  if (!t) return;
  Notify(target, dir > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
  // The state is fetched again because the owner may have destroyed the window while handling the
  // notice. The notice comes before the value changes.
  if ((t = StateOf<Spin>(target))) SpinBy(target, t, dir);
}

// The arrows: up in the top half of the right column, down in the bottom half.
int ArrowAt(HWND h, POINTL p) {
  if (!HasArrows(h)) return 0;
  RECTL r;
  WinQueryWindowRect(h, &r);
  if (p.x < r.xRight - ArrowWidth() || p.x >= r.xRight || p.y < 0 || p.y >= r.yTop) return 0;
  // Window y grows upwards, so the larger half is the up arrow. Paint divides the column at the
  // same height.
  return p.y >= r.yTop / 2 ? 1 : -1;
}

void Layout(HWND h, Spin* s) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  LONG right = HasArrows(h) ? r.xRight - ArrowWidth() : r.xRight;
  // Leaves one pixel on each side for the border; a window too small for that gives the field a
  // size of 0, not a negative one.
  WinSetWindowPos(s->entry, 0, 1, 1, std::max<LONG>(right - 2, 0), std::max<LONG>(r.yTop - 2, 0), SWP_MOVE | SWP_SIZE);
}

void PaintArrow(HPS hps, const RECTL& b, int dir, bool pressed, LONG fg) {
  Fill(hps, b, SYSCLR_BUTTONMIDDLE);
  // Swapping the light and dark edges makes a held arrow look sunken.
  if (pressed) Bevel(hps, b, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 1);
  else Bevel(hps, b, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
  const LONG midX = (b.xLeft + b.xRight) / 2, midY = (b.yBottom + b.yTop) / 2;
  for (LONG i = 0; i < 3; ++i) {
    LONG y = dir > 0 ? midY + 1 - i : midY - 2 + i;
    Fill(hps, RECTL{midX - i, y, midX + i + 1, y + 1}, fg);
  }
}

void Paint(HWND h, const Spin* s) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  const RECTL& r = p.rect();
  if (!(Style(h) & SPBS_NOBORDER)) Bevel(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 1);
  if (!HasArrows(h)) return;
  const LONG fg = WinIsWindowEnabled(h) ? SYSCLR_MENUTEXT : SYSCLR_MENUDISABLEDTEXT;
  const LONG x0 = r.xRight - ArrowWidth(), mid = r.yTop / 2;
  PaintArrow(hps, RECTL{x0, mid, r.xRight, r.yTop}, 1, s->pressed > 0, fg);
  PaintArrow(hps, RECTL{x0, r.yBottom, r.xRight, mid}, -1, s->pressed < 0, fg);
}

void EndSpin(HWND h, Spin* s) {
  // Lets WM_BUTTON1UP call this without knowing whether an arrow was held.
  if (!s->pressed) return;
  // Saved before the fields are cleared; they are cleared first so that a nested call returns at
  // once.
  HWND target = s->spinning;
  s->pressed = 0;
  s->spinning = 0;
  WinStopTimer(WinQueryAnchorBlock(h), h, kRepeatTimer);
  WinSetCapture(HWND_DESKTOP, 0);
  WinInvalidateRect(h, nullptr, FALSE);
  // The servant may have gone away while the arrow was held.
  if (WinIsWindow(0, target)) Notify(target, SPBN_ENDSPIN);
}

// A numeric-only field takes digits and a leading minus sign only.
MRESULT EXPENTRY NumericEntryProc(HWND e, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) {
    Key k = KeyOf(mp1, mp2);
    // Swallows other characters with a warning sound. A minus sign is let through at any position;
    // if it is misplaced, as in "5-3", ParseNumber refuses the text later.
    if (!k.up() && k.character() && !std::isdigit(k.ch) && k.ch != '-') {
      WinAlarm(HWND_DESKTOP, WA_WARNING);
      return MRFROMLONG(TRUE);
    }
  }
  return EntryFieldProc(e, msg, mp1, mp2);
}

}  // namespace

MRESULT EXPENTRY SpinButtonProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Spin* s = StateOf<Spin>(h);
  switch (msg) {
    case WM_CREATE: {
      s = AttachState<Spin>(h);
      if (!s) return MRFROMLONG(TRUE);
      const auto* cs = static_cast<const CREATESTRUCT*>(mp2);
      const ULONG style = cs->flStyle;
      ULONG limit = 0;
      // Reaching up to pHWXCtlData is enough, so a shorter structure without that last field is
      // accepted.
      if (const auto* cd = static_cast<const SPBCDATA*>(mp1); cd && cd->cbSize >= offsetof(SPBCDATA, pHWXCtlData)) {
        s->lower = cd->lLowerLimit;
        // Raises an upper limit that lies below the lower one, keeping the span in SpinBy
        // positive.
        s->upper = std::max(cd->lUpperLimit, cd->lLowerLimit);
        s->value = s->lower;
        limit = cd->ulTextLimit;
        // Looked up among the parent's children, so the master must already exist; otherwise the
        // link stays empty until SPBM_SETMASTER.
        if (cd->idMasterSpb) s->master = WinWindowFromID(cs->hwndParent, cd->idMasterSpb);
      }
      ULONG es = WS_VISIBLE | ES_AUTOSCROLL | (style & WS_DISABLED);
      if (style & SPBS_READONLY) es |= ES_READONLY;
      // The centre style shares its bits with the right one, so its full mask has to be tested
      // first.
      if ((style & SPBS_JUSTCENTER) == SPBS_JUSTCENTER) es |= ES_CENTER;
      else if (style & SPBS_JUSTRIGHT) es |= ES_RIGHT;
      s->entry = WinCreateWindow(h, WC_ENTRYFIELD, Format(h, s).c_str(), es, 0, 0, 0, 0, h, HWND_TOP, cs->id, nullptr,
                                 nullptr);
      if (!s->entry) return MRFROMLONG(TRUE);
      s->textLimit = limit;
      if (limit) WinSendMsg(s->entry, EM_SETTEXTLIMIT, MPFROMSHORT(limit), nullptr);
      if (style & SPBS_NUMERICONLY) WinSubclassWindow(s->entry, NumericEntryProc);
      return nullptr;
    }
    case WM_DESTROY:
      DetachState<Spin>(h);
      return nullptr;
    default: break;
  }
  if (!s) return WinDefWindowProc(h, msg, mp1, mp2);

  switch (msg) {
    case WM_PAINT: Paint(h, s); return nullptr;
    case WM_SIZE: Layout(h, s); return nullptr;

    case WM_CONTROL: {
      // Only notices from the own field are passed on, each translated to its SPBN counterpart.
      if (HWNDFROMMP(mp2) != s->entry) return nullptr;
      switch (SHORT2FROMMP(mp1)) {
        case EN_CHANGE: Notify(h, SPBN_CHANGE); break;
        case EN_SETFOCUS: Notify(h, SPBN_SETFOCUS); break;
        case EN_KILLFOCUS: Notify(h, SPBN_KILLFOCUS); break;
        default: break;
      }
      return nullptr;
    }

    case WM_CHAR: {
      // The field passes on what it does not use: the arrow keys spin.
      Key k = KeyOf(mp1, mp2);
      if (k.virt() && (k.vk == VK_UP || k.vk == VK_DOWN)) {
        // Holding the key repeats the key-down message, and each one makes a step; the release
        // ends the spin. Keys work this button itself and do not go through Target.
        if (k.up()) Notify(h, SPBN_ENDSPIN);
        else ArrowStep(h, k.vk == VK_UP ? 1 : -1);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(h, msg, mp1, mp2);
    }

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      int dir = ArrowAt(h, PointOf(mp1));
      if (!dir) {
        WinSetFocus(HWND_DESKTOP, s->entry);
        return MRFROMLONG(TRUE);
      }
      // Must come before any focus change, since Target decides by the current focus.
      HWND target = Target(h);
      // A servant being spun keeps the focus. Otherwise the own field takes it, unless the focus
      // is already inside.
      if (target == h && !WinIsChild(WinQueryFocus(HWND_DESKTOP), h)) WinSetFocus(HWND_DESKTOP, s->entry);
      // The pressed state is complete before ArrowStep, whose notices can lead to further messages
      // for this window.
      s->pressed = dir;
      s->spinning = target;
      s->repeats = 0;
      WinSetCapture(HWND_DESKTOP, h);
      WinInvalidateRect(h, nullptr, FALSE);
      ArrowStep(target, dir);
      // The owner may have destroyed the window or ended the spin during the step; only a spin
      // still held gets a timer.
      if ((s = StateOf<Spin>(h)) && s->pressed) WinStartTimer(WinQueryAnchorBlock(h), h, kRepeatTimer, kFirstDelay);
      return MRFROMLONG(TRUE);
    }
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(h, msg, mp1, mp2);
      if (s->pressed && WinIsWindow(0, s->spinning)) {
        ++s->repeats;
        // From the 11th repeat on a fast spinner waits 20 instead of 60, and from the 31st it also
        // moves 10 at a time.
        ULONG next = (Style(h) & SPBS_FASTSPIN) && s->repeats > 10 ? kFastDelay : kRepeatDelay;
        LONG step = (Style(h) & SPBS_FASTSPIN) && s->repeats > 30 ? 10 : 1;
        Notify(s->spinning, s->pressed > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
        // The target's state is fetched after the notice, which may have destroyed it; the own
        // state is fetched again below for the same reason.
        if (Spin* t = StateOf<Spin>(s->spinning)) SpinBy(s->spinning, t, s->pressed * step);
        // Starting the same timer id again replaces its interval, which is how the pace changes.
        if ((s = StateOf<Spin>(h)) && s->pressed) WinStartTimer(WinQueryAnchorBlock(h), h, kRepeatTimer, next);
      }
      return nullptr;
    case WM_BUTTON1UP: EndSpin(h, s); return MRFROMLONG(TRUE);

    case WM_SETFOCUS:
      // The button does not keep the focus but hands it to the field.
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, s->entry);
      return nullptr;

    case WM_ENABLE:
      WinEnableWindow(s->entry, SHORT1FROMMP(mp1));
      WinInvalidateRect(h, nullptr, FALSE);
      return nullptr;

    case WM_SETWINDOWPARAMS:
    // The window text of a spin button is that of its field.
    case WM_QUERYWINDOWPARAMS: return WinSendMsg(s->entry, msg, mp1, mp2);

    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);

    case SPBM_SETLIMITS:
    case SPBM_OVERRIDESETLIMITS: {
      LONG upper = LONG(LONGFROMMP(mp1)), lower = LONG(LONGFROMMP(mp2));
      if (upper < lower) return MRFROMLONG(FALSE);
      const bool wasArray = s->isArray;
      // Setting limits turns a button that held texts into a numeric one.
      s->isArray = false;
      s->array.clear();
      s->lower = lower;
      s->upper = upper;
      LONG v = std::clamp(s->value, lower, upper);
      // SPBM_SETLIMITS pulls the value into the new limits and shows it; the override form leaves
      // value and field as they are. A former array needs showing even with an unchanged number,
      // because the field still holds a text.
      if (msg == SPBM_SETLIMITS && (v != s->value || wasArray)) {
        s->value = v;
        Show(h, s);
      }
      return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS:
      if (auto* up = static_cast<PLONG>(mp1)) *up = s->upper;
      if (auto* lo = static_cast<PLONG>(mp2)) *lo = s->lower;
      return MRFROMLONG(TRUE);

    case SPBM_SETARRAY: {
      const auto* texts = static_cast<const char* const*>(mp1);
      ULONG n = LONGFROMMP(mp2);
      s->array.clear();
      // A null entry becomes an empty text, so the indices still match the caller's array.
      for (ULONG i = 0; texts && i < n; ++i) s->array.emplace_back(texts[i] ? texts[i] : "");
      s->isArray = true;
      s->value = 0;
      Show(h, s);
      return MRFROMLONG(TRUE);
    }

    case SPBM_SETCURRENTVALUE: {
      LONG v = LONG(LONGFROMMP(mp1));
      if (s->isArray) {
        // An index out of range is refused, while a number out of range is clamped.
        if (v < 0 || size_t(v) >= s->array.size()) return MRFROMLONG(FALSE);
      } else {
        v = std::clamp(v, s->lower, s->upper);
      }
      s->value = v;
      // Every set is told to the owner (SPBN_CHANGE), also when the value stays the same.
      Show(h, s);
      return MRFROMLONG(TRUE);
    }

    case SPBM_QUERYVALUE: {
      const USHORT cch = SHORT1FROMMP(mp2), how = SHORT2FROMMP(mp2);
      LONG v = 0;
      const bool valid = ReadField(s, &v);
      // A valid field becomes the current value unless the caller forbids it. An invalid one is
      // replaced by the last value only with SPBQ_ALWAYSUPDATE.
      if (valid && how != SPBQ_DONOTUPDATE) s->value = v;
      if (!valid && how == SPBQ_ALWAYSUPDATE) Show(h, s);
      const LONG answer = valid ? v : s->value;
      if (mp1) {
        // Text is returned only for arrays with a buffer size given. Otherwise mp1 must point to a
        // LONG, which receives the number or, for an array with cch 0, the index.
        if (s->isArray && cch > 0) {
          std::string text = valid ? s->array[size_t(v)] : WindowText(s->entry);
          // Leaves room for the terminator: "Monday" with cch 4 gives "Mon".
          size_t n = std::min<size_t>(text.size(), cch - 1u);
          char* out = static_cast<char*>(mp1);
          text.copy(out, n);
          out[n] = 0;
        } else {
          *static_cast<PLONG>(mp1) = answer;
        }
      }
      // Tells whether the field held a valid value, even if the last value was returned in its
      // place.
      return MRFROMLONG(valid);
    }

    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
      // A count of zero or less spins by one.
      LONG n = std::max<LONG>(LONG(LONGFROMMP(mp1)), 1);
      SpinBy(h, s, msg == SPBM_SPINUP ? n : -n);
      return MRFROMLONG(TRUE);
    }

    case SPBM_SETTEXTLIMIT:
      // Kept here as well because Format pads to it; the text already shown is not padded anew.
      s->textLimit = SHORT1FROMMP(mp1);
      return WinSendMsg(s->entry, EM_SETTEXTLIMIT, mp1, nullptr);

    case SPBM_SETMASTER: {
      HWND m = HWNDFROMMP(mp1);
      // A null handle is accepted and releases the servant from its master.
      if (m && !WinIsWindow(0, m)) return MRFROMLONG(FALSE);
      s->master = m;
      return MRFROMLONG(TRUE);
    }

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
