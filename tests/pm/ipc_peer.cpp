// The other process of the two-process tests: a PM program with one top-level window (a DDE
// server for application "OrvTest", topic "System") and a switch entry, driven by commands on
// its standard input, one per line; it answers each on its standard output. Commands run on the
// PM thread (posted to the window), so they see what a program would.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "clip_pictures.h"
#include "pm/pm.h"

namespace {

constexpr ULONG kCommand = WM_USER + 1;
constexpr ULONG kDieInSend = WM_USER + 2;
constexpr ULONG kEcho = WM_USER + 3;
HWND server = 0;

void Say(const std::string& s) {
  std::fputs((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}

PVOID Giveable(const void* data, size_t n) {
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(n), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR) return nullptr;
  std::memcpy(p, data, n);
  return p;
}

// A DDE block as the system builds them: header, empty item name, data.
PDDESTRUCT DdeBlock(USHORT status, const char* data) {
  const size_t n = data ? std::strlen(data) + 1 : 0;
  const size_t size = sizeof(DDESTRUCT) + 1 + n;
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR) return nullptr;
  auto* d = static_cast<PDDESTRUCT>(p);
  d->cbData = ULONG(size);
  d->fsStatus = status;
  d->usFormat = DDEFMT_TEXT;
  d->offszItemName = sizeof(DDESTRUCT);
  d->offabData = USHORT(sizeof(DDESTRUCT) + 1);
  static_cast<char*>(p)[sizeof(DDESTRUCT)] = 0;
  if (n) std::memcpy(DDES_PABDATA(d), data, n);
  return d;
}

void Run(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  HATOMTBL tbl = WinQuerySystemAtomTable();
  if (cmd == "atom-add" || cmd == "atom-find") {
    std::string name;
    in >> name;
    Say(std::to_string(cmd == "atom-add" ? WinAddAtom(tbl, name.c_str()) : WinFindAtom(tbl, name.c_str())));
  } else if (cmd == "atom-name") {
    ATOM a;
    in >> a;
    char buf[300];
    WinQueryAtomName(tbl, a, buf, sizeof buf);
    Say(std::string("name ") + buf + " usage " + std::to_string(WinQueryAtomUsage(tbl, a)));
  } else if (cmd == "atom-del") {
    ATOM a;
    in >> a;
    Say(std::to_string(WinDeleteAtom(tbl, a)));
  } else if (cmd == "mem-read") {  // mem-read ADDR: what a given or gettable block holds
    uintptr_t addr;
    std::string how;
    in >> std::hex >> addr >> std::dec >> how;
    PVOID p = reinterpret_cast<PVOID>(addr);
    APIRET rc = how == "get" ? DosGetSharedMem(p, PAG_READ | PAG_WRITE) : NO_ERROR;
    ULONG cb = 0x100000, fl = 0;
    APIRET q = rc == NO_ERROR ? DosQueryMem(p, &cb, &fl) : rc;
    if (q != NO_ERROR) {
      Say("error " + std::to_string(q));
      return;
    }
    std::string text = static_cast<const char*>(p);
    std::strcpy(static_cast<char*>(p), "written by the peer");  // before the answer, which the test waits for
    DosFreeMem(p);
    Say(std::string("size ") + std::to_string(cb) + " shared " + ((fl & PAG_SHARED) ? "1" : "0") + " text " + text);
  } else if (cmd == "mem-give" || cmd == "mem-gettable") {  // mem-give PID TEXT / mem-gettable TEXT
    unsigned long pid = 0;
    std::string text;
    if (cmd == "mem-give") in >> pid;
    in >> text;
    PVOID p = nullptr;
    ULONG flag = PAG_COMMIT | PAG_READ | PAG_WRITE | (cmd == "mem-give" ? OBJ_GIVEABLE : OBJ_GETTABLE);
    DosAllocSharedMem(&p, nullptr, 5000, flag);
    std::strcpy(static_cast<char*>(p), text.c_str());
    APIRET rc = cmd == "mem-give" ? DosGiveSharedMem(p, PID(pid), PAG_READ | PAG_WRITE) : NO_ERROR;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lx %u", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)), unsigned(rc));
    Say(buf);
  } else if (cmd == "clip-put") {  // clip-put TEXT FORMAT DATA
    std::string text, fmt, data;
    in >> text >> fmt >> data;
    ATOM a = WinAddAtom(tbl, fmt.c_str());
    BOOL ok = WinOpenClipbrd(0);
    ok = ok && WinEmptyClipbrd(0);
    ok = ok && WinSetClipbrdData(0, uintptr_t(Giveable(text.c_str(), text.size() + 1)), CF_TEXT, CFI_POINTER);
    ok = ok && WinSetClipbrdData(0, uintptr_t(Giveable(data.c_str(), data.size() + 1)), a, CFI_POINTER);
    ok = ok && WinSetClipbrdData(0, 0x1234, CF_BITMAP, CFI_HANDLE);
    WinCloseClipbrd(0);
    Say(ok ? "ok" : "failed");
  } else if (cmd == "clip-get") {  // clip-get FORMAT
    std::string fmt;
    in >> fmt;
    ATOM a = WinFindAtom(tbl, fmt.c_str());
    WinOpenClipbrd(0);
    auto text = reinterpret_cast<const char*>(WinQueryClipbrdData(0, CF_TEXT));
    auto data = reinterpret_cast<const char*>(WinQueryClipbrdData(0, a));
    Say(std::string("text ") + (text ? text : "-") + " data " + (data ? data : "-"));
    WinCloseClipbrd(0);
  } else if (cmd == "clip-pictures") {  // clip-pictures BITS: a bitmap of the test's pattern and a palette
    int bits = 0;
    in >> bits;
    const auto entries = clippic::PaletteEntries();
    HBITMAP hbm = clippic::Create(bits == 24 ? clippic::Make(5, 3, 24) : clippic::Make(7, 3, 8, 200));
    HPAL hpal = GpiCreatePalette(0, clippic::kPaletteOptions, LCOLF_CONSECRGB, ULONG(entries.size()), entries.data());
    BOOL ok = hbm && hpal && WinOpenClipbrd(0);
    ok = ok && WinEmptyClipbrd(0);
    ok = ok && WinSetClipbrdData(0, hbm, CF_BITMAP, CFI_HANDLE) && WinSetClipbrdData(0, hpal, CF_PALETTE, CFI_HANDLE);
    ok = ok && WinQueryClipbrdData(0, CF_BITMAP) == hbm;  // its own process gets its handle back
    WinCloseClipbrd(0);
    Say(ok ? "ok" : "failed");
  } else if (cmd == "title") {
    std::string t;
    std::getline(in >> std::ws, t);
    WinSetWindowText(server, t.c_str());
    Say("ok");
  } else if (cmd == "quit") {
    WinPostMsg(server, WM_QUIT, 0, 0);
  } else {
    Say("unknown " + cmd);
  }
}

MRESULT EXPENTRY ServerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kCommand: {
      auto* line = static_cast<std::string*>(PVOIDFROMMP(mp1));
      Run(*line);
      delete line;
      return 0;
    }
    case kDieInSend:
      _exit(3);  // gone in the middle of answering a send
    case kEcho:
      return MRFROMLONG(LONGFROMMP(mp1) + LONGFROMMP(mp2));
    case WM_ACTIVATE:
      if (SHORT1FROMMP(mp1)) Say("activated");
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_DDE_INITIATE: {
      auto* init = static_cast<PDDEINIT>(PVOIDFROMMP(mp2));
      if (strcasecmp(init->pszAppName, "OrvTest") != 0 || strcasecmp(init->pszTopic, "System") != 0) return 0;
      Say(std::string("initiate ") + init->pszAppName);
      CONVCONTEXT ctx{};
      ctx.cb = sizeof ctx;
      WinDdeRespond(HWNDFROMMP(mp1), hwnd, "OrvTest", "System", &ctx);
      return MRFROMLONG(1);
    }
    case WM_DDE_EXECUTE: {
      auto* d = static_cast<PDDESTRUCT>(PVOIDFROMMP(mp2));
      std::string what = reinterpret_cast<const char*>(DDES_PABDATA(d));
      DosFreeMem(d);
      if (what == "die") _exit(4);  // gone in the middle of the conversation
      Say("execute " + what);
      PID pid = 0;
      WinQueryWindowProcess(HWNDFROMMP(mp1), &pid, nullptr);
      PDDESTRUCT ack = DdeBlock(DDE_FACK, nullptr);
      DosGiveSharedMem(ack, pid, PAG_READ);
      WinDdePostMsg(HWNDFROMMP(mp1), hwnd, WM_DDE_ACK, ack, DDEPM_RETRY);
      return 0;
    }
    case WM_DDE_TERMINATE:
      WinDdePostMsg(HWNDFROMMP(mp1), hwnd, WM_DDE_TERMINATE, nullptr, 0);
      Say("terminate");
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Peer";
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "PeerServer", ServerProc, 0, 0);
  server = WinCreateWindow(HWND_DESKTOP, "PeerServer", title, WS_VISIBLE, 10, 10, 100, 100, 0, HWND_TOP, 1, nullptr, nullptr);
  SWCNTRL sw{};
  sw.hwnd = server;
  sw.idProcess = PID(getpid());
  sw.uchVisibility = SWL_VISIBLE;
  sw.fbJump = SWL_JUMPABLE;
  std::strcpy(sw.szSwtitle, title);
  HSWITCH hsw = WinAddSwitchEntry(&sw);
  // Commands come in on a thread of their own and are done on the PM thread.
  std::thread([] {
    std::string line;
    while (std::getline(std::cin, line)) WinPostMsg(server, kCommand, new std::string(line), nullptr);
    WinPostMsg(server, WM_QUIT, 0, 0);  // the test went away
  }).detach();
  Say("ready " + std::to_string(getpid()) + " " + std::to_string(server) + " " + std::to_string(hsw));
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(server);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  Say("bye");
  return 0;
}
