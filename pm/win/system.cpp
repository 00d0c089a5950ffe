// The window manager's state, thread attachment (anchor blocks, message queues) and lookups.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "backend/screen.h"
#include "core/clock.h"
#include "core/error.h"
#include "gpi/colors.h"
#include "gpi/raster.h"
#include "ipc/hooks.h"
#include "paint.h"

namespace pm::win {
namespace {

// Holds the one System object and ties threads to it: a thread first gets an anchor from
// WinInitialize, then at most one queue, and gives up the queue before the anchor. EnsureReady
// sets up the desktop and object roots on first use. The lookups turn handles into pointers that
// are to be used under the system lock, and the tree walks follow parent links up to those roots.
// Classes gathered by SystemClassRegistrar objects are registered once for the process, at the
// first WinInitialize.
struct ThreadState {
  HAB hab = 0;
  int initCount = 0;
  Queue* queue = nullptr;
  std::condition_variable cv;
  // A thread that ends with its queue still there takes its windows with it, so nobody waits
  // for an answer that cannot come.
  ~ThreadState() {
    if (queue) WinDestroyMsgQueue(queue->hmq);
  }
};
thread_local ThreadState thread;

std::atomic<uint32_t> nextHab{1};

// A function-local static is built on first use, so a registrar constructed before this file's own
// globals still finds a list to add to.
std::vector<RegisterClassesFn>& ClassRegistrars() {
  static std::vector<RegisterClassesFn> fns;
  return fns;
}

// Taking the lock means a thread that has just checked its timers is already in its wait when the
// notify comes, so it cannot miss the clock change.
void WakeAllQueues() {
  System& s = Sys();
  std::lock_guard g(s.lock);
  for (Queue* q : s.allQueues) q->cv.notify_all();
}

}  // namespace

SystemClassRegistrar::SystemClassRegistrar(RegisterClassesFn fn) { ClassRegistrars().push_back(fn); }

System& Sys() {
  static System* system = new System;  // lives for the process; windows may outlive main()
  return *system;
}

// The Lock parameter shows that the caller already holds the system lock. The work is done once,
// until ResetScreen clears ready.
void EnsureReady(Lock&) {
  System& s = Sys();
  if (s.ready) return;
  gpi::Surface& fb = backend::Screen().Framebuffer();
  s.desktopClass.name = "#32766";
  s.desktopClass.proc = WinDefWindowProc;
  s.desktop.hwnd = HWND_DESKTOP;
  s.desktop.cls = &s.desktopClass;
  s.desktop.proc = WinDefWindowProc;
  s.desktop.style = WS_VISIBLE | WS_CLIPCHILDREN;
  s.desktop.cx = fb.Width();
  s.desktop.cy = fb.Height();
  s.object.hwnd = HWND_OBJECT;
  s.object.cls = &s.desktopClass;
  s.object.proc = WinDefWindowProc;
  s.object.cx = s.object.cy = 0;
  s.input.pointer = POINTL{fb.Width() / 2, fb.Height() / 2};
  core::ClockSetAdvanceHook(WakeAllQueues);
  s.ready = true;
  {
    std::lock_guard g(fb.Lock());
    gpi::Region all(RECTL{0, 0, fb.Width(), fb.Height()});
    uint32_t rgb = 0;
    gpi::SysColorRGB(SYSCLR_BACKGROUND, &rgb);
    gpi::FillRect(fb, RECTL{0, 0, fb.Width(), fb.Height()}, all, fb.MapRGB(rgb));
  }
}

Queue* CurrentQueue() { return thread.queue; }
HAB CurrentHab() { return thread.hab; }
std::condition_variable& ThreadCv() { return thread.queue ? thread.queue->cv : thread.cv; }

Window* Find(HWND hwnd) {
  System& s = Sys();
  if (hwnd == HWND_DESKTOP) return &s.desktop;
  if (hwnd == HWND_OBJECT) return &s.object;
  Window* w = s.windows.Get(hwnd);
  return w;
}

Window* FindChecked(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) core::SetError(PMERR_INVALID_HWND);
  return w;
}

// False for windows under the object root and for those whose chain of parents does not reach the
// desktop.
bool OnScreen(const Window* w) {
  while (w->parent) w = w->parent;
  return w == &Sys().desktop;
}

