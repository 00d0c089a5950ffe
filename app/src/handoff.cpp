// The single-instance hand-off: a second start finds the running instance by its switch-list
// title, switches to it and sends it one execute string per argument through the OrvDDE object
// window, each after the previous answer; the first instance sends its own command line to its
// own server the same way.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "orv/app_state.h"
#include "orv/dde.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pmstate.h"

namespace {

constexpr ULONG kTimer = 1;
constexpr size_t kTitleMax = 128;

struct Conversation {
  HandOffRecord record;
  bool terminateSent = false;  // our terminate is out: the partner's answer ends it, unanswered
  bool ended = false;
};
using State = pm::WindowState<Conversation, 0>;

void Restart(HWND hwnd) { WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kTimer, DDE_HANDOFF_TIMEOUT_MS); }

// Posts the next argument that can be sent, or the terminate when none is left.
void SendNext(HWND hwnd, Conversation& c) {
  HandOffRecord& r = c.record;
  while (r.next != 0 && r.next < r.count) {
    const std::string& arg = r.args[r.next];
    r.next = r.next + 1 >= r.count ? 0 : r.next + 1;
    std::string execute;
    if (!HandOffExecuteString(arg.c_str(), &execute)) {
      std::fprintf(stderr, "Info: parameter '%s' cannot be handed on, skipped\n", arg.c_str());
      continue;
    }
    // Without shared memory nothing is posted; the timer ends the conversation.
    PostDdeData(r.server, hwnd, WM_DDE_EXECUTE, "", DDE_FACKREQ, DDEFMT_TEXT, execute.c_str(),
                ULONG(execute.size() + 1));
    Restart(hwnd);
    return;
  }
  r.next = 0;
  c.terminateSent = true;
  WinDdePostMsg(r.server, hwnd, WM_DDE_TERMINATE, nullptr, 0);
  Restart(hwnd);
}

// An answer from the server (its initiate acknowledgement or an execute's acknowledgement).
void Answered(HWND hwnd, Conversation& c, HWND from) {
  if (c.ended || c.terminateSent) return;
  if (c.record.server && from != c.record.server) {
    // A second server answered the initiate: one conversation is enough.
    WinDdePostMsg(from, hwnd, WM_DDE_TERMINATE, nullptr, 0);
    return;
  }
  c.record.server = from;
  SendNext(hwnd, c);
}

void Terminated(HWND hwnd, Conversation& c, HWND from) {
  // The end of a conversation we declined is not the end of ours.
  if (c.ended || (c.record.server && from != c.record.server)) return;
  c.ended = true;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kTimer);
  if (!c.terminateSent) WinDdePostMsg(from, hwnd, WM_DDE_TERMINATE, nullptr, 0);
  if (c.record.quitWhenDone) WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
  else WinDestroyWindow(hwnd);
}

// The first switch-list entry of another process titled with the program title, switched to;
// false when there is none. The session's switch list is read whole: before this process has
// used anything shared, a walk of the desktop would not see other processes' windows.
bool SwitchToRunningInstance(HAB hab) {
  char title[kTitleMax] = "";
  WinLoadString(hab, g_languageModule, IDS_TITLE, sizeof title, title);
  const ULONG count = WinQuerySwitchList(hab, nullptr, 0);
  if (count == 0) return false;
  std::vector<std::byte> buffer(offsetof(SWBLOCK, aswentry) + (count + 8) * sizeof(SWENTRY));
  auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
  WinQuerySwitchList(hab, block, ULONG(buffer.size()));
  for (ULONG i = 0; i < block->cswentry && i < count + 8; ++i) {
    SWENTRY& e = block->aswentry[i];
    e.swctl.szSwtitle[sizeof e.swctl.szSwtitle - 1] = 0;
    if (e.swctl.idProcess == PID(getpid()) || std::strcmp(e.swctl.szSwtitle, title) != 0) continue;
    // An entry that cannot be switched to belongs to no running program.
    if (WinSwitchToProgram(e.hswitch) == 0) return true;
  }
  return false;
}

}  // namespace

bool HandOffExecuteString(const char* argument, std::string* execute) {
  execute->clear();
  if (!argument) return false;
  while (*argument == ' ') ++argument;
  if (IsSwitchArgument(argument) && (argument[1] == 'c' || argument[1] == 'C')) {
    const char* command = argument + 2;
    while (*command == ' ') ++command;
    *execute = command;
    return true;
  }
  std::string full;
  QueryFullPath(argument, &full);
  // The path goes between quotes of a kind it does not hold, whole or not at all: a quote inside
  // it would end the text early and make the rest of the name a command.
  const bool dq = full.find('"') != std::string::npos, sq = full.find('\'') != std::string::npos;
  if ((dq && sq) || full.empty() || full.size() > DDE_HANDOFF_PATH_MAX) return false;
  const char quote = dq ? '\'' : '"';
  *execute = std::string("ImgOpen(") + quote + full + quote + ")";
  return true;
}

MRESULT EXPENTRY HandOffWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto* record = static_cast<const HandOffRecord*>(PVOIDFROMMP(mp1));
    if (!record) return MRFROMLONG(1);
    auto c = std::make_unique<Conversation>();
    c->record = *record;
    if (!State::Attach(hwnd, std::move(c))) return MRFROMLONG(1);
    const CONVCONTEXT context{};
    WinDdeInitiate(hwnd, ORV_APPNAME, SZDDESYS_TOPIC, &context);  // the answer may come meanwhile
    Conversation* now = State::Get(hwnd);
    if (now && !now->ended) Restart(hwnd);
    return nullptr;
  }
  Conversation* c = State::Get(hwnd);
  switch (msg) {
    case WM_DDE_INITIATEACK:
      if (c) Answered(hwnd, *c, HWNDFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case WM_DDE_ACK:
      if (PVOID block = PVOIDFROMMP(mp2)) DosFreeMem(block);
      if (c) Answered(hwnd, *c, HWNDFROMMP(mp1));
      return nullptr;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kTimer) break;
      if (c && !c->ended) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        WinSendMsg(hwnd, WM_DDE_TERMINATE, MPFROMHWND(c->record.server), nullptr);
      }
      return nullptr;
    case WM_DDE_TERMINATE:
      if (c) Terminated(hwnd, *c, HWNDFROMMP(mp1));
      return nullptr;
    case WM_DESTROY:
      WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kTimer);
      State::Detach(hwnd);
      return nullptr;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG HandOffToRunningInstance(int argc, const char* const* argv, HAB hab, HWND frame) {
  const ULONG found = frame ? 1 : SwitchToRunningInstance(hab) ? 1 : 0;
  if (!found || argc <= 1 || !argv) return found;
  HandOffRecord record;
  record.count = ULONG(argc);
  for (int i = 0; i < argc; ++i) record.args.emplace_back(argv[i] ? argv[i] : "");
  record.quitWhenDone = frame ? 0 : 1;
  if (!WinRegisterClass(hab, ORV_DDE_CLASS, HandOffWndProc, 0, 4)) return found;
  const HWND window = WinCreateWindow(HWND_OBJECT, ORV_DDE_CLASS, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 1,
                                      &record, nullptr);
  if (!window || frame) return found;
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(window);
  return 1;
}
