// WC_ENTRYFIELD: a single line of editable text with a text limit, a selection, insert and
// overwrite modes, read-only and unreadable styles, scrolling, and the clipboard.
#include <algorithm>
#include <cstring>

#include "ctl.h"
#include "pm/pmdos.h"
#include "pm/pmipc.h"

// The clipboard comes from the IPC area; without it the field keeps a clipboard of its own.
#pragma weak WinOpenClipbrd
#pragma weak WinEmptyClipbrd
#pragma weak WinSetClipbrdData
#pragma weak WinQueryClipbrdData
#pragma weak WinCloseClipbrd
#pragma weak DosAllocSharedMem

namespace pm::ctl {
namespace {

// Runs an editable line from one Entry per window, with EntryFieldProc turning messages into
// changes of that state. Edits at the selection go through Replace and whole new texts through
// SetText; both apply the limit, invalidate the window and send EN_CHANGE. Cursor moves go through
// MoveCursor, and ShowCursor then picks the first visible character. Paint works the picture out
// afresh from the Entry and leaves the caret's rectangle behind for the blink timer. Notices are
// sent, not posted, so the owner's code runs in the middle of these operations.
constexpr USHORT kDefaultLimit = 32;
constexpr LONG kBorder = 1, kMargin = 2;

// The anchor, cursor and first members are offsets into text, from 0 to its length. Code that
// shortens the text has to bring them back into range, since painting and measuring cut substrings
// with them. The limit is checked when text comes in, so the text can be longer than a limit
// lowered afterwards.
struct Entry {
  std::string text;
  USHORT limit = kDefaultLimit;
  LONG anchor = 0, cursor = 0;  // the selection runs between them; the cursor is the caret
  LONG first = 0;               // first character shown
  bool changed = false;
  bool insert = true;
  bool tracking = false;
  bool caretOn = false;        // the blinking caret's phase while the field has the focus
  RECTL caret{0, 0, 0, 0};     // where it was last drawn
};

LONG SelMin(const Entry* e) { return std::min(e->anchor, e->cursor); }
LONG SelMax(const Entry* e) { return std::max(e->anchor, e->cursor); }
bool ReadOnly(HWND h) { return Style(h) & ES_READONLY; }
void Redraw(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }

// An unreadable field shows one star for each character, so offsets into the real text are equally
// valid in the shown string.
std::string Shown(HWND h, const Entry* e) {
  return (Style(h) & ES_UNREADABLE) ? std::string(e->text.size(), '*') : e->text;
}

RECTL TextArea(HWND h) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  LONG in = (Style(h) & ES_MARGIN) ? kBorder + kMargin : 1;
  // The vertical inset is held to half the height so that a very low field does not turn the
  // rectangle inside out. With ES_MARGIN and a height of 4, the sides lose 3 but top and bottom
  // only 2.
  return Inset(r, in, std::min<LONG>(in, (r.yTop - r.yBottom) / 2));
}

// x of the gap before character i, relative to the text area's left edge with e->first at 0.
LONG GapX(HPS hps, const std::string& shown, LONG first, LONG i) {
  if (i <= first) return 0;
  return TextWidth(hps, std::string_view(shown).substr(size_t(first), size_t(i - first)));
}

// Where the text starts: alignment applies while the whole text fits.
LONG TextOrigin(HWND h, HPS hps, const Entry* e, const RECTL& area) {
  const ULONG style = Style(h);
  // Once the field has scrolled, the text starts at the left edge whatever the alignment.
  // Otherwise, with room for 100 and a text 40 wide, centring starts it 30 in and right alignment
  // 60 in.
  if (e->first > 0 || !(style & (ES_CENTER | ES_RIGHT))) return area.xLeft;
  LONG w = TextWidth(hps, Shown(h, e));
  LONG room = area.xRight - area.xLeft;
  if (w >= room) return area.xLeft;
  return (style & ES_CENTER) ? area.xLeft + (room - w) / 2 : area.xRight - w;
}

void SetFirst(HWND h, Entry* e, LONG first) {
  first = std::clamp<LONG>(first, 0, LONG(e->text.size()));
  // EN_SCROLL goes out only for a real change, so callers can pass the position they want without
  // comparing first.
  if (first == e->first) return;
  e->first = first;
  Redraw(h);
  Notify(h, EN_SCROLL);
}

// Scrolls so that the cursor is inside the text area.
void ShowCursor(HWND h, Entry* e) {
  MeasurePS ps(h);
  RECTL area = TextArea(h);
  // One unit of the width is held back so that a caret at the end of the text still falls inside
  // the area.
  LONG room = std::max<LONG>(area.xRight - area.xLeft - 1, 1);
  std::string shown = Shown(h, e);
  // Starting from the smaller of the two scrolls left at once when the cursor lies before the
  // first visible character. The loop then drops characters from the left until the stretch up to
  // the cursor fits. It ends even in a tiny field, because first stops at the cursor.
  LONG first = std::min(e->first, e->cursor);
  while (first < e->cursor && GapX(ps.hps(), shown, first, e->cursor) > room) ++first;
  SetFirst(h, e, first);
}

LONG CharAt(HWND h, const Entry* e, LONG x) {
  MeasurePS ps(h);
  RECTL area = TextArea(h);
  std::string shown = Shown(h, e);
  LONG origin = TextOrigin(h, ps.hps(), e, area);
  LONG best = e->first, bestDist = LONG(0x7fffffff);
  // Looks for the gap between characters nearest to x, not the character under it. With gaps at 0,
  // 8 and 16, an x of 11 is 3 from the second gap and 5 from the third, so the answer is 1. A tie
  // keeps the left gap, and the loop includes the gap after the last character.
  for (LONG i = e->first; i <= LONG(shown.size()); ++i) {
    LONG d = std::abs(origin + GapX(ps.hps(), shown, e->first, i) - x);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

// The caret blinks at the system's rate while the field has the focus; a move or an edit shows
// it at once and starts the blink over.
void StartCaret(HWND h, Entry* e) {
  e->caretOn = true;
  // Starting a timer that is already running sets its interval anew, which is what begins the
  // blink over.
  WinStartTimer(WinQueryAnchorBlock(h), h, TID_CURSOR, ULONG(WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE)));
}
void StopCaret(HWND h, Entry* e) {
  e->caretOn = false;
  WinStopTimer(WinQueryAnchorBlock(h), h, TID_CURSOR);
}

void MoveCursor(HWND h, Entry* e, LONG to, bool extend) {
  // Callers pass cursor - 1 or cursor + 1 without looking at the ends, and the clamp absorbs the
  // overrun.
  to = std::clamp<LONG>(to, 0, LONG(e->text.size()));
  e->cursor = to;
  // Leaving the anchor behind is what extends the selection; moving it along empties the
  // selection.
  if (!extend) e->anchor = to;
  ShowCursor(h, e);
  if (HasFocus(h)) StartCaret(h, e);
  Redraw(h);
}

// Replaces the selection by ins; typed text that does not fit is refused, other text is cut to fit.
bool Replace(HWND h, Entry* e, std::string ins, bool typed) {
  const LONG lo = SelMin(e), hi = SelMax(e);
  // The number of characters that survive the edit. With 6 characters, 2 of them selected and a
  // limit of 8, keep is 4, so a paste of 6 is cut to 4.
  const size_t keep = e->text.size() - size_t(hi - lo);
  if (keep + ins.size() > e->limit) {
    // The owner may make room (by raising the limit) and answer TRUE.
    BOOL handled = LONGFROMMR(Notify(h, EN_OVERFLOW)) != 0;
    // The owner may have destroyed the field while handling the notice, and WM_DESTROY detaches
    // the Entry, so e must not be touched after that.
    if (!WinIsWindow(0, h)) return false;
    if (!handled || keep + ins.size() > e->limit) {
      // A refused key leaves the text and the selection as they were; OnKey answers the false
      // result with a warning sound.
      if (typed) return false;
      // The text may already exceed a lowered limit, and the unsigned subtraction would then wrap
      // to a huge size. In that case nothing is inserted, though the selection is still removed.
      ins.resize(e->limit > keep ? e->limit - keep : 0);
    }
  }
  // With nothing to remove or insert, the changed flag stays as it is and no EN_CHANGE is sent.
  if (hi == lo && ins.empty()) return false;
  e->text.replace(size_t(lo), size_t(hi - lo), ins);
  e->cursor = e->anchor = lo + LONG(ins.size());
  e->changed = true;
  ShowCursor(h, e);
  if (HasFocus(h)) StartCaret(h, e);
  Redraw(h);
  Notify(h, EN_CHANGE);
  return true;
}

void SetText(HWND h, Entry* e, std::string text) {
  // The same bargain as in Replace: the owner can raise the limit during EN_OVERFLOW and answer
  // TRUE, otherwise the text is cut.
  if (text.size() > e->limit) {
    BOOL handled = LONGFROMMR(Notify(h, EN_OVERFLOW)) != 0;
    if (!WinIsWindow(0, h)) return;
    if (!handled || text.size() > e->limit) text.resize(e->limit);
  }
  e->text = std::move(text);
  e->anchor = e->cursor = 0;
  e->changed = true;
  SetFirst(h, e, 0);
  Redraw(h);
  Notify(h, EN_CHANGE);
}

// ---- Clipboard ----------------------------------------------------------------------------------

std::string& PrivateClipboard() {
  static std::string text;
  return text;
}

void PutClipboard(HWND h, const std::string& s) {
  // An unresolved weak function has a null address, so these tests show whether the clipboard
  // calls can be made at all.
  if (!WinOpenClipbrd || !DosAllocSharedMem) {
    PrivateClipboard() = s;
    return;
  }
  HAB hab = WinQueryAnchorBlock(h);
  if (!WinOpenClipbrd(hab)) return;
  WinEmptyClipbrd(hab);
  PVOID p = nullptr;
  // The memory has to be shared and giveable because the clipboard takes it over for use by other
  // processes. The extra byte carries the terminator that CF_TEXT readers rely on.
  if (DosAllocSharedMem(&p, nullptr, ULONG(s.size() + 1), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) == 0 && p) {
    std::memcpy(p, s.c_str(), s.size() + 1);
    WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(p), CF_TEXT, CFI_POINTER);
  }
  WinCloseClipbrd(hab);
}

bool GetClipboard(HWND h, std::string* out) {
  if (!WinOpenClipbrd) {
    *out = PrivateClipboard();
    return true;
  }
  HAB hab = WinQueryAnchorBlock(h);
  if (!WinOpenClipbrd(hab)) return false;
  const char* p = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
  // The text is copied before the clipboard is closed, as the pointer may not be used after that.
  if (p) *out = p;
  WinCloseClipbrd(hab);
  if (!p) return false;
  // A single-line field takes the first line.
  if (size_t end = out->find_first_of("\r\n"); end != std::string::npos) out->resize(end);
  return true;
}

std::string Selection(const Entry* e) {
  return e->text.substr(size_t(SelMin(e)), size_t(SelMax(e) - SelMin(e)));
}

// ---- Painting -----------------------------------------------------------------------------------

void Paint(HWND h, Entry* e) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  const RECTL& r = p.rect();
  const bool enabled = WinIsWindowEnabled(h), focus = HasFocus(h);
  Fill(hps, r, Background(h, SYSCLR_ENTRYFIELD));
  if (Style(h) & ES_MARGIN) Bevel(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, kBorder);
  RECTL area = TextArea(h);
  // The border is drawn before this clip is set. From here on, text that is too long is cut at the
  // text area instead of running over the edge.
  GpiIntersectClipRectangle(hps, &area);
  std::string shown = Shown(h, e);
  FontMetrics m = Metrics(hps);
  const LONG origin = TextOrigin(h, hps, e, area);
  // Centres the font's height in the area, then steps up to the baseline. For an area 20 high, a
  // height of 13 and a descender of 3, the baseline is 3 + 3 = 6 above the bottom.
  const LONG base = area.yBottom + (area.yTop - area.yBottom - m.height) / 2 + m.descender;
  const LONG fg = enabled ? Foreground(h, SYSCLR_WINDOWTEXT) : SYSCLR_MENUDISABLEDTEXT;
  std::string_view visible = std::string_view(shown).substr(size_t(std::min<LONG>(e->first, LONG(shown.size()))));
  GpiSetColor(hps, fg);
  if (!visible.empty()) {
    POINTL at{origin, base};
    GpiCharStringAt(hps, &at, LONG(visible.size()), visible.data());
  }
  // The visible part of the selection is drawn a second time over the plain text, in highlight
  // colours. Its start is moved up to the first visible character, because GapX answers 0 for
  // anything further left.
  const LONG lo = std::max(SelMin(e), e->first), hi = SelMax(e);
  if (focus && hi > lo) {
    LONG x0 = origin + GapX(hps, shown, e->first, lo), x1 = origin + GapX(hps, shown, e->first, hi);
    Fill(hps, RECTL{x0, base - m.descender, x1, base + m.ascender},
         PresColor(h, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND));
    GpiSetColor(hps, PresColor(h, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND));
    POINTL at{x0, base};
    GpiCharStringAt(hps, &at, hi - lo, shown.data() + lo);
  }
  if (focus && e->cursor >= e->first) {
    LONG x = origin + GapX(hps, shown, e->first, e->cursor);
    // The rectangle is recorded in both phases of the blink, since the timer invalidates it to
    // remove the caret as well as to show it. Overwrite mode makes it 2 wide instead of 1.
    e->caret = RECTL{x, base - m.descender, x + (e->insert ? 1 : 2), base + m.ascender};
    if (e->caretOn) Fill(hps, e->caret, SYSCLR_WINDOWTEXT);
  }
}

