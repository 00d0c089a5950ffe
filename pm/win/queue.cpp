// Messages: sending (direct or across threads), posting, and the retrieval order of
// WinGetMsg / WinPeekMsg: sent, posted, input, WM_PAINT, WM_TIMER.
#include <algorithm>

#include "backend/screen.h"
#include "core/clock.h"
#include "core/error.h"
#include "input.h"
#include "ipc/hooks.h"
#include "paint.h"

namespace pm::win {

// Moves messages between threads and hands them to window procedures, with the queues guarded by
// the one lock in Sys(). Posts are copied into a fixed ring. A send within the owning thread calls
// the procedure directly, while a send to another thread queues a pointer to a record on the
// sender's stack and waits for the answer. Paint and timer messages are built from pending state
// at the moment of retrieval. The lock is released around window procedure calls, so a Window
// pointer must be looked up again after one.
BOOL (*TranslateAccelHook)(PQMSG) = nullptr;

// Two zeros accept everything. A reversed range accepts what lies outside the gap: first 0x100 and
// last 0x50 let 0x50 and 0x100 through but reject 0x80.
bool MsgFilter::MatchesMsg(ULONG msg) const {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  return msg >= first || msg <= last;
}

// The window test is an exact match, so messages for children of hwnd do not pass.
bool MsgFilter::Matches(const QMSG& m) const {
  if (hwnd && m.hwnd != hwnd) return false;
  return MatchesMsg(m.msg);
}

// The lock must be held. A retrieving thread raises waiting under that lock after finding nothing
// to do, so a wake cannot fall between its check and its wait.
void Wake(Queue* q) {
  if (q->waiting) q->cv.notify_all();
}

// The caller holds the lock. The ring does not grow: when it is full the new message is refused
// and the older ones stay. With 4 slots, head 3 and count 2, the message goes to slot (3 + 2) % 4
// = 1.
bool PostLocked(Queue* q, const QMSG& m) {
  if (q->count == q->ring.size()) {
    core::SetError(PMERR_QUEUE_FULL);
    return false;
  }
  q->ring[(q->head + q->count) % q->ring.size()] = m;
  ++q->count;
  Wake(q);
  return true;
}

namespace {

QMSG MakeMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = core::ClockMs();
  m.ptl = Sys().input.pointer;
  return m;
}

// Answers one message sent to q by another thread (lock held on entry and exit).
void ProcessSent(Lock& lk, Queue* q) {
  // Taken off the list before the procedure runs, because the procedure may itself retrieve or
  // send and would otherwise meet the same record again.
  SentMsg* sm = q->sent.front();
  q->sent.pop_front();
  PFNWP proc = nullptr;
  if (!sm->call) {
    Window* w = Find(sm->hwnd);
    // If the window has gone or belongs to another queue, proc stays null and the sender gets a
    // null result.
    if (w && w->queue == q) proc = w->proc;
  }
  // A counter rather than a flag, since handling one sent message can lead to handling another
  // inside it. WinInSendMsg reads it.
  ++q->inSend;
  lk.unlock();
  MRESULT r = nullptr;
  if (sm->call) (*sm->call)();
  else if (proc) r = proc(sm->hwnd, sm->msg, sm->mp1, sm->mp2);
  FlushSyncPaint();
  lk.lock();
  --q->inSend;
  sm->result = r;
  // The record lives on the sender's stack and may vanish once the sender sees done. The held lock
  // keeps it alive through the notify below, so nothing may touch sm after the lock is released.
  sm->done = true;
  sm->wake->notify_all();
}

bool TakePosted(Queue* q, const MsgFilter& f, bool remove, QMSG* out) {
  const size_t cap = q->ring.size();
  for (size_t k = 0; k < q->count; ++k) {
    QMSG& m = q->ring[(q->head + k) % cap];
    if (!f.Matches(m)) continue;
    *out = m;
    if (remove) {
      // Closes the gap by moving the k older messages one slot towards the tail, then advancing
      // head, which keeps their order. Taking C from A B C leaves A A B, and the new head makes
      // that A B.
      for (size_t j = k; j > 0; --j) q->ring[(q->head + j) % cap] = q->ring[(q->head + j - 1) % cap];
      q->head = (q->head + 1) % cap;
      --q->count;
    }
    return true;
  }
  return false;
}

// There is no remove argument: retrieval leaves the window in q->paint, so WM_PAINT is offered
// again until UnqueuePaint takes the window off.
bool TakePaint(Queue* q, const MsgFilter& f, QMSG* out) {
  if (q->paint.empty() || !f.MatchesMsg(WM_PAINT)) return false;
  // Parents paint before their children, so a parent that does not clip its children does not
  // paint over them afterwards.
  for (HWND h : q->paint) {
    Window* w = Find(h);
    if (!w) continue;
    if (f.hwnd && f.hwnd != h) continue;
    bool ancestorPending = false;
    for (Window* a = w->parent; a && !ancestorPending; a = a->parent) ancestorPending = a->paintQueued && a->queue == q;
    // A window filter overrides the parent-first order; otherwise a caller asking for one child's
    // paint would get nothing while its parent was pending.
    if (ancestorPending && !f.hwnd) continue;
    *out = MakeMsg(h, WM_PAINT, nullptr, nullptr);
    return true;
  }
  return false;
}

bool TakeTimer(Queue* q, const MsgFilter& f, bool remove, uint32_t now, QMSG* out) {
  if (q->timers.empty() || !f.MatchesMsg(WM_TIMER)) return false;
  for (Timer& t : q->timers) {
    if (f.hwnd && t.hwnd != f.hwnd) continue;
    // The signed difference survives the wrap of the 32-bit clock: now 5 and due 0xfffffffb differ
    // by 10, so the timer is due.
    if (int32_t(now - t.due) < 0) continue;
    *out = MakeMsg(t.hwnd, WM_TIMER, MPFROMSHORT(t.id), nullptr);
    if (remove) t.due = now + t.interval;  // missed ticks are not caught up
    return true;
  }
  return false;
}

// Milliseconds until the next matching timer, or -1.
int64_t NextTimer(Queue* q, const MsgFilter& f, uint32_t now) {
  if (!f.MatchesMsg(WM_TIMER)) return -1;
  int64_t best = -1;
  for (const Timer& t : q->timers) {
    if (f.hwnd && t.hwnd != f.hwnd) continue;
    // An overdue timer gives 0 rather than a negative number, because -1 is kept for "no matching
    // timer".
    int64_t d = std::max<int64_t>(0, int32_t(t.due - now));
    if (best < 0 || d < best) best = d;
  }
  return best;
}

bool Retrieve(Queue* q, PQMSG pqmsg, const MsgFilter& f, bool remove, bool wait) {
  System& s = Sys();
  Lock lk(s.lock);
  for (;;) {
    while (!q->sent.empty()) ProcessSent(lk, q);
    QMSG m;
    if (TakePosted(q, f, remove, &m) || TakeInput(lk, q, f, remove, &m)) {
      if (pqmsg) *pqmsg = m;
      return true;
    }
    // Sent messages come before painting and timers. TakeInput was handed the lock, so the list is
    // looked at once more before going on.
    if (!q->sent.empty()) continue;
    uint32_t now = core::ClockMs();
    if (TakePaint(q, f, &m) || TakeTimer(q, f, remove, now, &m)) {
      if (pqmsg) *pqmsg = m;
      return true;
    }
    // Nothing to do: the moment to show what was drawn.
    backend::Screen().Present();
    if (!wait) return false;
    int64_t next = NextTimer(q, f, now);
    ++q->waiting;
    q->idleWait = true;
    // A virtual clock does not move with real time, so a timeout would be useless. The hook set in
    // EnsureReady notifies the queues when the clock advances, and the loop then looks again.
    if (next < 0 || core::ClockIsVirtual()) q->cv.wait(lk);
    else q->cv.wait_for(lk, std::chrono::milliseconds(next));
    q->idleWait = false;
    --q->waiting;
  }
}

}  // namespace

