// WC_NOTEBOOK: pages in order, major pages with tabs on the tab side and minor pages with tabs below
// the page, a status line and page buttons. The top page's window is shown in the page area (and
// sized to it when the page asks for BKA_AUTOPAGESIZE); the others are hidden.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ctl.h"

namespace pm::ctl {
namespace {

// The notebook holds window and tabBitmap as plain handles and data as a value it does not
// interpret. Deleting a page hides the window and passes all three on in BKN_PAGEDELETED, but
// destroys nothing.
struct Page {
  ULONG id = 0;
  USHORT style = 0;
  HWND window = 0;
  std::string tab, status;
  uintptr_t data = 0;
  HBITMAP tabBitmap = 0;
};

// top is a page id, not an index, so inserting or deleting other pages leaves it valid. 0 means no
// page on top, which works because nextId starts at 1.
struct Notebook {
  std::vector<Page> pages;
  ULONG top = 0;
  ULONG nextId = 1;
  SHORT majorCx = 48, majorCy = 20, minorCx = 40, minorCy = 16, buttonCx = 21, buttonCy = 21;
  // These start as SYSCLR_ indices; SetColors may later replace them with RGB values.
  LONG pageColor = SYSCLR_PAGEBACKGROUND, majorColor = SYSCLR_PAGEBACKGROUND, minorColor = SYSCLR_PAGEBACKGROUND;
  LONG majorText = SYSCLR_WINDOWTEXT, minorText = SYSCLR_WINDOWTEXT;
};

// kBackPages serves twice: as the gap between the page area and the major tabs, and as the offset
// of the farthest page edge that Paint draws into that gap.
constexpr LONG kBackPages = 4, kSpiral = 16, kSolid = 6;

enum class Side { Right, Left, Top, Bottom };
// Right is what remains when none of the three bits is set; with several set, the first one tested
// wins.
Side TabSide(HWND h) {
  const ULONG s = Style(h);
  if (s & BKS_MAJORTABLEFT) return Side::Left;
  if (s & BKS_MAJORTABTOP) return Side::Top;
  if (s & BKS_MAJORTABBOTTOM) return Side::Bottom;
  return Side::Right;
}

// The pointer leads into the pages vector, so it holds only until a page is inserted or erased.
Page* Find(Notebook* nb, ULONG id) {
  for (Page& p : nb->pages)
    if (p.id == id) return &p;
  return nullptr;
}
LONG IndexOf(const Notebook* nb, ULONG id) {
  for (size_t i = 0; i < nb->pages.size(); ++i)
    if (nb->pages[i].id == id) return LONG(i);
  return -1;
}
// One minor page anywhere reserves the strip, even while a section without minor pages is on top,
// so turning pages does not change the size of the page area. A minorCy of 0 takes the strip away.
bool HasMinorTabs(const Notebook* nb) {
  return nb->minorCy > 0 && std::any_of(nb->pages.begin(), nb->pages.end(), [](const Page& p) { return p.style & BKA_MINOR; });
}

// What the page area leaves around it: tabs, binding, back pages, the status line and buttons.
RECTL Margins(HWND h, const Notebook* nb) {
  const LONG bind = (Style(h) & BKS_SPIRALBIND) ? kSpiral : kSolid;
  // The bottom strip fits the taller of a page button and a line of text. With buttonCy 21 and a
  // font height of 16 it is max(21, 20) + 2 = 23; minor tabs of 16 then give a bottom margin of 23
  // + 16 + 2 = 41.
  const LONG strip = std::max<LONG>(nb->buttonCy, WindowMetrics(h).height + 4) + 2;
  const LONG minor = HasMinorTabs(nb) ? nb->minorCy : 0;
  // m is no rectangle but four distances inwards, kept in the field order of RECTL.
  RECTL m{2, strip + minor + 2, 2, 2};  // left, bottom, right, top
  // With the default sizes, tabs on the right and a solid binding, the right margin is 2 + 48 + 4
  // = 54 and the left one 2 + 6 = 8. With tabs at the top or bottom the binding stays on the left.
  switch (TabSide(h)) {
    case Side::Right: m.xRight += nb->majorCx + kBackPages; m.xLeft += bind; break;
    case Side::Left: m.xLeft += nb->majorCx + kBackPages; m.xRight += bind; break;
    case Side::Top: m.yTop += nb->majorCy + kBackPages; m.xLeft += bind; break;
    case Side::Bottom: m.yBottom += nb->majorCy + kBackPages; m.xLeft += bind; break;
  }
  return m;
}

RECTL PageRect(HWND h, const Notebook* nb) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  RECTL m = Margins(h, nb);
  // y grows upwards here. When the window is smaller than its margins, the max calls yield an
  // empty rectangle instead of one with its edges crossed.
  return RECTL{r.xLeft + m.xLeft, r.yBottom + m.yBottom, std::max(r.xLeft + m.xLeft, r.xRight - m.xRight),
               std::max(r.yBottom + m.yBottom, r.yTop - m.yTop)};
}

// Places the top page's window and hides the others.
void ShowPages(HWND h, Notebook* nb) {
  RECTL pr = PageRect(h, nb);
  for (const Page& p : nb->pages) {
    // A page may have no window yet, or its window may have been destroyed while the page still
    // holds the handle.
    if (!p.window || !WinIsWindow(0, p.window)) continue;
    if (p.id == nb->top) {
      ULONG fl = SWP_SHOW | SWP_ZORDER;
      // Without SWP_MOVE and SWP_SIZE the coordinates below are ignored, so a page that does not
      // ask for BKA_AUTOPAGESIZE keeps the place and size its window already has.
      if (p.style & BKA_AUTOPAGESIZE) fl |= SWP_MOVE | SWP_SIZE;
      WinSetWindowPos(p.window, HWND_TOP, pr.xLeft, pr.yBottom, pr.xRight - pr.xLeft, pr.yTop - pr.yBottom, fl);
    } else {
      WinShowWindow(p.window, FALSE);
    }
  }
}

void Turn(HWND h, Notebook* nb, ULONG id, bool notify) {
  // An unknown id or the page already on top ends here, so neither causes a notification.
  if (!Find(nb, id) || nb->top == id) return;
  ULONG old = nb->top;
  // top changes before the notification goes out, so an owner that asks for BKA_TOP while handling
  // BKN_PAGESELECTED gets the new page; the old one is found in psn.
  nb->top = id;
  ShowPages(h, nb);
  WinInvalidateRect(h, nullptr, FALSE);
  if (notify) {
    PAGESELECTNOTIFY psn{h, old, id};
    Notify(h, BKN_PAGESELECTED, &psn);
  }
}

// The major page that rules a page: itself, or the nearest major page before it.
LONG MajorOf(const Notebook* nb, LONG i) {
  // Minor pages ahead of the first major page have no ruler and give -1, as does an i of -1. With
  // pages major, minor, minor, major, index 2 gives 0 and index 3 gives itself.
  for (LONG k = i; k >= 0; --k)
    if (nb->pages[size_t(k)].style & BKA_MAJOR) return k;
  return -1;
}

// index is a position in pages, so a Tab is good only until the pages change. Paint and Press
// therefore build the lists afresh each time instead of storing them.
struct Tab {
  LONG index;
  RECTL rect;
};

std::vector<Tab> MajorTabs(HWND h, const Notebook* nb) {
  std::vector<Tab> tabs;
  RECTL r;
  WinQueryWindowRect(h, &r);
  RECTL pr = PageRect(h, nb);
  // n counts the major pages met so far and sets the tab's place, while i is the page index stored
  // with it. With tabs on the right, pr.yTop 200 and majorCy 20, the second tab (n = 1) runs from
  // y 160 to 180.
  LONG n = 0;
  for (size_t i = 0; i < nb->pages.size(); ++i) {
    if (!(nb->pages[i].style & BKA_MAJOR)) continue;
    RECTL t{};
    switch (TabSide(h)) {
      case Side::Right: t = RECTL{pr.xRight + kBackPages, pr.yTop - (n + 1) * nb->majorCy, pr.xRight + kBackPages + nb->majorCx, pr.yTop - n * nb->majorCy}; break;
      case Side::Left: t = RECTL{pr.xLeft - kBackPages - nb->majorCx, pr.yTop - (n + 1) * nb->majorCy, pr.xLeft - kBackPages, pr.yTop - n * nb->majorCy}; break;
      case Side::Top: t = RECTL{pr.xLeft + n * nb->majorCx, pr.yTop + kBackPages, pr.xLeft + (n + 1) * nb->majorCx, pr.yTop + kBackPages + nb->majorCy}; break;
      case Side::Bottom: t = RECTL{pr.xLeft + n * nb->majorCx, pr.yBottom - kBackPages - nb->majorCy, pr.xLeft + (n + 1) * nb->majorCx, pr.yBottom - kBackPages}; break;
    }
    tabs.push_back(Tab{LONG(i), t});
    ++n;
  }
  return tabs;
}

std::vector<Tab> MinorTabs(HWND h, const Notebook* nb) {
  std::vector<Tab> tabs;
  if (!HasMinorTabs(nb)) return tabs;
  LONG top = IndexOf(nb, nb->top);
  if (top < 0) return tabs;
  // With -1 the loop below starts at page 0 and so lists the pages ahead of the first major page.
  LONG major = MajorOf(nb, top);
  RECTL pr = PageRect(h, nb);
  LONG n = 0;
  // The run ends at the next major page. Each page in it gets a tab, including one that has no
  // BKA_MINOR bit.
  for (LONG i = major + 1; i < LONG(nb->pages.size()) && !(nb->pages[size_t(i)].style & BKA_MAJOR); ++i, ++n)
    tabs.push_back(Tab{i, RECTL{pr.xLeft + n * nb->minorCx, pr.yBottom - nb->minorCy, pr.xLeft + (n + 1) * nb->minorCx, pr.yBottom}});
  return tabs;
}

// Paint and Press both take the buttons from here, so what is drawn is what reacts. In a window
// 300 wide with default tabs on the right, x1 is 300 - 2 - 52 = 246: next covers 225 to 246 and
// prev 204 to 225.
void PageButtons(HWND h, const Notebook* nb, RECTL* prev, RECTL* next) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  LONG x1 = r.xRight - 2 - ((TabSide(h) == Side::Right) ? nb->majorCx + kBackPages : 0);
  *next = RECTL{x1 - nb->buttonCx, 2, x1, 2 + nb->buttonCy};
  *prev = RECTL{x1 - 2 * nb->buttonCx, 2, x1 - nb->buttonCx, 2 + nb->buttonCy};
}

