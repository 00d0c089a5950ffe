// Menu mode: one menu bar, title-button menu or popup at a time holds the pointer and the
// keyboard; its pull-downs open as windows on the desktop. The menu's owner hears WM_INITMENU
// before a menu opens, WM_MENUSELECT as the selection moves (and with the picked item, whose
// answer decides whether the command is posted), WM_MENUSELECT with 0xFFFF and WM_MENUEND when
// it closes, and then the item's WM_COMMAND, WM_SYSCOMMAND or WM_HELP, posted.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#include "menu.h"

namespace pm::frame {
namespace {

struct Mode {
  std::atomic<bool> active{false};
  std::thread::id thread;
  HWND root = 0;
  HWND target = 0;
  std::vector<HWND> open;  // open pull-downs, outermost first
  bool popup = false;
  HWND focusBefore = 0;
  bool pressed = false;  // a button went down in menu mode and is not up yet
  bool moved = false;    // the pointer moved while it was down
  bool toggleOff = false;  // this press was on the bar item whose pull-down was already open
  bool altDown = false;    // Alt went down in menu mode, when this many keys had been pressed:
  uint32_t altKeys = 0;    // released alone, it leaves the menu
};

Mode& M() {
  static Mode* m = new Mode;
  return *m;
}

bool Mine() { return M().active && M().thread == std::this_thread::get_id(); }

USHORT IdOf(HWND h) { return WinQueryWindowUShort(h, QWS_ID); }

int Hilited(const MenuData& md) {
  for (size_t i = 0; i < md.items.size(); ++i)
    if (md.items[i].attr & MIA_HILITED) return int(i);
  return -1;
}

// Moves the selection of one menu to item `index` (-1: none).
void Hilite(HWND menu, int index, bool notify = true) {
  auto md = Menus().Get(menu);
  if (!md) return;
  int old = Hilited(*md);
  if (old == index) return;
  if (old >= 0) SetAttr(menu, *md, size_t(old), MIA_HILITED, 0);
  if (index < 0 || size_t(index) >= md->items.size()) return;
  SetAttr(menu, *md, size_t(index), MIA_HILITED, MIA_HILITED);
  if (notify && M().target)
    WinSendMsg(M().target, WM_MENUSELECT, MPFROM2SHORT(md->items[size_t(index)].id, FALSE), MPFROMHWND(menu));
}

void HideMenu(HWND menu) {
  auto md = Menus().Get(menu);
  if (!md) return;
  Hilite(menu, -1, false);
  WinShowWindow(menu, FALSE);
  if (md->restoreParent && WinIsWindow(0, md->restoreParent)) WinSetParent(menu, md->restoreParent, FALSE);
  md->restoreParent = 0;
}

// Closes the open pull-downs from level `from` on (0 is the first pull-down), deepest first.
void CloseFrom(size_t from) {
  while (M().open.size() > from) {
    HWND m = M().open.back();
    M().open.pop_back();
    HideMenu(m);
    if (M().target) WinSendMsg(M().target, WM_MENUEND, MPFROMSHORT(IdOf(m)), MPFROMHWND(m));
  }
}

// Shows the pull-down of item `index` of `menu` (the root or the last open pull-down).
bool OpenSub(HWND menu, int index, bool hiliteFirst) {
  auto md = Menus().Get(menu);
  if (!md || index < 0 || size_t(index) >= md->items.size()) return false;
  const MenuEntry e = md->items[size_t(index)];
  auto sd = e.sub ? Menus().Get(e.sub) : nullptr;
  if (!sd || (e.attr & MIA_DISABLED)) return false;
  if (M().target) WinSendMsg(M().target, WM_INITMENU, MPFROMSHORT(e.id), MPFROMHWND(e.sub));
  if (!M().active) return false;  // the owner ended the menu
  sd->measured = false;
  SIZEL size = MeasurePullDown(e.sub, *sd);
  POINTL corner[2] = {{e.rc.xLeft, e.rc.yBottom}, {e.rc.xRight, e.rc.yTop}};
  WinMapWindowPoints(menu, HWND_DESKTOP, corner, 2);
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG x, y;
  if (IsVertical(*md)) {  // cascade to the right of the item, tops aligned
    x = corner[1].x - 2;
    y = corner[1].y - size.cy + 2;
    if (x + size.cx > sx) x = std::max<LONG>(0, corner[0].x - size.cx + 2);
  } else {  // below the bar item, or above it when there is no room
    x = corner[0].x;
    y = corner[0].y - size.cy;
    if (y < 0) y = corner[1].y;
  }
  x = std::clamp<LONG>(x, 0, std::max<LONG>(0, sx - size.cx));
  y = std::clamp<LONG>(y, 0, std::max<LONG>(0, sy - size.cy));
  if (WinQueryWindow(e.sub, QW_PARENT) != HWND_DESKTOP) {
    sd->restoreParent = WinQueryWindow(e.sub, QW_PARENT);
    WinSetParent(e.sub, HWND_DESKTOP, FALSE);
  }
  WinSetWindowPos(e.sub, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_NOADJUST);
  M().open.push_back(e.sub);
  if (hiliteFirst)
    for (size_t i = 0; i < sd->items.size(); ++i)
      if (Hilitable(sd->items[i])) {
        Hilite(e.sub, int(i));
        break;
      }
  return true;
}

void TakeFocus(HWND menu) {
  if (M().popup) WinFocusChange(HWND_DESKTOP, menu, FC_NOSETACTIVE | FC_NOLOSEACTIVE);
  else WinSetFocus(HWND_DESKTOP, menu);
}

void Start(HWND root, bool popup) {
  if (M().active) EndMenuMode();
  Mode& m = M();
  m.thread = std::this_thread::get_id();
  m.root = root;
  m.target = NoticeTarget(root);
  m.open.clear();
  m.popup = popup;
  m.pressed = m.moved = m.toggleOff = m.altDown = false;
  m.focusBefore = WinQueryFocus(HWND_DESKTOP);
  m.active = true;
  WinSetCapture(HWND_DESKTOP, root);
  TakeFocus(root);
  if (m.target) WinSendMsg(m.target, WM_INITMENU, MPFROMSHORT(IdOf(root)), MPFROMHWND(root));
}

// The menu of the chain (root, then the open pull-downs) under a desktop point, deepest first.
HWND MenuAt(POINTL desk, int* index) {
  std::vector<HWND> chain{M().root};
  chain.insert(chain.end(), M().open.begin(), M().open.end());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    HWND h = *it;
    if (!WinIsWindowVisible(h)) continue;
    POINTL p = desk;
    WinMapWindowPoints(HWND_DESKTOP, h, &p, 1);
    RECTL r;
    WinQueryWindowRect(h, &r);
    if (p.x < 0 || p.y < 0 || p.x >= r.xRight || p.y >= r.yTop) continue;
    auto md = Menus().Get(h);
    *index = md ? ItemAt(h, *md, p) : -1;
    return h;
  }
  *index = -1;
  return 0;
}

// Level of a menu in the chain: 0 for the root, k for the k-th open pull-down; -1 if not there.
int LevelOf(HWND menu) {
  if (menu == M().root) return 0;
  for (size_t i = 0; i < M().open.size(); ++i)
    if (M().open[i] == menu) return int(i) + 1;
  return -1;
}

void Pick(HWND menu, size_t index, bool mouse) {
  auto md = Menus().Get(menu);
  if (!md || index >= md->items.size()) return;
  const MenuEntry e = md->items[index];
  if (!Pickable(e) || (e.style & MIS_SUBMENU)) return;
  HWND target = M().target;
  bool post = true;
  if (target) post = WinSendMsg(target, WM_MENUSELECT, MPFROM2SHORT(e.id, TRUE), MPFROMHWND(menu)) != nullptr;
  if (!post) return;  // the owner keeps the menu open and wants no command
  if (!(e.attr & MIA_NODISMISS)) EndMenuMode();
  if (!target) return;
  ULONG msg = (e.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (e.style & MIS_HELP) ? WM_HELP : WM_COMMAND;
  WinPostMsg(target, msg, MPFROMSHORT(e.id), MPFROM2SHORT(CMDSRC_MENU, mouse ? TRUE : FALSE));
}

// A pull-down item whose cascade is conditional: it opens on its arrow only.
bool ConditionalItem(const MenuData& md, const MenuEntry& e) {
  return IsVertical(md) && (e.style & MIS_SUBMENU) && IsConditional(e.sub);
}

// Runs the default item of a conditional cascade, as a click on that item would.
void PickDefault(const MenuEntry& e, bool mouse) {
  auto sd = Menus().Get(e.sub);
  if (!sd || (e.attr & MIA_DISABLED)) return;
  int d = DefaultIndex(*sd);
  if (d >= 0) Pick(e.sub, size_t(d), mouse);
}

// The pointer is over item `index` of `menu` (level `level` of the chain); onArrow when it is on
// the item's cascade arrow.
void Track(HWND menu, int level, int index, bool press, bool onArrow = false) {
  auto md = Menus().Get(menu);
  if (!md) return;
  int cur = Hilited(*md);
  bool subOpen = size_t(level) < M().open.size();
  if (index < 0 || !Hilitable(md->items[size_t(index)])) {
    if (level == int(M().open.size()) && !(level == 0 && subOpen)) Hilite(menu, -1, false);
    return;
  }
  if (cur == index && subOpen) return;  // already showing its pull-down
  const bool wasOpen = !M().open.empty();
  CloseFrom(size_t(level));
  Hilite(menu, index);
  if (!M().active) return;
  const MenuEntry& e = md->items[size_t(index)];
  // A bar item opens its pull-down when pressed, or when one was open already; a pull-down item
  // opens its cascade when the pointer rests on it.
  bool open = (e.style & MIS_SUBMENU) && (level > 0 || IsVertical(*md) || press || wasOpen);
  if (ConditionalItem(*md, e)) open = press && onArrow;
  if (open) OpenSub(menu, index, false);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL p{SHORT1FROMMP_S(mp1), SHORT2FROMMP_S(mp1)};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  int index = -1;
  HWND at = MenuAt(p, &index);
  int level = at ? LevelOf(at) : -1;
  bool onArrow = false;
  if (at && index >= 0)
    if (auto amd = Menus().Get(at)) {
      POINTL q = p;
      WinMapWindowPoints(HWND_DESKTOP, at, &q, 1);
      RECTL a = CascadeArrow(amd->items[size_t(index)].rc);
      onArrow = q.x >= a.xLeft && q.x < a.xRight && q.y >= a.yBottom && q.y < a.yTop;
    }
  switch (msg) {
    case WM_MOUSEMOVE:
      if (M().pressed) M().moved = true;
      if (at) Track(at, level, index, false);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK: {
      if (!at) {
        EndMenuMode();
        return MRFROMLONG(TRUE);
      }
      auto md = Menus().Get(at);
      if (msg == WM_BUTTON1DBLCLK && at == M().root && IdOf(at) == FID_SYSMENU) {
        // Double click on the system menu closes the window.
        HWND target = M().target;
        EndMenuMode();
        if (target) WinPostMsg(target, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
      }
      M().pressed = true;
      M().moved = false;
      M().toggleOff = level == 0 && md && index >= 0 && Hilited(*md) == index && !M().open.empty();
      Track(at, level, index, true, onArrow);
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: {
      const bool moved = M().moved, toggle = M().toggleOff;
      M().pressed = false;
      if (!at) {
        if (moved) EndMenuMode();
        return MRFROMLONG(TRUE);
      }
      auto md = Menus().Get(at);
      if (!md || index < 0) return MRFROMLONG(TRUE);
      const MenuEntry e = md->items[size_t(index)];
      if (ConditionalItem(*md, e)) {
        if (!onArrow && Hilited(*md) == index) PickDefault(e, true);
        return MRFROMLONG(TRUE);
      }
      if (e.style & MIS_SUBMENU) {
        if (toggle && !moved) EndMenuMode();
        return MRFROMLONG(TRUE);
      }
      if (Hilited(*md) == index) Pick(at, size_t(index), true);
      else if (!IsVertical(*md)) EndMenuMode();  // released off the title button it pressed
      return MRFROMLONG(TRUE);
    }
    default: return MRFROMLONG(TRUE);
  }
}

int NextHilitable(const MenuData& md, int from, int step) {
  int n = int(md.items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (Hilitable(md.items[size_t(i)])) return i;
  }
  return -1;
}

void SwitchRoot(HWND next, bool backwards) {
  const bool wasOpen = !M().open.empty();
  CloseFrom(0);
  Hilite(M().root, -1, false);
  M().root = next;
  M().target = NoticeTarget(next);
  WinSetCapture(HWND_DESKTOP, next);
  TakeFocus(next);
  if (M().target) WinSendMsg(M().target, WM_INITMENU, MPFROMSHORT(IdOf(next)), MPFROMHWND(next));
  auto md = Menus().Get(next);
  if (!md || md->items.empty()) return;
  int i = NextHilitable(*md, backwards ? 0 : -1, backwards ? -1 : 1);
  if (i < 0) return;
  Hilite(next, i);
  if (wasOpen || (md->style & MS_TITLEBUTTON)) OpenSub(next, i, true);
}

// Left or right along the root bar, opening the new item's pull-down when one was open. Past the
// ends the owner may name another menu (WM_NEXTMENU).
void AlongBar(int step) {
  HWND root = M().root;
  auto md = Menus().Get(root);
  if (!md) return;
  int cur = Hilited(*md);
  int n = int(md->items.size());
  bool wrap = cur < 0 || (step > 0 ? NextHilitable(*md, cur, 1) <= cur : NextHilitable(*md, cur, -1) >= cur);
  if (wrap && M().target) {
    HWND next = HWNDFROMMP(WinSendMsg(M().target, WM_NEXTMENU, MPFROMHWND(root), MPFROMSHORT(step < 0 ? TRUE : FALSE)));
    if (next && next != root && IsMenuWindow(next)) {
      SwitchRoot(next, step < 0);
      return;
    }
  }
  if (n == 0) return;
  const bool wasOpen = !M().open.empty();
  int i = NextHilitable(*md, cur < 0 ? (step > 0 ? -1 : 0) : cur, step);
  if (i < 0) return;
  CloseFrom(0);
  Hilite(root, i);
  if (wasOpen) OpenSub(root, i, true);
}

void Activate(HWND menu, int index) {
  auto md = Menus().Get(menu);
  if (!md || index < 0) return;
  const MenuEntry e = md->items[size_t(index)];
  if (ConditionalItem(*md, e)) {
    PickDefault(e, false);
  } else if (e.style & MIS_SUBMENU) {
    int level = LevelOf(menu);
    if (level >= 0) CloseFrom(size_t(level));
    OpenSub(menu, index, true);
  } else {
    Pick(menu, size_t(index), false);
  }
}

MRESULT Key(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  const bool alt = (fs & KC_VIRTUALKEY) && vk == VK_ALT;
  if (fs & KC_KEYUP) {
    if (alt && M().altDown && M().altKeys == KeyDownCount()) EndMenuMode();
    if (alt) M().altDown = false;
    return MRFROMLONG(TRUE);
  }
  if (alt) {
    if (!(fs & KC_PREVDOWN)) M().altDown = true, M().altKeys = KeyDownCount();
    return MRFROMLONG(TRUE);
  }
  HWND cur = M().open.empty() ? M().root : M().open.back();
  auto md = Menus().Get(cur);
  if (!md) return MRFROMLONG(TRUE);
  const bool vertical = IsVertical(*md);
  int sel = Hilited(*md);
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_ESC:
        if (!M().open.empty()) CloseFrom(M().open.size() - 1);
        else EndMenuMode();
        return MRFROMLONG(TRUE);
      case VK_F10: EndMenuMode(); return MRFROMLONG(TRUE);
      case VK_UP:
      case VK_DOWN:
        if (vertical) {
          int i = NextHilitable(*md, sel < 0 ? (vk == VK_DOWN ? -1 : 0) : sel, vk == VK_DOWN ? 1 : -1);
          if (i >= 0) {
            CloseFrom(size_t(LevelOf(cur)));
            Hilite(cur, i);
          }
        } else if (vk == VK_DOWN && sel >= 0) {
          OpenSub(cur, sel, true);
        }
        return MRFROMLONG(TRUE);
      case VK_LEFT:
      case VK_RIGHT: {
        const int step = vk == VK_RIGHT ? 1 : -1;
        auto rd = Menus().Get(M().root);
        const bool rootBar = rd && !IsVertical(*rd);
        if (vertical) {
          if (step > 0 && sel >= 0 && (md->items[size_t(sel)].style & MIS_SUBMENU)) {
            OpenSub(cur, sel, true);
            return MRFROMLONG(TRUE);
          }
          // Left closes a cascade; from the first pull-down of a bar it moves along the bar.
          if (step < 0 && M().open.size() >= (rootBar ? 2u : 1u)) {
            CloseFrom(M().open.size() - 1);
            return MRFROMLONG(TRUE);
          }
        }
        if (rootBar) AlongBar(step);
        return MRFROMLONG(TRUE);
      }
      case VK_NEWLINE:
      case VK_ENTER: Activate(cur, sel); return MRFROMLONG(TRUE);
      default: break;
    }
  }
  if ((fs & KC_CHAR) && ch > ' ' && ch < 0x100 && !(fs & KC_CTRL)) {
    char c = char(std::tolower(ch));
    for (size_t i = 0; i < md->items.size(); ++i)
      if (Hilitable(md->items[i]) && MnemonicOf(md->items[i].text) == c) {
        Hilite(cur, int(i));
        Activate(cur, int(i));
        break;
      }
  }
  return MRFROMLONG(TRUE);
}

}  // namespace

bool InMenuMode() { return Mine(); }

HWND MenuModeRoot() { return Mine() ? M().root : NULLHANDLE; }

void EndMenuMode() {
  if (!Mine()) return;
  Mode& m = M();
  m.active = false;
  HWND root = m.root, target = m.target, focus = m.focusBefore;
  const bool popup = m.popup;
  CloseFrom(0);
  Hilite(root, -1, false);
  if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, 0);
  // The focus goes back before a popup hides, so hiding it does not move the activation.
  if (WinQueryFocus(HWND_DESKTOP) == root) {
    if (focus && WinIsWindow(0, focus)) {
      if (popup) WinFocusChange(HWND_DESKTOP, focus, FC_NOSETACTIVE | FC_NOLOSEACTIVE);
      else WinSetFocus(HWND_DESKTOP, focus);
    }
  }
  if (popup) HideMenu(root);
  m.root = m.target = 0;
  if (target) {
    WinSendMsg(target, WM_MENUSELECT, MPFROM2SHORT(USHORT(MIT_NONE), FALSE), MPFROMHWND(root));
    WinSendMsg(target, WM_MENUEND, MPFROMSHORT(IdOf(root)), MPFROMHWND(root));
  }
}

