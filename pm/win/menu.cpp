// The menu window (WC_MENU): its items, the MM_ messages, layout of menu bars, title buttons and
// pull-downs, and drawing (owner-drawn items through WM_MEASUREITEM / WM_DRAWITEM).
#include "menu.h"

#include <algorithm>
#include <cstring>

#include "input.h"

namespace pm::frame {

// A function-local static is built at first use, so start-up order of other static objects does
// not matter. WM_CREATE adds a window's record and WM_DESTROY drops it.
Records<MenuData>& Menus() {
  static Records<MenuData> r;
  return r;
}

// A window counts as a menu for as long as it has a record, so the answer turns false during its
// own WM_DESTROY, once the record is dropped.
bool IsMenuWindow(HWND hwnd) { return hwnd && Menus().Get(hwnd) != nullptr; }

bool IsVertical(const MenuData& md) { return !(md.style & (MS_ACTIONBAR | MS_TITLEBUTTON)); }

// Reads the window's current style word, not the copy taken at WM_CREATE, so a style bit set after
// creation counts.
bool IsConditional(HWND sub) { return sub && IsMenuWindow(sub) && (WinQueryWindowULong(sub, QWL_STYLE) & MS_CONDITIONALCASCADE); }

// A defaultId of 0 means none was set. If none is set, or its item has been removed, the first
// item that can be highlighted stands in; -1 means there is none.
int DefaultIndex(const MenuData& md) {
  for (size_t i = 0; md.defaultId && i < md.items.size(); ++i)
    if (md.items[i].id == md.defaultId) return int(i);
  for (size_t i = 0; i < md.items.size(); ++i)
    if (Hilitable(md.items[i])) return int(i);
  return -1;
}

// Ids are not checked for duplicates on insertion; the first match in item order wins here.
int IndexOfId(const MenuData& md, USHORT id) {
  for (size_t i = 0; i < md.items.size(); ++i)
    if (md.items[i].id == id) return int(i);
  return -1;
}

namespace {

// Looks through the menu's own items before descending, so an id here wins over the same id in a
// submenu. Submenus are then searched depth first, in item order. The depth limit ends the search
// if submenus form a loop. *out is written only on success and names the menu that really holds
// the item, so callers must go on with out->menu and out->data, not with the menu they asked.
bool FindDeep(HWND menu, USHORT id, bool deep, Found* out, int depth) {
  auto md = Menus().Get(menu);
  if (!md || depth > 16) return false;
  int i = IndexOfId(*md, id);
  if (i >= 0) {
    *out = Found{menu, md, size_t(i)};
    return true;
  }
  if (!deep) return false;
  for (const MenuEntry& e : md->items)
    if (e.sub && FindDeep(e.sub, id, true, out, depth + 1)) return true;
  return false;
}

LONG Sv(LONG i) { return WinQuerySysValue(HWND_DESKTOP, i); }

// kPad is the margin beside text, kCheck the column left of the label for the check mark, kArrow
// the column at the right for the cascade arrow, and kEdge the width of a pull-down's border.
// Measuring and drawing share them and must stay in step.
constexpr LONG kPad = 8, kCheck = 16, kArrow = 14, kEdge = 2;

// Text before and after the tab: the item and its key.
std::pair<std::string, std::string> SplitTab(const std::string& t) {
  // Only the first tab splits: "Open\tF3" gives "Open" and "F3". Without a tab the key is empty.
  size_t tab = t.find('\t');
  if (tab == std::string::npos) return {t, {}};
  return {t.substr(0, tab), t.substr(tab + 1)};
}

// Old and new state start out equal, which tells the owner that nothing changed; DrawEntry
// overwrites the old pair before it asks for drawing.
OWNERITEM OwnerItem(HWND menu, const MenuEntry& e, HPS hps) {
  OWNERITEM oi{};
  oi.hwnd = menu;
  oi.hps = hps;
  oi.fsState = oi.fsStateOld = e.attr;
  oi.fsAttribute = oi.fsAttributeOld = e.attr;
  oi.rclItem = e.rc;
  oi.idItem = e.id;
  oi.hItem = e.hItem;
  return oi;
}

// The size of a bitmap item's picture: a bitmap, or with MIS_STATIC a pointer; 0 when it has none.
SIZEL PictureSize(const MenuEntry& e) {
  if (!e.hItem) return SIZEL{0, 0};
  if (e.style & MIS_STATIC) {
    const win::PointerImage* p = win::FindPointer(HPOINTER(e.hItem));
    return p ? SIZEL{p->cx, p->cy} : SIZEL{0, 0};
  }
  BITMAPINFOHEADER2 h{};
  // The structure's size must be set before the call, since it tells the query which fields it may
  // fill.
  h.cbFix = sizeof h;
  if (!GpiQueryBitmapInfoHeader(HBITMAP(e.hItem), &h)) return SIZEL{0, 0};
  return SIZEL{LONG(h.cx), LONG(h.cy)};
}

void DrawPicture(HPS hps, const MenuEntry& e, LONG x, LONG y) {
  if (e.style & MIS_STATIC) {
    WinDrawPointer(hps, x, y, HPOINTER(e.hItem), DP_NORMAL);
  } else {
    POINTL at{x, y};
    WinDrawBitmap(hps, HBITMAP(e.hItem), nullptr, &at, 0, 0, DBM_NORMAL);
  }
}

SIZEL MeasureItem(HWND menu, const MenuData& md, const MenuEntry& e, HPS hps, bool vertical) {
  // In a pull-down a separator asks for no width, so the other items decide how wide the column
  // is. In a bar it is a gap of 16 pixels.
  if (e.style & (MIS_SEPARATOR | MIS_BREAKSEPARATOR)) return SIZEL{vertical ? 0 : 2 * kPad, vertical ? 6 : Sv(SV_CYMENU)};
  if (e.style & MIS_OWNERDRAW) {
    OWNERITEM oi = OwnerItem(menu, e, hps);
    // Cleared so that a rectangle filled in by the owner can be told from one left alone.
    oi.rclItem = RECTL{0, 0, 0, 0};
    MRESULT r = WinSendMsg(NoticeTarget(menu), WM_MEASUREITEM, MPFROMSHORT(WinQueryWindowUShort(menu, QWS_ID)), &oi);
    LONG w = oi.rclItem.xRight - oi.rclItem.xLeft, h = oi.rclItem.yTop - oi.rclItem.yBottom;
    // An owner may answer in the rectangle or in the reply. The reply is read only when the
    // rectangle gives neither size: its low half is the height and its high half the width. Both
    // sizes are raised to at least 1, because DrawEntry skips an empty rectangle.
    if (w <= 0 && h <= 0) {
      h = SHORT(SHORT1FROMMR(r));
      w = SHORT(SHORT2FROMMR(r));
    }
    return SIZEL{std::max<LONG>(w, 1), std::max<LONG>(h, 1)};
  }
  (void)md;
  if (e.style & MIS_BITMAP) {
    SIZEL pic = PictureSize(e);
    // An item whose picture is absent still gets a place of about the size of a menu row.
    if (pic.cx <= 0) return SIZEL{Sv(SV_CYMENU) + 4, Sv(SV_CYMENU)};
    return SIZEL{pic.cx + (vertical ? kCheck + kArrow : 4), std::max<LONG>(pic.cy + 4, vertical ? 0 : Sv(SV_CYMENU))};
  }
  auto [label, key] = SplitTab(e.text);
  LONG h = std::max<LONG>(TextHeight(hps) + 4, Sv(SV_CYMENU) - 2);
  if (!vertical) return SIZEL{TextWidth(hps, label) + 2 * kPad, Sv(SV_CYMENU)};
  // With a label 40 wide and a key 20 wide: 16 + 40 + 14 + 8 = 78, then 16 + 20 more for the key
  // gives 114. The extra 4 make room for the arrow button of a conditional cascade.
  LONG w = kCheck + TextWidth(hps, label) + kArrow + kPad + ((e.style & MIS_SUBMENU) && IsConditional(e.sub) ? 4 : 0);
  if (!key.empty()) w += 2 * kPad + TextWidth(hps, key);
  return SIZEL{w, h};
}

// A presentation space for measuring text when the menu has no place on the screen yet.
struct MeasurePS {
  HPS hps = WinGetScreenPS(HWND_DESKTOP);
  // Releases the space on every way out of the measuring functions.
  ~MeasurePS() {
    if (hps) WinReleasePS(hps);
  }
};

// Flows the items from left to right into rows and returns the height of all rows; an empty bar
// still has one. With place false the items' rectangles stay untouched and cy is not used, so a
// height can be asked for a width the window does not have yet.
LONG BarLayout(HWND menu, MenuData& md, LONG cx, LONG cy, bool place) {
  MeasurePS ps;
  LONG rowH = Sv(SV_CYMENU);
  LONG x = 0, row = 0;
  for (MenuEntry& e : md.items) {
    SIZEL s = MeasureItem(menu, md, e, ps.hps, false);
    // The test x > 0 keeps an item wider than the bar from leaving an empty row before it. With cx
    // 100 and widths 40, 50 and 30, the first two end at 90 and the third starts the second row.
    if (x > 0 && x + s.cx > cx) {
      x = 0;
      ++row;
    }
    // y grows upwards, so row 0 hangs from the top edge cy and later rows go down from there.
    if (place) e.rc = RECTL{x, cy - (row + 1) * rowH, x + s.cx, cy - row * rowH};
    x += s.cx;
  }
  return (row + 1) * rowH;
}

// A pressed glyph moves one pixel right and one down, which is -1 in y. An id without a case here
// leaves the button blank.
void DrawGlyph(HPS hps, const MenuEntry& e, const RECTL& r, bool pressed) {
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  LONG off = pressed ? 1 : 0;
  LONG cx = r.xLeft + w / 2 + off, cy = r.yBottom + h / 2 - off;
  LONG ink = SYSCLR_MENUTEXT;
  switch (e.id) {
    case SC_SYSMENU:  // a window with its bar
      Outline(hps, RECTL{cx - 6, cy - 5, cx + 7, cy + 6}, ink);
      FillBox(hps, cx - 6, cy + 2, cx + 7, cy + 6, ink);
      break;
    case SC_MINIMIZE: FillBox(hps, cx - 2, cy - 2, cx + 3, cy + 3, ink); break;
    case SC_MAXIMIZE:
      Outline(hps, RECTL{cx - 5, cy - 5, cx + 6, cy + 6}, ink);
      FillBox(hps, cx - 5, cy + 4, cx + 6, cy + 6, ink);
      break;
    case SC_RESTORE:
      Outline(hps, RECTL{cx - 5, cy - 5, cx + 3, cy + 3}, ink);
      Outline(hps, RECTL{cx - 2, cy - 2, cx + 6, cy + 6}, ink);
      break;
    case SC_HIDE: FillBox(hps, cx - 4, cy - 4, cx + 5, cy - 2, ink); break;
    default: break;
  }
}

void DrawEntry(HWND menu, MenuData& md, size_t index, HPS hps, USHORT oldAttr, bool full) {
  MenuEntry& e = md.items[index];
  RECTL r = e.rc;
  // An item that has not been laid out, or has no area, is skipped before its owner is asked to
  // draw it.
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  const bool hilite = e.attr & MIA_HILITED, disabled = e.attr & MIA_DISABLED;
  if (e.style & MIS_OWNERDRAW) {
    OWNERITEM oi = OwnerItem(menu, e, hps);
    // On a full draw the background is fresh, so the old state is given without highlight, check
    // and frame: the owner then sees each of those that is set as a change to draw. On a partial
    // redraw it gets the real previous state.
    oi.fsStateOld = oi.fsAttributeOld = full ? (e.attr & ~(MIA_HILITED | MIA_CHECKED | MIA_FRAMED)) : oldAttr;
    if (full) WinFillRect(hps, &oi.rclItem, SYSCLR_MENU);
    // If the two highlight bits still differ after the call, the owner did not draw the highlight
    // and the box is inverted. Inverting works both ways: once to set the highlight, again to take
    // it off. An owner that draws it makes the bits equal first. A zero reply falls through to the
    // menu's own drawing.
    if (WinSendMsg(NoticeTarget(menu), WM_DRAWITEM, MPFROMSHORT(WinQueryWindowUShort(menu, QWS_ID)), &oi)) {
      // What the owner left to the menu: the highlight.
      if ((oi.fsAttribute ^ oi.fsAttributeOld) & MIA_HILITED) InvertBox(hps, e.rc);
      return;
    }
  }
  // Title buttons show the highlight as a sunken bevel and a shifted picture, and return before
  // the check mark, text and frame code.
  if (md.style & MS_TITLEBUTTON) {
    WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE);
    Bevel(hps, r, 2, !hilite);
    if ((e.style & MIS_BITMAP) && e.hItem) {
      DrawPicture(hps, e, r.xLeft + 2 + (hilite ? 1 : 0), r.yBottom + 2 - (hilite ? 1 : 0));
    } else {
      DrawGlyph(hps, e, r, hilite);
    }
    return;
  }
  WinFillRect(hps, &r, hilite ? SYSCLR_MENUHILITEBGND : SYSCLR_MENU);
  if (e.style & (MIS_SEPARATOR | MIS_BREAKSEPARATOR)) {
    LONG y = (r.yBottom + r.yTop) / 2;
    if (IsVertical(md)) {
      // The dark line lies directly above the light one, which looks like a groove. In a bar the
      // separator stays a plain gap.
      FillBox(hps, r.xLeft + 2, y, r.xRight - 2, y + 1, SYSCLR_BUTTONDARK);
      FillBox(hps, r.xLeft + 2, y - 1, r.xRight - 2, y, SYSCLR_BUTTONLIGHT);
    }
    return;
  }
  // Disabled text is the highlight's own grey: on the highlight it takes the menu's lighter grey.
  LONG ink = disabled ? (hilite ? SYSCLR_MENU : SYSCLR_MENUDISABLEDTEXT) : hilite ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT;
  if ((e.style & MIS_BITMAP) && e.hItem) {
    SIZEL pic = PictureSize(e);
    DrawPicture(hps, e, r.xLeft + (IsVertical(md) ? kCheck : 2), (r.yBottom + r.yTop - pic.cy) / 2);
    if (IsVertical(md) && (e.attr & MIA_CHECKED)) DrawCheckMark(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + kCheck, r.yTop}, ink);
  } else if (e.style & MIS_TEXT || !(e.style & (MIS_BITMAP | MIS_OWNERDRAW))) {
    auto [label, key] = SplitTab(e.text);
    if (IsVertical(md)) {
      DrawTextLine(hps, label, r.xLeft + kCheck, r.yBottom, r.yTop, ink);
      // Keys are set against the arrow column, so the keys in a column of items end at the same x.
      if (!key.empty()) DrawTextLine(hps, key, r.xRight - kArrow - TextWidth(hps, key), r.yBottom, r.yTop, ink);
      // The default item of a conditional cascade carries the check mark.
      const bool isDefault = IsConditional(menu) && DefaultIndex(md) == int(index);
      if ((e.attr & MIA_CHECKED) || isDefault) DrawCheckMark(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + kCheck, r.yTop}, ink);
      if (e.style & MIS_SUBMENU) {
        if (IsConditional(e.sub)) {  // the arrow is a button of its own
          RECTL b = CascadeArrow(r);
          b.yBottom += 1, b.yTop -= 1;
          WinFillRect(hps, &b, SYSCLR_BUTTONMIDDLE);
          Bevel(hps, b, 1, true);
          DrawArrow(hps, RECTL{b.xLeft + 1, b.yBottom, b.xRight - 1, b.yTop}, 3, SYSCLR_MENUTEXT);
        } else {
          DrawArrow(hps, RECTL{r.xRight - kArrow, r.yBottom, r.xRight, r.yTop}, 3, ink);
        }
      }
    } else {
      DrawTextLine(hps, label, r.xLeft + kPad, r.yBottom, r.yTop, ink);
    }
  }
  // The frame comes last, since the fill and the picture would otherwise cover it.
  if (e.attr & MIA_FRAMED) Outline(hps, r, ink);
}