void Step(HWND h, Notebook* nb, LONG delta) {
  // Stepping follows page order whatever the page style, and stops at both ends without wrapping.
  // In an empty notebook IndexOf gives -1, and -1 + 1 = 0 still fails the size test.
  LONG i = IndexOf(nb, nb->top) + delta;
  if (i >= 0 && i < LONG(nb->pages.size())) Turn(h, nb, nb->pages[size_t(i)].id, true);
}

void PaintTab(HPS hps, const RECTL& t, const std::string& text, LONG bg, LONG fg, bool top) {
  Fill(hps, t, bg);
  Bevel(hps, t, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, top ? 2 : 1);
  DrawTextLine(hps, text, Inset(t, 3, 1), fg, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
}

// The order is back to front, since each part is filled over what lies beneath it: background,
// back pages, page, binding, tabs, buttons, status text.
void Paint(HWND h, Notebook* nb) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  const RECTL& r = p.rect();
  Fill(hps, r, Background(h, SYSCLR_DIALOGBACKGROUND));
  RECTL pr = PageRect(h, nb);
  // Back pages: a few page edges behind the top one, towards the tabs.
  for (LONG k = kBackPages; k > 0; k -= 2) {
    RECTL b = pr;
    // k is 4, then 2, so the farthest edge is drawn first and the nearer one covers part of it.
    // Both move down, and sideways to the left only when the tabs are there.
    WinOffsetRect(0, &b, TabSide(h) == Side::Left ? -k : k, -k);
    Fill(hps, b, SYSCLR_PAGEBACKGROUND);
    Outline(hps, b, SYSCLR_BUTTONDARK);
  }
  Fill(hps, pr, nb->pageColor);
  // The negative inset puts the bevel one pel outside the page area, where a window sized to pr
  // does not cover it.
  Bevel(hps, Inset(pr, -1, -1), SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
  // Binding on the side away from the tabs.
  RECTL bind = TabSide(h) == Side::Left ? RECTL{pr.xRight + 1, pr.yBottom, r.xRight - 2, pr.yTop}
                                        : RECTL{2, pr.yBottom, pr.xLeft - 1, pr.yTop};
  if (Style(h) & BKS_SPIRALBIND) {
    // One ring every 8 pels: three dark rows with a light row above them.
    for (LONG y = bind.yTop - 6; y > bind.yBottom; y -= 8) {
      Fill(hps, RECTL{bind.xLeft + 2, y, bind.xRight, y + 3}, SYSCLR_BUTTONDARK);
      Fill(hps, RECTL{bind.xLeft + 2, y + 3, bind.xRight, y + 4}, SYSCLR_BUTTONLIGHT);
    }
  } else {
    Fill(hps, bind, SYSCLR_BUTTONDARK);
  }
  for (const Tab& t : MajorTabs(h, nb)) {
    const Page& pg = nb->pages[size_t(t.index)];
    // A minor page on top also marks the tab of its major page. With pages major, minor, major and
    // the middle one on top, the first major tab takes the page colour and looks joined to the
    // page.
    const bool isTop = pg.id == nb->top || MajorOf(nb, IndexOf(nb, nb->top)) == t.index;
    PaintTab(hps, t.rect, pg.tab, isTop ? nb->pageColor : nb->majorColor, nb->majorText, isTop);
  }
  for (const Tab& t : MinorTabs(h, nb)) {
    const Page& pg = nb->pages[size_t(t.index)];
    PaintTab(hps, t.rect, pg.tab, nb->minorColor, nb->minorText, pg.id == nb->top);
  }
  RECTL prev, next;
  PageButtons(h, nb, &prev, &next);
  for (const RECTL* b : {&prev, &next}) {
    Fill(hps, *b, SYSCLR_BUTTONMIDDLE);
    Bevel(hps, *b, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 1);
    const LONG mx = (b->xLeft + b->xRight) / 2, my = (b->yBottom + b->yTop) / 2, dir = b == &next ? 1 : -1;
    // The arrow is built from four one-pel columns 1, 3, 5 and 7 high, starting at the tip: mx + 2
    // for next, mx - 2 for prev.
    for (LONG i = 0; i < 4; ++i) {
      LONG x = dir > 0 ? mx + 2 - i : mx - 2 + i;
      Fill(hps, RECTL{x, my - i, x + 1, my + i + 1}, SYSCLR_MENUTEXT);
    }
  }
  if (const Page* top = Find(nb, nb->top); top && (top->style & BKA_STATUSTEXTON)) {
    // The text ends 4 pels short of the prev button. Of the alignment bits, right is tested before
    // centre, and left is the fallback.
    RECTL st{pr.xLeft, 2, prev.xLeft - 4, 2 + nb->buttonCy};
    const ULONG s = Style(h);
    ULONG dt = DT_VCENTER | ((s & BKS_STATUSTEXTRIGHT) ? DT_RIGHT : (s & BKS_STATUSTEXTCENTER) ? DT_CENTER : DT_LEFT);
    DrawTextLine(hps, top->status, st, Foreground(h, SYSCLR_WINDOWTEXT), dt);
  }
}

bool CopyText(const std::string& s, PBOOKTEXT bt, LONG* length) {
  *length = LONG(s.size());
  if (!bt || !bt->pString || !bt->textLen) return true;
  // textLen counts the terminator: with a textLen of 5, "General" is stored as "Gene" and the
  // length is 4. A missing buffer or a textLen of 0 has already returned the full length above, so
  // the subtraction cannot wrap.
  size_t n = std::min<size_t>(s.size(), bt->textLen - 1);
  std::memcpy(bt->pString, s.data(), n);
  bt->pString[n] = 0;
  *length = LONG(n);
  return true;
}

// The range is half open: from is deleted, to is not. Callers pass indices that already lie within
// pages.
void DeletePages(HWND h, Notebook* nb, LONG from, LONG to) {
  // This has to be worked out before the erase, after which the id of a deleted top page can no
  // longer be found.
  const LONG topIndex = IndexOf(nb, nb->top);
  const bool topGone = topIndex >= from && topIndex < to;
  // The notifications go out while the pages are still in the list, so the owner can still query a
  // page by its id when told of its deletion.
  for (LONG i = from; i < to; ++i) {
    Page& p = nb->pages[size_t(i)];
    if (p.window && WinIsWindow(0, p.window)) WinShowWindow(p.window, FALSE);
    DELETENOTIFY dn{h, p.window, p.data, p.tabBitmap};
    Notify(h, BKN_PAGEDELETED, &dn);
  }
  nb->pages.erase(nb->pages.begin() + from, nb->pages.begin() + to);
  // top is set directly, not through Turn, so the owner gets no BKN_PAGESELECTED for the
  // replacement. If no page is left, top stays 0 and the next page inserted takes the top.
  if (topGone) {
    // The page after the deleted ones comes to the top, else the one before them.
    nb->top = 0;
    if (from < LONG(nb->pages.size())) nb->top = nb->pages[size_t(from)].id;
    else if (!nb->pages.empty()) nb->top = nb->pages.back().id;
    ShowPages(h, nb);
  }
  WinInvalidateRect(h, nullptr, FALSE);
}

// ---- Messages -----------------------------------------------------------------------------------

MRESULT InsertPage(HWND h, Notebook* nb, ULONG ref, USHORT style, USHORT order) {
  LONG at;
  switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = LONG(nb->pages.size()); break;
    case BKA_NEXT:
    case BKA_PREV: {
      LONG i = IndexOf(nb, ref);
      // A null result is id 0, which no page has, so it tells the caller that nothing was
      // inserted. ref matters only for BKA_NEXT and BKA_PREV.
      if (i < 0) return nullptr;
      at = order == BKA_NEXT ? i + 1 : i;
      break;
    }
    default: return nullptr;
  }
  Page p;
  p.id = nb->nextId++;
  p.style = style;
  nb->pages.insert(nb->pages.begin() + at, p);
  // The first page comes to the top by itself; that is no selection of the user's.
  if (!nb->top) nb->top = p.id;
  WinInvalidateRect(h, nullptr, FALSE);
  return MRFROMLONG(p.id);
}

