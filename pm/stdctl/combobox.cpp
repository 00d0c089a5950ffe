// WC_COMBOBOX: an entry field (CBID_EDIT) over a list box (CBID_LIST). Simple boxes show the list
// always; drop-down boxes show it on demand and shrink to the entry field's height while it is
// hidden, keeping the full rectangle the caller gave for when it drops.
#include <algorithm>

#include "ctl.h"

namespace pm::ctl {
namespace {

// Private to the class: check, once focus changes are over, whether the focus left the box.
constexpr ULONG kCheckFocus = 0x0e70;

// State of one combination box, shared by its window procedure and the subclassed entry field,
// which reaches it through its parent. The window's real size may be smaller than the rectangle
// kept here.
struct Combo {
  HWND entry = 0, list = 0;
  // Stays false for simple boxes, because ShowList ignores them; tests for a visible list
  // therefore also ask Drops.
  bool showing = false;
  // The last CBM_HILITE setting, kept to return it as the previous state.
  bool hilite = false;
  LONG fullX = 0, fullY = 0, fullCx = 0, fullCy = 0;  // the caller's rectangle, list included
  // Height of the entry field's strip, set once at creation from the font height plus 6.
  LONG entryCy = 0;
};

ULONG Kind(HWND h) { return Style(h) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST); }
// A box with none of the three style bits counts as a drop-down too.
bool Drops(HWND h) { return !(Kind(h) & CBS_SIMPLE); }
LONG ButtonWidth() { return WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL); }

// Positions the children in the window as it is now.
void Layout(HWND h, Combo* c) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  const LONG cx = r.xRight, cy = r.yTop;
  const LONG entryCx = Drops(h) ? std::max<LONG>(cx - ButtonWidth(), 0) : cx;
  // y grows upward, so the entry field sits at cy - entryCy to stay at the top edge.
  WinSetWindowPos(c->entry, 0, 0, std::max<LONG>(cy - c->entryCy, 0), entryCx, std::min(c->entryCy, cy),
                  SWP_MOVE | SWP_SIZE);
  // The list keeps its full size while hidden (below the shrunk window), so that its top index
  // does not move with the window.
  const bool listShown = !Drops(h) || c->showing;
  const LONG listCy = std::max<LONG>(c->fullCy - c->entryCy, 0);
  // With fullCy 120 and entryCy 20 the list is 100 high. In the open window (cy 120) it starts at
  // y 0, in the closed one (cy 20) at -100, out of sight.
  WinSetWindowPos(c->list, 0, 0, cy - c->entryCy - listCy, cx, listCy,
                  SWP_MOVE | SWP_SIZE | (listShown ? SWP_SHOW : SWP_HIDE));
}

// Gives the window its full rectangle while the list shows, else only the entry field's strip.
void Place(HWND h, Combo* c) {
  LONG cy = !Drops(h) || c->showing ? c->fullCy : std::min(c->entryCy, c->fullCy);
  // Keeps the top edge in place: with fullY 50, fullCy 120 and a strip of 20, the closed window
  // starts at y 150. SWP_NOADJUST keeps WM_ADJUSTWINDOWPOS away, whose handler would store the
  // strip's height as the full height. An open box goes to the top so that siblings do not cover
  // its list.
  WinSetWindowPos(h, c->showing ? HWND_TOP : 0, c->fullX, c->fullY + c->fullCy - cy, c->fullCx, cy,
                  SWP_MOVE | SWP_SIZE | SWP_NOADJUST | (c->showing ? SWP_ZORDER : 0));
  Layout(h, c);
}

void ShowList(HWND h, Combo* c, bool show) {
  if (!Drops(h) || c->showing == show) return;
  // Place and Layout read this flag, so it changes before they run.
  c->showing = show;
  Place(h, c);
  WinInvalidateRect(h, nullptr, FALSE);
  // The owner hears about opening, not about closing.
  if (show) Notify(h, CBN_SHOWLIST);
}

// The list's selection becomes the entry field's text.
void TakeSelection(Combo* c) {
  // Replies carry 16 bits; the SHORT cast turns "no selection" into a negative number.
  LONG i = SHORT(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), nullptr)));
  if (i < 0) return;
  LONG n = SHORT(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), nullptr)));
  // One byte more than the length, for the NUL; a negative length is treated as an empty text.
  std::string text(size_t(std::max<LONG>(n, 0)) + 1, '\0');
  WinSendMsg(c->list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, USHORT(text.size())), text.data());
  WinSetWindowText(c->entry, text.c_str());
  if (Kind(WinQueryWindow(c->entry, QW_PARENT)) & CBS_DROPDOWNLIST)
    WinSendMsg(c->entry, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), nullptr);
}