void Paint(HWND menu, MenuData& md) {
  HPS hps = WinBeginPaint(menu, 0, nullptr);
  if (!hps) return;
  RECTL r;
  WinQueryWindowRect(menu, &r);
  WinFillRect(hps, &r, (md.style & MS_TITLEBUTTON) ? SYSCLR_BUTTONMIDDLE : SYSCLR_MENU);
  // Rectangles must be current before the items are drawn: those of bars and title buttons follow
  // the window's size, and those of a pull-down may be waiting for a new measurement.
  LayoutItems(menu, md);
  for (size_t i = 0; i < md.items.size(); ++i) DrawEntry(menu, md, i, hps, md.items[i].attr, true);
  // The border is drawn over the items, so nothing they draw at the edge hides it.
  if (IsVertical(md)) Bevel(hps, r, kEdge, true);
  WinEndPaint(hps);
}

MENUITEM ToItem(const MenuData& md, size_t i) {
  const MenuEntry& e = md.items[i];
  return MENUITEM{SHORT(i), e.style, e.attr, e.id, e.sub, e.hItem};
}

// Called after a change that can alter an item's size. It marks the measurement stale, resizes a
// pull-down that is on the screen, and has the frame format again when this is its menu bar.
void Relayout(HWND menu) {
  if (auto md = Menus().Get(menu)) {
    md->measured = false;
    if (IsVertical(*md) && WinIsWindowVisible(menu)) {
      SIZEL s = MeasurePullDown(menu, *md);
      SWP pos;
      WinQueryWindowPos(menu, &pos);
      // Keeps the top edge in place, as y names the bottom one. At y 100 with height 80, shrinking
      // to 60 gives y 120, and the top stays at 180.
      WinSetWindowPos(menu, 0, pos.x, pos.y + pos.cy - s.cy, s.cx, s.cy, SWP_MOVE | SWP_SIZE);
    }
  }
  // A frame's bar may change its height; the frame formats again.
  HWND parent = WinQueryWindow(menu, QW_PARENT);
  if (WinQueryWindowUShort(menu, QWS_ID) == FID_MENU && IsFrameWindow(parent))
    WinSendMsg(parent, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  WinInvalidateRect(menu, nullptr, FALSE);
}

// Text is dropped for bitmap and owner-drawn items. The reply is the position really used, or
// MIT_ERROR when no item was given.
MRESULT Insert(HWND menu, MenuData& md, const MENUITEM* mi, const char* text) {
  if (!mi) return MRFROMSHORT(USHORT(MIT_ERROR));
  MenuEntry e;
  e.style = mi->afStyle;
  e.attr = mi->afAttribute;
  e.id = mi->id;
  e.hItem = mi->hItem;
  if (mi->afStyle & MIS_SUBMENU) e.sub = mi->hwndSubMenu;
  if (text && !(e.style & (MIS_BITMAP | MIS_OWNERDRAW))) e.text = text;
  // NoticeTarget climbs this owner chain to find who gets the messages, and WM_DESTROY checks it
  // to decide which submenus go with the menu.
  if (e.sub) WinSetOwner(e.sub, menu);
  // A negative position or one past the end appends: position 9 in a menu of three items becomes
  // 3.
  size_t pos = (mi->iPosition < 0 || size_t(mi->iPosition) > md.items.size()) ? md.items.size() : size_t(mi->iPosition);
  md.items.insert(md.items.begin() + long(pos), std::move(e));
  Relayout(menu);
  return MRFROMSHORT(USHORT(pos));
}

// Takes the item out of whichever menu holds it and returns how many items that menu has left.
// Without destroy the submenu window stays alive for the caller.
MRESULT Remove(HWND menu, USHORT id, bool deep, bool destroy) {
  Found f;
  if (!FindItem(menu, id, deep, &f)) return MRFROMSHORT(USHORT(MIT_ERROR));
  // Read before the erase, which ends the entry. Erasing first also means a search can no longer
  // reach the submenu while it is being destroyed.
  HWND sub = f.data->items[f.index].sub;
  f.data->items.erase(f.data->items.begin() + long(f.index));
  if (sub && destroy && IsMenuWindow(sub)) WinDestroyWindow(sub);
  Relayout(f.menu);
  return MRFROMSHORT(USHORT(f.data->items.size()));
}

}  // namespace