bool DeletePage(HWND h, Notebook* nb, ULONG id, USHORT how) {
  // id is not looked at here, and deleting all pages of an empty notebook still succeeds.
  if (how & BKA_ALL) {
    DeletePages(h, nb, 0, LONG(nb->pages.size()));
    return true;
  }
  LONG i = IndexOf(nb, id);
  if (i < 0) return false;
  LONG end = i + 1;
  // BKA_TAB on a major page takes its whole section along: with pages major, minor, minor, major,
  // deleting the first gives the range 0 to 3. On another page it deletes just that one.
  if ((how & BKA_TAB) && (nb->pages[size_t(i)].style & BKA_MAJOR))
    while (end < LONG(nb->pages.size()) && !(nb->pages[size_t(end)].style & BKA_MAJOR)) ++end;
  DeletePages(h, nb, i, end);
  return true;
}

bool SetPageWindow(HWND h, Notebook* nb, ULONG id, HWND window) {
  Page* p = Find(nb, id);
  if (!p) return false;
  // ShowPages deals only with windows that pages hold now, so the replaced one must be hidden here
  // or it would stay on the screen.
  if (p->window && p->window != window && WinIsWindow(0, p->window)) WinShowWindow(p->window, FALSE);
  p->window = window;
  // ShowPages places windows in notebook coordinates, which fit only if the notebook is their
  // parent.
  if (p->window && WinQueryWindow(p->window, QW_PARENT) != h) WinSetParent(p->window, h, FALSE);
  ShowPages(h, nb);
  return true;
}