MRESULT SendCrossThread(Lock& lk, Queue* target, SentMsg& sm) {
  Queue* me = CurrentQueue();
  // With a queue this is the queue's own condition variable, so one wait is woken both by the
  // answer and by a message sent to this thread.
  sm.wake = &ThreadCv();
  target->sent.push_back(&sm);
  Wake(target);
  while (!sm.done) {
    // Answering incoming sends while waiting is what keeps two threads that send to each other
    // from blocking for ever.
    if (me && !me->sent.empty()) {
      ProcessSent(lk, me);
      continue;
    }
    if (me) ++me->waiting;
    sm.wake->wait(lk);
    if (me) --me->waiting;
  }
  return sm.result;
}

// Runs fn without this function's lock, either here or in the owner's ProcessSent. The caller
// blocks until it has finished, so fn may refer to the caller's locals. If the window no longer
// exists, fn is not run and no error is set.
void RunOnOwner(HWND hwnd, const std::function<void()>& fn) {
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  if (!w) return;
  if (!w->queue || w->queue == CurrentQueue()) {
    lk.unlock();
    fn();
    return;
  }
  SentMsg sm;
  sm.hwnd = hwnd;
  sm.call = &fn;
  SendCrossThread(lk, w->queue, sm);
}

// Messages already posted to the window are not touched here; WinDispatchMsg ignores one whose
// handle is no longer found.
void RemoveWindowFromQueue(Window* w) {
  UnqueuePaint(w);
  if (Queue* q = w->queue) {
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == w->hwnd; }),
                    q->timers.end());
  }
}

}  // namespace pm::win