void MoveSelection(Combo* c, LONG delta) {
  LONG n = LONGFROMMR(WinSendMsg(c->list, LM_QUERYITEMCOUNT, nullptr, nullptr));
  if (n <= 0) return;
  LONG cur = SHORT(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), nullptr)));
  // Without a selection either arrow picks the first item. At the ends the selection stays: item 4
  // of 5 plus 1 is clamped to 4 and nothing is sent. The entry field's text is not set here but by
  // TakeSelection, when LN_SELECT arrives.
  LONG to = std::clamp<LONG>(cur < 0 ? 0 : cur + delta, 0, n - 1);
  if (to != cur) WinSendMsg(c->list, LM_SELECTITEM, MPFROMSHORT(to), MPFROMSHORT(TRUE));
}

// The entry field of a combination box: the keys that work the list, and clicks on a drop-down
// list's selection field.
MRESULT EXPENTRY ComboEntryProc(HWND e, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND h = WinQueryWindow(e, QW_PARENT);
  Combo* c = StateOf<Combo>(h);
  if (c && msg == WM_CHAR) {
    Key k = KeyOf(mp1, mp2);
    if (!k.up() && k.virt()) {
      switch (k.vk) {
        case VK_DOWN:
          // With Alt both arrows toggle the list. In a simple box that does nothing, but the key
          // is still consumed.
          if (k.alt()) ShowList(h, c, !c->showing);
          else MoveSelection(c, 1);
          return MRFROMLONG(TRUE);
        case VK_UP:
          if (k.alt()) ShowList(h, c, !c->showing);
          else MoveSelection(c, -1);
          return MRFROMLONG(TRUE);
        case VK_F4: ShowList(h, c, !c->showing); return MRFROMLONG(TRUE);
        case VK_ESC:
          // Esc is consumed only to close an open list; otherwise it goes on to the entry field.
          if (c->showing) {
            ShowList(h, c, false);
            return MRFROMLONG(TRUE);
          }
          break;
        case VK_ENTER:
        case VK_NEWLINE:
          // The owner is notified whether or not the list is open, and before it closes.
          Notify(h, CBN_ENTER);
          if (c->showing) {
            ShowList(h, c, false);
            return MRFROMLONG(TRUE);
          }
          break;
        default: break;
      }
    }
  }
  // The text of a drop-down list cannot be edited, so a click anywhere on it works like the arrow
  // button. In the other kinds the click goes to the entry field.
  if (c && (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) && (Kind(h) & CBS_DROPDOWNLIST)) {
    WinSetFocus(HWND_DESKTOP, e);
    ShowList(h, c, !c->showing);
    return MRFROMLONG(TRUE);
  }
  return EntryFieldProc(e, msg, mp1, mp2);
}

void Paint(HWND h, const Combo* c) {
  Painter p(h);
  // Only the drop button is drawn here, so a simple box has nothing to paint.
  if (!p || !Drops(h)) return;
  HPS hps = p.hps();
  const RECTL& r = p.rect();
  // Measured from the top edge, because an open window also extends down over the list.
  RECTL b{std::max<LONG>(r.xRight - ButtonWidth(), 0), std::max<LONG>(r.yTop - c->entryCy, 0), r.xRight, r.yTop};
  Fill(hps, b, SYSCLR_BUTTONMIDDLE);
  Outline(hps, b, SYSCLR_BUTTONDARK);
  Bevel(hps, Inset(b, 1, 1), SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
  // A down arrow, row by row.
  const LONG midX = (b.xLeft + b.xRight) / 2, midY = (b.yBottom + b.yTop) / 2;
  const LONG fg = WinIsWindowEnabled(h) ? SYSCLR_MENUTEXT : SYSCLR_MENUDISABLEDTEXT;
  // The rows are 1, 3, 5 and 7 pixels wide from the bottom up, so the tip points down.
  for (LONG i = 0; i < 4; ++i) Fill(hps, RECTL{midX - i, midY - 2 + i, midX + i + 1, midY - 1 + i}, fg);
}

}  // namespace