// The tab and status line texts.
bool SetPageText(HWND h, Notebook* nb, ULONG id, bool tab, const char* text) {
  // A null text clears the string; a std::string must not be assigned a null pointer.
  Page* p = Find(nb, id);
  if (!p) return false;
  (tab ? p->tab : p->status) = text ? text : "";
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}
// 0 stands for an empty text as well as for an unknown page. With no buffer in out, the result is
// the full length, from which the caller can size one.
LONG QueryPageText(Notebook* nb, ULONG id, bool tab, PBOOKTEXT out) {
  Page* p = Find(nb, id);
  if (!p) return 0;
  LONG n;
  CopyText(tab ? p->tab : p->status, out, &n);
  return n;
}

// One page's stored value (window, tab bitmap, data, style), or null for no such page.
template <class Field>
MRESULT QueryPage(Notebook* nb, ULONG id, Field field) {
  // Going through uintptr_t lets one template return handles, the data value and the 16-bit style
  // alike. A stored 0 looks the same to the caller as an unknown page.
  Page* p = Find(nb, id);
  return p ? MRFROMP(reinterpret_cast<PVOID>(uintptr_t(p->*field))) : nullptr;
}
template <class Field, class Value>
bool SetPage(Notebook* nb, ULONG id, Field field, Value value) {
  // This only stores the value; unlike SetPageWindow and SetPageText it neither lays out nor
  // repaints.
  Page* p = Find(nb, id);
  if (!p) return false;
  p->*field = value;
  return true;
}

