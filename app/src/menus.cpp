// Menus and tool bars in step with the documents: WM_INITMENU of the main menu, XMM_UPDATEUI,
// and the items that depend on the bound modules.
#include <array>
#include <cstring>
#include <string>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "ks/info.h"
#include "ks/smi.h"
#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orv/program.h"
#include "pm/pmframe.h"
#include "pm/pmipc.h"

namespace {

HWND MenuBar() { return WinWindowFromID(g_mainFrame, FID_MENU); }
// The window id tells the display module's frames from those of other modules; with no frame the
// answer is false.
bool IsDocument(HWND frame) { return frame && WinQueryWindowUShort(frame, QWS_ID) == ID_DOCFRAME; }

// Commands on the main tool bar that need an active document, and those that need one of the
// display module's (windows of other modules cannot be saved or edited).
constexpr std::array<USHORT, 3> kNeedFrame = {IDM_CLOSE, IDM_CLOSEALL, IDM_IMAGEINFO};
constexpr std::array<USHORT, 10> kNeedDocument = {IDM_PRINT, IDM_SAVE, IDM_SAVEAS, IDM_COPY, IDM_CLEAR,
                                                  IDM_SELECTIONNEW, IDM_MIRROR, IDM_FLIP, IDM_ROTATE, IDM_RESIZE};

bool ChildWithId(HWND parent, USHORT id) { return WinWindowFromID(parent, id) != NULLHANDLE; }

}  // namespace

// Sets the items of one submenu from the present state of documents and windows; a submenu id not
// listed here changes nothing.
void InitMainMenu(HWND mainClient, USHORT submenuId, HWND submenu) {
  // Items are looked for from the menu bar down: 101, checked from the Window menu, is the File menu's.
  HWND menu = MenuBar() ? MenuBar() : submenu;
  HWND active = FindActiveImageFrame(mainClient);
  switch (submenuId) {
    case IDM_FILE:
      for (USHORT id : {IDM_CLOSE, IDM_CLOSEALL, IDM_IMAGEINFO}) WinEnableMenuItem(menu, id, active != NULLHANDLE);
      // Printing and saving need more than an active frame: with another module's window in front
      // these three go grey while Close stays usable.
      for (USHORT id : {IDM_PRINT, IDM_SAVE, IDM_SAVEAS}) WinEnableMenuItem(menu, id, IsDocument(active));
      break;
    case IDM_WINDOW: {
      for (USHORT id : {IDM_LAYOUT, IDM_ARRANGE}) WinEnableMenuItem(menu, id, active != NULLHANDLE);
      char text[KS_WINDOWMENU_TITLE_MAX] = "";
      WinLoadString(0, g_languageModule, IDS_WINDOWLIST_TEXT, sizeof text, text);
      BuildWindowMenu(mainClient, IDM_WINDOW_FIRST, text);
      WinCheckMenuItem(menu, IDM_TOOLS, IsOpen(g_toolsFrame));
      WinCheckMenuItem(menu, IDM_PALETTE, IsOpen(g_paletteFrame));
      WinCheckMenuItem(menu, IDM_SETTINGS, IsOpen(g_notebookFrame));
      break;
    }
    case IDM_EDIT: {
      // The call fills info, but it is not used; the returned flag says whether the clipboard
      // holds a bitmap.
      ULONG info = 0;
      WinEnableMenuItem(menu, IDM_PASTENEW, WinQueryClipbrdFmtInfo(0, CF_BITMAP, &info));
      // The tool window is found by its format id, which serves as its window id below the main
      // client.
      WinCheckMenuItem(menu, IDM_TOOLWINDOW, ChildWithId(mainClient, FORMAT_TOOLWINDOW));
      break;
    }
    default: break;
  }
}