bool ModeHandles(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) {
  const bool mouse = msg == WM_MOUSEMOVE || (msg >= WM_BUTTONCLICKFIRST && msg <= WM_BUTTONCLICKLAST);
  if (Mine() && menu == M().root) {
    if (mouse) {
      *result = Mouse(menu, msg, mp1);
      return true;
    }
    if (msg == WM_CHAR) {
      *result = Key(mp1, mp2);
      return true;
    }
    if (msg == MM_ENDMENUMODE) {
      EndMenuMode();
      *result = MRFROMLONG(TRUE);
      return true;
    }
    return false;
  }
  if (!mouse && msg != MM_STARTMENUMODE) return false;
  if (msg == MM_STARTMENUMODE) {
    Start(menu, false);
    auto md = Menus().Get(menu);
    if (md) {
      int sel = Hilited(*md);
      if (sel < 0) sel = NextHilitable(*md, -1, 1);
      if (sel >= 0) {
        Hilite(menu, sel);
        if (SHORT1FROMMP(mp1)) OpenSub(menu, sel, true);
      }
    }
    *result = MRFROMLONG(TRUE);
    return true;
  }
  // A press on a bar or title-button menu outside menu mode starts it.
  auto md = Menus().Get(menu);
  if (!md || IsVertical(*md)) return false;
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
    Start(menu, false);
    *result = Mouse(menu, WM_BUTTON1DOWN, mp1);
    return true;
  }
  if (msg == WM_MOUSEMOVE) {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    *result = MRFROMLONG(TRUE);
    return true;
  }
  *result = MRFROMLONG(TRUE);
  return true;
}

