// Internal records of the window manager: classes, windows, queues and the system state. All of
// it is guarded by the one system lock (Sys().lock); window procedures are always called without
// it, and code never keeps a Window* across such a call: it looks the handle up again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/handles.h"
#include "gpi/region.h"
#include "pm/pmgpi.h"
#include "pm/pmwin.h"

namespace pm::win {

using Lock = std::unique_lock<std::mutex>;
struct Queue;

struct WindowClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbData = 0;
};

struct PresParam {
  ULONG id;
  std::vector<BYTE> value;
};

struct Window {
  HWND hwnd = 0;
  Window* parent = nullptr;
  std::vector<Window*> children;  // Z-order, topmost first
  HWND owner = 0;
  WindowClass* cls = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;
  USHORT id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent's bottom-left corner
  std::string text;
  ULONG cbWords = 0;
  std::vector<uint64_t> words;  // one slot per 4 declared bytes
  std::vector<PresParam> presParams;
  Queue* queue = nullptr;  // the owning thread's queue; none for the desktop and the object root
  HAB hab = 0;
  gpi::Region update;      // window coordinates
  bool paintQueued = false;
  bool destroying = false;      // leaving: skipped by lookups by id and activation
  bool destroyStarted = false;  // its WM_DESTROY cascade has begun
  bool inSyncPaint = false;
  uint32_t beginPaintCount = 0;
  uint64_t paintedPalette = 0;  // the screen palette's generation when all it shows was last painted
  HWND focusSave = 0;  // top-level windows and inner frames: the focus to give back on activation
};

// A message sent across threads, waiting for the receiver's answer; lives on the sender's stack.
struct SentMsg {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = nullptr, mp2 = nullptr;
  const std::function<void()>* call = nullptr;  // run on the receiver's thread instead
  MRESULT result = nullptr;
  bool done = false;
  std::condition_variable* wake = nullptr;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  uint32_t interval;
  uint32_t due;
};

struct Queue {
  HMQ hmq = 0;
  HAB hab = 0;
  std::thread::id tid;
  ULONG tidNumber = 0;
  std::deque<SentMsg*> sent;
  std::vector<QMSG> ring;  // posted messages, a ring of fixed capacity
  size_t head = 0, count = 0;
  std::deque<QMSG> input;  // input messages already routed to this queue
  std::vector<HWND> paint;  // windows with an update region
  std::vector<Timer> timers;
  std::condition_variable cv;
  int waiting = 0;   // threads of this queue blocked on cv
  bool idleWait = false;  // blocked in WinGetMsg / WinWaitMsg with nothing to do
  int inSend = 0;    // depth of sent messages being processed
};

// One raw input event, in desktop coordinates, before it is routed.
struct RawInput {
  enum Type { Move, ButtonDown, ButtonUp, KeyDown, KeyUp } type;
  POINTL pt;
  int button;
  USHORT vk, ch;
  UCHAR scan;
  uint32_t time;
};

struct InputState {
  std::deque<RawInput> raw;
  POINTL pointer{0, 0};
  uint8_t keys[256] = {};      // synchronous state: 0x80 down, 0x01 toggled
  uint8_t physKeys[256] = {};  // as injected
  struct Button {
    HWND downWindow = 0;
    uint32_t downTime = 0;
    POINTL downPt{0, 0};
    bool dblArmed = false;
    bool motion = false;
  } buttons[4];
};

struct System {
  std::mutex lock;
  core::HandleTable<Window> windows{core::Kind::Window};
  core::HandleTable<Queue> queues{core::Kind::Queue};
  std::unordered_map<std::string, std::unique_ptr<WindowClass>> classes;
  Window desktop, object;
  WindowClass desktopClass;
  std::vector<Queue*> allQueues;
  HWND focus = 0, active = 0, capture = 0;
  InputState input;
  uint64_t visGen = 1;
  HPOINTER pointer = 0;
  int pointerLevel = 0;
  std::vector<ULONG> alarms;
  bool ready = false;
};

System& Sys();
void EnsureReady(Lock& lk);  // creates the desktop from the screen on first use

// Thread state.
Queue* CurrentQueue();
HAB CurrentHab();
std::condition_variable& ThreadCv();

// Lookups (lock held). HWND_DESKTOP / HWND_OBJECT map to the two roots.
Window* Find(HWND hwnd);
Window* FindChecked(HWND hwnd);  // sets PMERR_INVALID_HWND when not found
inline bool IsRoot(const Window* w) { return w == &Sys().desktop || w == &Sys().object; }
bool OnScreen(const Window* w);     // a descendant of the desktop (or the desktop)
bool IsVisible(const Window* w);    // WS_VISIBLE up to the desktop
Window* TopLevel(Window* w);        // the ancestor that is a child of the desktop
bool IsDescendant(const Window* w, const Window* ancestor);  // true when equal
size_t ZIndex(const Window* w);

// Queues (lock held).
void Wake(Queue* q);
bool PostLocked(Queue* q, const QMSG& m);
MRESULT SendCrossThread(Lock& lk, Queue* target, SentMsg& sm);
// Runs fn on the thread that owns hwnd (directly when that is this thread).
void RunOnOwner(HWND hwnd, const std::function<void()>& fn);
void RemoveWindowFromQueue(Window* w);

// Accelerator translation of a WM_CHAR about to be handed out by WinGetMsg / WinPeekMsg (lock NOT
// held); set by the frame code.
extern BOOL (*TranslateAccelHook)(PQMSG pqmsg);

LONG SysValue(LONG index);  // lock held or not needed
MRESULT DefWindowParams(HWND hwnd, ULONG msg, PWNDPARAMS wp);

// Destruction internals.
void DestroyQueueWindows(Queue* q);

// The system's public classes (controls, frames) are registered by the first WinInitialize of the
// process: each area adds its registration function with a static SystemClassRegistrar.
using RegisterClassesFn = void (*)(HAB);
struct SystemClassRegistrar {
  explicit SystemClassRegistrar(RegisterClassesFn fn);
};

}  // namespace pm::win
