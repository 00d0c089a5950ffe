// Scripts for the modal loops the program runs on the test thread (file dialogs, message boxes):
// each step runs when a loop dispatches it; a step that answers false waits and is tried again
// on the next turn, so it can wait for a dialog or a box to come up. Stand-in documents that hold
// an image for the document commands.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "orv/documents.h"
#include "orv/messages.h"
#include "program_fixture.h"

namespace progtest {

using Step = std::function<bool()>;

struct ModalScript {
  std::deque<Step> steps;
  int tries = 0;
  HWND window = NULLHANDLE;
};
inline ModalScript g_script;
inline constexpr ULONG kScriptStep = WM_USER + 99;
// A step tried this often without its condition is given up with a failure (no test hangs).
inline constexpr int kScriptPatience = 20000;

inline void PostScriptStep() { WinPostMsg(g_script.window, kScriptStep, nullptr, nullptr); }

inline MRESULT EXPENTRY ScriptWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != kScriptStep) return WinDefWindowProc(h, msg, mp1, mp2);
  if (g_script.steps.empty()) return nullptr;
  if (g_script.steps.front()()) {
    g_script.steps.pop_front();
    g_script.tries = 0;
  } else if (++g_script.tries > kScriptPatience) {
    ADD_FAILURE() << "a scripted step never found what it waited for";
    g_script.steps.clear();
  }
  if (!g_script.steps.empty()) PostScriptStep();
  return nullptr;
}

// Plays the steps in the next modal loops (or the next pumping of messages).
inline void Play(std::vector<Step> steps) {
  if (!g_script.window) {
    WinRegisterClass(0, "ModalScript", ScriptWndProc, 0, 0);
    g_script.window = WinCreateWindow(HWND_OBJECT, "ModalScript", nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                      nullptr, nullptr);
  }
  g_script.steps.assign(steps.begin(), steps.end());
  g_script.tries = 0;
  PostScriptStep();
}
// Steps left over (a dialog or a box that never came); the script is emptied.
inline size_t Unplayed() {
  const size_t n = g_script.steps.size();
  g_script.steps.clear();
  return n;
}

// A top-level window of the test thread with this id (a dialog's id is its template's, a message
// box's its string id), or 0.
inline HWND Shown(USHORT id) {
  HWND w = WinWindowFromID(HWND_DESKTOP, id);
  return w && WinIsWindowVisible(w) ? w : NULLHANDLE;
}
// Waits for the window, then runs fn on it.
inline Step When(USHORT id, std::function<void(HWND)> fn) {
  return [id, fn] {
    HWND w = Shown(id);
    if (w) fn(w);
    return w != NULLHANDLE;
  };
}
inline Step Press(USHORT id, USHORT button) {
  return When(id, [button](HWND w) { WinSendMsg(w, WM_COMMAND, MPFROMSHORT(button), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); });
}

inline std::string ItemText(HWND dlg, ULONG id) {
  char text[CCHMAXPATH] = "";
  WinQueryDlgItemText(dlg, id, sizeof text, text);
  return text;
}
inline std::vector<std::string> ListItems(HWND dlg, ULONG id) {
  std::vector<std::string> out;
  const LONG n = LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYITEMCOUNT, nullptr, nullptr)));
  for (LONG i = 0; i < n; ++i) {
    char text[CCHMAXPATH] = "";
    WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    out.emplace_back(text);
  }
  return out;
}
inline LONG Selection(HWND dlg, ULONG id) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}
inline void Select(HWND dlg, ULONG id, LONG item, bool on = true) {
  WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(on));
}
// The position of the item that contains the text, or -1.
inline LONG ItemWith(HWND dlg, ULONG id, const std::string& text) {
  const std::vector<std::string> items = ListItems(dlg, id);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].find(text) != std::string::npos) return LONG(i);
  return -1;
}

// The bound modules replaced by a table of the test's own for as long as it lives.
class ModuleTableSwap {
 public:
  ModuleTableSwap() : saved_(g_modules) { g_modules = &table; }
  ~ModuleTableSwap() { g_modules = saved_; }
  ModuleTableSwap(const ModuleTableSwap&) = delete;
  ModuleTableSwap& operator=(const ModuleTableSwap&) = delete;
  ModuleDescriptor& Add(uint16_t kind, uint16_t formatId, const char* description, const char* extension) {
    ModuleDescriptor& m = table.modules[table.count++];
    m = ModuleDescriptor{};
    m.kind = kind;
    m.formatId = formatId;
    std::snprintf(m.description, sizeof m.description, "%s", description);
    std::snprintf(m.extension, sizeof m.extension, "%s", extension);
    return m;
  }
  ModuleTable table{};

 private:
  ModuleTable* saved_;
};

// A stand-in document window: answers XMM_QUERYIMAGE with its image, records what it is sent
// and owns the images it is given.
struct StandInDocument;
inline std::vector<StandInDocument*> g_standIns;
struct StandInDocument {
  TovImage* image = nullptr;
  std::vector<std::string> log;
  StandInDocument() = default;
  StandInDocument(const StandInDocument&) = delete;
  StandInDocument& operator=(const StandInDocument&) = delete;
  ~StandInDocument() {
    TovDeleteImage(image);
    std::erase(g_standIns, this);
  }
};

inline StandInDocument* StandInOf(HWND client) {
  for (StandInDocument* d : g_standIns)
    if (WinQueryWindowPtr(client, 0) == d) return d;
  return nullptr;
}

inline MRESULT EXPENTRY StandInProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StandInDocument* d = StandInOf(h);
  if (!d) return WinDefWindowProc(h, msg, mp1, mp2);
  switch (msg) {
    case XMM_QUERYIMAGE: return MRFROMP(d->image);
    case XMM_REPLACEIMAGE:
      TovDeleteImage(d->image);
      d->image = static_cast<TovImage*>(PVOIDFROMMP(mp1));
      d->log.push_back("replace");
      return nullptr;
    case XMM_SETSTATE: d->log.push_back("state " + std::to_string(LONGFROMMP(mp1))); return nullptr;
    case XMM_ACQUIRE: d->log.push_back(std::string("acquire ") + static_cast<const char*>(PVOIDFROMMP(mp1))); return nullptr;
    case WM_CLOSE:
      d->log.push_back("close");
      WinDestroyWindow(WinQueryWindow(h, QW_PARENT));
      return nullptr;
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

// A frame in the main client with a stand-in document; the fixture destroys it, the test owns
// the record (and so the image).
inline HWND AddStandIn(std::vector<HWND>& frames, StandInDocument& doc, USHORT id, const std::string& title) {
  static bool registered = WinRegisterClass(0, "StandInDoc", StandInProc, 0, 4);
  (void)registered;
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
  HWND client = 0;
  HWND f = WinCreateStdWindow(g_mainClient, WS_VISIBLE, &fcf, "StandInDoc", title.c_str(), 0, 0, 0, &client);
  WinSetWindowPtr(client, 0, &doc);
  g_standIns.push_back(&doc);
  WinSetWindowUShort(f, QWS_ID, id);
  WinSetWindowPos(f, HWND_TOP, 10, 10, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  frames.push_back(f);
  return f;
}

}  // namespace progtest
