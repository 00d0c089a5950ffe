// Start-up and shutdown: the window system, the language module, the window classes, the
// settings service, the main frame with its tool bar, status line and client, the positions, the
// help instance, the modules, the recent files, the message loop, and the way back out.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "ks/info.h"
#include "ks/process.h"
#include "ks/recent.h"
#include "ks/smi.h"
#include "orv/app_state.h"
#include "orv/dde.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orv/module_table.h"
#include "orv/preview.h"
#include "orv/program.h"
#include "pm/pmdlg.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"

#include "orv/io.h"

// OrvProgramMain runs the whole life of the process: it makes the message queue, loads the
// language module, offers the command line to a running instance, and calls StartProgram and the
// message loop only if that offer is declined. StartProgram fills the shared globals for the
// settings window, main frame, client, help instance and module table in an order that matters,
// because the helpers read them. EndProgram undoes them after a good or a failed start, so it
// tests what it finds. The language module, the queue and the anchor block are released after it,
// in that order.
void SubclassMainFrame(HWND frame);

namespace {

constexpr ULONG kMainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                  FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE;
// The same flags go into the frame's creation data and later into WM_UPDATEFRAME; a change to
// their combined value stops the build here.
static_assert(kMainFrameFlags == 0xCC3F);

// g_modules points here from StartProgram until EndProgram sets it to null, which is why loops
// over the modules test the pointer first.
ModuleTable g_moduleTable{};

// The program's own path with the extension NLS; false when it cannot be found or is too long.
bool LanguageModulePath(const char* argv0, char* path) {
  // realpath resolves a bare program name against the current directory, so a program found
  // through PATH usually fails here; the link in /proc then supplies the path.
  char full[PATH_MAX] = "";
  if (!argv0 || !realpath(argv0, full)) {
    // readlink writes no terminator: one byte is held back for the 0 set at index n.
    const ssize_t n = readlink("/proc/self/exe", full, sizeof full - 1);
    if (n <= 0) return false;
    full[n] = 0;
  }
  // This test must come before the copy, since path is taken to hold ORV_PATH_MAX bytes.
  if (std::strlen(full) >= ORV_PATH_MAX) {
    std::fprintf(stderr, "Info: program path longer than %zu characters\n", ORV_ARG_MAX);
    return false;
  }
  std::strcpy(path, full);
  return ReplaceExtension(path, ORV_PATH_MAX, "NLS");
}

void LanguageModuleMissing(HAB hab) {
  char caption[80] = "";
  // NULLHANDLE takes the caption from the program's own resources, because the language module is
  // the one that failed to load. The message is a literal for the same reason.
  WinLoadString(hab, NULLHANDLE, IDS_OWN_TITLE, sizeof caption, caption);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Language file not found!", caption, 0, MB_ERROR | MB_OK | MB_MOVEABLE);
}

// The "#" window when it is one of this program's, else the desktop.
HWND ParentWindow(HAB hab, const CommandLine& line) {
  if (!line.parentGiven) return HWND_DESKTOP;
  const HWND parent = static_cast<HWND>(line.parent);
  if (parent && WinIsWindow(hab, parent)) return parent;
  std::fprintf(stderr, "Info: parent %lu is not a window of this program, the desktop is used\n", line.parent);
  return HWND_DESKTOP;
}

HWND CreateMainFrame(HWND parent) {
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = kMainFrameFlags;
  fcd.hmodResources = g_languageModule;
  fcd.idResources = ID_MAINFRAME;
  // Created without WS_VISIBLE and with size 0; PlaceFrame positions it once its children exist.
  return WinCreateWindow(parent, WC_FRAME, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, ID_MAINFRAME, &fcd, nullptr);
}

// Embedded in a "#" window: the frame's borders and title bar just outside the parent.
void FitIntoParent(HWND frame, HWND parent) {
  RECTL r{};
  WinQueryWindowRect(parent, &r);
  const LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  const LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  // The origin is the parent's lower left corner. With a parent of 640 by 480, borders of 4 and a
  // title of 20, the frame is put at -4, -4 with a size of 648 by 508, so its top is at 504, just
  // the title and one border above the parent.
  WinSetWindowPos(frame, HWND_TOP, -bx, -by, r.xRight - r.xLeft + 2 * bx, r.yTop - r.yBottom + 2 * by + title,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
}

bool StoredOpen(const char* key) {
  // The first character of a stored position tells whether the window was open. The buffer starts
  // empty, so a key that gets no answer counts as closed.
  char value[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(value));
  return value[0] == '1';
}

void PlaceFrame(HWND frame, HWND parent) {
  // An embedded frame follows its parent: the stored position is not used, and the tools and
  // palette windows are not reopened.
  if (parent != HWND_DESKTOP) {
    FitIntoParent(frame, parent);
    return;
  }
  RestoreWindowPos(frame, "PosMain", TRUE);
  // A program started from the shell gets the focus with its first window.
  WinSetActiveWindow(HWND_DESKTOP, frame);
  // Posted rather than sent, so these windows open when the queue is next read and not in the
  // middle of placing the main frame.
  if (StoredOpen("PosTools")) WinPostMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_TOOLS), nullptr);
  if (StoredOpen("PosPalette")) WinPostMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_PALETTE), nullptr);
}

