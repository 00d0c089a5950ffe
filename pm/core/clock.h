// The layer's millisecond clock. Normally the monotonic system clock; a test can switch it to a
// virtual clock that only moves when the test steps it, and everything that waits on time
// (timers, DosSleep, semaphore timeouts) follows it.
#pragma once

#include <cstdint>

namespace pm::core {

uint32_t ClockMs();                 // milliseconds since the layer started (wraps at 2^32)
void ClockSleep(uint32_t ms);       // real sleep, or wait until the virtual clock has moved on
bool ClockIsVirtual();
void ClockSetVirtual(bool on);      // switching on freezes the clock at its current value
void ClockAdvance(uint32_t ms);     // virtual clock only: moves it and wakes the sleepers
// Called (outside the clock's lock) after the virtual clock moved, so waiters on other
// conditions, such as message queues with timers, can look again.
void ClockSetAdvanceHook(void (*hook)());

}  // namespace pm::core
