#include "bands.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pm::gpi {
namespace {

constexpr unsigned kMaxThreads = 4;  // with the caller: a repaint is one of many users of the machine

class Pool {
 public:
  Pool() : pid_(getpid()) {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    for (unsigned i = 1; i < n; ++i) workers_.emplace_back([this] { Work(); });
  }
  unsigned Threads() const { return unsigned(workers_.size()) + 1; }

  bool Run(LONG first, LONG last, LONG rows, const std::function<void(LONG, LONG)>& band) {
    if (getpid() != pid_ || workers_.empty()) return false;
    std::unique_lock busy(jobMu_, std::try_to_lock);
    if (!busy) return false;
    std::unique_lock l(mu_);
    job_ = &band;
    next_ = first;
    last_ = last;
    rows_ = rows;
    bands_ = (last - first + rows - 1) / rows;
    cv_.notify_all();
    Take(l);
    // Only the bands are waited for: a worker that wakes late finds nothing left.
    done_.wait(l, [&] { return bands_ == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  void Take(std::unique_lock<std::mutex>& l) {
    while (next_ < last_) {
      const LONG a = next_, b = std::min(last_, a + rows_);
      next_ = b;
      const auto* job = job_;
      l.unlock();
      (*job)(a, b);
      l.lock();
      if (--bands_ == 0) done_.notify_all();
    }
  }
  void Work() {
    std::unique_lock l(mu_);
    for (;;) {
      cv_.wait(l, [&] { return next_ < last_; });
      Take(l);
    }
  }

  const pid_t pid_;
  std::mutex jobMu_;  // one caller's bands at a time
  std::mutex mu_;
  std::condition_variable cv_, done_;
  const std::function<void(LONG, LONG)>* job_ = nullptr;
  LONG next_ = 0, last_ = 0, rows_ = 1, bands_ = 0;
  std::vector<std::thread> workers_;
};

Pool& ThePool() {
  // Never destroyed: workers may still wait when static destructors run, and a forked child has
  // none to join. The process's end takes them.
  static Pool* pool = std::make_unique<Pool>().release();
  return *pool;
}

}  // namespace

void ForBands(LONG first, LONG last, LONG minRows, const std::function<void(LONG, LONG)>& band) {
  if (last <= first) return;
  minRows = std::max<LONG>(minRows, 1);
  if (last - first >= 2 * minRows) {
    Pool& pool = ThePool();
    // A few bands per thread, so a thread that starts late or runs slow holds up little.
    const LONG rows = std::max(minRows, (last - first) / LONG(4 * pool.Threads()));
    if (pool.Run(first, last, rows, band)) return;
  }
  band(first, last);
}

}  // namespace pm::gpi
