// Dynamic data exchange: initiating a conversation with every top-level window of the session,
// the answer, and posting DDE blocks.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/error.h"
#include "hooks.h"
#include "marshal.h"
#include "pm/pmdos.h"
#include "session.h"
#include "transport.h"
#include "win/window.h"

namespace pm::ipc {
namespace {

constexpr size_t kMaxName = 4096;

// The windows are collected first and the enumeration closed before any message goes out, so the
// windows' own handlers do not run in the middle of it.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> list;
  HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
  while (HWND h = WinGetNextWindow(e))
    if (!IsRemoteWindow(h)) list.push_back(h);  // those are reached through their own process
  WinEndEnumWindows(e);
  return list;
}

void InitiateLocal(HWND client, const std::shared_ptr<std::vector<uint64_t>>& init) {
  // Each window is handed the same block, and init keeps it alive throughout because the messages
  // are sent, not posted. The client's own window is not left out.
  for (HWND h : TopLevelWindows()) WinSendMsg(h, WM_DDE_INITIATE, MPFROMHWND(client), DdeInitOf(init));
}

// Whether posting to hwnd would have to wait for the calling thread itself.
bool OwnQueue(HWND hwnd) {
  // The window is looked up and its queue compared under the system lock. An unknown window, or
  // one without a queue, counts as not the caller's.
  win::Lock lk(win::Sys().lock);
  win::Window* w = win::Find(hwnd);
  return w && w->queue && w->queue == win::CurrentQueue();
}

}  // namespace

// Lays everything out in one block: DDEINIT, CONVCONTEXT, application name, topic. A null name
// becomes an empty string. The two string pointers point into the block itself, so a copy of the
// vector would still refer to the first one; pass the shared_ptr around instead.
std::shared_ptr<std::vector<uint64_t>> BuildDdeInit(const char* app, const char* topic, const CONVCONTEXT* ctx) {
  const size_t la = app ? std::strlen(app) : 0, lt = topic ? std::strlen(topic) : 0;
  const size_t bytes = sizeof(DDEINIT) + sizeof(CONVCONTEXT) + la + 1 + lt + 1;
  // 64-bit elements keep the structures aligned, and the size is rounded up to whole elements: 61
  // bytes take 8 of them. The zero fill also supplies both string terminators, which the copies
  // below do not write.
  auto b = std::make_shared<std::vector<uint64_t>>((bytes + 7) / 8, 0);
  auto* base = reinterpret_cast<uint8_t*>(b->data());
  auto* init = reinterpret_cast<DDEINIT*>(base);
  auto* c = reinterpret_cast<CONVCONTEXT*>(base + sizeof(DDEINIT));
  if (ctx) std::memcpy(c, ctx, sizeof *c);
  else c->cb = sizeof *c;
  char* a = reinterpret_cast<char*>(base + sizeof(DDEINIT) + sizeof(CONVCONTEXT));
  char* t = a + la + 1;
  if (la) std::memcpy(a, app, la);
  if (lt) std::memcpy(t, topic, lt);
  init->cb = sizeof(DDEINIT);
  init->pszAppName = a;
  init->pszTopic = t;
  init->offConvContext = sizeof(DDEINIT);
  return b;
}

// Sends the strings themselves, since the pointers in DDEINIT mean nothing in another process.
// GetDdeInit must read in the same order.
void PutDdeInit(Writer& w, const DDEINIT* init) {
  w.Str(init->pszAppName).Str(init->pszTopic);
  CONVCONTEXT c{};
  // A block that is too short or gives no context offset sends a zeroed context, so the reader
  // finds the same number of bytes either way.
  if (init->cb >= sizeof(DDEINIT) && init->offConvContext) std::memcpy(&c, DDEI_PCONVCONTEXT(init), sizeof c);
  w.Put(c);
}