// One hidden ancestor hides the window. The desktop's own style is not consulted, and a chain that
// ends elsewhere gives false.
bool IsVisible(const Window* w) {
  for (; w; w = w->parent) {
    if (w == &Sys().desktop) return true;
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return false;
}

// Climbs to the ancestor directly below a root: a button inside a frame gives the frame. A root
// itself, or a window not attached to one, gives null.
Window* TopLevel(Window* w) {
  while (w && w->parent && !IsRoot(w->parent)) w = w->parent;
  return w && w->parent ? w : nullptr;
}

bool IsDescendant(const Window* w, const Window* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// The window must have a parent. If it is missing from the parent's list, the result is the number
// of children.
size_t ZIndex(const Window* w) {
  const auto& c = w->parent->children;
  return size_t(std::find(c.begin(), c.end(), w) - c.begin());
}

}  // namespace pm::win

using namespace pm::win;
using pm::core::SetError;

PM_EXTERN_C HAB APIENTRY WinInitialize(ULONG) {
  System& s = Sys();
  {
    Lock lk(s.lock);
    EnsureReady(lk);
  }
  // Only a thread's first call makes an anchor; later ones just count. The number stays within 1
  // to 0xfffe and is never 0: counter 1 gives 2, and counter 0xfffe wraps to 1.
  if (thread.initCount++ == 0) thread.hab = pm::core::MakeHandle(pm::core::Kind::Anchor, 1, (nextHab++ % 0xfffe) + 1);
  static std::once_flag classesOnce;
  // Runs after the lock block has ended, so the registrars may take the lock themselves. Other
  // threads arriving here wait until the classes are registered.
  std::call_once(classesOnce, [] {
    for (RegisterClassesFn fn : ClassRegistrars()) fn(thread.hab);
  });
  return thread.hab;
}

PM_EXTERN_C BOOL APIENTRY WinTerminate(HAB hab) {
  if (!thread.hab || hab != thread.hab) return FALSE;
  // Calls nest: only the one that balances the first WinInitialize destroys the queue and clears
  // the anchor.
  if (--thread.initCount == 0) {
    if (thread.queue) WinDestroyMsgQueue(thread.queue->hmq);
    thread.hab = 0;
  }
  return TRUE;
}

PM_EXTERN_C HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  if (!w) return 0;
  return w->hab ? w->hab : thread.hab;
}

PM_EXTERN_C ERRORID APIENTRY WinGetLastError(HAB) { return pm::core::TakeError(); }

PM_EXTERN_C ULONG APIENTRY WinGetCurrentTime(HAB) { return pm::core::ClockMs(); }

PM_EXTERN_C HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
  if (!thread.hab || hab != thread.hab) {
    SetError(PMERR_NOT_IN_A_PM_SESSION);
    return 0;
  }
  if (thread.queue) {
    SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return 0;
  }
  if (cmsg < 0 || cmsg > 65535) {
    SetError(PMERR_QUEUE_TOO_LARGE);
    return 0;
  }
  System& s = Sys();
  Lock lk(s.lock);
  EnsureReady(lk);
  auto q = std::make_unique<Queue>();
  Queue* raw = q.get();
  raw->hab = hab;
  raw->tid = std::this_thread::get_id();
  static ULONG nextTid = 1;
  raw->tidNumber = nextTid++;
  // The size is fixed here for the queue's life, and zero asks for the default of 1024 messages.
  raw->ring.resize(cmsg == 0 ? 1024 : size_t(cmsg));
  raw->hmq = s.queues.Add(std::move(q));
  s.allQueues.push_back(raw);
  thread.queue = raw;
  return raw->hmq;
}

PM_EXTERN_C BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  System& s = Sys();
  Queue* q;
  {
    Lock lk(s.lock);
    q = s.queues.Get(hmq);
    // A queue can be destroyed only by the thread that owns it.
    if (!q || q != thread.queue) {
      SetError(PMERR_INVALID_HMQ);
      return FALSE;
    }
  }
  // Done while thread.queue is still set, so messages sent from this thread to its own windows are
  // still direct calls. The lock is not held across it.
  DestroyQueueWindows(q);
  Lock lk(s.lock);
  // Whoever still waits for this thread gets 0.
  while (!q->sent.empty()) {
    SentMsg* sm = q->sent.front();
    q->sent.pop_front();
    sm->done = true;
    sm->wake->notify_all();
  }
  s.allQueues.erase(std::remove(s.allQueues.begin(), s.allQueues.end(), q), s.allQueues.end());
  thread.queue = nullptr;
  // Declared after lk and therefore destroyed first, so the queue is freed while the lock is still
  // held and after allQueues and thread.queue have let go of it.
  auto owned = s.queues.Remove(hmq);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid) {
  if (pm::ipc::IsRemoteWindow(hwnd)) {
    if (ptid) *ptid = 0;
    return pm::ipc::RemoteWindowProcess(hwnd, ppid) ? TRUE : FALSE;
  }
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return FALSE;
  if (ppid) *ppid = PID(getpid());
  if (ptid) *ptid = w->queue ? TID(w->queue->tidNumber) : 0;
  return TRUE;
}

namespace pm::win {

// Chooses another screen for the test interface; only while no window exists.
bool ResetScreen(const char* spec) {
  System& s = Sys();
  Lock lk(s.lock);
  bool any = false;
  s.windows.ForEach([&](const Window&) { any = true; });
  if (any) return false;
  std::string error;
  if (!backend::OpenScreen(spec ? spec : "headless", &error)) {
    std::fprintf(stderr, "PM: %s\n", error.c_str());
    return false;
  }
  // Makes EnsureReady below run again, which takes the root sizes and pointer position from the
  // new screen. If OpenScreen fails, the function returns before this and the window state stays
  // as it was.
  s.ready = false;
  s.desktop.children.clear();
  s.object.children.clear();
  s.focus = s.active = s.capture = 0;
  s.input = InputState{};
  s.pointer = 0;
  EnsureReady(lk);
  ++s.visGen;
  return true;
}

}  // namespace pm::win
