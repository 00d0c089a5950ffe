// Threads and semaphores: stack sizes, posting across threads, the mutex's ownership, and
// timeouts on the virtual clock.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "core/clock.h"
#include "pm/pmdos.h"

namespace {

// Checks threads, event and mutex semaphores, sleeping and the system values, using real threads
// that meet at semaphores. ThreadProbe carries results from a new thread back to the test, and the
// event in it tells when they may be read. Timed waits run on a virtual clock that the
// VirtualClock fixture switches on and a ClockDriver moves from its own thread. A wait with a
// finite timeout can therefore expire only while a driver is alive.
struct ThreadProbe {
  HEV done = 0;
  size_t stackSize = 0;
  uintptr_t param = 0;
};

// The argument is the address of a ThreadProbe on the test's stack, passed as an integer.
void Probe(uintptr_t param) {
  auto* probe = reinterpret_cast<ThreadProbe*>(param);
  pthread_attr_t attr;
  // This reads the attributes of the running thread, so it gives the stack it really got. On
  // failure the size stays 0 and the test's comparison fails.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &probe->stackSize);
    pthread_attr_destroy(&attr);
  }
  probe->param = param;
  // The post comes last because the waiting test then reads the probe and lets it go out of scope.
  DosPostEventSem(probe->done);
}

// Moves the virtual clock on in small steps until told to stop, so a timed wait ends whenever
// it starts.
class ClockDriver {
 public:
  // Each step adds 5 virtual milliseconds for at least one real millisecond of sleep, so a timeout
  // of 1000 takes 200 steps.
  ClockDriver() : thread_([this] {
    while (!stop_) {
      pm::core::ClockAdvance(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }) {}
  // The join makes sure that the clock stands still once the driver's scope has ended.
  ~ClockDriver() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Declared before the thread because members are initialised in order, and the thread reads the
  // flag as soon as it starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { pm::core::ClockSetVirtual(true); }
  void TearDown() override { pm::core::ClockSetVirtual(false); }
};

TEST(Threads, StackSizeIsHonouredAndTheArgumentArrives) {
  for (ULONG requested : {16384u, 1u << 20, 8u << 20}) {
    ThreadProbe probe;
    ASSERT_EQ(DosCreateEventSem(nullptr, &probe.done, 0, FALSE), NO_ERROR);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, Probe, reinterpret_cast<uintptr_t>(&probe), STACK_SPARSE, requested), NO_ERROR);
    EXPECT_NE(tid, 0u);
    ASSERT_EQ(DosWaitEventSem(probe.done, SEM_INDEFINITE_WAIT), NO_ERROR);
    // The system may round a stack up, so the request is a lower bound.
    EXPECT_GE(probe.stackSize, requested);
    EXPECT_EQ(probe.param, reinterpret_cast<uintptr_t>(&probe));
    EXPECT_EQ(DosCloseEventSem(probe.done), NO_ERROR);
  }
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, 0, 4096), ERROR_INVALID_PARAMETER);
}

TEST(Threads, BeginThreadRunsWithItsArgument) {
  // Static because the thread function is a lambda without captures, which converts to a plain
  // function pointer and can reach only statics.
  static HEV done;
  ASSERT_EQ(DosCreateEventSem(nullptr, &done, 0, FALSE), NO_ERROR);
  static std::atomic<void*> seen{nullptr};
  int marker = 0;
  const int tid = _beginthread([](void* arg) {
    seen = arg;
    DosPostEventSem(done);
  }, nullptr, 16384, &marker);
  EXPECT_GT(tid, 0);
  ASSERT_EQ(DosWaitEventSem(done, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(seen.load(), &marker);
  EXPECT_EQ(DosCloseEventSem(done), NO_ERROR);
}

TEST(EventSemaphores, PostResetAndCounts) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  ULONG count = 9;
  EXPECT_EQ(DosResetEventSem(hev, &count), ERROR_ALREADY_RESET);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  // The second post reports an error but is still counted, which is why the query and the reset
  // below both give 2.
  EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosQueryEventSem(hev, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);  // stays posted
  EXPECT_EQ(DosResetEventSem(hev, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_INVALID_HANDLE);
  HMTX notAMutex = hev;
  EXPECT_EQ(DosRequestMutexSem(notAMutex, 0), ERROR_INVALID_HANDLE);
}

TEST(EventSemaphores, PostFromAnotherThreadWakesAllWaiters) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (DosWaitEventSem(hev, SEM_INDEFINITE_WAIT) == NO_ERROR) ++woken;
    });
  // Some waiters may not have reached their wait yet. The event stays posted, so late ones return
  // at once and all four are counted.
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 4);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
}

