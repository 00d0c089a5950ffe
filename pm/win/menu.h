// The menu window's record and the pieces shared by its message handling (menu.cpp), its
// navigation (menu_mode.cpp) and its creation from templates (menu_load.cpp).
#pragma once

#include <string>
#include <vector>

#include "frame_int.h"

namespace pm::frame {

struct MenuEntry {
  USHORT style = 0, attr = 0, id = 0;
  std::string text;
  uintptr_t hItem = 0;
  HWND sub = 0;
  RECTL rc{0, 0, 0, 0};  // menu window coordinates, valid after layout
  USHORT role = 0;       // a frame's minimise or maximise button: which one, whatever it shows
};

struct MenuData {
  ULONG style = 0;  // MS_ bits
  std::vector<MenuEntry> items;
  HWND restoreParent = 0;  // a shown pull-down or popup goes back here when it closes
  bool measured = false;   // a pull-down's items are placed for its present contents
  USHORT defaultId = 0;    // MM_SETDEFAULTITEMID; 0: the first item
  std::vector<LHANDLE> loadedBitmaps, loadedPointers;  // pictures of template items, freed with the menu
};

Records<MenuData>& Menus();

// Items that can carry the selection and be picked.
inline bool Hilitable(const MenuEntry& e) { return !(e.style & (MIS_SEPARATOR | MIS_BREAKSEPARATOR | MIS_STATIC)); }
inline bool Pickable(const MenuEntry& e) { return Hilitable(e) && !(e.attr & MIA_DISABLED); }

struct Found {
  HWND menu = 0;
  std::shared_ptr<MenuData> data;
  size_t index = 0;
};
bool FindItem(HWND menu, USHORT id, bool deep, Found* out);
int IndexOfId(const MenuData& md, USHORT id);

HWND NoticeTarget(HWND menu);  // the first owner up the chain that is not a menu
// Conditional cascades: a submenu with MS_CONDITIONALCASCADE opens only on its item's arrow; a
// click elsewhere on the item runs the submenu's default item.
bool IsConditional(HWND sub);
int DefaultIndex(const MenuData& md);  // -1 for none
RECTL CascadeArrow(const RECTL& item);  // the part of an item that opens a conditional cascade  // the first owner up the chain that is not a menu
bool IsVertical(const MenuData& md);

// Layout and drawing (menu.cpp).
SIZEL MeasurePullDown(HWND menu, MenuData& md);  // also places the items
void LayoutItems(HWND menu, MenuData& md);       // for the window's present size
void RedrawItem(HWND menu, MenuData& md, size_t index, USHORT oldAttr);
void SetAttr(HWND menu, MenuData& md, size_t index, USHORT mask, USHORT value);
int ItemAt(HWND menu, MenuData& md, POINTL pt);  // menu coordinates; -1 for none

// Navigation (menu_mode.cpp): the messages of a menu window while it is part of menu mode.
bool ModeHandles(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result);
void ForgetMenu(HWND menu);  // the menu is being destroyed
void SelectItemMessage(HWND menu, USHORT id, bool deep, bool dismissed);

}  // namespace pm::frame
