// Threads: detached POSIX threads with the caller's stack size, and the millisecond sleep on the
// layer's clock.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <thread>

#include "core/clock.h"
#include "pm/pmdos.h"

namespace {

// The platform's 16 KB stacks do not hold what Linux libraries put on a stack (the dynamic
// loader, stdio, sanitizer frames), so small requests are raised to this floor.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kStackFloor = 1u << 20;
#else
constexpr size_t kStackFloor = 256u << 10;
#endif

std::atomic<uintptr_t> g_nextTid{2};  // thread 1 is the program's first thread

struct Start {
  PFNTHREAD pfn;
  uintptr_t param;
};

void* Trampoline(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  start->pfn(start->param);
  return nullptr;
}

size_t StackSize(ULONG requested) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t size = (static_cast<size_t>(requested) + page - 1) / page * page;
  size = std::max({size, kStackFloor, static_cast<size_t>(PTHREAD_STACK_MIN)});
  return size;
}

}  // namespace

PM_EXTERN_C APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, uintptr_t param, ULONG flag, ULONG cbStack) {
  if (!ptid || !pfn || (flag & ~(CREATE_SUSPENDED | STACK_COMMITTED))) return ERROR_INVALID_PARAMETER;
  if (flag & CREATE_SUSPENDED) return ERROR_INVALID_PARAMETER;  // no caller suspends threads
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, StackSize(cbStack));
  auto start = std::make_unique<Start>(Start{pfn, param});
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, Trampoline, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return ERROR_NOT_ENOUGH_MEMORY;
  start.release();
  *ptid = g_nextTid.fetch_add(1);
  return NO_ERROR;
}

PM_EXTERN_C int _beginthread(void (*startFn)(void*), void*, unsigned stackSize, void* arg) {
  if (!startFn) return -1;
  // The pointer travels in the pointer-sized thread argument; the function types differ only
  // in that argument, so a small adapter carries both.
  struct Pair {
    void (*fn)(void*);
    void* arg;
  };
  auto pair = std::make_unique<Pair>(Pair{startFn, arg});
  TID tid = 0;
  const APIRET rc = DosCreateThread(
      &tid,
      [](uintptr_t p) {
        std::unique_ptr<Pair> owned(reinterpret_cast<Pair*>(p));
        owned->fn(owned->arg);
      },
      reinterpret_cast<uintptr_t>(pair.get()), 0, stackSize);
  if (rc != NO_ERROR) return -1;
  pair.release();
  return static_cast<int>(tid);
}

PM_EXTERN_C APIRET DosSleep(ULONG msec) {
  if (msec == 0) {
    std::this_thread::yield();
    return NO_ERROR;
  }
  pm::core::ClockSleep(msec);
  return NO_ERROR;
}