bool TurnToPage(HWND h, Notebook* nb, ULONG id) {
  // The page being on top already counts as success, although Turn then does nothing and sends no
  // notification.
  if (!Find(nb, id)) return false;
  Turn(h, nb, id, true);
  return true;
}

ULONG QueryPageId(Notebook* nb, ULONG ref, USHORT order, USHORT kind) {
  // A kind of 0 accepts any page; with both bits set, either one is enough.
  auto fits = [&](LONG i) { return !kind || (nb->pages[size_t(i)].style & kind); };
  const LONG n = LONG(nb->pages.size());
  switch (order) {
    case BKA_TOP: return nb->top;
    case BKA_FIRST:
      for (LONG i = 0; i < n; ++i)
        if (fits(i)) return nb->pages[size_t(i)].id;
      return 0;
    case BKA_LAST:
      for (LONG i = n - 1; i >= 0; --i)
        if (fits(i)) return nb->pages[size_t(i)].id;
      return 0;
    case BKA_NEXT:
    case BKA_PREV: {
      LONG at = IndexOf(nb, ref);
      if (at < 0) return 0;
      const LONG step = order == BKA_NEXT ? 1 : -1;
      // The search starts one past ref, so ref itself is not returned, and it ends with 0 when no
      // fitting page lies in that direction.
      for (LONG i = at + step; i >= 0 && i < n; i += step)
        if (fits(i)) return nb->pages[size_t(i)].id;
      return 0;
    }
    default: return 0;
  }
}