TEST_F(VirtualClock, TimedWaitEndsWhenTheVirtualClockPassesTheTimeout) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  const uint32_t start = pm::core::ClockMs();
  {
    ClockDriver driver;
    EXPECT_EQ(DosWaitEventSem(hev, 1000), ERROR_TIMEOUT);
  }
  EXPECT_GE(pm::core::ClockMs() - start, 1000u);
  // A post before the timeout ends the wait with success, however far the clock has moved.
  std::thread poster([&] {
    while (pm::core::ClockMs() - start < 1200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DosPostEventSem(hev);
  });
  {
    // The poster needs this driver too: it waits for the clock to reach 1200 after the start, and
    // only the driver moves it. That is far short of the timeout of 100000.
    ClockDriver driver;
    EXPECT_EQ(DosWaitEventSem(hev, 100000), NO_ERROR);
  }
  poster.join();
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
}

TEST_F(VirtualClock, SleepFollowsTheVirtualClock) {
  const uint32_t start = pm::core::ClockMs();
  ClockDriver driver;
  EXPECT_EQ(DosSleep(500), NO_ERROR);
  EXPECT_GE(pm::core::ClockMs() - start, 500u);
  ULONG ms = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
  // The system's millisecond count follows the same virtual clock, so it can be compared with the
  // start taken from ClockMs.
  EXPECT_GE(ms - start, 500u);
}

TEST_F(VirtualClock, MutexIsRecursiveOwnedAndTimesOut) {
  HMTX mtx = 0;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &mtx, 0, FALSE), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(mtx, SEM_INDEFINITE_WAIT), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(mtx, SEM_IMMEDIATE_RETURN), NO_ERROR);  // the owner may request again
  // A mutex that is owned cannot be closed, and this one now needs two releases.
  EXPECT_EQ(DosCloseMutexSem(mtx), ERROR_SEM_BUSY);
  std::thread other([&] {
    EXPECT_EQ(DosReleaseMutexSem(mtx), ERROR_NOT_OWNER);
    EXPECT_EQ(DosRequestMutexSem(mtx, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    // The driver starts only after the immediate request, which has to time out without any
    // movement of the clock.
    ClockDriver driver;
    EXPECT_EQ(DosRequestMutexSem(mtx, 200), ERROR_TIMEOUT);
  });
  other.join();
  EXPECT_EQ(DosReleaseMutexSem(mtx), NO_ERROR);
  std::atomic<bool> got{false};
  std::thread taker([&] {
    ClockDriver driver;
    got = DosRequestMutexSem(mtx, 100000) == NO_ERROR;
    EXPECT_EQ(DosReleaseMutexSem(mtx), NO_ERROR);
  });
  // The taker may ask before or after this release. Either way it gets the mutex, since its
  // timeout of 100000 takes 20000 steps of the driver.
  EXPECT_EQ(DosReleaseMutexSem(mtx), NO_ERROR);  // the second release frees it for the other thread
  taker.join();
  EXPECT_TRUE(got);
  // The taker has released it, and releasing a mutex that nobody holds counts as not owning it.
  EXPECT_EQ(DosReleaseMutexSem(mtx), ERROR_NOT_OWNER);
  EXPECT_EQ(DosCloseMutexSem(mtx), NO_ERROR);
}

TEST(SysInfo, RangesAndErrors) {
  ULONG v[3] = {};
  ASSERT_EQ(DosQuerySysInfo(QSV_PAGE_SIZE, QSV_VERSION_MINOR, v, sizeof v), NO_ERROR);
  EXPECT_EQ(v[0], 4096u);
  EXPECT_EQ(v[1], 20u);
  // Eight bytes are too few for the three values of this range.
  EXPECT_EQ(DosQuerySysInfo(QSV_PAGE_SIZE, QSV_VERSION_MINOR, v, 8), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQuerySysInfo(5, 4, v, sizeof v), ERROR_INVALID_PARAMETER);
  // The indexes start at 1, so a range from 0 is refused.
  EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
}

}  // namespace
