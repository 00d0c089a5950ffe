// The main client's commands: the command table, the built-in commands, and everything else
// sent on to the active document.
#include <array>
#include <cstring>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "ks/recent.h"
#include "orv/app_state.h"
#include "orv/capture.h"
#include "orv/dialogs.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orv/module.h"
#include "orv/program.h"
#include "pm/pmframe.h"
#include "pm/pmdlg.h"
#include "pm/pmhelp.h"

namespace {

// Resolves a WM_COMMAND id in three stages, the first match ending the search. DispatchCommand
// looks for a handler in the table, then lets BuiltIn test single ids and id ranges, and otherwise
// sends the message unchanged to a child window. Ranges are in BuiltIn because their handlers need
// the id, which a table handler does not get. The module commands search g_modules through
// FirstModule and activate a window that already exists before opening a new one.
ULONG CmdCloseAll(HWND mainClient) { return CloseAllImageFrames(mainClient); }
ULONG CmdArrange(HWND mainClient) { return TileDocWindows(mainClient); }

// A modal dialog of the language module with the status line saying so while it is open.
ULONG RunStatusDialog(HWND mainClient, PFNWP proc, ULONG id) {
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_DIALOG), nullptr);
  const ULONG r = WinDlgBox(HWND_DESKTOP, mainClient, proc, g_languageModule, id, nullptr);
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_READY), nullptr);
  return r;
}
ULONG CmdWindowList(HWND mainClient) { return RunStatusDialog(mainClient, WindowListDlgProc, IDD_WINDOWLIST); }

}  // namespace

// Outside the unnamed namespace, so other source files can link to it as well as the table below.
ULONG CmdUnits(HWND mainClient) { return RunStatusDialog(mainClient, UnitsDlgProc, IDD_UNITS); }