void Status(ULONG id) { WinSendMsg(g_mainClient, XMM_STATUSMSG, MPFROMLONG(id), nullptr); }

void StartHelp(char* path) {
  char libraryPath[ORV_PATH_MAX];
  // The help call gets a copy because StartProgram passes the same path on to LoadModules
  // afterwards. The copy also serves as the text of the error.
  std::strcpy(libraryPath, path);
  g_helpInstance = CreateHelpInstance(libraryPath, g_mainFrame, g_languageModule);
  if (g_helpInstance) return;
  ShowError(g_mainClient, IDS_NO_HELP, libraryPath);
  // Missing help does not end the program. Its menu items are disabled, and g_helpInstance stays
  // null, which later users test.
  HWND bar = WinWindowFromID(g_mainFrame, FID_MENU);
  for (USHORT id : {IDM_HELP_GENERAL, IDM_HELP_EXTENDED, IDM_HELP_INDEX, IDM_HELP_KEYS}) WinEnableMenuItem(bar, id, FALSE);
}

// Argument 0 (the program) and the kept arguments, as the hand-off takes them.
std::vector<const char*> HandOffArguments(const CommandLine& line) {
  // The array borrows the strings of line.args, so the CommandLine must outlive it and stay
  // unchanged while it is used.
  std::vector<const char*> args{ORV_APPNAME};
  for (const std::string& a : line.args) args.push_back(a.c_str());
  return args;
}

}  // namespace

void ShowWaitPointer(bool wait) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, wait ? SPTR_WAIT : SPTR_ARROW, FALSE));
}

// The classes of later parts (palette window, notebook, logo) are registered with them.
bool RegisterProgramClasses(HAB hab) {
  return WinRegisterClass(hab, ORV_MAIN_CLASS, MainClientWndProc, CS_CLIPCHILDREN, 0) && RegisterPreviewClass(hab) &&
         RegisterToolbarClasses(hab) && RegisterProgressBarClass(hab) && RegisterStatusLineClass(hab);
}

// Returns 0 when the program is ready for its message loop and 1 on failure. What was created
// before a failure is left for EndProgram, which the caller runs in both cases.
int StartProgram(HAB hab, const CommandLine& line, char* nlsPath) {
  if (!RegisterProgramClasses(hab)) return 1;
  // Needed before PlaceFrame, where StoredOpen asks this window for the stored values.
  g_settingsWindow = CreateProfileWindow(hab, ORV_APPNAME);
  const HWND parent = ParentWindow(hab, line);
  g_mainFrame = CreateMainFrame(parent);
  if (!g_mainFrame) return 1;
  SMICDATA cd{g_languageModule, ID_TOOLBAR_TEMPLATE};
  HWND toolbar = WinCreateWindow(g_mainFrame, KS_SMI_CLASS, nullptr, WS_VISIBLE | WS_SYNCPAINT | SMS_LARGEIMAGES, 0, 0,
                                 0, 0, g_mainFrame, HWND_BOTTOM, ID_TOOLBAR, &cd, nullptr);
  HWND status = WinCreateWindow(g_mainFrame, KS_INFO_CLASS, nullptr, WS_VISIBLE | WS_SYNCPAINT, 0, 0, 0, 0, g_mainFrame,
                                HWND_BOTTOM, ID_STATUSLINE, nullptr, nullptr);
  (void)toolbar;
  g_mainClient = WinCreateWindow(g_mainFrame, ORV_MAIN_CLASS, nullptr, WS_VISIBLE | WS_SYNCPAINT, 0, 0, 0, 0,
                                 g_mainFrame, HWND_TOP, FID_CLIENT, nullptr, nullptr);
  if (!g_mainClient) {  // a program without its client cannot be used: ended as a failure
    WinDestroyWindow(g_mainFrame);
    // Cleared so that EndProgram neither saves the position of the destroyed frame nor destroys it
    // a second time.
    g_mainFrame = NULLHANDLE;
    return 1;
  }
  g_toolsFrame = g_paletteFrame = g_notebookFrame = NULLHANDLE;
  // The status line was created with the frame as owner; from here on, messages it sends to its
  // owner reach the client.
  WinSetOwner(status, g_mainClient);
  WinSendMsg(status, XMM_INFO_SETMODULE, MPFROMLONG(g_languageModule), nullptr);
  WinSendMsg(status, XMM_INFO_SETUNITSTEXT, MPFROMLONG(IDS_UNIT_NAMES), nullptr);
  // Subclassed before WM_UPDATEFRAME, so the new procedure already sees the frame arranging the
  // controls added above.
  SubclassMainFrame(g_mainFrame);
  WinSendMsg(g_mainFrame, WM_UPDATEFRAME, MPFROMLONG(kMainFrameFlags), nullptr);
  PlaceFrame(g_mainFrame, parent);
  ShowWaitPointer(true);
  WinSendMsg(g_mainClient, XMM_UPDATEUI, nullptr, nullptr);
  Status(IDS_STARTING);
  StartHelp(nlsPath);
  Status(IDS_BINDING);
  // Emptied before g_modules makes it reachable, so a loop over the table finds no stale entries
  // while LoadModules is still to run.
  g_moduleTable = ModuleTable{};
  g_modules = &g_moduleTable;
  LoadModules(nlsPath, g_modules, OrvWindow(g_mainClient));
  BuildModuleMenuItems(g_mainClient);
  LoadRecentFiles(g_mainClient, IDM_RECENT_FIRST, ORV_APPNAME);
  Status(IDS_READY);
  // The command line goes through this program's own DDE server, as a second start's would.
  if (!line.args.empty()) {
    // Comes last, when modules and recent files are loaded. It passes the main frame where the
    // first attempt passed NULLHANDLE, and it also runs when ignoreAll made OrvProgramMain skip
    // that attempt.
    const std::vector<const char*> args = HandOffArguments(line);
    HandOffToRunningInstance(int(args.size()), args.data(), hab, g_mainFrame);
  }
  ShowWaitPointer(false);
  return 0;
}