void ForgetMenu(HWND menu) {
  if (!Mine()) return;
  if (menu == M().root || LevelOf(menu) > 0) EndMenuMode();
}

bool StartKeyboardMenu(HWND menu, char mnemonic) {
  auto md = Menus().Get(menu);
  if (!md || md->items.empty()) return false;
  int index = -1;
  if (mnemonic == ' ' || (md->style & MS_TITLEBUTTON)) {
    index = NextHilitable(*md, -1, 1);
  } else if (mnemonic) {
    for (size_t i = 0; i < md->items.size() && index < 0; ++i)
      if (Hilitable(md->items[i]) && MnemonicOf(md->items[i].text) == char(std::tolower(static_cast<unsigned char>(mnemonic))))
        index = int(i);
    if (index < 0) return false;
  } else {
    index = NextHilitable(*md, -1, 1);
  }
  Start(menu, false);
  if (!M().active || index < 0) return true;
  Hilite(menu, index);
  if (mnemonic) Activate(menu, index);
  return true;
}

void SelectItemMessage(HWND menu, USHORT id, bool deep, bool dismissed) {
  if (id == USHORT(MIT_NONE)) {
    if (auto md = Menus().Get(menu)) Hilite(menu, -1, false);
    return;
  }
  Found f;
  if (!FindItem(menu, id, deep, &f)) return;
  Hilite(f.menu, int(f.index));
  if (Mine() && !dismissed && LevelOf(f.menu) >= 0 && (f.data->items[f.index].style & MIS_SUBMENU)) {
    CloseFrom(size_t(LevelOf(f.menu)));
    OpenSub(f.menu, int(f.index), false);
  }
}

}  // namespace pm::frame