namespace {

// The size must follow the rows: one too many does not compile, one too few leaves an empty row,
// which the handler test in FindCommandHandler skips.
constexpr std::array<CommandRow, 13> kCommands = {{
    {IDM_OPEN, CmdOpen},
    {IDM_NEW, CmdNewImage},
    {IDM_SAVE, CmdSave},
    {IDM_SAVEAS, CmdSaveAs},
    {IDM_UNITS, CmdUnits},
    {IDM_CLOSE, CmdClose},
    {IDM_CLOSEALL, CmdCloseAll},
    {IDM_EXIT, CmdExit},
    {IDM_PASTENEW, CmdPaste},
    {IDM_CAPTURE, CmdCapture},
    {IDM_ARRANGE, CmdArrange},
    {IDM_WINDOWLIST, CmdWindowList},
    {IDM_PRODUCTINFO, CmdNotAvailable},
}};

void OpenRecentFile(HWND mainClient, USHORT id) {
  char text[KS_RECENT_TEXT_MAX + 1] = "";
  HWND sub = FindSubmenuOfItem(mainClient, id);
  WinSendMsg(sub, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
  // The first three characters of the item text are not part of the path: "abc/x" opens "/x".
  // Shorter text is dropped, since an empty path would make OpenImageFile show the open dialog.
  if (std::strlen(text) > 3) OpenImageFile(text + 3, 0, 0);
}

void OpenModuleWindow(HWND mainClient) {
  const ModuleDescriptor* m = FirstModule(MODULE_KIND_WINDOW);
  if (!m) return;
  // A module's formatId doubles as its window's id under the main client, which keeps it to one
  // window.
  if (HWND w = WinWindowFromID(mainClient, m->formatId)) {
    ActivateDocWindow(w);
    return;
  }
  // The extra zero byte ends the text even when the description fills its whole field.
  char description[sizeof m->description + 1] = "";
  std::memcpy(description, m->description, sizeof m->description);
  if (m->open) m->open(nullptr, OrvWindow(mainClient), OrvWindow(g_settingsWindow), description);
}

void Acquire(HWND mainClient, USHORT id) {
  HWND bar = WinWindowFromID(g_mainFrame, FID_MENU);
  if (id == IDM_ACQUIRE) {
    // Stands when no item is checked.
    USHORT chosen = IDM_ACQUIRE_FIRST;
    for (USHORT i = IDM_ACQUIRE_FIRST; i <= IDM_ACQUIRE_LAST; ++i)
      if (WinIsMenuItemChecked(bar, i)) {
        chosen = i;
        break;
      }
    WinSendMsg(mainClient, WM_COMMAND, MPFROMSHORT(chosen), nullptr);
    return;
  }
  // Must come before AcquireImage, which picks the module by the first checked item: the third
  // item checked means the third acquire module.
  for (USHORT i = IDM_ACQUIRE_FIRST; i <= IDM_ACQUIRE_LAST; ++i) WinCheckMenuItem(bar, i, i == id);
  char text[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
  const size_t n = std::strlen(text);
  // The stored name loses the item's last three characters, so "Scan..." is written as "Scan".
  if (n > 3) text[n - 3] = 0;
  WinSendMsg(g_settingsWindow, XMM_PROF_WRITESTRING, MPFROMP("Scanner"), MPFROMP(text));
  AcquireImage(nullptr);
}

void OpenToolWindowModule(HWND mainClient) {
  if (HWND w = WinWindowFromID(mainClient, FORMAT_TOOLWINDOW)) {
    ActivateDocWindow(w);
    return;
  }
  const ModuleDescriptor* m = FirstModule(MODULE_KIND_FORMAT, FORMAT_TOOLWINDOW);
  if (m && m->open) m->open(nullptr, OrvWindow(mainClient), OrvWindow(g_settingsWindow), nullptr);
}

// Commands the main client carries out itself; false for those it sends on.
bool BuiltIn(HWND mainClient, USHORT id) {
  if (id == IDM_IO_STOP) {
    g_ioCancel = 1;
  } else if (id == IDM_SETTINGS || id == IDM_PALETTE) {
    if (IsOpen(id == IDM_SETTINGS ? g_notebookFrame : g_paletteFrame))
      WinSetActiveWindow(HWND_DESKTOP, id == IDM_SETTINGS ? g_notebookFrame : g_paletteFrame);
    else
      CmdNotAvailable(mainClient);
  } else if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) {
    OpenRecentFile(mainClient, id);
  } else if (id == IDM_MODULEWINDOW) {
    OpenModuleWindow(mainClient);
  } else if (id >= IDM_ACQUIRE && id <= IDM_ACQUIRE_LAST) {
    Acquire(mainClient, id);
  } else if (id == IDM_TOOLWINDOW) {
    OpenToolWindowModule(mainClient);
  } else if (id >= IDM_WINDOW_FIRST && id <= IDM_WINDOW_LAST) {
    ActivateDocWindowByIndex(mainClient, id - IDM_WINDOW_FIRST);
  } else if (id == IDM_TOOLS) {
    OpenToolsWindow(mainClient);
  } else if (id == IDM_HELP_GENERAL) {
    // Without a help instance the command still counts as handled and is not sent on.
    if (g_helpInstance) WinSendMsg(g_helpInstance, HM_DISPLAY_HELP, nullptr, nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Returns the first match in table order, or null, also when no table is loaded. A negative
// formatId matches any format.
const ModuleDescriptor* FirstModule(uint16_t kind, int formatId) {
  for (int i = 0; g_modules && i < g_modules->count; ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    if (m.kind == kind && (formatId < 0 || m.formatId == formatId)) return &m;
  }
  return nullptr;
}

CommandHandler FindCommandHandler(USHORT id) {
  for (const CommandRow& row : kCommands)
    if (row.id == id && row.handler) return row.handler;
  return nullptr;
}

void DispatchCommand(HWND mainClient, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  if (CommandHandler h = FindCommandHandler(id)) {
    h(mainClient);
    return;
  }
  if (BuiltIn(mainClient, id)) return;
  HWND target = FindActiveImageFrame(mainClient);
  if (!target) target = WinQueryWindow(mainClient, QW_TOP);
  // The tools frame is left out even when it is the topmost child; the command is then dropped.
  if (target && WinQueryWindowUShort(target, QWS_ID) != ID_TOOLSFRAME) WinSendMsg(target, WM_COMMAND, mp1, mp2);
}
