// The one request queue of the process, shared by the main thread and the I/O worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "orv/io.h"

struct IoQueue {
  // Guards count, the entries at and beyond it, posted, stop and the exit-after-I/O flag.
  std::mutex lock;
  std::condition_variable event;
  bool posted = false;  // the event's state
  uint16_t count = 0;   // entries 0 .. count - 1 are the current batch
  IoRequest entries[IO_QUEUE_SIZE]{};
  bool stop = false;  // shutdown asked the worker to end
  std::thread worker;
  std::atomic<bool> ended{false};  // set by the worker as its last step

  // At process exit without StopIoWorker (a worker that ended after an exit-after-I/O batch, or
  // one still waiting): never std::terminate on a joinable thread.
  ~IoQueue() {
    if (!worker.joinable()) return;
    if (ended.load()) worker.join();
    else worker.detach();
  }
};

IoQueue& TheIoQueue();

// Deletes a request's own image copy, once; the entries of a batch that is dropped or ended
// unrun (under the lock, or by their owner).
void ReleaseIoImage(IoRequest& r);
void DiscardIoEntries(IoQueue& q);

// Worker side. Blocks until a batch is posted; false when the worker is to end instead.
bool IoWaitForBatch(IoQueue& q);
// True when entry i belongs to the batch. Otherwise the batch is closed in the same locked step
// (event reset, count 0) and *exitAfter receives the exit-after-I/O flag (false when stopping).
bool IoBatchHas(IoQueue& q, uint16_t i, bool* exitAfter);
// Drops the rest of the batch (after a cancel), with the same closing step.
void IoDropBatch(IoQueue& q, bool* exitAfter);
