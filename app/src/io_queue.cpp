// The request queue: QueueIoRequest on the main thread, the batch steps of the worker, and the
// exit and shutdown rules. The lock is held only for these short steps, never across a send.
#include "io_queue.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "orv/app_state.h"
#include "orv/messages.h"

IoQueue& TheIoQueue() {
  static IoQueue queue;
  return queue;
}

namespace {

// The user hears of every request that was not taken (same notice as a failed request).
void Refuse(uint32_t op, const char* path) {
  WinSendMsg(g_mainClient, XMM_MESSAGEBOX, MPFROM2SHORT(IoStatusMessage(TOV_ERR_UNSUPPORTED, op), 0),
             MPFROMP(const_cast<char*>(path)));
}

// Reset the event, empty the queue and take the exit flag, under the lock. A stop keeps the
// event posted, so the worker's next wait returns at once and it ends.
void CloseBatch(IoQueue& q, bool* exitAfter) {
  q.posted = q.stop;
  q.count = 0;
  *exitAfter = !q.stop && g_exitAfterIo != 0;
  g_exitAfterIo = 0;
}

}  // namespace

ULONG QueueIoRequest(const IoRequest* request) {
  if (!request) return 0;
  if (std::memchr(request->path, '\0', IO_PATH_MAX) == nullptr) {
    Refuse(request->op, "");
    return 0;
  }
  IoQueue& q = TheIoQueue();
  {
    std::lock_guard lk(q.lock);
    if (q.worker.joinable() && q.ended.load()) {  // it ended after an exit-after-I/O batch
      q.worker.join();
      q.ended = false;
    }
    if (!q.worker.joinable()) {
      q.posted = false;
      q.count = 0;
      q.stop = false;
      try {
        q.worker = std::thread(IoWorkerThread, &q);
      } catch (const std::system_error&) {
        // No worker: refuse, so nothing waits for a batch that never runs.
      }
    }
    if (q.worker.joinable() && q.count < IO_QUEUE_SIZE) {
      q.entries[q.count] = *request;
      ++q.count;
      q.posted = true;
      q.event.notify_one();
      return 1;
    }
  }
  Refuse(request->op, request->path);
  return 0;
}

namespace {

// A request for a path that must fit whole: a cut path can name another file.
ULONG QueuePath(IoRequest* r, const char* path) {
  if (!path || std::strlen(path) >= IO_PATH_MAX) {
    Refuse(r->op, path ? path : "");
    return 0;
  }
  std::strcpy(r->path, path);
  return QueueIoRequest(r);
}

}  // namespace

ULONG QueueIoLoad(const char* path, uint16_t formatId) {
  IoRequest r{};
  r.op = IO_LOAD;
  r.formatId = formatId;
  return QueuePath(&r, path);
}

ULONG QueueIoSave(const char* path, uint16_t formatId, TovImage* image, HWND frame, uint32_t closeAfter) {
  IoRequest r{};
  r.op = IO_SAVE;
  r.formatId = formatId;
  r.image = image;
  r.frame = frame;
  r.closeAfter = closeAfter;
  return QueuePath(&r, path);
}

ULONG IoExitAfterBatch() {
  IoQueue& q = TheIoQueue();
  std::lock_guard lk(q.lock);
  if (q.count == 0 || !q.worker.joinable()) return 0;
  g_exitAfterIo = 1;
  return 1;
}

void IoCancelExit() {
  IoQueue& q = TheIoQueue();
  std::lock_guard lk(q.lock);
  g_exitAfterIo = 0;
}

void StopIoWorker() {
  IoQueue& q = TheIoQueue();
  {
    std::lock_guard lk(q.lock);
    if (!q.worker.joinable()) return;
    q.stop = true;
    q.posted = true;
    q.event.notify_one();
  }
  g_ioCancel = 1;
  // The worker may be waiting in a send to a window of this thread: keep answering until it ends.
  QMSG m;
  while (!q.ended.load()) {
    WinPeekMsg(0, &m, 0, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  q.worker.join();
  std::lock_guard lk(q.lock);
  q.stop = false;
  q.ended = false;
  q.count = 0;
  q.posted = false;
}

bool IoWaitForBatch(IoQueue& q) {
  std::unique_lock lk(q.lock);
  q.event.wait(lk, [&] { return q.posted; });
  return !q.stop;
}

bool IoBatchHas(IoQueue& q, uint16_t i, bool* exitAfter) {
  std::lock_guard lk(q.lock);
  if (i < q.count && !q.stop) return true;
  CloseBatch(q, exitAfter);
  return false;
}

void IoDropBatch(IoQueue& q, bool* exitAfter) {
  std::lock_guard lk(q.lock);
  CloseBatch(q, exitAfter);
}
