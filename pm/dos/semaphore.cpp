// Event and mutex semaphores. Timed waits follow the layer's clock, so a test's virtual clock
// decides when they time out.
#include <chrono>
#include <type_traits>
#include <utility>
#include <condition_variable>
#include <thread>

#include "core/clock.h"
#include "dos/handle_table.h"
#include "pm/pmdos.h"

namespace pm::dos {
namespace {

// Implements event and mutex semaphores on a lock and condition variable per object. Handles lead
// through one shared table to a Sem, and SemKind picks the event or the mutex out of it. Each call
// takes a shared_ptr first and then the object's lock, so an object closed meanwhile stays alive
// until the call returns. Blocking calls go through Wait, whose waiters count makes the close
// calls refuse. This limit bounds both the posts of an event and the nested requests of a mutex.
constexpr ULONG kMaxCount = 0xFFFF;

struct Waitable {
  std::mutex lock;
  std::condition_variable changed;
  // Changed only under lock; threads inside Wait, which a close must not leave behind.
  int waiters = 0;
  bool closed = false;  // a waiter that raced with the close sees the handle gone
};

// An event stays posted, letting every wait through, until it is reset.
struct EventSem : Waitable {
  bool posted = false;
  ULONG postCount = 0;
};

// Free when count is 0; owner has a meaning only while count is above 0.
struct MutexSem : Waitable {
  std::thread::id owner;
  ULONG count = 0;
};

// Both kinds share the layer's semaphore handles; a handle of the other kind is refused.
struct Sem {
  // Exactly one of the two is set, by SemKind::Add.
  std::shared_ptr<EventSem> event;
  std::shared_ptr<MutexSem> mutex;
};

SharedHandleTable<Sem>& Sems() {
  static SharedHandleTable<Sem> t(core::Kind::Semaphore);
  return t;
}

// Member selects the pointer within Sem that this kind uses, and Object is the type it points to.
template <auto Member>
struct SemKind {
  using Object = typename std::remove_reference_t<decltype(std::declval<Sem>().*Member)>::element_type;
  static uintptr_t Add(std::shared_ptr<Object> obj) {
    auto sem = std::make_shared<Sem>();
    sem.get()->*Member = std::move(obj);
    return Sems().Add(std::move(sem));
  }
  static std::shared_ptr<Object> Get(uintptr_t h) {
    auto sem = Sems().Get(h);
    // A handle of the other kind finds its Sem but a null member, so callers see it as an invalid
    // handle.
    return sem ? sem.get()->*Member : nullptr;
  }
  static void Remove(uintptr_t h) { Sems().Remove(h); }
};

using Events = SemKind<&Sem::event>;
using Mutexes = SemKind<&Sem::mutex>;

// Waits with the lock held until ready() holds or the timeout passes on the layer's clock. A
// virtual clock moves only when a test steps it, so the wait looks at it in short real slices.
template <typename Ready>
APIRET Wait(Waitable& w, std::unique_lock<std::mutex>& lk, ULONG timeout, Ready ready) {
  // Tested before the timeout, so an immediate-return request still succeeds when nothing has to
  // be waited for.
  if (ready()) return NO_ERROR;
  if (timeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
  ++w.waiters;
  APIRET rc = NO_ERROR;
  if (timeout == SEM_INDEFINITE_WAIT && !core::ClockIsVirtual()) {
    w.changed.wait(lk, ready);
  } else {
    const uint32_t start = core::ClockMs();
    for (;;) {
      // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32 ms.
      const uint32_t elapsed = core::ClockMs() - start;
      if (timeout != SEM_INDEFINITE_WAIT && elapsed >= timeout) {
        rc = ERROR_TIMEOUT;
        break;
      }
      // On the real clock one slice covers all the time left; on a virtual clock the loop wakes
      // every 2 ms to read it again.
      const uint32_t slice = core::ClockIsVirtual() || timeout == SEM_INDEFINITE_WAIT ? 2 : timeout - elapsed;
      // wait_for returns the value of ready(), so a wakeup without it goes round and measures the
      // time again.
      if (w.changed.wait_for(lk, std::chrono::milliseconds(slice), ready)) break;
    }
  }
  --w.waiters;
  return rc;
}

}  // namespace
}  // namespace pm::dos

using namespace pm::dos;

PM_EXTERN_C APIRET DosCreateEventSem(PCSZ, PHEV phev, ULONG flAttr, BOOL32 fState) {
  if (!phev || (flAttr & ~DC_SEM_SHARED)) return ERROR_INVALID_PARAMETER;
  auto sem = std::make_shared<EventSem>();
  // An event created posted starts with a post count of 0.
  sem->posted = fState != 0;
  const uintptr_t h = Events::Add(std::move(sem));
  if (!h) return ERROR_TOO_MANY_HANDLES;
  *phev = h;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosCloseEventSem(HEV hev) {
  auto sem = Events::Get(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  if (sem->waiters > 0) return ERROR_SEM_BUSY;
  sem->closed = true;
  // The local sem keeps the object, and the lock the guard still has to release, alive after the
  // table lets go of it.
  Events::Remove(hev);
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosPostEventSem(HEV hev) {
  auto sem = Events::Get(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  if (sem->postCount >= kMaxCount) return ERROR_TOO_MANY_POSTS;
  // Counted even when already posted: three posts after a reset return NO_ERROR and then
  // ERROR_ALREADY_POSTED twice, leaving a count of 3.
  ++sem->postCount;
  if (sem->posted) return ERROR_ALREADY_POSTED;
  sem->posted = true;
  sem->changed.notify_all();
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
  auto sem = Events::Get(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  // Stored before the state test, so the caller also gets the count with ERROR_ALREADY_RESET.
  if (pulPostCt) *pulPostCt = sem->postCount;
  if (!sem->posted) return ERROR_ALREADY_RESET;
  sem->posted = false;
  sem->postCount = 0;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosQueryEventSem(HEV hev, PULONG pulPostCt) {
  if (!pulPostCt) return ERROR_INVALID_PARAMETER;
  auto sem = Events::Get(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  *pulPostCt = sem->postCount;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  auto sem = Events::Get(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::unique_lock lk(sem->lock);
  const APIRET rc = Wait(*sem, lk, ulTimeout, [&] { return sem->posted || sem->closed; });
  // closed also ends the wait with NO_ERROR, so it has to be tested before rc is believed.
  return sem->closed ? ERROR_INVALID_HANDLE : rc;
}

PM_EXTERN_C APIRET DosCreateMutexSem(PCSZ, PHMTX phmtx, ULONG flAttr, BOOL32 fState) {
  if (!phmtx || (flAttr & ~DC_SEM_SHARED)) return ERROR_INVALID_PARAMETER;
  auto sem = std::make_shared<MutexSem>();
  // The creating thread owns the mutex from the start and must release it once.
  if (fState) {
    sem->owner = std::this_thread::get_id();
    sem->count = 1;
  }
  const uintptr_t h = Mutexes::Add(std::move(sem));
  if (!h) return ERROR_TOO_MANY_HANDLES;
  *phmtx = h;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosCloseMutexSem(HMTX hmtx) {
  auto sem = Mutexes::Get(hmtx);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  // An owned mutex cannot be closed, not even by its owner.
  if (sem->count > 0 || sem->waiters > 0) return ERROR_SEM_BUSY;
  sem->closed = true;
  Mutexes::Remove(hmtx);
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
  auto sem = Mutexes::Get(hmtx);
  if (!sem) return ERROR_INVALID_HANDLE;
  const auto self = std::this_thread::get_id();
  std::unique_lock lk(sem->lock);
  if (sem->closed) return ERROR_INVALID_HANDLE;
  // The owner nests without waiting; it would otherwise wait for itself. Each nested request needs
  // its own release.
  if (sem->count > 0 && sem->owner == self) {
    if (sem->count >= kMaxCount) return ERROR_TOO_MANY_SEM_REQUESTS;
    ++sem->count;
    return NO_ERROR;
  }
  const APIRET rc = Wait(*sem, lk, ulTimeout, [&] { return sem->count == 0 || sem->closed; });
  if (sem->closed) return ERROR_INVALID_HANDLE;
  if (rc != NO_ERROR) return rc;
  // Wait returns with the lock held, so of several woken threads the first takes ownership and the
  // others find count at 1 and wait on.
  sem->owner = self;
  sem->count = 1;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosReleaseMutexSem(HMTX hmtx) {
  auto sem = Mutexes::Get(hmtx);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  if (sem->count == 0 || sem->owner != std::this_thread::get_id()) return ERROR_NOT_OWNER;
  // Only the outermost release frees the mutex: a count of 2 drops to 1 and wakes nobody.
  if (--sem->count == 0) {
    sem->owner = {};
    sem->changed.notify_all();
  }
  return NO_ERROR;
}