using namespace pm::win;
using pm::core::SetError;

PM_EXTERN_C MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (pm::ipc::IsRemoteWindow(hwnd)) return pm::ipc::SendToRemote(hwnd, msg, mp1, mp2);
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  if (!w->queue || w->queue == CurrentQueue()) {
    // Copied while the lock is held, because another thread may destroy the window once it is
    // released.
    PFNWP proc = w->proc;
    lk.unlock();
    return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
  }
  SentMsg sm;
  sm.hwnd = hwnd;
  sm.msg = msg;
  sm.mp1 = mp1;
  sm.mp2 = mp2;
  return SendCrossThread(lk, w->queue, sm);
}

PM_EXTERN_C BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (pm::ipc::IsRemoteWindow(hwnd)) return pm::ipc::PostToRemote(hwnd, msg, mp1, mp2);
  Lock lk(Sys().lock);
  Queue* q;
  // A null window posts to the calling thread's own queue.
  if (!hwnd) {
    q = CurrentQueue();
  } else {
    Window* w = Find(hwnd);
    if (!w) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    q = w->queue;
  }
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = pm::core::ClockMs();
  m.ptl = Sys().input.pointer;
  return PostLocked(q, m);
}

// The message carries a null window, so WinDispatchMsg does nothing with it; the receiving loop
// has to recognise it itself.
PM_EXTERN_C BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Lock lk(Sys().lock);
  Queue* q = Sys().queues.Get(hmq);
  if (!q) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  QMSG m{};
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = pm::core::ClockMs();
  m.ptl = Sys().input.pointer;
  return PostLocked(q, m);
}

