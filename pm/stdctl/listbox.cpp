// WC_LISTBOX: a list of text items with single, multiple (LS_MULTIPLESEL) and extended
// (LS_EXTENDEDSEL) selection, item handles, owner-drawn items, and a vertical scroll bar.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "ctl.h"
#include "pm/pmframe.h"

namespace pm::ctl {
namespace {

// Holds the rows, selection flags, cursor and scroll position of a list in one ListBox, attached
// to the window at WM_CREATE and detached at WM_DESTROY. ListBoxProc unpacks the messages and
// passes them to the functions above it. Mouse and keyboard selection meet in UserSelect, which
// changes the flags, moves the cursor and then notifies the owner. Row positions are worked out
// from top, the window rectangle and the item height at each use, so code that changes the number
// of items or their height has to bring the scroll bar and the picture up to date.
struct Item {
  std::string text;
  uintptr_t handle = 0;
  bool selected = false;
};

struct ListBox {
  std::vector<Item> items;
  LONG top = 0;
  // Stays 0 in an empty list, so it has to pass Valid before it is used as an index.
  LONG cursor = 0;
  LONG anchor = 0;        // extended selection: where a shift range starts
  LONG itemHeight = 0;    // 0: from the font
  HWND scroll = 0;        // the vertical scroll bar
  bool tracking = false;
};

constexpr USHORT kScrollId = 0x8006;  // FID_VERTSCROLL, as the platform's list boxes name theirs

// Zero means single selection, which callers test as !Mode(h).
ULONG Mode(HWND h) { return Style(h) & (LS_MULTIPLESEL | LS_EXTENDEDSEL); }
LONG Count(const ListBox* lb) { return LONG(lb->items.size()); }
bool Valid(const ListBox* lb, LONG i) { return i >= 0 && i < Count(lb); }
void Redraw(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }

LONG ItemHeight(HWND h, const ListBox* lb) {
  if (lb->itemHeight > 0) return lb->itemHeight;
  return WindowMetrics(h).height + 1;
}

RECTL ItemArea(HWND h, const ListBox* lb) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  r = Inset(r, 1, 1);
  if (lb->scroll) r.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  return r;
}

// Counts whole rows: an area of 100 pels with rows of 16 gives 6. The minimum of 1 keeps page
// steps moving in a window lower than one row.
LONG Visible(HWND h, const ListBox* lb) {
  RECTL a = ItemArea(h, lb);
  return std::max<LONG>((a.yTop - a.yBottom) / ItemHeight(h, lb), 1);
}

// The y axis points up, so later items have smaller y. With top 3, rows of 16 and the area ending
// at 100, item 5 spans 52 to 68.
RECTL ItemRect(HWND h, const ListBox* lb, LONG i) {
  RECTL a = ItemArea(h, lb);
  LONG ih = ItemHeight(h, lb);
  LONG top = a.yTop - (i - lb->top) * ih;
  return RECTL{a.xLeft, top - ih, a.xRight, top};
}

LONG ItemAt(HWND h, const ListBox* lb, POINTL p) {
  RECTL a = ItemArea(h, lb);
  if (p.y >= a.yTop || p.y < a.yBottom) return LIT_NONE;
  // The upper edge is exclusive, hence the 1: with yTop 100 and rows of 16, y from 84 to 99 gives
  // the first row and 83 the second.
  LONG i = lb->top + (a.yTop - 1 - p.y) / ItemHeight(h, lb);
  return Valid(lb, i) ? i : LIT_NONE;
}

void UpdateScroll(HWND h, const ListBox* lb) {
  if (!lb->scroll) return;
  // The slider position is the index of the top item: 20 items with 6 visible give a range of 0 to
  // 14.
  LONG vis = Visible(h, lb), maxTop = std::max<LONG>(Count(lb) - vis, 0);
  WinSendMsg(lb->scroll, SBM_SETSCROLLBAR, MPFROMSHORT(lb->top), MPFROM2SHORT(0, maxTop));
  WinSendMsg(lb->scroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(vis, Count(lb)), nullptr);
  WinEnableWindow(lb->scroll, Count(lb) > vis);
}

void SetTop(HWND h, ListBox* lb, LONG top) {
  LONG maxTop = std::max<LONG>(Count(lb) - Visible(h, lb), 0);
  top = std::clamp<LONG>(top, 0, maxTop);
  // LN_SCROLL is sent for a real move alone. The early return also skips the scroll bar, so
  // callers that changed the item count must call UpdateScroll themselves.
  if (top == lb->top) return;
  lb->top = top;
  UpdateScroll(h, lb);
  Redraw(h);
  Notify(h, LN_SCROLL);
}

// Scrolls no further than needed: with 6 rows visible from item 0, item 8 becomes the bottom row
// and top becomes 3.
void EnsureVisible(HWND h, ListBox* lb, LONG i) {
  if (!Valid(lb, i)) return;
  LONG vis = Visible(h, lb);
  if (i < lb->top) SetTop(h, lb, i);
  else if (i >= lb->top + vis) SetTop(h, lb, i - vis + 1);
}

// Changes one item's selection under the rules of the mode; true when anything changed.
bool Select(HWND h, ListBox* lb, LONG i, bool on) {
  bool changed = false;
  if (i == LIT_NONE) {
    // The |= evaluates its right side for each item; a short-circuiting || would stop clearing
    // after the first selected one.
    for (Item& it : lb->items) changed |= std::exchange(it.selected, false);
  } else if (!Mode(h) && on) {
    // The old flag is compared with the wanted one, so selecting the item that is already the sole
    // selection reports no change.
    for (LONG k = 0; k < Count(lb); ++k) changed |= std::exchange(lb->items[size_t(k)].selected, k == i) != (k == i);
  } else {
    // Indexes without a check: callers pass a valid item or LIT_NONE.
    changed = std::exchange(lb->items[size_t(i)].selected, on) != on;
  }
  if (changed) Redraw(h);
  return changed;
}

// Replaces the whole selection, clearing what lies outside the range. The ends may come in either
// order, and the anchor is left to the caller.
void SelectRange(HWND h, ListBox* lb, LONG a, LONG b) {
  if (a > b) std::swap(a, b);
  for (LONG k = 0; k < Count(lb); ++k) lb->items[size_t(k)].selected = k >= a && k <= b;
  Redraw(h);
}

void MoveCursorTo(HWND h, ListBox* lb, LONG i) {
  if (!Valid(lb, i)) return;
  lb->cursor = i;
  EnsureVisible(h, lb, i);
  Redraw(h);
}

int CompareNoCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  // A shorter text goes before a longer one it begins, and texts equal but for case are ordered by
  // their bytes, so 0 means identical.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : a.compare(b);
}

