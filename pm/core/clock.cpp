/*
 * Keeps one millisecond time for the process, taken either from steady_clock or from a counter
 * that callers step. One mutex guards the mode, counter, start point and hook, and a condition
 * variable wakes virtual sleepers when the counter or mode changes. Switching modes carries the
 * current reading across, so callers see no jump.
 */
#include "clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pm::core {
namespace {

struct ClockState {
  std::mutex lock;
  std::condition_variable moved;
  bool isVirtual = false;
  void (*advanceHook)() = nullptr;
  uint64_t virtualMs = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

ClockState& State() {
  static ClockState state;
  return state;
}

uint64_t RealMs(const ClockState& s) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.start).count());
}

}  // namespace

uint32_t ClockMs() {
  ClockState& s = State();
  std::lock_guard guard(s.lock);
  return static_cast<uint32_t>(s.isVirtual ? s.virtualMs : RealMs(s));
}

void ClockSleep(uint32_t ms) {
  ClockState& s = State();
  std::unique_lock guard(s.lock);
  if (!s.isVirtual) {
    // The lock is dropped first, or a real sleep would block every other clock call.
    guard.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  const uint64_t until = s.virtualMs + ms;
  s.moved.wait(guard, [&] { return !s.isVirtual || s.virtualMs >= until; });
}

bool ClockIsVirtual() {
  ClockState& s = State();
  std::lock_guard guard(s.lock);
  return s.isVirtual;
}

void ClockSetVirtual(bool on) {
  ClockState& s = State();
  std::lock_guard guard(s.lock);
  if (on && !s.isVirtual) s.virtualMs = RealMs(s);
  // Frozen at 5000 ms, start moves to 5000 ms ago, so RealMs continues from 5000.
  if (!on && s.isVirtual) s.start = std::chrono::steady_clock::now() - std::chrono::milliseconds(s.virtualMs);
  s.isVirtual = on;
  s.moved.notify_all();
}

void ClockAdvance(uint32_t ms) {
  ClockState& s = State();
  void (*hook)() = nullptr;
  {
    std::lock_guard guard(s.lock);
    if (!s.isVirtual) return;
    s.virtualMs += ms;
    s.moved.notify_all();
    hook = s.advanceHook;
  }
  // With the mutex released, the hook may itself call ClockMs.
  if (hook) hook();
}

void ClockSetAdvanceHook(void (*hook)()) {
  ClockState& s = State();
  std::lock_guard guard(s.lock);
  s.advanceHook = hook;
}

}  // namespace pm::core
