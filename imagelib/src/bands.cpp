#include "bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "tov/threads.h"

namespace {

// Below this much work an image stays on the calling thread: waking workers costs more.
constexpr int64_t kMinParallelBytes = 512 * 1024;
// Bands per thread, so that a slow thread (the machine is shared) holds up little at the end.
constexpr int32_t kBandsPerThread = 4;
constexpr int32_t kMinBandRows = 16;
constexpr int kMaxThreads = 256;

// One call being run: bands are claimed through `next`; `finished` is guarded by `mutex`.
struct Job {
  const TovBandBody* body = nullptr;
  TovBandPlan plan{};
  std::atomic<int32_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint8_t> finished;
  int status = TOV_OK;

  // Runs band b and records it; the first failure is kept.
  void Run(int32_t band) {
    static const TovRowDone kGoOn = [](int32_t) { return true; };
    const int rc = (*body)(plan.First(band), plan.Last(band), kGoOn);
    std::lock_guard lock(mutex);
    finished[static_cast<size_t>(band)] = 1;
    if (rc != TOV_OK && status == TOV_OK) status = rc;
    changed.notify_all();
  }
  // Claims and runs bands until none is left.
  void Work() {
    for (int32_t b; (b = next.fetch_add(1)) < plan.count;) Run(b);
  }
};

// Worker threads started on first use; each takes jobs from the queue and helps with the oldest
// one that still has bands to hand out. The pool is never destroyed: at exit, or in a forked
// child where its workers do not exist, nothing may wait for them.
class Pool {
 public:
  static Pool& Get() {
    static Pool* const pool = std::make_unique<Pool>().release();
    return *pool;
  }

  int Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  int SetThreads(int count) {
    std::lock_guard lock(mutex_);
    const int before = threads_;
    threads_ = count > 0 ? std::min(count, kMaxThreads) : Machine();
    return before;
  }

  // Offers the job to the workers, starting them up to the thread count less the caller.
  void Offer(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    try {
      while (static_cast<int>(workers_.size()) < threads_ - 1) workers_.emplace_back([this] { Loop(); });
    } catch (const std::exception&) {
      threads_ = static_cast<int>(workers_.size()) + 1;  // no more threads to be had: fewer helpers
    }
    queue_.push_back(job);
    wake_.notify_all();
  }
  void Withdraw(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    std::erase(queue_, job);
  }

 private:
  static int Machine() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::shared_ptr<Job> job = queue_.front();
      lock.unlock();
      job->Work();
      lock.lock();
      std::erase(queue_, job);  // every band handed out: nothing left for anyone to take
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> workers_;
  int threads_ = Machine();
};

int RunOnCaller(TovProgress* progress, const TovBandPlan& plan, const TovBandBody& body) {
  const auto total = static_cast<uint32_t>(plan.rows);
  const TovRowDone report = [&](int32_t row) {
    return TovReportProgress(progress, static_cast<uint32_t>(row), total) == 0;
  };
  for (int32_t b = 0; b < plan.count; ++b)
    if (const int rc = body(plan.First(b), plan.Last(b), report); rc != TOV_OK) return rc;
  return TOV_OK;
}

}  // namespace

int TovSetThreads(int count) { return Pool::Get().SetThreads(count); }

TovBandPlan TovPlanBands(int32_t rows, int64_t bytesPerRow, int32_t minBandRows) {
  const int threads = Pool::Get().Threads();
  minBandRows = std::max(minBandRows, kMinBandRows);
  if (threads <= 1 || rows < 2 * minBandRows || rows * bytesPerRow < kMinParallelBytes) return {rows, rows, 1};
  const int32_t want = threads * kBandsPerThread;
  const int32_t bandRows = std::max(minBandRows, rows / want);
  return {rows, bandRows, rows / bandRows};
}

int TovRunBands(TovProgress* progress, const TovBandPlan& plan, const TovBandBody& body) {
  if (plan.count <= 1) return RunOnCaller(progress, plan, body);
  auto job = std::make_shared<Job>();
  job->body = &body;
  job->plan = plan;
  job->finished.assign(static_cast<size_t>(plan.count), 0);
  Pool& pool = Pool::Get();
  pool.Offer(job);

  // Reports the rows of the finished bands in front, in order; false once the callback cancels.
  int32_t reportedBands = 0;
  bool cancelled = false;
  auto reportFinished = [&](std::unique_lock<std::mutex>& lock) {
    while (!cancelled && reportedBands < plan.count && job->finished[static_cast<size_t>(reportedBands)]) {
      const int32_t first = plan.First(reportedBands), last = plan.Last(reportedBands);
      ++reportedBands;
      lock.unlock();
      for (int32_t row = first; row < last && !cancelled; ++row)
        cancelled = TovReportProgress(progress, static_cast<uint32_t>(row + 1), static_cast<uint32_t>(plan.rows)) != 0;
      lock.lock();
    }
  };

  std::unique_lock lock(job->mutex);
  for (;;) {
    lock.unlock();
    const int32_t b = cancelled ? plan.count : job->next.fetch_add(1);
    if (b < plan.count) job->Run(b);
    lock.lock();
    reportFinished(lock);
    if (b >= plan.count || cancelled || job->status != TOV_OK) break;
  }
  // No more bands go out; wait for those already taken, which read the caller's data.
  const int32_t handedOut = std::min(job->next.exchange(plan.count), plan.count);
  job->changed.wait(lock, [&] {
    reportFinished(lock);
    for (int32_t b = 0; b < handedOut; ++b)
      if (!job->finished[static_cast<size_t>(b)]) return false;
    return true;
  });
  lock.unlock();
  pool.Withdraw(job);
  if (job->status != TOV_OK) return job->status;
  return cancelled ? TOV_ERR_CANCELLED : TOV_OK;
}

bool TovBandEdges::Init(const TovImage* image, const TovBandPlan& plan, int reach) {
  image_ = image;
  plan_ = plan;
  reach_ = reach;
  rowBytes_ = static_cast<size_t>(image->rowBytes);
  if (plan.count <= 1 || reach <= 0) return true;
  const size_t perBoundary = 2 * static_cast<size_t>(reach) * rowBytes_;
  if (!rows_.Allocate(perBoundary * static_cast<size_t>(plan.count - 1))) return false;
  for (int32_t b = 1; b < plan.count; ++b)
    for (int k = 0; k < 2 * reach; ++k)
      std::memcpy(rows_.data() + static_cast<size_t>(b - 1) * perBoundary + static_cast<size_t>(k) * rowBytes_,
                  TovGetRowAddress(image, plan.First(b) - reach + k), rowBytes_);
  return true;
}

const uint8_t* TovBandEdges::Row(int32_t row, int32_t first, int32_t last) const {
  row = std::clamp(row, 0, image_->height - 1);
  if (plan_.count <= 1 || (row >= first && row < last)) return TovGetRowAddress(image_, row);
  // Rows below the band belong to the boundary at `first`, rows above it to the one at `last`.
  const int32_t boundary = row < first ? first : last;
  const int32_t b = boundary / plan_.bandRows;
  const size_t perBoundary = 2 * static_cast<size_t>(reach_) * rowBytes_;
  const int32_t k = row - (boundary - reach_);
  return rows_.data() + static_cast<size_t>(b - 1) * perBoundary + static_cast<size_t>(k) * rowBytes_;
}