// The button covers the arrow column and two pixels more: an item ending at x 200 has it from 184
// to 200.
RECTL CascadeArrow(const RECTL& item) { return RECTL{item.xRight - kArrow - 2, item.yBottom, item.xRight, item.yTop}; }

bool FindItem(HWND menu, USHORT id, bool deep, Found* out) { return FindDeep(menu, id, deep, out, 0); }

// Searches submenus too. *disabled may be null, and is left as it was when the item is not found.
bool MenuHasItem(HWND menu, USHORT id, bool* disabled) {
  Found f;
  if (!FindItem(menu, id, true, &f)) return false;
  if (disabled) *disabled = f.data->items[f.index].attr & MIA_DISABLED;
  return true;
}

// Climbs from owner to owner until it meets a window that is not a menu, so items in nested
// submenus report to the same window as the top menu. The result is 0 when the chain ends early or
// is longer than 32 steps, which also stops a loop of owners.
HWND NoticeTarget(HWND menu) {
  HWND h = menu;
  for (int i = 0; i < 32; ++i) {
    HWND o = WinQueryWindow(h, QW_OWNER);
    if (!o) return 0;
    if (!IsMenuWindow(o)) return o;
    h = o;
  }
  return 0;
}

// Works in two passes, because items are placed downwards from the top and the top is known only
// when the tallest column is. Columns of 80 by 60 and 50 by 40 give 134 by 64 with the border, and
// both start at y 62. Besides returning the size, it stores the items' rectangles.
SIZEL MeasurePullDown(HWND menu, MenuData& md) {
  MeasurePS ps;
  // Columns: an item with MIS_BREAK or MIS_BREAKSEPARATOR starts a new one.
  struct Col {
    std::vector<size_t> items;
    LONG w = 0, h = 0;
  };
  std::vector<Col> cols(1);
  std::vector<SIZEL> sizes(md.items.size());
  for (size_t i = 0; i < md.items.size(); ++i) {
    const MenuEntry& e = md.items[i];
    // A break on the very first item is ignored, as it would leave an empty column before it.
    if ((e.style & (MIS_BREAK | MIS_BREAKSEPARATOR)) && !cols.back().items.empty()) cols.emplace_back();
    sizes[i] = MeasureItem(menu, md, e, ps.hps, true);
    cols.back().items.push_back(i);
    cols.back().w = std::max(cols.back().w, sizes[i].cx);
    cols.back().h += sizes[i].cy;
  }
  LONG cx = 2 * kEdge, cy = 0;
  for (const Col& c : cols) cx += c.w, cy = std::max(cy, c.h);
  cy += 2 * kEdge;
  LONG x = kEdge;
  for (const Col& c : cols) {
    LONG top = cy - kEdge;
    for (size_t i : c.items) {
      // Each item takes the full width of its column, so the highlight spans it whatever the
      // length of the text.
      md.items[i].rc = RECTL{x, top - sizes[i].cy, x + c.w, top};
      top -= sizes[i].cy;
    }
    x += c.w;
  }
  md.measured = true;
  // An empty menu still gets a window of 20 by 8.
  return SIZEL{std::max<LONG>(cx, 2 * kEdge + 16), std::max<LONG>(cy, 2 * kEdge + 4)};
}

