// Tool selection: the menu's check marks record the selected tool; the view gets the tool's
// number and pointer. Tools that change the image start from an undo copy.
#include "document/commands.h"
#include "document/doc_util.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"

HPOINTER ToolPointer(const ToolEntry& row) {
  // Loaded on the main thread on first use and kept for the process.
  static std::array<HPOINTER, g_toolTable.size()> pointers{};
  const auto index = static_cast<size_t>(&row - g_toolTable.data());
  if (index >= g_toolTable.size()) return NULLHANDLE;
  if (!pointers[index]) pointers[index] = WinLoadPointer(HWND_DESKTOP, g_displayNls, row.command);
  return pointers[index];
}

USHORT CheckedTool(HWND menu) {
  for (const ToolEntry& t : g_toolTable)
    if (WinIsMenuItemChecked(menu, t.command)) return t.command;
  return 0;
}

void SelectTool(HWND hwnd, DocumentState& doc, const ToolEntry& row) {
  const HWND menu = DocumentMenu(hwnd), view = DocumentView(hwnd), main = DocumentMainClient(hwnd);
  WinSendMsg(main, XMM_STATUSTEXT, MPFROMP(""), nullptr);
  USHORT current = 0;
  if (WinIsMenuItemChecked(menu, row.command)) {
    WinEnableMenuItem(menu, IDM_DOC_TOOLOPTIONS, FALSE);
    WinSendMsg(view, XMM_SETTOOL, MPFROM2SHORT(0, 1), nullptr);
  } else {
    WinEnableMenuItem(menu, IDM_DOC_TOOLOPTIONS, TRUE);
    if (row.undoText) {
      SetSystemPointer(SPTR_WAIT);
      // A new copy only once a tool has changed the image since the last one.
      if (!doc.undoTaken) {
        TakeUndoCopy(hwnd, doc, USHORT(row.undoText));
      } else {
        SetUndoText(hwnd, USHORT(row.undoText));
        WinEnableMenuItem(menu, IDM_UNDO, TRUE);
        WinEnableMenuItem(menu, IDM_TOOL_UNDO, TRUE);
      }
      SetSystemPointer(SPTR_ARROW);
    }
    WinSendMsg(view, XMM_SETTOOL, MPFROM2SHORT(row.tool, 1), reinterpret_cast<MPARAM>(ToolPointer(row)));
    current = row.command;
  }
  for (const ToolEntry& t : g_toolTable) WinCheckMenuItem(menu, t.command, t.command == current);
  WinSendMsg(main, XMM_MENUCHANGED, MPFROMHWND(WinQueryWindow(hwnd, QW_PARENT)), nullptr);
}

void RunToolOptions(HWND hwnd, USHORT toolCommand) {
  const ToolEntry* row = FindTool(toolCommand);
  if (!row || !row->optionsProc) return;  // tools without settings show nothing
  ShowStatusMessage(hwnd, IDS_DIALOG);
  SetSystemPointer(SPTR_WAIT);
  WinDlgBox(HWND_DESKTOP, hwnd, row->optionsProc, g_displayNls, toolCommand, nullptr);
  ShowStatusMessage(hwnd, IDS_READY);
}