std::shared_ptr<std::vector<uint64_t>> GetDdeInit(Reader& r) {
  std::string app = r.Str(kMaxName), topic = r.Str(kMaxName);
  CONVCONTEXT c = r.Get<CONVCONTEXT>();
  // A name with a zero byte inside is refused, as BuildDdeInit works on C strings and would cut it
  // short.
  if (!r.ok() || app.find('\0') != std::string::npos || topic.find('\0') != std::string::npos) return nullptr;
  return BuildDdeInit(app.c_str(), topic.c_str(), &c);
}

// Reads what WinDdeInitiate wrote: the client's handle, then the init data, with nothing left
// over. Each path sends a reply, 0 when the windows have been told and 1 when they have not.
void HandleInitiate(pid_t peer, uint64_t id, Reader& r) {
  HWND client = GetHwnd(r);
  auto init = GetDdeInit(r);
  if (!init || !r.done() || !client) {
    Drop(peer, "DDE initiate");
    Reply(peer, id, 1, 0);
    return;
  }
  // Sending waits for each window to handle the message, so it is done on a worker and the reply
  // follows only afterwards. The lambda copies what it needs, because r may be gone by the time it
  // runs.
  const bool queued = RunOnWorker([peer, id, client, init] {
    InitiateLocal(client, init);
    Reply(peer, id, 0, 0);
  });
  if (!queued) {
    Refuse(peer, "DDE initiate");
    Reply(peer, id, 1, 0);
  }
}

}  // namespace pm::ipc

using namespace pm::ipc;

PM_EXTERN_C BOOL APIENTRY WinDdeInitiate(HWND hwndClient, PCSZ pszAppName, PCSZ pszTopicName, const CONVCONTEXT* pcctxt) {
  if (!WinIsWindow(0, hwndClient)) {
    pm::core::SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  auto init = BuildDdeInit(pszAppName, pszTopicName, pcctxt);
  InitiateLocal(hwndClient, init);
  // Without the transport only this process's windows are reached, and that still counts as
  // success. TRUE does not say that any server answered.
  if (!Start()) return TRUE;
  for (pid_t pid : ListPeers()) {
    Writer w;
    PutHwnd(w, hwndClient);
    PutDdeInit(w, DdeInitOf(init));
    Request(pid, FrameKind::Initiate, w);  // a process that has gone answers nothing, and is skipped
  }
  return TRUE;
}

PM_EXTERN_C MRESULT APIENTRY WinDdeRespond(HWND hwndClient, HWND hwndServer, PCSZ pszAppName, PCSZ pszTopicName,
                                           const CONVCONTEXT* pcctxt) {
  auto init = BuildDdeInit(pszAppName, pszTopicName, pcctxt);
  // The block need only last until WinSendMsg returns, so it can be a local.
  return WinSendMsg(hwndClient, WM_DDE_INITIATEACK, MPFROMHWND(hwndServer), DdeInitOf(init));
}

PM_EXTERN_C BOOL APIENTRY WinDdePostMsg(HWND hwndTo, HWND hwndFrom, ULONG wm, PDDESTRUCT pddes, ULONG flOptions) {
  if (wm < WM_DDE_REQUEST || wm > WM_DDE_TERMINATE) {
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  if (IsRemoteWindow(hwndTo)) {
    // The block travels as bytes; the receiver gets a block of its own.
    if (!PostToRemote(hwndTo, wm, MPFROMHWND(hwndFrom), pddes)) return FALSE;
    // Freed only once the post has succeeded; after a failure the caller still has its block. A
    // local post passes on the pointer itself, so that path must not free it.
    if (pddes && !(flOptions & DDEPM_NOFREE)) DosFreeMem(pddes);
    return TRUE;
  }
  for (int tries = 0;; ++tries) {
    if (WinPostMsg(hwndTo, wm, MPFROMHWND(hwndFrom), pddes)) return TRUE;
    // A full queue of another thread drains meanwhile; the caller's own cannot.
    if (!(flOptions & DDEPM_RETRY) || tries >= 100 || !WinIsWindow(0, hwndTo) || OwnQueue(hwndTo)) return FALSE;
    // With DDEPM_RETRY a post is tried again up to 100 times, about five seconds in all; the
    // window is checked each time so that a destroyed one ends the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