// Title buttons and bars are placed anew at each call because they follow the window's size. A
// pull-down follows its contents, so its rectangles are kept until Relayout clears measured.
void LayoutItems(HWND menu, MenuData& md) {
  RECTL r;
  WinQueryWindowRect(menu, &r);
  if (md.style & MS_TITLEBUTTON) {
    // Edges are computed as a share of the whole width, which spreads the rounding without gaps:
    // three buttons in 50 pixels run 0 to 16, 16 to 33 and 33 to 50.
    size_t n = std::max<size_t>(md.items.size(), 1);
    for (size_t i = 0; i < md.items.size(); ++i)
      md.items[i].rc = RECTL{LONG(r.xRight * i / n), 0, LONG(r.xRight * (i + 1) / n), r.yTop};
  } else if (md.style & MS_ACTIONBAR) {
    BarLayout(menu, md, r.xRight, r.yTop, true);
  } else if (!md.measured) {
    MeasurePullDown(menu, md);
  }
}

// Usable before the bar has been given its size, as it only measures. A window without a menu
// record counts as one row.
LONG MenuBarHeight(HWND menu, LONG cx) {
  auto md = Menus().Get(menu);
  if (!md) return WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  return BarLayout(menu, *md, std::max<LONG>(cx, 1), 0, false);
}