// Does for the tool bar what InitMainMenu does for the menus, then passes the active document on
// to the status line, the tools window and the palette.
void UpdateMainUI(HWND mainClient) {
  HWND active = FindActiveImageFrame(mainClient);
  HWND toolbar = WinWindowFromID(g_mainFrame, ID_TOOLBAR);
  for (USHORT id : kNeedFrame) WinEnableMenuItem(toolbar, id, active != NULLHANDLE);
  for (USHORT id : kNeedDocument) WinEnableMenuItem(toolbar, id, IsDocument(active));
  HWND activeSys = active ? WinWindowFromID(active, FID_SYSMENU) : NULLHANDLE;
  // The state is copied from the document's own system menu, which is not asked when the active
  // frame is no document.
  WinEnableMenuItem(toolbar, IDM_BRIGHTNESS, IsDocument(active) && WinIsMenuItemEnabled(activeSys, IDM_BRIGHTNESS));
  if (active) {
    // 1000 stands when the window does not answer. The message must be sent, not posted, because
    // it carries the addresses of locals.
    LONG res[2] = {1000, 1000};
    WinSendMsg(WinWindowFromID(active, FID_CLIENT), XMM_QUERYRESOLUTION, MPFROMP(&res[0]), MPFROMP(&res[1]));
    WinSendMsg(WinWindowFromID(g_mainFrame, ID_STATUSLINE), XMM_INFO_SETRESOLUTION, MPFROMLONG(res[0]), MPFROMLONG(res[1]));
  }
  if (IsOpen(g_toolsFrame))
    WinSendMsg(WinWindowFromID(g_toolsFrame, FID_CLIENT), XMM_SMI_SYNCMENU, MPFROMHWND(activeSys), nullptr);
  if (IsOpen(g_paletteFrame)) {
    // With no active frame the palette is given the main client instead of a null handle.
    HWND doc = active ? WinWindowFromID(active, FID_CLIENT) : mainClient;
    WinSendMsg(WinWindowFromID(g_paletteFrame, FID_CLIENT), XMM_PALETTE_SETDOCUMENT, MPFROMHWND(doc), nullptr);
  }
}

// Walks the module table once, inserting an item for each acquire module it can place and noting
// which other kinds are present; the errors wait until the whole table has been seen.
void BuildModuleMenuItems(HWND mainClient) {
  HWND bar = MenuBar();
  // Zeroed so that a failed query leaves hwndSubMenu null; the loop then skips the acquire items
  // but still gathers the three flags.
  MENUITEM edit{};
  WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_EDIT, TRUE), MPFROMP(&edit));
  HWND sub = edit.hwndSubMenu;
  char scanner[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP("Scanner"), MPFROMP(scanner));
  bool display = false, format = false, toolWindow = false;
  USHORT next = IDM_ACQUIRE_FIRST;
  for (int i = 0; g_modules && i < g_modules->count; ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    display |= m.kind == MODULE_KIND_DISPLAY;
    format |= m.kind == MODULE_KIND_FORMAT;
    toolWindow |= m.kind == MODULE_KIND_FORMAT && m.formatId == FORMAT_TOOLWINDOW;
    if (m.kind != MODULE_KIND_ACQUIRE || !sub || next > IDM_ACQUIRE_LAST) continue;
    // The first item looks up the placeholder IDM_ACQUIRE, a later one the item inserted before
    // it, whose id is next - 1. With the placeholder at position 5 the first item takes 5, and the
    // second finds it there and goes to 6.
    const SHORT pos = SHORT1FROMMR(WinSendMsg(sub, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(next == IDM_ACQUIRE_FIRST ? IDM_ACQUIRE : next - 1, FALSE), nullptr));
    // Not found: next is left alone, so the following acquire module tries the same id.
    if (pos < 0) continue;
    // The descriptor's text may fill its field without a closing zero, so the copy has one byte
    // more, already zero.
    char description[sizeof m.description + 1] = "";
    std::memcpy(description, m.description, sizeof m.description);
    const std::string text = std::string(description) + "...";
    // The check mark compares the bare description with the Scanner setting, without the dots
    // added for display.
    MENUITEM item{SHORT(next == IDM_ACQUIRE_FIRST ? pos : pos + 1), MIS_TEXT,
                  USHORT(std::strcmp(description, scanner) == 0 ? MIA_CHECKED : 0), next, NULLHANDLE, 0};
    // The placeholder gives up its position before the insert; if no acquire module gets this far,
    // it stays in the menu.
    if (next == IDM_ACQUIRE_FIRST) WinSendMsg(sub, MM_DELETEITEM, MPFROM2SHORT(IDM_ACQUIRE, FALSE), nullptr);
    WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text.c_str()));
    ++next;
  }
  WinEnableMenuItem(bar, IDM_TOOLWINDOW, toolWindow);
  WinEnableMenuItem(bar, IDM_MODULEWINDOW, display);
  if (!display) ShowError(mainClient, IDS_NO_DISPLAYMODULE, nullptr);
  if (!format) {
    ShowError(mainClient, IDS_NO_FORMATMODULE, nullptr);
    WinEnableMenuItem(bar, IDM_OPEN, FALSE);
  }
}
