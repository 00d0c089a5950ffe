// Menus made from templates (WinLoadMenu, WinCreateMenu) and the frame's own menus: the system
// menu with its standard items and the minimise / maximise buttons.
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "menu.h"
#include "pm/pmbitmap.h"
#include "pm/pmres.h"
#include "res/resfile.h"

namespace pm::frame {
namespace {

HWND NewMenu(HWND parent, HWND owner, ULONG style, USHORT id) {
  return WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
}

// The picture of a bitmap item: a bitmap resource, or with MIS_STATIC a pointer resource, named
// by its id or by a text "#n". 0 when there is none.
LHANDLE LoadPicture(MenuData& md, const res::MenuItem& it, HMODULE hmod) {
  if (!(it.style & MIS_BITMAP)) return 0;
  ULONG id = it.resourceId;
  if (!it.hasResourceId) {
    if (it.text.size() < 2 || it.text[0] != '#') return 0;
    char* end = nullptr;
    id = std::strtoul(it.text.c_str() + 1, &end, 10);
    if (*end || id == 0 || id > 0xFFFF) return 0;
  }
  if (it.style & MIS_STATIC) {
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, hmod, id);
    if (p) md.loadedPointers.push_back(p);
    return p;
  }
  HBITMAP b = GpiLoadBitmap(0, hmod, id, 0, 0);
  if (b) md.loadedBitmaps.push_back(b);
  return b;
}

void Build(HWND menu, const std::vector<res::MenuItem>& items, HMODULE hmod, int depth) {
  auto md = Menus().Get(menu);
  if (!md || depth > 16) return;
  for (const res::MenuItem& it : items) {
    MenuEntry e;
    e.style = it.style;
    e.attr = it.attribute;
    e.id = it.id;
    e.text = it.text;
    e.hItem = LoadPicture(*md, it, hmod);
    if (it.style & MIS_SUBMENU) {
      e.sub = NewMenu(HWND_OBJECT, menu, 0, it.id);
      Build(e.sub, it.submenu, hmod, depth + 1);
    }
    md->items.push_back(std::move(e));
  }
}

// A menu window from a template: a frame's menu bar when the parent is a frame, else a menu
// kept out of sight until it is shown as a popup (or taken apart by the program).
HWND FromTemplate(HWND parent, const res::MenuTemplate& t, USHORT id, HMODULE hmod) {
  const bool bar = IsFrameWindow(parent);
  HWND menu = NewMenu(parent, parent == HWND_OBJECT || parent == HWND_DESKTOP ? 0 : parent,
                      bar ? (MS_ACTIONBAR | WS_VISIBLE) : 0, bar ? USHORT(FID_MENU) : id);
  if (!menu) return 0;
  Build(menu, t.items, hmod, 0);
  if (bar) WinInvalidateRect(menu, nullptr, FALSE);
  return menu;
}

void AddItem(HWND menu, USHORT style, USHORT id, const char* text, HWND sub = 0) {
  auto md = Menus().Get(menu);
  if (!md) return;
  MenuEntry e;
  e.style = style;
  e.id = id;
  e.role = id;
  if (text) e.text = text;
  e.sub = sub;
  md->items.push_back(std::move(e));
}

void Enable(HWND menu, USHORT id, bool on) {
  Found f;
  if (FindItem(menu, id, true, &f)) SetAttr(f.menu, *f.data, f.index, MIA_DISABLED, on ? 0 : MIA_DISABLED);
}

}  // namespace

constexpr USHORT kSeparatorBeforeClose = 0x80F0;
constexpr USHORT kSeparatorBeforeList = 0x80F1;