LONG QueryPageCount(Notebook* nb, ULONG id, USHORT how) {
  // An id of 0 counts from the first page; otherwise the count includes the page named.
  LONG start = id ? IndexOf(nb, id) : 0;
  if (start < 0) return 0;
  LONG count = 0;
  for (LONG i = start; i < LONG(nb->pages.size()); ++i) {
    const USHORT st = nb->pages[size_t(i)].style;
    if (how & BKA_MAJOR) count += (st & BKA_MAJOR) ? 1 : 0;
    else if (how & BKA_MINOR) {
      // i > start lets the count begin on a major page without ending there. For major, minor,
      // minor, major, minor from the first page, BKA_MINOR gives 2, the first section alone, while
      // BKA_MAJOR runs to the end and also gives 2.
      if (i > start && (st & BKA_MAJOR)) break;
      count += (st & BKA_MINOR) ? 1 : 0;
    } else ++count;
  }
  return count;
}

bool SetDimensions(HWND h, Notebook* nb, SHORT cx, SHORT cy, USHORT which) {
  switch (which) {
    case BKA_MAJORTAB: nb->majorCx = cx; nb->majorCy = cy; break;
    case BKA_MINORTAB: nb->minorCx = cx; nb->minorCy = cy; break;
    case BKA_PAGEBUTTON: nb->buttonCx = cx; nb->buttonCy = cy; break;
    default: return false;
  }
  // The tab and button sizes enter into Margins, so the top page's window has to be fitted to the
  // new page area.
  ShowPages(h, nb);
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

// The parity test relies on the index form in each pair of BKA_ colour constants being the odd
// one. An unknown which returns false with no colour changed.
bool SetColors(HWND h, Notebook* nb, LONG color, USHORT which) {
  // Index forms and RGB forms both end up as values the RGB-mode painter understands.
  if (which % 2 == 1) color = IndexColor(h, color);
  switch (which) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR: nb->pageColor = color; break;
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR: nb->majorColor = color; break;
    case BKA_BACKGROUNDMINORCOLORINDEX:
    case BKA_BACKGROUNDMINORCOLOR: nb->minorColor = color; break;
    case BKA_FOREGROUNDMAJORCOLORINDEX:
    case BKA_FOREGROUNDMAJORCOLOR: nb->majorText = color; break;
    case BKA_FOREGROUNDMINORCOLORINDEX:
    case BKA_FOREGROUNDMINORCOLOR: nb->minorText = color; break;
    default: return false;
  }
  WinInvalidateRect(h, nullptr, FALSE);
  return true;
}