void EndProgram() {
  // A module may have no terminate function. Those that have one are called while the program's
  // windows still exist.
  for (int i = 0; g_modules && i < g_modules->count; ++i)
    if (g_modules->modules[i].terminate) g_modules->modules[i].terminate(0);
  if (g_mainFrame) {
    // Positions and recent files are saved before any window is destroyed, since both are taken
    // from live windows. The 1 for the tools window contrasts with the 0 saved when the user
    // closes it.
    SaveWindowPos(g_mainFrame, "PosMain", 2);
    if (IsOpen(g_toolsFrame)) SaveWindowPos(g_toolsFrame, "PosTools", 1);
    if (IsOpen(g_paletteFrame)) SaveWindowPos(g_paletteFrame, "PosPalette", 1);
    SaveRecentFiles(g_mainClient, IDM_RECENT_FIRST, ORV_APPNAME);
  }
  StopIoWorker();
  // WinDestroyWindow sends no WM_CLOSE, so the tools window's close handling does not run here and
  // cannot replace the position just saved.
  for (HWND* w : {&g_toolsFrame, &g_paletteFrame, &g_notebookFrame})
    if (IsOpen(*w)) WinDestroyWindow(*w);
  if (g_helpInstance) WinDestroyHelpInstance(g_helpInstance);
  if (g_mainFrame) WinDestroyWindow(g_mainFrame);
  if (g_settingsWindow) WinDestroyWindow(g_settingsWindow);
  g_helpInstance = g_mainFrame = g_mainClient = g_settingsWindow = NULLHANDLE;
  g_toolsFrame = g_paletteFrame = g_notebookFrame = NULLHANDLE;
  g_modules = nullptr;
}

int OrvProgramMain(int argc, const char* const* argv) {
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    WinTerminate(hab);
    return 1;
  }
  ShowWaitPointer(true);
  const CommandLine line = FilterCommandLine(argc, argv);
  char nlsPath[ORV_PATH_MAX] = "";
  const bool named = LanguageModulePath(argc > 0 ? argv[0] : nullptr, nlsPath);
  if (named) std::fprintf(stderr, "Info: NLS module name '%s'\n", nlsPath);
  // The load is tried only when a path was found; DosLoadModule returns 0 on success.
  if (!named || DosLoadModule(nullptr, 0, nlsPath, &g_languageModule) != 0) {
    LanguageModuleMissing(hab);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 1;
  }
  if (!line.ignoreAll) {
    const std::vector<const char*> args = HandOffArguments(line);
    // Tried before any program window is created, so a second start that hands over its arguments
    // ends with code 0 without showing one. Only the module, queue and anchor block need undoing,
    // not EndProgram.
    if (HandOffToRunningInstance(int(args.size()), args.data(), hab, NULLHANDLE)) {
      DosFreeModule(g_languageModule);
      g_languageModule = NULLHANDLE;
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
      return 0;
    }
  }
  const int started = StartProgram(hab, line, nlsPath);
  if (started == 0) {
    // WinGetMsg returns FALSE on WM_QUIT, which ends the loop. A failed start never enters it.
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  }
  EndProgram();
  // Freed only after EndProgram has destroyed the windows built from its resources.
  DosFreeModule(g_languageModule);
  g_languageModule = NULLHANDLE;
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return started == 0 ? 0 : 1;
}