HWND CreateSystemMenu(HWND frame, ULONG fcf) {
  HWND menu = NewMenu(frame, frame, MS_TITLEBUTTON | WS_VISIBLE, FID_SYSMENU);
  if (!menu) return 0;
  HWND sub = NewMenu(HWND_OBJECT, menu, 0, SC_SYSMENU);
  const USHORT cmd = MIS_TEXT | MIS_SYSCOMMAND;
  AddItem(sub, cmd, SC_RESTORE, "~Restore\tAlt+F5");
  AddItem(sub, cmd, SC_MOVE, "~Move\tAlt+F7");
  AddItem(sub, cmd, SC_SIZE, "~Size\tAlt+F8");
  AddItem(sub, cmd, SC_MINIMIZE, "Mi~nimize\tAlt+F9");
  AddItem(sub, cmd, SC_MAXIMIZE, "Ma~ximize\tAlt+F10");
  if (fcf & FCF_HIDEBUTTON) AddItem(sub, cmd, SC_HIDE, "~Hide");
  // Each separator has an id of its own, so removing the one before an item by id removes that one.
  AddItem(sub, MIS_SEPARATOR, kSeparatorBeforeClose, nullptr);
  AddItem(sub, cmd, SC_CLOSE, "~Close\tAlt+F4");
  AddItem(sub, MIS_SEPARATOR, kSeparatorBeforeList, nullptr);
  AddItem(sub, cmd, SC_TASKMANAGER, "Window ~list\tCtrl+Esc");
  AddItem(menu, MIS_BITMAP | MIS_SUBMENU, SC_SYSMENU, nullptr, sub);
  UpdateSystemMenu(frame, menu);
  return menu;
}

HWND CreateMinMaxMenu(HWND frame, ULONG fcf) {
  HWND menu = NewMenu(frame, frame, MS_TITLEBUTTON | WS_VISIBLE, FID_MINMAX);
  if (!menu) return 0;
  const USHORT st = MIS_BITMAP | MIS_SYSCOMMAND;
  if (fcf & FCF_HIDEBUTTON) AddItem(menu, st, SC_HIDE, nullptr);
  else if (fcf & FCF_MINBUTTON) AddItem(menu, st, SC_MINIMIZE, nullptr);
  if (fcf & FCF_MAXBUTTON) AddItem(menu, st, SC_MAXIMIZE, nullptr);
  return menu;
}

void UpdateSystemMenu(HWND frame, HWND sysmenu) {
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  const bool min = style & WS_MINIMIZED, max = style & WS_MAXIMIZED;
  const bool hasMin = WinWindowFromID(frame, FID_MINMAX) && MenuHasItem(WinWindowFromID(frame, FID_MINMAX), SC_MINIMIZE, nullptr);
  const bool hasMax = WinWindowFromID(frame, FID_MINMAX) && MenuHasItem(WinWindowFromID(frame, FID_MINMAX), SC_MAXIMIZE, nullptr);
  Enable(sysmenu, SC_RESTORE, min || max);
  Enable(sysmenu, SC_MOVE, !max);
  Enable(sysmenu, SC_SIZE, (style & FS_SIZEBORDER) && !min && !max);
  Enable(sysmenu, SC_MINIMIZE, !min && (hasMin || min));
  Enable(sysmenu, SC_MAXIMIZE, !max && (hasMax || max));
}

// The buttons follow the state: a maximised frame shows Restore in place of Maximize, a
// minimised one in place of Minimize.
void SetMinMaxState(HWND minmax, bool minimized, bool maximized) {
  auto md = Menus().Get(minmax);
  if (!md) return;
  bool changed = false;
  for (MenuEntry& e : md->items) {
    USHORT want = e.id;
    if (e.role == SC_MINIMIZE) want = minimized ? SC_RESTORE : SC_MINIMIZE;
    else if (e.role == SC_MAXIMIZE) want = maximized ? SC_RESTORE : SC_MAXIMIZE;
    if (want != e.id) {
      e.id = want;
      changed = true;
    }
  }
  if (changed) WinInvalidateRect(minmax, nullptr, FALSE);
}

}  // namespace pm::frame

using namespace pm::frame;

PM_EXTERN_C HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  auto data = pm::res::LoadResource(hmod, RT_MENU, uint16_t(idMenu));
  auto t = data ? pm::res::ParseMenu(*data) : std::nullopt;
  if (!t) {
    pm::core::SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  return FromTemplate(hwndFrame ? hwndFrame : HWND_OBJECT, *t, USHORT(idMenu), hmod);
}

PM_EXTERN_C HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt) {
  if (!lpmt) return 0;
  uint32_t cb;
  std::memcpy(&cb, lpmt, sizeof cb);
  if (cb < 10 || cb > (1u << 20)) return 0;
  auto t = pm::res::ParseMenu(pm::res::Bytes(static_cast<const uint8_t*>(lpmt), cb));
  if (!t) return 0;
  return FromTemplate(hwndParent ? hwndParent : HWND_OBJECT, *t, 0, 0);
}