// The page area of a notebook rectangle (toPage) or the notebook rectangle of a page area.
bool CalcPageRect(HWND h, Notebook* nb, PRECTL rc, bool toPage) {
  if (!rc) return false;
  // Unlike PageRect this does not clamp, so the two directions undo each other exactly: with
  // margins of 8 and 54, x from 0 to 300 becomes 8 to 246 and back again.
  RECTL m = Margins(h, nb);
  if (toPage) *rc = RECTL{rc->xLeft + m.xLeft, rc->yBottom + m.yBottom, rc->xRight - m.xRight, rc->yTop - m.yTop};
  else *rc = RECTL{rc->xLeft - m.xLeft, rc->yBottom - m.yBottom, rc->xRight + m.xRight, rc->yTop + m.yTop};
  return true;
}

// A press on a tab turns to its page; on a page button, one page on.
void Press(HWND h, Notebook* nb, POINTL p) {
  // Major tabs are tested before minor ones and the first hit ends the search, so a single press
  // turns at most once.
  for (const auto& tabs : {MajorTabs(h, nb), MinorTabs(h, nb)})
    for (const Tab& t : tabs)
      if (WinPtInRect(0, &t.rect, &p)) {
        Turn(h, nb, nb->pages[size_t(t.index)].id, true);
        return;
      }
  RECTL prev, next;
  PageButtons(h, nb, &prev, &next);
  if (WinPtInRect(0, &prev, &p)) Step(h, nb, -1);
  else if (WinPtInRect(0, &next, &p)) Step(h, nb, 1);
}

bool PageKey(HWND h, Notebook* nb, const Key& k) {
  // WM_CHAR arrives for the release too; without the up() test one keystroke would turn two pages.
  if (k.up() || !k.virt() || (k.vk != VK_PAGEUP && k.vk != VK_PAGEDOWN)) return false;
  Step(h, nb, k.vk == VK_PAGEDOWN ? 1 : -1);
  // The key counts as used even on the first or last page, where Step does nothing, so it does not
  // go on to default processing.
  return true;
}