MRESULT EXPENTRY ComboBoxProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Combo* c = StateOf<Combo>(h);
  switch (msg) {
    case WM_CREATE: {
      c = AttachState<Combo>(h);
      if (!c) return MRFROMLONG(TRUE);
      const auto* cs = static_cast<const CREATESTRUCT*>(mp2);
      // Place needs the rectangle and the strip's height, so they are stored before the children
      // are made.
      c->fullX = cs->x;
      c->fullY = cs->y;
      c->fullCx = cs->cx;
      c->fullCy = cs->cy;
      c->entryCy = WindowMetrics(h).height + 6;
      // Despite its name this holds WS_DISABLED or nothing, and both children inherit it.
      const ULONG enabled = (cs->flStyle & WS_DISABLED);
      ULONG es = WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN | enabled;
      if (Kind(h) & CBS_DROPDOWNLIST) es |= ES_READONLY;
      c->entry = WinCreateWindow(h, WC_ENTRYFIELD, cs->pszText, es, 0, 0, 0, 0, h, HWND_TOP, CBID_EDIT, nullptr, nullptr);
      // Created without WS_VISIBLE; Layout shows it when it should be seen.
      c->list = WinCreateWindow(h, WC_LISTBOX, nullptr, enabled, 0, 0, 0, 0, h, HWND_BOTTOM, CBID_LIST, nullptr, nullptr);
      if (!c->entry || !c->list) return MRFROMLONG(TRUE);
      WinSubclassWindow(c->entry, ComboEntryProc);
      Place(h, c);
      return nullptr;
    }
    case WM_DESTROY:
      DetachState<Combo>(h);
      return nullptr;
    default: break;
  }
  if (!c) return WinDefWindowProc(h, msg, mp1, mp2);

  // List box and entry field messages sent to the box go straight to the child concerned. A
  // private message must lie outside both ranges, or the switch below would not see it.
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_INSERTMULTITEMS) return WinSendMsg(c->list, msg, mp1, mp2);
  if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE) return WinSendMsg(c->entry, msg, mp1, mp2);

  switch (msg) {
    case WM_PAINT: Paint(h, c); return nullptr;

    case WM_ADJUSTWINDOWPOS: {
      // The caller speaks of the full rectangle; a hidden list leaves only the entry's strip.
      auto* swp = static_cast<PSWP>(mp1);
      // Changes of order or visibility alone pass unaltered.
      if (!swp || !(swp->fl & (SWP_SIZE | SWP_MOVE))) return nullptr;
      if (swp->fl & SWP_SIZE) {
        c->fullCx = swp->cx;
        c->fullCy = swp->cy;
      }
      if (swp->fl & SWP_MOVE) {
        c->fullX = swp->x;
        c->fullY = swp->y;
      }
      // A request for y 50 and height 120 on a closed box with a strip of 20 becomes y 150 and
      // height 20, while 50 and 120 stay stored for the next opening.
      LONG cy = !Drops(h) || c->showing ? c->fullCy : std::min(c->entryCy, c->fullCy);
      swp->x = c->fullX;
      swp->y = c->fullY + c->fullCy - cy;
      swp->cx = c->fullCx;
      swp->cy = cy;
      // A new height also changes y, so both flags are set even if the caller asked for one.
      swp->fl |= SWP_MOVE | SWP_SIZE;
      return nullptr;
    }

    case WM_SIZE: Layout(h, c); return nullptr;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (Drops(h)) {
        WinSetFocus(HWND_DESKTOP, c->entry);
        ShowList(h, c, !c->showing);
      }
      return MRFROMLONG(TRUE);

    case WM_SETFOCUS:
      // The box does not keep the focus itself but passes it to the entry field.
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, c->entry);
      return nullptr;

    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if (id == CBID_EDIT) {
        switch (code) {
          case EN_CHANGE: Notify(h, CBN_EFCHANGE); break;
          case EN_SCROLL: Notify(h, CBN_EFSCROLL); break;
          case EN_MEMERROR: Notify(h, CBN_MEMERROR); break;
          // Posted, because the new focus window is not settled while the old one is losing it.
          case EN_KILLFOCUS: WinPostMsg(h, kCheckFocus, nullptr, nullptr); break;
          default: break;
        }
      } else if (id == CBID_LIST) {
        switch (code) {
          case LN_SELECT:
            // The text is set before the owner is told, so an owner that reads it gets the new
            // one.
            TakeSelection(c);
            Notify(h, CBN_LBSELECT);
            break;
          case LN_ENTER:
            // The choice is taken over and the focus is back in the entry field before CBN_ENTER
            // goes out.
            TakeSelection(c);
            ShowList(h, c, false);
            WinSetFocus(HWND_DESKTOP, c->entry);
            Notify(h, CBN_ENTER);
            break;
          case LN_SCROLL: Notify(h, CBN_LBSCROLL); break;
          case LN_KILLFOCUS: WinPostMsg(h, kCheckFocus, nullptr, nullptr); break;
          default: break;
        }
      }
      return nullptr;
    }

    case kCheckFocus: {
      HWND f = WinQueryFocus(HWND_DESKTOP);
      // Moving between the entry field and the list keeps the list open; leaving for any other
      // window closes it.
      if (!f || !WinIsChild(f, h)) ShowList(h, c, false);
      return nullptr;
    }

    case CBM_SHOWLIST: ShowList(h, c, SHORT1FROMMP(mp1) != 0); return MRFROMLONG(TRUE);
    // A simple box reports its list as showing at all times.
    case CBM_ISLISTSHOWING: return MRFROMLONG(!Drops(h) || c->showing);
    case CBM_HILITE: {
      bool was = c->hilite;
      c->hilite = SHORT1FROMMP(mp1) != 0;
      WinSendMsg(c->entry, EM_SETSEL, c->hilite ? MPFROM2SHORT(0, 0x7fff) : MPFROM2SHORT(0, 0), nullptr);
      return MRFROMLONG(was);
    }

    // The box's text is that of its entry field, so setting and querying it are passed on.
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS: return WinSendMsg(c->entry, msg, mp1, mp2);

    case WM_ENABLE:
      // The children do not follow the parent's state by themselves; the redraw updates the
      // arrow's colour.
      WinEnableWindow(c->entry, SHORT1FROMMP(mp1));
      WinEnableWindow(c->list, SHORT1FROMMP(mp1));
      WinInvalidateRect(h, nullptr, FALSE);
      return nullptr;

    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
