// WC_VALUESET: a grid of rows and columns of colour, text, bitmap, icon or owner-drawn items, one
// of them selected. Rows and columns count from 1, row 1 at the top.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ctl.h"

namespace pm::ctl {
namespace {

// Keeps a grid of items in one vector, draws it and moves a selection through it by mouse,
// keyboard or message. ValueSetProc creates the ValueSet record at WM_CREATE and fixes the grid
// size there; later messages change cells, attributes or metrics and redraw. CellRect is the
// single source of geometry, used for painting, hit testing and size queries alike. Mouse, keys
// and VM_SELECTITEM all go through Select, which updates the cursor and selection and notifies the
// owner.
constexpr USHORT kContent = VIA_BITMAP | VIA_ICON | VIA_TEXT | VIA_RGB | VIA_COLORINDEX;

// The content bits in attr decide which field counts: text for VIA_TEXT, data for a colour or a
// picture handle. Changing the content kind leaves the other field as it was.
struct Cell {
  uintptr_t data = 0;
  std::string text;
  USHORT attr = 0;
};

// After WM_CREATE, rows and cols are at least 1 and cells holds rows times cols entries. Both must
// stay in step with the vector, as At computes its index from them.
struct ValueSet {
  USHORT rows = 1, cols = 1;
  std::vector<Cell> cells;
  USHORT selRow = 0, selCol = 0;  // 0: nothing selected
  USHORT curRow = 1, curCol = 1;  // the cursor
  SHORT itemCx = 0, itemCy = 0;   // 0: the items share the window
  SHORT spaceCx = 2, spaceCy = 2;
};

// Row or column 0 fails, so an empty selection can be passed here like a real position.
bool Valid(const ValueSet* v, LONG r, LONG c) { return r >= 1 && r <= v->rows && c >= 1 && c <= v->cols; }
// Cells are stored row by row: with 4 columns, row 2 column 3 is index 1 * 4 + 2 = 6. There is no
// range check, so test with Valid first.
Cell& At(ValueSet* v, LONG r, LONG c) { return v->cells[size_t((r - 1) * v->cols + (c - 1))]; }
void Redraw(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }
LONG BorderWidth(HWND h) { return (Style(h) & VS_BORDER) ? 2 : 0; }

RECTL CellRect(HWND h, const ValueSet* v, LONG r, LONG c) {
  RECTL w;
  WinQueryWindowRect(h, &w);
  w = Inset(w, BorderWidth(h), BorderWidth(h));
  // The gaps, one more than the columns, are taken off before sharing: 104 pels, 3 columns and a
  // spacing of 2 give (104 - 8) / 3 = 32. Column 2 then covers 36 to 68. The minimum of 1 keeps
  // cells from vanishing in a small window.
  const LONG cw = v->itemCx ? v->itemCx : std::max<LONG>((w.xRight - w.xLeft - v->spaceCx * (v->cols + 1)) / v->cols, 1);
  const LONG ch = v->itemCy ? v->itemCy : std::max<LONG>((w.yTop - w.yBottom - v->spaceCy * (v->rows + 1)) / v->rows, 1);
  // Only the place on screen is mirrored, so column 1 of 4 is drawn where column 4 would be; the
  // stored numbering does not change.
  if (Style(h) & VS_RIGHTTOLEFT) c = v->cols + 1 - c;
  LONG x = w.xLeft + v->spaceCx + (c - 1) * (cw + v->spaceCx);
  // Window coordinates grow upwards, so later rows are found by subtracting from the top.
  LONG top = w.yTop - v->spaceCy - (r - 1) * (ch + v->spaceCy);
  return RECTL{x, top - ch, x + cw, top};
}

// Testing against CellRect keeps hits in line with what is painted, mirrored columns included. A
// point in a gap or the border misses, and row and col are then not written.
bool CellAt(HWND h, const ValueSet* v, POINTL p, LONG* row, LONG* col) {
  for (LONG r = 1; r <= v->rows; ++r)
    for (LONG c = 1; c <= v->cols; ++c) {
      RECTL cr = CellRect(h, v, r, c);
      if (WinPtInRect(0, &cr, &p)) {
        *row = r;
        *col = c;
        return true;
      }
    }
  return false;
}

// If several content styles are set, the first in this order wins. VS_OWNERDRAW is added to the
// content kind and does not replace it.
USHORT DefaultAttr(HWND h) {
  const ULONG style = Style(h);
  USHORT a = 0;
  if (style & VS_BITMAP) a = VIA_BITMAP;
  else if (style & VS_ICON) a = VIA_ICON;
  else if (style & VS_TEXT) a = VIA_TEXT;
  else if (style & VS_RGB) a = VIA_RGB;
  else if (style & VS_COLORINDEX) a = VIA_COLORINDEX;
  if (style & VS_OWNERDRAW) a |= VIA_OWNERDRAW;
  return a;
}

// Selecting tells the owner when the selection moves; selecting the selected item again says nothing.
bool Select(HWND h, ValueSet* v, LONG r, LONG c) {
  // Valid must be tested first because At would index outside the vector. A refused item leaves
  // both cursor and selection in place.
  if (!Valid(v, r, c) || (At(v, r, c).attr & VIA_DISABLED)) return false;
  v->curRow = USHORT(r);
  v->curCol = USHORT(c);
  if (v->selRow == r && v->selCol == c) return true;
  // The new selection is stored before the notification, so an owner that queries it while
  // handling VN_SELECT gets the new item.
  v->selRow = USHORT(r);
  v->selCol = USHORT(c);
  Redraw(h);
  Notify(h, VN_SELECT, MPFROM2SHORT(r, c));
  return true;
}

void PaintCell(HWND h, ValueSet* v, HPS hps, LONG r, LONG c) {
  Cell& cell = At(v, r, c);
  RECTL box = CellRect(h, v, r, c);
  RECTL inner = box;
  if (Style(h) & VS_ITEMBORDER) {
    Outline(hps, box, SYSCLR_BUTTONDARK);
    inner = Inset(box, 1, 1);
  }
  if (cell.attr & VIA_OWNERDRAW) {
    OWNERITEM oi{h, hps, 0, cell.attr, 0, cell.attr, inner, VDA_ITEM, MAKEULONG(r, c)};
    // A nonzero reply means the owner has drawn the item; with zero it is drawn by its content
    // kind below.
    if (LONGFROMMR(WinSendMsg(Owner(h), WM_DRAWITEM, MPFROMSHORT(Id(h)), &oi))) return;
  }
  // The kind is compared as a whole, so a cell with no content bit draws nothing here.
  const USHORT kind = cell.attr & kContent;
  if (kind == VIA_RGB) {
    Fill(hps, inner, LONG(cell.data & 0xffffff));
  } else if (kind == VIA_COLORINDEX) {
    Fill(hps, inner, IndexColor(h, LONG(cell.data)));
  } else if (kind == VIA_TEXT) {
    DrawTextLine(hps, cell.text, inner,
                 (cell.attr & VIA_DISABLED) ? SYSCLR_MENUDISABLEDTEXT : Foreground(h, SYSCLR_WINDOWTEXT),
                 DT_CENTER | DT_VCENTER);
  } else if (kind == VIA_BITMAP && cell.data) {
    POINTL at{inner.xLeft, inner.yBottom};
    WinDrawBitmap(hps, cell.data, nullptr, &at, 0, 0, DBM_NORMAL);
  } else if (kind == VIA_ICON && cell.data) {
    WinDrawPointer(hps, inner.xLeft, inner.yBottom, cell.data, DP_NORMAL);
  }
}

void Paint(HWND h, ValueSet* v) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  Fill(hps, p.rect(), Background(h, SYSCLR_DIALOGBACKGROUND));
  if (Style(h) & VS_BORDER) Bevel(hps, p.rect(), SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 2);
  for (LONG r = 1; r <= v->rows; ++r)
    for (LONG c = 1; c <= v->cols; ++c) PaintCell(h, v, hps, r, c);
  // The selected item is framed in the space around it; the cursor shows while focused.
  if (Valid(v, v->selRow, v->selCol)) {
    // Negative insets grow the rectangle: a cell from 36 to 68 gets frames at 34 to 70 and 35 to
    // 69, which fill the default gap of 2. They come after the cells so that no neighbour paints
    // over them.
    RECTL sel = Inset(CellRect(h, v, v->selRow, v->selCol), -2, -2);
    Outline(hps, sel, SYSCLR_HILITEBACKGROUND);
    Outline(hps, Inset(sel, 1, 1), SYSCLR_HILITEBACKGROUND);
  }
  if (HasFocus(h) && Valid(v, v->curRow, v->curCol))
    DottedOutline(hps, Inset(CellRect(h, v, v->curRow, v->curCol), -1, -1), SYSCLR_WINDOWTEXT);
}

}  // namespace