// A font change needs this as much as a new size does, because the text height enters into the
// bottom margin.
void Relayout(HWND h, Notebook* nb) {
  ShowPages(h, nb);
  WinInvalidateRect(h, nullptr, FALSE);
}

}  // namespace

MRESULT EXPENTRY NotebookProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Notebook* nb = StateOf<Notebook>(h);
  switch (msg) {
    // For WM_CREATE, FALSE lets the creation go on and TRUE stops it, hence the swapped values.
    case WM_CREATE: return MRFROMLONG(AttachState<Notebook>(h) ? FALSE : TRUE);
    case WM_DESTROY:
      DetachState<Notebook>(h);
      return nullptr;
    default: break;
  }
  // Messages that arrive before the state is attached, or after WM_DESTROY has detached it, get
  // default handling.
  if (!nb) return WinDefWindowProc(h, msg, mp1, mp2);
  // Only messages that carry a page id in mp1 use this; the others decode mp1 again in their own
  // form.
  const ULONG id = LONGFROMMP(mp1);

  switch (msg) {
    case WM_PAINT: Paint(h, nb); return nullptr;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE: Relayout(h, nb); return nullptr;

    case BKM_INSERTPAGE: return InsertPage(h, nb, id, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_DELETEPAGE: return MRFROMLONG(DeletePage(h, nb, id, SHORT1FROMMP(mp2)));
    case BKM_SETPAGEWINDOWHWND: return MRFROMLONG(SetPageWindow(h, nb, id, HWNDFROMMP(mp2)));
    case BKM_QUERYPAGEWINDOWHWND: return QueryPage(nb, id, &Page::window);
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT:
      return MRFROMLONG(SetPageText(h, nb, id, msg == BKM_SETTABTEXT, static_cast<const char*>(mp2)));
    case BKM_QUERYTABTEXT:
    case BKM_QUERYSTATUSLINETEXT:
      return MRFROMLONG(QueryPageText(nb, id, msg == BKM_QUERYTABTEXT, static_cast<PBOOKTEXT>(mp2)));
    case BKM_SETTABBITMAP: return MRFROMLONG(SetPage(nb, id, &Page::tabBitmap, HBITMAP(uintptr_t(mp2))));
    case BKM_QUERYTABBITMAP: return QueryPage(nb, id, &Page::tabBitmap);
    case BKM_SETPAGEDATA: return MRFROMLONG(SetPage(nb, id, &Page::data, reinterpret_cast<uintptr_t>(mp2)));
    case BKM_QUERYPAGEDATA: return QueryPage(nb, id, &Page::data);
    case BKM_QUERYPAGESTYLE: return QueryPage(nb, id, &Page::style);
    case BKM_TURNTOPAGE: return MRFROMLONG(TurnToPage(h, nb, id));
    case BKM_QUERYPAGEID:
      // The mask drops other bits from the high word, so a caller that gives neither style gets
      // kind 0, which fits any page.
      return MRFROMLONG(QueryPageId(nb, id, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2) & (BKA_MAJOR | BKA_MINOR)));
    case BKM_QUERYPAGECOUNT: return MRFROMLONG(QueryPageCount(nb, id, SHORT1FROMMP(mp2)));
    case BKM_SETDIMENSIONS:
      return MRFROMLONG(SetDimensions(h, nb, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)), SHORT1FROMMP(mp2)));
    case BKM_SETNOTEBOOKCOLORS: return MRFROMLONG(SetColors(h, nb, LONG(LONGFROMMP(mp1)), SHORT1FROMMP(mp2)));
    case BKM_CALCPAGERECT: return MRFROMLONG(CalcPageRect(h, nb, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != 0));
    case BKM_INVALIDATETABS: WinInvalidateRect(h, nullptr, FALSE); return MRFROMLONG(TRUE);

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: Press(h, nb, PointOf(mp1)); return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (PageKey(h, nb, KeyOf(mp1, mp2))) return MRFROMLONG(TRUE);
      return WinDefWindowProc(h, msg, mp1, mp2);

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
