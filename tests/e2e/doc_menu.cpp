/*
 * Turns menu ids into the keys that select them, and id names into ids. MenuKeys loads the real
 * menu as a window, walks down one submenu for each id of the path, and destroys the menu before
 * returning, also when an item is missing.
 */
#include "doc_menu.h"

#include <cctype>
#include <cstring>

#include "orv/ids.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"

namespace doc_e2e {

std::string MenuKeys(HMODULE module, ULONG menuId, const std::vector<USHORT>& path) {
  HWND menu = WinLoadMenu(HWND_OBJECT, module, menuId);
  const HWND loaded = menu;
  std::string keys;
  for (USHORT id : path) {
    MENUITEM item{};
    // FALSE keeps the query out of submenus, so the path has to name every level. An id after an
    // item without a submenu finds menu null and ends here too.
    if (!menu || !WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item))) {
      keys.clear();
      break;
    }
    char text[256] = "";
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    const char* tilde = std::strchr(text, '~');
    // The character after the tilde is the mnemonic: "Save ~As" gives 'a'. The '\0' placeholder
    // keeps keys[i] in step with path[i].
    keys += tilde && tilde[1] ? char(std::tolower(static_cast<unsigned char>(tilde[1]))) : '\0';
    menu = item.hwndSubMenu;
  }
  if (loaded) WinDestroyWindow(loaded);
  return keys;
}

// Matches the whole name, case included. An id missing from the table yields 0, so a script that
// needs a new one needs a row here.
USHORT IdByName(const std::string& name) {
  struct Row {
    const char* name;
    USHORT id;
  };
  static constexpr Row kRows[] = {
      {"ID_MAINFRAME", ID_MAINFRAME}, {"ID_DOCUMENT", ID_DOCUMENT},   {"IDM_FILE", IDM_FILE},
      {"IDM_OPEN", IDM_OPEN},         {"IDM_SAVEAS", IDM_SAVEAS},     {"IDM_CLOSE", IDM_CLOSE},
      {"IDM_EXIT", IDM_EXIT},         {"SC_SYSMENU", SC_SYSMENU},     {"IDM_DOC_VIEW", IDM_DOC_VIEW},
      {"IDM_DOC_IMAGE", IDM_DOC_IMAGE}, {"IDM_ZOOM_25", IDM_ZOOM_25}, {"IDM_ZOOM_100", IDM_ZOOM_100},
      {"IDM_ZOOM_400", IDM_ZOOM_400}, {"IDM_MIRROR", IDM_MIRROR},     {"IDM_DOC_FILE", IDM_DOC_FILE},
      {"SC_CLOSE", SC_CLOSE},         {"IDM_DOC_EDIT", IDM_DOC_EDIT}, {"IDM_UNDO", IDM_UNDO},
      {"IDM_RESIZE", IDM_RESIZE},     {"IDM_DOC_ROTATE", IDM_DOC_ROTATE}, {"IDM_ROTATE", IDM_ROTATE},
      {"IDM_DOC_FILTERS", IDM_DOC_FILTERS}, {"IDM_FILTER_MOSAIC", IDM_FILTER_MOSAIC},
      {"IDM_BRIGHTNESS", IDM_BRIGHTNESS},
  };
  for (const Row& r : kRows)
    if (name == r.name) return r.id;
  return 0;
}

}  // namespace doc_e2e