MRESULT EXPENTRY ValueSetProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ValueSet* v = StateOf<ValueSet>(h);
  switch (msg) {
    case WM_CREATE: {
      v = AttachState<ValueSet>(h);
      if (!v) return MRFROMLONG(TRUE);
      // Without creation data, or with a structure that is too short, the grid stays at 1 by 1.
      if (const auto* cd = static_cast<const VSCDATA*>(mp1); cd && cd->cbSize >= sizeof(VSCDATA)) {
        v->rows = std::max<USHORT>(cd->usRowCount, 1);
        v->cols = std::max<USHORT>(cd->usColumnCount, 1);
      }
      // The cast comes before the multiplication because two USHORT values multiply as int, which
      // 65535 * 65535 would overflow.
      v->cells.assign(size_t(v->rows) * v->cols, Cell{0, {}, DefaultAttr(h)});
      return nullptr;
    }
    case WM_DESTROY:
      DetachState<ValueSet>(h);
      return nullptr;
    default: break;
  }
  if (!v) return WinDefWindowProc(h, msg, mp1, mp2);
  // The item messages carry the row in the low half of mp1 and the column in the high half. Other
  // messages pack mp1 differently and do not use r and c.
  const LONG r = SHORT1FROMMP(mp1), c = SHORT2FROMMP(mp1);

  switch (msg) {
    case WM_PAINT: Paint(h, v); return nullptr;

    case VM_SETITEM: {
      if (!Valid(v, r, c)) return MRFROMLONG(FALSE);
      Cell& cell = At(v, r, c);
      // Text is copied into the cell, and null empties it. Other kinds keep mp2 itself, and
      // nothing here frees a picture handle, so it stays the caller's.
      if ((cell.attr & kContent) == VIA_TEXT) cell.text = mp2 ? static_cast<const char*>(mp2) : "";
      else cell.data = reinterpret_cast<uintptr_t>(mp2);
      Redraw(h);
      return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEM: {
      if (!Valid(v, r, c)) return nullptr;
      Cell& cell = At(v, r, c);
      if ((cell.attr & kContent) != VIA_TEXT) return MRFROMP(reinterpret_cast<PVOID>(cell.data));
      auto* out = static_cast<PVSTEXT>(mp2);
      // Without a usable buffer the answer is the text length, not counting the terminator.
      if (!out || !out->pszItemText || !out->ulBufLen) return MRFROMLONG(cell.text.size());
      // The buffer length was just tested for zero, so the subtraction cannot wrap. A text of 10
      // in a buffer of 5 copies 4 characters, ends them with a null and returns 4.
      size_t n = std::min<size_t>(cell.text.size(), out->ulBufLen - 1);
      std::memcpy(out->pszItemText, cell.text.data(), n);
      out->pszItemText[n] = 0;
      return MRFROMLONG(n);
    }
    case VM_SETITEMATTR: {
      if (!Valid(v, r, c)) return MRFROMLONG(FALSE);
      Cell& cell = At(v, r, c);
      const USHORT attr = SHORT1FROMMP(mp2);
      const bool on = SHORT2FROMMP(mp2) != 0;
      // Content kinds exclude one another, so setting one first clears the old one; the remaining
      // bits are independent flags and are added or removed singly.
      if (on && (attr & kContent)) cell.attr = USHORT((cell.attr & ~kContent) | (attr & kContent));
      const USHORT flags = attr & ~kContent;
      cell.attr = on ? USHORT(cell.attr | flags) : USHORT(cell.attr & ~flags);
      if (!on && (attr & kContent)) cell.attr = USHORT(cell.attr & ~(attr & kContent));
      // A disabled item cannot stay selected. The selection is cleared without a VN_SELECT.
      if ((cell.attr & VIA_DISABLED) && v->selRow == r && v->selCol == c) v->selRow = v->selCol = 0;
      Redraw(h);
      return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEMATTR: return Valid(v, r, c) ? MRFROMSHORT(At(v, r, c).attr) : nullptr;

    case VM_SELECTITEM: return MRFROMLONG(Select(h, v, r, c));
    case VM_QUERYSELECTEDITEM: return MRFROM2SHORT(v->selRow, v->selCol);

    case VM_SETMETRICS: {
      const USHORT which = SHORT1FROMMP(mp1);
      if (which == VMA_ITEMSIZE) {
        v->itemCx = SHORT(SHORT1FROMMP(mp2));
        v->itemCy = SHORT(SHORT2FROMMP(mp2));
      } else if (which == VMA_ITEMSPACING) {
        v->spaceCx = SHORT(SHORT1FROMMP(mp2));
        v->spaceCy = SHORT(SHORT2FROMMP(mp2));
      } else {
        return MRFROMLONG(FALSE);
      }
      Redraw(h);
      return MRFROMLONG(TRUE);
    }
    case VM_QUERYMETRICS: {
      const USHORT which = SHORT1FROMMP(mp1);
      if (which == VMA_ITEMSIZE) {
        // This reports the size in use, so items that share the window give their computed size
        // and not 0.
        RECTL cr = CellRect(h, v, 1, 1);
        return MRFROM2SHORT(cr.xRight - cr.xLeft, cr.yTop - cr.yBottom);
      }
      return which == VMA_ITEMSPACING ? MRFROM2SHORT(v->spaceCx, v->spaceCy) : nullptr;
    }

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      WinSetFocus(HWND_DESKTOP, h);
      LONG row, col;
      if (CellAt(h, v, PointOf(mp1), &row, &col)) {
        Select(h, v, row, col);
        // Select refuses a disabled item, but its result is not used here, so the attribute is
        // tested again before VN_ENTER.
        if (msg == WM_BUTTON1DBLCLK && !(At(v, row, col).attr & VIA_DISABLED))
          Notify(h, VN_ENTER, MPFROM2SHORT(row, col));
      }
      return MRFROMLONG(TRUE);
    }

    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (k.up() || !k.virt()) return WinDefWindowProc(h, msg, mp1, mp2);
      LONG row = v->curRow, col = v->curCol;
      // With mirrored columns, the item to the left on screen has the higher column number, so the
      // arrow keys change sign.
      const LONG dir = (Style(h) & VS_RIGHTTOLEFT) ? -1 : 1;
      switch (k.vk) {
        case VK_LEFT: col -= dir; break;
        case VK_RIGHT: col += dir; break;
        case VK_UP: --row; break;
        case VK_DOWN: ++row; break;
        case VK_HOME: col = 1; break;
        case VK_END: col = v->cols; break;
        case VK_ENTER:
        case VK_NEWLINE:
          if (Valid(v, v->selRow, v->selCol)) Notify(h, VN_ENTER, MPFROM2SHORT(v->selRow, v->selCol));
          return MRFROMLONG(TRUE);
        default: return WinDefWindowProc(h, msg, mp1, mp2);
      }
      // Movement stops at the edges: Up in row 1 gives 0, which becomes 1 again, and Select then
      // finds the same item and sends nothing.
      row = std::clamp<LONG>(row, 1, v->rows);
      col = std::clamp<LONG>(col, 1, v->cols);
      Select(h, v, row, col);
      return MRFROMLONG(TRUE);
    }

    case WM_SETFOCUS:
      // The dotted cursor is drawn only while the window has the focus, so gaining and losing it
      // both need a repaint.
      Redraw(h);
      Notify(h, SHORT1FROMMP(mp2) ? VN_SETFOCUS : VN_KILLFOCUS);
      return nullptr;

    case WM_SIZE:
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
      Redraw(h);
      return nullptr;

    case WM_QUERYDLGCODE: return MRFROMLONG(0);

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
