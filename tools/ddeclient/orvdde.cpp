// orvdde [--app NAME] [--topic NAME] [--wait SECONDS] EXECUTE-STRING
// Sends the execute string to the first server that answers and waits for its acknowledgement.
// Exit code: 0 positive, 1 negative, 2 no server answered (or no answer in time), 3 usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orv/dde.h"
#include "orv/program.h"
#include "pm/pm.h"

namespace {

enum : int { kAck = 0, kNack = 1, kNoServer = 2, kUsage = 3 };

// ClientProc fills this in while messages are dispatched, and main reads it afterwards. The result
// starts as kNoServer, so a run that ends early needs no extra assignment.
struct Client {
  HWND server = NULLHANDLE;
  int result = kNoServer;
  bool answered = false;
};
Client g_client;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_DDE_INITIATEACK:
      // The first server to answer becomes the partner. Any later one is told to terminate at
      // once, so that it does not keep a conversation open that nobody will use.
      if (!g_client.server) g_client.server = HWNDFROMMP(mp1);
      else WinDdePostMsg(HWNDFROMMP(mp1), hwnd, WM_DDE_TERMINATE, nullptr, 0);
      return MRFROMLONG(TRUE);
    case WM_DDE_ACK: {
      const auto* block = static_cast<const DDESTRUCT*>(PVOIDFROMMP(mp2));
      // An acknowledgement counts when it comes from the chosen server and is the first one. The
      // block is freed below in either case, because this window owns it once the message has
      // arrived.
      if (HWNDFROMMP(mp1) == g_client.server && !g_client.answered) {
        g_client.answered = true;
        // A missing block is treated like a cleared DDE_FACK bit, as a negative answer.
        g_client.result = block && (block->fsStatus & DDE_FACK) ? kAck : kNack;
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      }
      if (block) DosFreeMem(const_cast<DDESTRUCT*>(block));
      return nullptr;
    }
    // The time limit ends the message loop without setting answered, which is how main tells a
    // timeout from a reply.
    case WM_TIMER: WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: orvdde [--app NAME] [--topic NAME] [--wait SECONDS] EXECUTE-STRING\n");
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string app = ORV_APPNAME, topic = SZDDESYS_TOPIC;
  long wait = 30;
  const char* execute = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--app" || a == "--topic" || a == "--wait") && i + 1 < argc) {
      const char* v = argv[++i];
      if (a == "--app") app = v;
      else if (a == "--topic") topic = v;
      else wait = std::strtol(v, nullptr, 10);
    } else if (!execute) {
      execute = argv[i];
    } else {
      return Usage();
    }
  }
  // strtol gives 0 for text that is not a number, so "--wait abc" ends here as a usage error.
  if (!execute || wait <= 0) return Usage();
  HAB hab = WinInitialize(0);
  HMQ hmq = hab ? WinCreateMsgQueue(hab, 0) : NULLHANDLE;
  if (!hmq || !WinRegisterClass(hab, "OrvDdeClient", ClientProc, 0, 0)) return kNoServer;
  HWND hwnd = WinCreateWindow(HWND_OBJECT, "OrvDdeClient", nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 1, nullptr,
                              nullptr);
  const CONVCONTEXT context{};
  if (hwnd) WinDdeInitiate(hwnd, app.c_str(), topic.c_str(), &context);
  // The server handle is tested right after WinDdeInitiate, so this relies on ClientProc having
  // handled the acknowledgement before that call returned.
  if (g_client.server && PostDdeData(g_client.server, hwnd, WM_DDE_EXECUTE, "", DDE_FACKREQ, DDEFMT_TEXT, execute,
                                     ULONG(std::strlen(execute) + 1))) {
    // The wait is capped at an hour before it is multiplied: 30 becomes 30000 ms, while 5000
    // becomes 3600000 ms.
    WinStartTimer(hab, hwnd, 1, ULONG(wait > 3600 ? 3600000 : wait * 1000));
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinDdePostMsg(g_client.server, hwnd, WM_DDE_TERMINATE, nullptr, 0);
  }
  if (!g_client.server) std::fprintf(stderr, "orvdde: no server for %s|%s\n", app.c_str(), topic.c_str());
  else if (!g_client.answered) std::fprintf(stderr, "orvdde: no answer\n");
  if (hwnd) WinDestroyWindow(hwnd);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return g_client.answered ? g_client.result : kNoServer;
}