// pt is in the menu's own coordinates. Right and top edges are excluded, so a point on the line
// between two items belongs to just one. The result is -1 on the border or in a gap.
int ItemAt(HWND menu, MenuData& md, POINTL pt) {
  LayoutItems(menu, md);
  for (size_t i = 0; i < md.items.size(); ++i) {
    const RECTL& r = md.items[i].rc;
    if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) return int(i);
  }
  return -1;
}

void RedrawItem(HWND menu, MenuData& md, size_t index, USHORT oldAttr) {
  // A hidden menu needs no drawing now: its next WM_PAINT draws from the stored attributes.
  if (index >= md.items.size() || !WinIsWindowVisible(menu)) return;
  HPS hps = WinGetPS(menu);
  if (!hps) return;
  LayoutItems(menu, md);
  DrawEntry(menu, md, index, hps, oldAttr, false);
  if (IsVertical(md)) {
    RECTL r;
    WinQueryWindowRect(menu, &r);
    Bevel(hps, r, kEdge, true);
  }
  WinReleasePS(hps);
}

// Changes only the bits in mask, and bits of value outside it are ignored: mask MIA_CHECKED with
// value 0 takes off the check mark and nothing else. The item is redrawn only on a real change,
// with its old attributes, so that an owner can draw just the difference.
void SetAttr(HWND menu, MenuData& md, size_t index, USHORT mask, USHORT value) {
  MenuEntry& e = md.items[index];
  USHORT old = e.attr;
  e.attr = USHORT((e.attr & ~mask) | (value & mask));
  if (e.attr != old) RedrawItem(menu, md, index, old);
}

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto md = Menus().Make(hwnd);
    // Only the low 16 bits are kept, and once: IsVertical and the layout use this copy, so
    // changing the window's style later does not turn a bar into a pull-down.
    md->style = WinQueryWindowULong(hwnd, QWL_STYLE) & 0xffff;
    return nullptr;
  }
  auto md = Menus().Get(hwnd);
  // Covers messages that arrive before WM_CREATE or after WM_DESTROY has dropped the record.
  if (!md) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  MRESULT modeResult = nullptr;
  // The mode code sees each message first, WM_DESTROY included; what it handles does not reach the
  // switch.
  if (ModeHandles(hwnd, msg, mp1, mp2, &modeResult)) return modeResult;
  // Unpacked once for the item messages that carry an id and a submenu flag in mp1. Some cases
  // read mp1 differently: MM_QUERYITEMTEXT has the buffer size in the high half, and
  // MM_ITEMIDFROMPOSITION a position in the low half.
  const USHORT id = SHORT1FROMMP(mp1);
  const bool deep = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case WM_DESTROY: {
      ForgetMenu(hwnd);
      // The handles are copied out because the submenus are destroyed only after this menu's
      // record is dropped. A submenu that has since been given another owner is left alone.
      std::vector<HWND> subs;
      for (const MenuEntry& e : md->items)
        if (e.sub) subs.push_back(e.sub);
      // Only handles listed in the record as loaded are freed; one that a program put into an item
      // by message is not touched unless it is listed.
      for (LHANDLE b : md->loadedBitmaps) GpiDeleteBitmap(b);
      for (LHANDLE p : md->loadedPointers) WinDestroyPointer(p);
      Menus().Drop(hwnd);
      // Submenus live outside the window tree and go with their menu.
      for (HWND s : subs)
        if (IsMenuWindow(s) && WinQueryWindow(s, QW_OWNER) == hwnd) WinDestroyWindow(s);
      return nullptr;
    }
    case WM_PAINT: Paint(hwnd, *md); return nullptr;
    // A bar's rows and the widths of title buttons depend on the window's size, so the whole
    // window is drawn again.
    case WM_SIZE: WinInvalidateRect(hwnd, nullptr, FALSE); return nullptr;

    case MM_INSERTITEM: return Insert(hwnd, *md, static_cast<const MENUITEM*>(mp1), static_cast<const char*>(mp2));
    case MM_DELETEITEM: return Remove(hwnd, id, deep, true);
    case MM_REMOVEITEM: return Remove(hwnd, id, deep, false);
    case MM_QUERYITEMCOUNT: return MRFROMSHORT(USHORT(md->items.size()));
    case MM_QUERYITEM: {
      Found f;
      auto* out = static_cast<PMENUITEM>(mp2);
      if (!out || !FindItem(hwnd, id, deep, &f)) return MRFROMLONG(FALSE);
      *out = ToItem(*f.data, f.index);
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
      const auto* in = static_cast<const MENUITEM*>(mp2);
      Found f;
      // The item is found by the id inside the structure, while mp1 only says whether to search
      // submenus. Text, id and position stay as they are; iPosition is ignored.
      if (!in || !FindItem(hwnd, in->id, deep, &f)) return MRFROMLONG(FALSE);
      MenuEntry& e = f.data->items[f.index];
      e.style = in->afStyle;
      e.attr = in->afAttribute;
      e.hItem = in->hItem;
      e.sub = (in->afStyle & MIS_SUBMENU) ? in->hwndSubMenu : 0;
      if (e.sub) WinSetOwner(e.sub, f.menu);
      Relayout(f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXTLENGTH: {
      Found f;
      if (!FindItem(hwnd, id, true, &f)) return nullptr;
      // The length leaves out the closing zero, so the buffer for MM_QUERYITEMTEXT needs one byte
      // more.
      return MRFROMSHORT(USHORT(f.data->items[f.index].text.size()));
    }
    case MM_QUERYITEMTEXT: {
      Found f;
      char* buf = static_cast<char*>(mp2);
      const USHORT cch = SHORT2FROMMP(mp1);
      if (!buf || cch == 0) return nullptr;
      // Cleared before the search, so an unknown id leaves an empty string in the buffer.
      buf[0] = 0;
      if (!FindItem(hwnd, id, true, &f)) return nullptr;
      const std::string& t = f.data->items[f.index].text;
      // cch counts the closing zero: "Restore" with cch 5 is cut to "Rest" and the reply is 4.
      size_t n = std::min<size_t>(t.size(), cch - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return MRFROMSHORT(USHORT(n));
    }
    case MM_SETITEMTEXT: {
      Found f;
      if (!FindItem(hwnd, id, true, &f)) return MRFROMLONG(FALSE);
      // A null pointer empties the text.
      f.data->items[f.index].text = mp2 ? static_cast<const char*>(mp2) : "";
      Relayout(f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEMHANDLE: {
      Found f;
      if (!FindItem(hwnd, id, true, &f)) return MRFROMLONG(FALSE);
      f.data->items[f.index].hItem = uintptr_t(mp2);
      Relayout(f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_ITEMPOSITIONFROMID: {
      Found f;
      if (!FindItem(hwnd, id, deep, &f)) return MRFROMSHORT(USHORT(MIT_NONE));
      // The position counts within the menu that holds the item, which after a deep search may be
      // a submenu.
      return MRFROMSHORT(USHORT(f.index));
    }
    case MM_ITEMIDFROMPOSITION: {
      // Taken as signed, so 0xFFFF is -1 and gives MIT_ERROR, not a huge index.
      SHORT pos = SHORT(SHORT1FROMMP(mp1));
      if (pos < 0 || size_t(pos) >= md->items.size()) return MRFROMSHORT(USHORT(MIT_ERROR));
      return MRFROMSHORT(md->items[size_t(pos)].id);
    }
    case MM_QUERYITEMATTR: {
      Found f;
      if (!FindItem(hwnd, id, deep, &f)) return nullptr;
      // 0 can mean that none of the asked bits is set or that the item does not exist.
      return MRFROMSHORT(USHORT(f.data->items[f.index].attr & SHORT1FROMMP(mp2)));
    }
    case MM_SETITEMATTR: {
      Found f;
      if (!FindItem(hwnd, id, deep, &f)) return MRFROMLONG(FALSE);
      // The low half of mp2 is the mask and the high half the new values.
      SetAttr(f.menu, *f.data, f.index, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
      Found f;
      if (!FindItem(hwnd, id, deep, &f)) return MRFROMLONG(FALSE);
      return MRFROMLONG(Pickable(f.data->items[f.index]) ? TRUE : FALSE);
    }
    case MM_QUERYITEMRECT: {
      Found f;
      auto* out = static_cast<PRECTL>(mp2);
      if (!out || !FindItem(hwnd, id, deep, &f)) return MRFROMLONG(FALSE);
      // The stored rectangle may be stale or not yet computed. The result is in the coordinates of
      // the menu that holds the item.
      LayoutItems(f.menu, *f.data);
      *out = f.data->items[f.index].rc;
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID: {
      // The deepest highlighted item.
      HWND m = hwnd;
      USHORT sel = USHORT(MIT_NONE);
      // With deep set, follows the highlighted item into its submenu as long as that is visible.
      // If nothing is highlighted there, the answer stays the item that opened it; if nothing is
      // highlighted at all, it is MIT_NONE.
      for (int depth = 0; depth < 16 && m; ++depth) {
        auto d = Menus().Get(m);
        if (!d) break;
        HWND next = 0;
        for (const MenuEntry& e : d->items)
          if (e.attr & MIA_HILITED) {
            sel = e.id;
            next = deep ? e.sub : 0;
            break;
          }
        if (!next || !WinIsWindowVisible(next)) break;
        m = next;
      }
      return MRFROMSHORT(sel);
    }
    case MM_SETDEFAULTITEMID: {
      int i = IndexOfId(*md, id);
      if (i < 0) return MRFROMLONG(FALSE);
      md->defaultId = id;
      // The check mark of a conditional cascade moves from one item to another, so the whole menu
      // is repainted.
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYDEFAULTITEMID: {
      // Reports the default in effect, which may be the first item that can be highlighted when
      // none was set; 0 means there is none.
      int i = DefaultIndex(*md);
      return MRFROMSHORT(i < 0 ? USHORT(0) : md->items[size_t(i)].id);
    }
    case MM_SELECTITEM: SelectItemMessage(hwnd, id, deep, SHORT2FROMMP(mp2) != 0); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::frame