LONG Insert(HWND h, ListBox* lb, LONG where, const char* text) {
  std::string s = text ? text : "";
  LONG at;
  if (where == LIT_END) at = Count(lb);
  else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    const bool up = where == LIT_SORTASCENDING;
    // Relies on the items already being in this order. The strict comparison places a new item
    // after those equal to it.
    auto it = std::find_if(lb->items.begin(), lb->items.end(), [&](const Item& x) {
      int c = CompareNoCase(s, x.text);
      return up ? c < 0 : c > 0;
    });
    at = LONG(it - lb->items.begin());
  } else if (where >= 0 && where <= Count(lb)) at = where;
  else return LIT_ERROR;
  lb->items.insert(lb->items.begin() + at, Item{std::move(s)});
  // Cursor and anchor move along with the item they stood on. The first item of an empty list
  // leaves both at 0.
  if (at <= lb->cursor && Count(lb) > 1) ++lb->cursor;
  if (at <= lb->anchor && Count(lb) > 1) ++lb->anchor;
  UpdateScroll(h, lb);
  Redraw(h);
  return at;
}

bool Matches(const std::string& item, const std::string& key, USHORT flags) {
  auto fold = [&](std::string s) {
    if (!(flags & LSS_CASESENSITIVE))
      for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string a = fold(item), b = fold(key);
  // Substring is tested first, so it wins when both flags are set. With neither flag the whole
  // text has to match.
  if (flags & LSS_SUBSTRING) return a.find(b) != std::string::npos;
  if (flags & LSS_PREFIX) return a.compare(0, b.size(), b) == 0;
  return a == b;
}

LONG Search(const ListBox* lb, USHORT flags, LONG start, const char* key) {
  if (!key) return LIT_ERROR;
  const LONG n = Count(lb);
  if (n == 0) return LIT_NONE;
  if (start != LIT_FIRST && !Valid(lb, start)) return LIT_ERROR;
  // The search starts after the given item and wraps round to it.
  LONG from = start == LIT_FIRST ? 0 : start + 1;
  for (LONG k = 0; k < n; ++k) {
    // With 5 items and a start of 3 the order is 4, 0, 1, 2, 3, so the start item itself is tried
    // last.
    LONG i = (from + k) % n;
    if (Matches(lb->items[size_t(i)].text, key, flags)) return i;
  }
  return LIT_NONE;
}

void Paint(HWND h, ListBox* lb) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  const LONG bg = Background(h, SYSCLR_ENTRYFIELD), fg = Foreground(h, SYSCLR_WINDOWTEXT);
  const LONG hiBg = PresColor(h, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
  const LONG hiFg = PresColor(h, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
  Outline(hps, p.rect(), SYSCLR_BUTTONDARK);
  RECTL area = ItemArea(h, lb);
  Fill(hps, area, bg);
  // Keeps a partly visible last row from being drawn over the border.
  GpiIntersectClipRectangle(hps, &area);
  const bool owner = Style(h) & LS_OWNERDRAW;
  // One row more than Visible counts, for the part of a row left at the bottom.
  const LONG last = std::min<LONG>(Count(lb), lb->top + Visible(h, lb) + 1);
  for (LONG i = lb->top; i < last; ++i) {
    const Item& it = lb->items[size_t(i)];
    RECTL r = ItemRect(h, lb, i);
    if (owner) {
      OWNERITEM oi{h, hps, it.selected, 0, it.selected, 0, r, i, it.handle};
      // A nonzero answer means the owner drew the item, highlight and focus mark included; zero
      // falls through to the standard drawing.
      if (LONGFROMMR(WinSendMsg(Owner(h), WM_DRAWITEM, MPFROMSHORT(Id(h)), &oi))) continue;
    }
    if (it.selected) Fill(hps, r, hiBg);
    DrawTextLine(hps, it.text, RECTL{r.xLeft + 2, r.yBottom, r.xRight, r.yTop}, it.selected ? hiFg : fg,
                 DT_LEFT | DT_VCENTER);
    if (i == lb->cursor && HasFocus(h)) DottedOutline(hps, r, it.selected ? hiFg : fg);
  }
}

// A selection made by the user: the mode's rules, then the notice.
void UserSelect(HWND h, ListBox* lb, LONG i, USHORT kc) {
  if (!Valid(lb, i)) return;
  const ULONG mode = Mode(h);
  if (mode & LS_EXTENDEDSEL) {
    // The anchor stays put, so later shift selections pivot on it: with anchor 2, item 5 selects 2
    // to 5, and item 1 then selects 1 to 2.
    if (kc & KC_SHIFT) SelectRange(h, lb, lb->anchor, i);
    else if (kc & KC_CTRL) {
      Select(h, lb, i, !lb->items[size_t(i)].selected);
      lb->anchor = i;
    } else {
      SelectRange(h, lb, i, i);
      lb->anchor = i;
    }
  } else if (mode & LS_MULTIPLESEL) {
    Select(h, lb, i, !lb->items[size_t(i)].selected);
  } else {
    Select(h, lb, i, true);
  }
  // Moved before the notice, so an owner that queries the list on LN_SELECT finds the selection
  // and the cursor settled. The notice goes out even when the selection stayed the same.
  MoveCursorTo(h, lb, i);
  Notify(h, LN_SELECT);
}

bool OnKey(HWND h, ListBox* lb, const Key& k) {
  const LONG n = Count(lb);
  if (k.character() && k.ch != ' ') {
    char key[2] = {char(k.ch), 0};
    // Starting after the cursor makes repeated presses of one letter step through the items that
    // begin with it.
    LONG i = Search(lb, LSS_PREFIX, Valid(lb, lb->cursor) ? lb->cursor : LIT_FIRST, key);
    if (i >= 0) UserSelect(h, lb, i, 0);
    return true;
  }
  if (!k.virt()) return false;
  LONG to = -1;
  switch (k.vk) {
    case VK_UP: to = lb->cursor - 1; break;
    case VK_DOWN: to = lb->cursor + 1; break;
    case VK_PAGEUP: to = lb->cursor - Visible(h, lb); break;
    case VK_PAGEDOWN: to = lb->cursor + Visible(h, lb); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
      // KC_CTRL makes extended mode toggle the item instead of replacing the selection. Single
      // mode swallows the key.
      if (Mode(h) && Valid(lb, lb->cursor)) UserSelect(h, lb, lb->cursor, KC_CTRL);
      return true;
    case VK_ENTER:
    case VK_NEWLINE: Notify(h, LN_ENTER); return true;
    default: return false;
  }
  // Has to precede the clamp, whose upper bound would be -1, below its lower bound.
  if (n == 0) return true;
  to = std::clamp<LONG>(to, 0, n - 1);
  const ULONG mode = Mode(h);
  // Here the cursor travels without touching the selection; the space bar then toggles the item it
  // rests on.
  if ((mode & LS_MULTIPLESEL) || ((mode & LS_EXTENDEDSEL) && k.ctrl())) MoveCursorTo(h, lb, to);
  else UserSelect(h, lb, to, k.shift() ? KC_SHIFT : 0);
  return true;
}

// ---- Messages -----------------------------------------------------------------------------------

bool Create(HWND h, const CREATESTRUCT* cs) {
  ListBox* lb = AttachState<ListBox>(h);
  if (!lb) return false;
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  // The list box is both parent and owner of the bar, so the bar's WM_VSCROLL messages arrive in
  // ListBoxProc.
  lb->scroll = WinCreateWindow(h, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT, cs->cx - 1 - cx, 1, cx,
                               std::max<LONG>(cs->cy - 2, 0), h, HWND_TOP, kScrollId, nullptr, nullptr);
  if (Style(h) & LS_OWNERDRAW) {
    MRESULT mr = WinSendMsg(Owner(h), WM_MEASUREITEM, MPFROMSHORT(Id(h)), MPFROMSHORT(0));
    // An answer of 0 leaves the height to the font.
    if (SHORT1FROMMR(mr)) lb->itemHeight = SHORT1FROMMR(mr);
  }
  UpdateScroll(h, lb);
  return true;
}

// After a change of the items or their height: top row, scroll bar and picture follow.
void Refresh(HWND h, ListBox* lb) {
  // Passing the current top clamps it to the new range. The calls after it are still needed, as
  // SetTop does nothing when top is unchanged.
  SetTop(h, lb, lb->top);
  UpdateScroll(h, lb);
  Redraw(h);
}

void Size(HWND h, ListBox* lb, LONG cx, LONG cy) {
  if (lb->scroll) {
    const LONG scx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    WinSetWindowPos(lb->scroll, 0, cx - 1 - scx, 1, scx, std::max<LONG>(cy - 2, 0), SWP_MOVE | SWP_SIZE);
  }
  Refresh(h, lb);
}

void Scroll(HWND h, ListBox* lb, USHORT cmd, SHORT pos) {
  const LONG vis = Visible(h, lb);
  switch (cmd) {
    case SB_LINEUP: SetTop(h, lb, lb->top - 1); break;
    case SB_LINEDOWN: SetTop(h, lb, lb->top + 1); break;
    case SB_PAGEUP: SetTop(h, lb, lb->top - vis); break;
    case SB_PAGEDOWN: SetTop(h, lb, lb->top + vis); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: SetTop(h, lb, pos); break;
    default: break;
  }
}

void Press(HWND h, ListBox* lb, POINTL p, USHORT kc) {
  if (!HasFocus(h)) WinSetFocus(HWND_DESKTOP, h);
  LONG i = ItemAt(h, lb, p);
  if (i >= 0) UserSelect(h, lb, i, kc);
  // Dragging selects in single mode alone. Capture starts even when the press hit no item, so a
  // drag may begin in the blank space.
  if (!Mode(h)) {
    WinSetCapture(HWND_DESKTOP, h);
    lb->tracking = true;
  }
}
void Track(HWND h, ListBox* lb, POINTL p) {
  if (!lb->tracking) return;
  LONG i = ItemAt(h, lb, p);
  // Comparing with the cursor gives one notice per row entered, not one per mouse move.
  if (i >= 0 && i != lb->cursor) UserSelect(h, lb, i, 0);
}
void Release(ListBox* lb) {
  if (!lb->tracking) return;
  lb->tracking = false;
  WinSetCapture(HWND_DESKTOP, 0);
}

LONG InsertMany(HWND h, ListBox* lb, const LBOXINFO* info, const char* const* texts) {
  if (!info) return 0;
  LONG where = info->lItemIndex, done = 0;
  for (ULONG k = 0; k < info->ulItemCount; ++k) {
    LONG at = Insert(h, lb, where, texts ? texts[k] : "");
    if (at < 0) break;
    ++done;
    // A plain index advances to keep the texts in order, as in 2, 3, 4. The negative LIT_ values
    // stay, so each text is appended or sorted in anew.
    if (where >= 0) where = at + 1;
  }
  return done;
}

LONG Delete(HWND h, ListBox* lb, LONG i) {
  if (!Valid(lb, i)) return Count(lb);
  lb->items.erase(lb->items.begin() + i);
  // Deleting item 1 moves a cursor at 3 to 2. A cursor on the deleted item stays and so lands on
  // the next one, or steps back if that was the last.
  if (lb->cursor > i || lb->cursor >= Count(lb)) lb->cursor = std::max<LONG>(lb->cursor - 1, 0);
  if (lb->anchor > i || lb->anchor >= Count(lb)) lb->anchor = std::max<LONG>(lb->anchor - 1, 0);
  Refresh(h, lb);
  return Count(lb);
}

void DeleteAll(HWND h, ListBox* lb) {
  lb->items.clear();
  // Set directly rather than through SetTop, so emptying the list sends no LN_SCROLL.
  lb->top = lb->cursor = lb->anchor = 0;
  UpdateScroll(h, lb);
  Redraw(h);
}

// LM_SELECTITEM: selecting from code tells the owner at once, as a user's selection does.
bool SelectItem(HWND h, ListBox* lb, LONG i, bool on) {
  if (i != LIT_NONE && !Valid(lb, i)) return false;
  // LIT_NONE can clear the whole selection but cannot select.
  if (i == LIT_NONE && on) return false;
  Select(h, lb, i, on);
  if (i >= 0) {
    if (on) lb->anchor = i;
    MoveCursorTo(h, lb, i);
  }
  Notify(h, LN_SELECT);
  return true;
}

LONG QuerySelection(const ListBox* lb, LONG from) {
  if (from == LIT_CURSOR) return Count(lb) ? lb->cursor : LIT_NONE;
  // The search begins after the given item, so passing each result back in walks through a
  // multiple selection.
  for (LONG i = from == LIT_FIRST ? 0 : from + 1; i < Count(lb); ++i)
    if (i >= 0 && lb->items[size_t(i)].selected) return i;
  return LIT_NONE;
}

bool SetItemText(HWND h, ListBox* lb, LONG i, const char* text) {
  if (!Valid(lb, i)) return false;
  lb->items[size_t(i)].text = text ? text : "";
  Redraw(h);
  return true;
}

LONG QueryItemText(const ListBox* lb, LONG i, USHORT cch, char* buf) {
  if (!buf || cch == 0) return 0;
  if (!Valid(lb, i)) {
    buf[0] = 0;
    return 0;
  }
  const std::string& t = lb->items[size_t(i)].text;
  // Leaves room for the closing zero: "folder" with cch 5 is stored as "fold" and returns 4.
  size_t n = std::min<size_t>(t.size(), cch - 1u);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return LONG(n);
}

bool SetItemHandle(ListBox* lb, LONG i, uintptr_t handle) {
  if (!Valid(lb, i)) return false;
  lb->items[size_t(i)].handle = handle;
  return true;
}

bool SetItemHeight(HWND h, ListBox* lb, ULONG height) {
  // Zero in itemHeight stands for the font's height, so it is refused here.
  if (height == 0) return false;
  lb->itemHeight = LONG(height);
  Refresh(h, lb);
  return true;
}

bool SetTopIndex(HWND h, ListBox* lb, LONG i) {
  if (!Valid(lb, i)) return false;
  // SetTop may stop short of the item: 18 in a list of 20 with 6 visible gives a top of 14, and
  // the result is still true.
  SetTop(h, lb, i);
  return true;
}

}  // namespace

MRESULT EXPENTRY ListBoxProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ListBox* lb = StateOf<ListBox>(h);
  switch (msg) {
    // A TRUE result from WM_CREATE makes the window's creation fail.
    case WM_CREATE: return MRFROMLONG(Create(h, static_cast<const CREATESTRUCT*>(mp2)) ? FALSE : TRUE);
    case WM_DESTROY:
      DetachState<ListBox>(h);
      return nullptr;
    default: break;
  }
  if (!lb) return WinDefWindowProc(h, msg, mp1, mp2);
  // The cast to SHORT brings back the sign of the LIT_ values: 0xFFFF becomes -1.
  const LONG index = SHORT(SHORT1FROMMP(mp1));

  switch (msg) {
    case WM_PAINT: Paint(h, lb); return nullptr;
    case WM_SIZE: Size(h, lb, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); return nullptr;
    case WM_VSCROLL: Scroll(h, lb, SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2))); return nullptr;

    case WM_BUTTON1DOWN: Press(h, lb, PointOf(mp1), SHORT2FROMMP(mp2)); return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      Track(h, lb, PointOf(mp1));
      return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_BUTTON1UP: Release(lb); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      if (ItemAt(h, lb, PointOf(mp1)) >= 0) Notify(h, LN_ENTER);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const Key k = KeyOf(mp1, mp2);
      if (!k.up() && OnKey(h, lb, k)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(h, msg, mp1, mp2);
    }

    case WM_SETFOCUS:
      // The dotted cursor outline depends on the focus, so the picture changes with it.
      Redraw(h);
      Notify(h, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      return nullptr;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
      UpdateScroll(h, lb);
      Redraw(h);
      return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);

    case LM_QUERYITEMCOUNT: return MRFROMLONG(Count(lb));
    case LM_INSERTITEM: return Index(Insert(h, lb, index, static_cast<const char*>(mp2)));
    case LM_INSERTMULTITEMS:
      return MRFROMLONG(InsertMany(h, lb, static_cast<const LBOXINFO*>(mp1), static_cast<const char* const*>(mp2)));
    case LM_DELETEITEM: return MRFROMLONG(Delete(h, lb, index));
    case LM_DELETEALL: DeleteAll(h, lb); return MRFROMLONG(TRUE);
    case LM_SELECTITEM: return MRFROMLONG(SelectItem(h, lb, index, SHORT1FROMMP(mp2) != 0));
    case LM_QUERYSELECTION: return Index(QuerySelection(lb, index));
    case LM_SETITEMTEXT: return MRFROMLONG(SetItemText(h, lb, index, static_cast<const char*>(mp2)));
    case LM_QUERYITEMTEXTLENGTH:
      return Index(Valid(lb, index) ? LONG(lb->items[size_t(index)].text.size()) : LIT_ERROR);
    case LM_QUERYITEMTEXT: return MRFROMLONG(QueryItemText(lb, index, SHORT2FROMMP(mp1), static_cast<char*>(mp2)));
    case LM_SETITEMHANDLE: return MRFROMLONG(SetItemHandle(lb, index, reinterpret_cast<uintptr_t>(mp2)));
    case LM_QUERYITEMHANDLE:
      return Valid(lb, index) ? MRFROMP(reinterpret_cast<PVOID>(lb->items[size_t(index)].handle)) : nullptr;
    case LM_SEARCHSTRING:
      return Index(Search(lb, SHORT1FROMMP(mp1), SHORT(SHORT2FROMMP(mp1)), static_cast<const char*>(mp2)));
    case LM_SETITEMHEIGHT: return MRFROMLONG(SetItemHeight(h, lb, LONGFROMMP(mp1)));
    case LM_SETTOPINDEX: return MRFROMLONG(SetTopIndex(h, lb, index));
    case LM_QUERYTOPINDEX: return Index(Count(lb) ? lb->top : LIT_NONE);

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