using namespace pm::frame;

PM_EXTERN_C BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                                       ULONG fs) {
  auto md = Menus().Get(hwndMenu);
  if (!md || !WinIsWindow(0, hwndOwner)) return FALSE;
  if (Mine()) EndMenuMode();
  WinSetOwner(hwndMenu, hwndOwner);
  POINTL at{x, y};
  WinMapWindowPoints(hwndParent ? hwndParent : HWND_DESKTOP, HWND_DESKTOP, &at, 1);
  md->measured = false;
  SIZEL size = MeasurePullDown(hwndMenu, *md);
  int item = idItem ? IndexOfId(*md, USHORT(idItem)) : -1;
  if ((fs & PU_POSITIONONITEM) && item >= 0) {
    // The item comes to lie under the point.
    const RECTL& r = md->items[size_t(item)].rc;
    at.x -= (r.xLeft + r.xRight) / 2;
    at.y -= (r.yBottom + r.yTop) / 2;
  }
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (fs & PU_HCONSTRAIN) at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, sx - size.cx));
  if (fs & PU_VCONSTRAIN) at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, sy - size.cy));
  if (WinQueryWindow(hwndMenu, QW_PARENT) != HWND_DESKTOP) {
    md->restoreParent = WinQueryWindow(hwndMenu, QW_PARENT);
    WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
  }
  WinSetWindowPos(hwndMenu, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_NOADJUST);
  Start(hwndMenu, true);
  if (!Mine()) return TRUE;
  if (fs & (PU_MOUSEBUTTON1DOWN | PU_MOUSEBUTTON2DOWN | PU_MOUSEBUTTON3DOWN)) M().pressed = true;
  if ((fs & (PU_SELECTITEM | PU_POSITIONONITEM)) && item >= 0 && Hilitable(md->items[size_t(item)])) {
    Hilite(hwndMenu, item);
  }
  return TRUE;
}