// ---- Keyboard -----------------------------------------------------------------------------------

bool OnKey(HWND h, Entry* e, const Key& k) {
  // Answers true when the key is used up, which includes edits refused in a read-only field. On
  // false the procedure passes the key to the default processing.
  const LONG len = LONG(e->text.size());
  if (k.character()) {
    if (ReadOnly(h)) return true;
    // Overwriting is done by selecting the next character and replacing it. In "abc" with the
    // cursor at 1, typing X selects "b" and gives "aXc". One character goes as one comes, so this
    // also works in a field filled to its limit.
    if (!e->insert && SelMin(e) == SelMax(e) && e->cursor < len) e->anchor = e->cursor + 1;
    if (Replace(h, e, std::string(1, char(k.ch)), true)) {
      // The tab is posted, so it is handled after this key is finished. OnKey does not use VK_TAB,
      // which sends it on to the default processing.
      if ((Style(h) & ES_AUTOTAB) && e->text.size() >= e->limit)
        WinPostMsg(h, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_TAB));
    } else {
      WinAlarm(HWND_DESKTOP, WA_WARNING);
    }
    return true;
  }
  if (!k.virt()) return false;
  switch (k.vk) {
    // Without shift, an arrow key first collapses an existing selection to its near end instead of
    // moving by a character.
    case VK_LEFT: MoveCursor(h, e, k.shift() || SelMin(e) == SelMax(e) ? e->cursor - 1 : SelMin(e), k.shift()); return true;
    case VK_RIGHT: MoveCursor(h, e, k.shift() || SelMin(e) == SelMax(e) ? e->cursor + 1 : SelMax(e), k.shift()); return true;
    case VK_HOME: MoveCursor(h, e, 0, k.shift()); return true;
    case VK_END: MoveCursor(h, e, len, k.shift()); return true;
    case VK_BACKSPACE:
      if (ReadOnly(h)) return true;
      if (SelMin(e) == SelMax(e)) {
        if (e->cursor == 0) return true;
        // Deleting a single character is a selection of one replaced by nothing, so Replace does
        // the rest.
        e->anchor = e->cursor - 1;
      }
      Replace(h, e, "", false);
      return true;
    case VK_DELETE:
      if (k.shift()) {
        // Going through the message applies the read-only and unreadable checks made under EM_CUT.
        WinSendMsg(h, EM_CUT, nullptr, nullptr);
        return true;
      }
      if (ReadOnly(h)) return true;
      if (SelMin(e) == SelMax(e)) {
        if (e->cursor >= len) return true;
        e->anchor = e->cursor + 1;
      }
      Replace(h, e, "", false);
      return true;
    case VK_INSERT:
      if (k.shift()) WinSendMsg(h, EM_PASTE, nullptr, nullptr);
      else if (k.ctrl()) WinSendMsg(h, EM_COPY, nullptr, nullptr);
      else {
        e->insert = !e->insert;
        Redraw(h);
        Notify(h, EN_INSERTMODETOGGLE);
      }
      return true;
    default: return false;
  }
}

}  // namespace