PM_EXTERN_C BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  Queue* q = CurrentQueue();
  if (!q || !pqmsg) {
    SetError(q ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  Retrieve(q, pqmsg, MsgFilter{hwndFilter, first, last}, true, true);
  if (pqmsg->msg == WM_CHAR && TranslateAccelHook) TranslateAccelHook(pqmsg);
  // Tested after the hook, which gets the message by pointer and may change it. The filter applies
  // to WM_QUIT too, so a range that leaves it out keeps it in the ring.
  return pqmsg->msg != WM_QUIT;
}

PM_EXTERN_C BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  Queue* q = CurrentQueue();
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  if (!Retrieve(q, pqmsg, MsgFilter{hwndFilter, first, last}, (fl & PM_REMOVE) != 0, false)) return FALSE;
  // Only a removed key is translated; one that is merely looked at would otherwise be translated
  // again at each later retrieval.
  if (pqmsg && (fl & PM_REMOVE) && pqmsg->msg == WM_CHAR && TranslateAccelHook) TranslateAccelHook(pqmsg);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinWaitMsg(HAB, ULONG first, ULONG last) {
  Queue* q = CurrentQueue();
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  QMSG m;
  return Retrieve(q, &m, MsgFilter{0, first, last}, false, true);
}

PM_EXTERN_C MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg) return nullptr;
  Lock lk(Sys().lock);
  Window* w = Find(pqmsg->hwnd);
  if (!w || !pqmsg->hwnd) return nullptr;
  PFNWP proc = w->proc;
  // Compared after the call to tell whether the procedure began painting. The window is looked up
  // again there, as the procedure may have destroyed it.
  uint32_t began = w->beginPaintCount;
  lk.unlock();
  if (!proc) return nullptr;
  MRESULT r = proc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  if (pqmsg->msg == WM_PAINT) {
    // A procedure that ignores WM_PAINT would otherwise be asked again for ever.
    lk.lock();
    Window* after = Find(pqmsg->hwnd);
    if (after && after->beginPaintCount == began) {
      after->update.Clear();
      UnqueuePaint(after);
    }
    lk.unlock();
  }
  FlushSyncPaint();
  return r;
}

PM_EXTERN_C ULONG APIENTRY WinQueryQueueStatus(HWND) {
  Lock lk(Sys().lock);
  Queue* q = CurrentQueue();
  if (!q) return 0;
  ULONG fs = 0;
  if (!q->sent.empty()) fs |= QS_SENDMSG;
  if (q->count) fs |= QS_POSTMSG;
  if (!q->paint.empty()) fs |= QS_PAINT;
  if (InputPendingFor(q)) fs |= QS_MOUSE | QS_KEY;
  uint32_t now = pm::core::ClockMs();
  for (const Timer& t : q->timers)
    if (int32_t(now - t.due) >= 0) fs |= QS_TIMER;
  return fs;
}

PM_EXTERN_C BOOL APIENTRY WinInSendMsg(HAB) {
  Lock lk(Sys().lock);
  Queue* q = CurrentQueue();
  return q && q->inSend > 0;
}

PM_EXTERN_C BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PVOID, ULONG) {
  Lock lk(Sys().lock);
  return Sys().queues.Get(hmq) ? TRUE : FALSE;
}

// ---- Timers -------------------------------------------------------------------------------------

PM_EXTERN_C ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  Lock lk(Sys().lock);
  Queue* q;
  if (hwnd) {
    Window* w = FindChecked(hwnd);
    if (!w) return 0;
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  if (!hwnd) {
    // Timers without a window get an id of their own.
    ULONG id = 1;
    while (std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; })) ++id;
    idTimer = id;
  } else if (idTimer == 0 || idTimer > TID_USERMAX) {
    // Zero and ids above TID_USERMAX up to 0xfffc are refused; 0xfffd and higher pass.
    if (idTimer < 0xfffd) {
      SetError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
    }
  }
  // A zero interval means "as often as the queue allows"; a floor keeps it from spinning.
  uint32_t interval = std::max<ULONG>(dtTimeout, 10);
  uint32_t due = pm::core::ClockMs() + interval;
  // Starting a timer that already runs resets its interval and due time instead of adding a second
  // one. Either way the owner is woken, since it may be sleeping on a timeout worked out before
  // this change.
  for (Timer& t : q->timers)
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.interval = interval;
      t.due = due;
      Wake(q);
      return idTimer;
    }
  q->timers.push_back(Timer{hwnd, idTimer, interval, due});
  Wake(q);
  return idTimer;
}

PM_EXTERN_C BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  Lock lk(Sys().lock);
  Queue* q;
  if (hwnd) {
    Window* w = FindChecked(hwnd);
    if (!w) return FALSE;
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  if (!q) return FALSE;
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  return TRUE;
}
