// What the language-module tests share: the built files beside the program, and the program's
// help instance with a frame that records the help manager's complaints about it.
#ifndef TESTS_APP_NLS_TESTUTIL_H
#define TESTS_APP_NLS_TESTUTIL_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "orv/ids.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"

namespace nlstest {

// A string of a language module, empty when it has none.
inline std::string LoadText(HAB hab, HMODULE module, ULONG id) {
  char buf[512];
  const LONG n = WinLoadString(hab, module, id, sizeof buf, buf);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

inline std::string BinFile(const char* name) {
  const char* dir = std::getenv("ORV_BIN_DIR");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

// The help manager's complaints to the application: message and the code or subitem.
inline std::vector<std::pair<ULONG, ULONG>>& Complaints() {
  static std::vector<std::pair<ULONG, ULONG>> complaints;
  return complaints;
}

inline MRESULT EXPENTRY HelpClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_ERROR:
    case HM_EXT_HELP_UNDEFINED: Complaints().emplace_back(msg, LONGFROMMP(mp1)); return nullptr;
    case HM_HELPSUBITEM_NOT_FOUND: Complaints().emplace_back(msg, SHORT2FROMMP(mp2)); return MRFROMLONG(TRUE);
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(IDH_KEYS);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The help instance the program makes: help table 1 of its language module, its help library.
// 0 on failure, with the help manager's code in *rc.
inline HWND CreateProgramHelp(HAB hab, HMODULE programNls, ULONG* rc) {
  HELPINIT hi{};
  hi.cb = sizeof hi;
  hi.phtHelpTable = reinterpret_cast<PHELPTABLE>(uintptr_t(0xFFFF0000u | ID_HELPTABLE));
  hi.hmodHelpTableModule = programNls;
  const std::string library = BinFile("OrvOS.HLP");
  hi.pszHelpLibraryName = const_cast<PSZ>(library.c_str());
  HWND help = WinCreateHelpInstance(hab, &hi);
  *rc = hi.ulReturnCode;
  return help;
}

// A top-level frame of the given id associated with the help instance, for as long as it lives.
class HelpFrame {
 public:
  HelpFrame(HAB hab, HWND help, USHORT frameId) {
    WinRegisterClass(hab, "NlsHelpClient", HelpClientProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "NlsHelpClient", "", 0, 0, frameId, &client_);
    WinSetWindowPos(frame_, HWND_TOP, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
    associated_ = frame_ && WinAssociateHelpInstance(help, frame_);
  }
  ~HelpFrame() {
    if (associated_) WinAssociateHelpInstance(0, frame_);
    if (frame_) WinDestroyWindow(frame_);
  }
  HelpFrame(const HelpFrame&) = delete;
  HelpFrame& operator=(const HelpFrame&) = delete;

  bool ok() const { return associated_; }
  // F1 on a menu item: true when the help manager found its panel without a complaint.
  bool MenuItemHelp(USHORT id) const {
    Complaints().clear();
    WinSendMsg(client_, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    return Complaints().empty();
  }

 private:
  HWND frame_ = 0, client_ = 0;
  bool associated_ = false;
};

}  // namespace nlstest

#endif