MRESULT EXPENTRY EntryFieldProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Entry* e = StateOf<Entry>(h);
  switch (msg) {
    case WM_CREATE: {
      e = AttachState<Entry>(h);
      // A TRUE answer to WM_CREATE abandons the creation of the window.
      if (!e) return MRFROMLONG(TRUE);
      if (const auto* cd = static_cast<const ENTRYFDATA*>(mp1); cd && cd->cb >= sizeof(ENTRYFDATA)) {
        e->limit = cd->cchEditLimit;
        e->anchor = cd->ichMinSel;
        e->cursor = cd->ichMaxSel;
      }
      const auto* cs = static_cast<const CREATESTRUCT*>(mp2);
      if (cs && cs->pszText) {
        e->text = cs->pszText;
        if (e->text.size() > e->limit) e->text.resize(e->limit);
      }
      // The selection was taken from the control data before the text was known, so it is brought
      // into range here.
      e->anchor = std::min<LONG>(e->anchor, LONG(e->text.size()));
      e->cursor = std::min<LONG>(e->cursor, LONG(e->text.size()));
      return nullptr;
    }
    case WM_DESTROY:
      // The timer is stopped before the state goes, so that no further tick is started for a field
      // without an Entry.
      WinStopTimer(WinQueryAnchorBlock(h), h, TID_CURSOR);
      DetachState<Entry>(h);
      return nullptr;
    default: break;
  }
  // Messages can arrive before WM_CREATE or after WM_DESTROY, when there is no state to work on.
  if (!e) return WinDefWindowProc(h, msg, mp1, mp2);

  switch (msg) {
    case WM_PAINT: Paint(h, e); return nullptr;

    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (!wp || !(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(FALSE);
      SetText(h, e, std::string(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0));
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (!wp) return MRFROMLONG(FALSE);
      if (wp->fsStatus & WPM_TEXT) {
        if (wp->pszText && wp->cchText > 0) {
          // Room for the terminator comes off first: a buffer of 5 receives at most 4 characters.
          // The count handed back leaves the terminator out.
          size_t n = std::min<size_t>(e->text.size(), wp->cchText - 1);
          std::memcpy(wp->pszText, e->text.data(), n);
          wp->pszText[n] = 0;
          wp->cchText = ULONG(n);
        }
      } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = ULONG(e->text.size());
      }
      if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
      if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
      return MRFROMLONG(TRUE);
    }

    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (!k.up() && OnKey(h, e, k)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(h, msg, mp1, mp2);
    }

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      // Focus comes first so that MoveCursor finds it in place and starts the caret at the clicked
      // position.
      if (!HasFocus(h)) WinSetFocus(HWND_DESKTOP, h);
      bool shift = SHORT2FROMMP(mp2) & KC_SHIFT;
      MoveCursor(h, e, CharAt(h, e, PointOf(mp1).x), shift);
      // Capture keeps mouse moves coming while the button is held outside the window, so the
      // selection can go on growing.
      WinSetCapture(HWND_DESKTOP, h);
      e->tracking = true;
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      if (e->tracking) MoveCursor(h, e, CharAt(h, e, PointOf(mp1).x), true);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (e->tracking) {
        e->tracking = false;
        WinSetCapture(HWND_DESKTOP, 0);
      }
      return MRFROMLONG(TRUE);

    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) StartCaret(h, e);
      else StopCaret(h, e);
      Redraw(h);
      Notify(h, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return nullptr;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != TID_CURSOR) return WinDefWindowProc(h, msg, mp1, mp2);
      // A tick can still be waiting after the focus has gone; it ends the blink instead of
      // toggling the caret.
      if (!HasFocus(h)) {
        StopCaret(h, e);
      } else {
        e->caretOn = !e->caretOn;
        WinInvalidateRect(h, &e->caret, FALSE);
      }
      return nullptr;

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SIZE:
      Redraw(h);
      return nullptr;

    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);

    case EM_SETTEXTLIMIT:
      e->limit = SHORT1FROMMP(mp1);
      return MRFROMLONG(TRUE);

    case EM_QUERYCHANGED: {
      bool was = e->changed;
      // Asking resets the flag, so each answer covers the time since the previous question.
      e->changed = false;
      return MRFROMLONG(was);
    }

    case EM_QUERYSEL: return MRFROM2SHORT(SelMin(e), SelMax(e));

    case EM_SETSEL: {
      LONG len = LONG(e->text.size());
      // Offsets past the end are pulled back to the length, so a large second value selects
      // everything from the first offset on.
      e->anchor = std::min<LONG>(SHORT1FROMMP(mp1), len);
      e->cursor = std::min<LONG>(SHORT2FROMMP(mp1), len);
      ShowCursor(h, e);
      Redraw(h);
      return MRFROMLONG(TRUE);
    }

    case EM_SETREADONLY: {
      bool was = ReadOnly(h);
      WinSetWindowBits(h, QWL_STYLE, SHORT1FROMMP(mp1) ? ES_READONLY : 0, ES_READONLY);
      return MRFROMLONG(was);
    }
    case EM_QUERYREADONLY: return MRFROMLONG(ReadOnly(h));

    case EM_SETINSERTMODE: {
      bool was = e->insert;
      e->insert = SHORT1FROMMP(mp1) != 0;
      Redraw(h);
      return MRFROMLONG(was);
    }

    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(e->first);
    case EM_SETFIRSTCHAR: SetFirst(h, e, SHORT1FROMMP(mp1)); return MRFROMLONG(TRUE);

    case EM_CLEAR:
      if (!ReadOnly(h) && SelMin(e) != SelMax(e)) Replace(h, e, "", false);
      return MRFROMLONG(TRUE);
    case EM_COPY:
      // An unreadable field does not copy, since the clipboard would receive the real text and not
      // the stars.
      if (SelMin(e) != SelMax(e) && !(Style(h) & ES_UNREADABLE)) PutClipboard(h, Selection(e));
      return MRFROMLONG(TRUE);
    case EM_CUT:
      if (SelMin(e) != SelMax(e) && !ReadOnly(h) && !(Style(h) & ES_UNREADABLE)) {
        PutClipboard(h, Selection(e));
        Replace(h, e, "", false);
      }
      return MRFROMLONG(TRUE);
    case EM_PASTE: {
      std::string text;
      // Pasted text counts as not typed, so what exceeds the limit is cut off instead of the whole
      // paste being refused.
      if (!ReadOnly(h) && GetClipboard(h, &text)) Replace(h, e, text, false);
      return MRFROMLONG(TRUE);
    }

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
