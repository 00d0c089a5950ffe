// The help instance of the main frame, from the help library beside the language module.
#include <cstdio>

#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pmhelp.h"

// Turns the caller's path into the help library's name in place, so the buffer must be writable
// and ORV_PATH_MAX long, and creates the help instance from it. Failures are logged and give
// NULLHANDLE.
HWND CreateHelpInstance(char* path, HWND frame, HMODULE languageModule) {
  if (!ReplaceExtension(path, ORV_PATH_MAX, "HLP")) {
    std::fprintf(stderr, "Error loading help Rc = 0x%08lX\n", 0ul);
    return NULLHANDLE;
  }
  char title[80] = "";
  WinLoadString(0, languageModule, IDS_HELP_TITLE, sizeof title, title);
  HELPINIT init{};
  init.cb = sizeof init;
  // 0xFFFF in the high word marks the low word as a resource ID, not a pointer.
  init.phtHelpTable = reinterpret_cast<PHELPTABLE>(static_cast<uintptr_t>(0xFFFF0000u | ID_HELPTABLE));
  init.hmodHelpTableModule = languageModule;
  init.pszHelpWindowTitle = title;
  init.fShowPanelId = CMIC_HIDE_PANEL_ID;
  init.pszHelpLibraryName = path;
  HWND help = WinCreateHelpInstance(0, &init);
  // A handle can come back together with an error code.
  if (!help || init.ulReturnCode) {
    std::fprintf(stderr, "Error loading help Rc = 0x%08lX\n", static_cast<unsigned long>(WinGetLastError(0)));
    if (help) WinDestroyHelpInstance(help);
    return NULLHANDLE;
  }
  if (frame) WinAssociateHelpInstance(help, frame);
  return help;
}
