// Operations that split large images into bands over the worker threads: the same bytes as on one
// thread, progress only on the calling thread in row order, a cancel that stops at a band boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pixel_fixture.h"
#include "tov/adjust.h"
#include "tov/color.h"
#include "tov/filter.h"
#include "tov/geometry.h"
#include "tov/gray.h"
#include "tov/reduce.h"
#include "tov/resize.h"
#include "tov/rotate.h"
#include "tov/threads.h"

namespace {

// Progress calls with the thread each came on; answers "stop" at row cancelAt (0: never).
struct ThreadLog {
  TovProgress record{};
  std::vector<uint32_t> done;
  std::vector<uint32_t> totals;
  bool foreignThread = false;
  // Taken when the log is built, so build it on the thread that makes the library call.
  std::thread::id caller = std::this_thread::get_id();
  uint32_t cancelAt = 0;

  explicit ThreadLog(uint32_t cancel = 0) : cancelAt(cancel) {
    record.callback = &ThreadLog::Callback;
    // The record points back at this object, so a log is built in place and used where it stands;
    // a copy would still report to the original.
    record.userData = this;
  }
  static int Callback(TovProgress* p) {
    auto* self = static_cast<ThreadLog*>(p->userData);
    if (std::this_thread::get_id() != self->caller) self->foreignThread = true;
    self->done.push_back(p->done);
    self->totals.push_back(p->total);
    // The cancelAt != 0 test is needed because the closing call reports done = 0, which would
    // otherwise match a log that never cancels.
    return self->cancelAt != 0 && p->done == self->cancelAt ? 1 : 0;
  }
  // 1..n of n, then the closing 0.
  bool RowsThenEnd(uint32_t n) const {
    // The size test goes first: it rules out an empty list before back() and bounds the loop
    // below. For n = 3 the calls must be 1, 2, 3, 0 with totals 3, 3, 3, 0.
    if (done.size() != n + 1 || done.back() != 0 || totals.back() != 0) return false;
    for (uint32_t i = 0; i < n; ++i)
      if (done[i] != i + 1 || totals[i] != n) return false;
    return true;
  }
};

// An operation on a copy of the source: the image it gives, the status it returns.
using Op = std::function<int(TovProgress*, const TovImage*, TovImagePtr&)>;

// out takes the copy before f runs, so a cancelled or failed operation still hands back the partly
// processed image.
Op InPlace(std::function<int(TovProgress*, TovImage*)> f) {
  return [f](TovProgress* p, const TovImage* src, TovImagePtr& out) {
    out = Copy(src);
    return f(p, out.get());
  };
}
// made goes into out whatever the status, so a result given together with an error is still owned.
// An operation that sets none leaves out null, and the cancel test then skips the row comparison.
Op Made(std::function<int(TovProgress*, const TovImage*, TovImage**)> f) {
  return [f](TovProgress* p, const TovImage* src, TovImagePtr& out) {
    TovImage* made = nullptr;
    const int rc = f(p, src, &made);
    out.reset(made);
    return rc;
  };
}

// Progress steps need not equal pixel rows: flip takes 603 / 2 = 301, mosaic takes one per row of
// 7-high cells, (603 + 6) / 7 = 87, and rotate-90 counts the 603 source rows although its result
// is 800 high.
struct Case {
  std::string name;
  bool colour;
  Op op;
  uint32_t rows;  // progress steps; 0: the result's height
};

const int32_t kSharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
const int32_t kBlur5[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
// One product with a byte reaches 255 * 2^30, about 2.7 * 10^11, so a 32-bit sum would overflow.
const int32_t kHuge[9] = {1 << 30, -(1 << 30), 1 << 30, 0, 1, 0, -(1 << 30), 1 << 30, -(1 << 30)};
// 603 is not divisible by 2, 4, 5, 6 or 16, the thread counts used below, so an equal split into
// that many bands leaves a remainder.
constexpr int32_t kW = 800, kH = 603;

std::vector<Case> Cases() {
  return {
      {"smooth-half", true, Made([](auto p, auto s, auto o) { return TovResizeImageSmooth(p, s, o, kW / 2, kH / 2); }), kH / 2},
      {"smooth-double", true, Made([](auto p, auto s, auto o) { return TovResizeImageSmooth(p, s, o, kW * 2, kH * 2); }), kH * 2},
      {"smooth-grey", false, Made([](auto p, auto s, auto o) { return TovResizeImageSmooth(p, s, o, 1111, 777); }), 777},
      {"nearest", true, Made([](auto p, auto s, auto o) { return TovResizeImage(p, s, o, 901, 1301); }), 1301},
      {"grey", true, Made([](auto p, auto s, auto o) { return TovConvertToGray(p, s, o, 0, 0, 256); }), kH},
      {"grey-16-resized", true, Made([](auto p, auto s, auto o) { return TovConvertToGray(p, s, o, 999, 611, 16); }), 611},
      {"convolve-3", true, InPlace([](auto p, auto i) { return TovConvolve(p, i, 3, kSharpen, 1, 0); }), kH},
      {"convolve-5-grey", false, InPlace([](auto p, auto i) { return TovConvolve(p, i, 5, kBlur5, 81, 3); }), kH},
      {"convolve-64bit", true, InPlace([](auto p, auto i) { return TovConvolve(p, i, 3, kHuge, 7, 0); }), kH},
      {"median-3", true, InPlace([](auto p, auto i) { return TovMedianFilter(p, i, 3, 0); }), kH},
      {"median-7-grey", false, InPlace([](auto p, auto i) { return TovMedianFilter(p, i, 7, 20); }), kH},
      {"invert", true, InPlace([](auto p, auto i) { return TovInvertImage(p, i); }), kH},
      {"mirror", true, InPlace([](auto p, auto i) { return TovMirrorImage(p, i); }), kH},
      {"mirror-grey", false, InPlace([](auto p, auto i) { return TovMirrorImage(p, i); }), kH},
      {"flip", true, InPlace([](auto p, auto i) { return TovFlipImage(p, i); }), kH / 2},
      {"rotate-90", true, Made([](auto p, auto s, auto o) { return TovRotateImage(p, s, o, 900, {}); }), kH},
      {"rotate-270-grey", false, Made([](auto p, auto s, auto o) { return TovRotateImage(p, s, o, 2700, {}); }), kH},
      {"rotate-17", true, Made([](auto p, auto s, auto o) { return TovRotateImage(p, s, o, 170, {1, 2, 3}); }), 0},
      {"hue-saturation", true, InPlace([](auto p, auto i) { return TovAdjustHueSaturation(p, i, 40, -30); }), kH},
      {"brightness-contrast", true, InPlace([](auto p, auto i) { return TovAdjustBrightnessContrast(p, i, 20, 35); }), kH},
      {"mosaic", true, InPlace([](auto p, auto i) { return TovMosaic(p, i, 7); }), (kH + 6) / 7},
      {"ordered-dither", true, Made([](auto p, auto s, auto o) {
         // This operation draws into an existing image, so the case makes the target itself. *o is
         // set before the dither runs, so the target comes back even after a cancel and its
         // finished rows are compared like those of an in-place case.
         TovImage* cube = nullptr;
         if (const int rc = TovCreateImage(&cube, kW, kH, 8, 0, 0, TOV_MODEL_PALETTE); rc != TOV_OK) return rc;
         *o = cube;
         return TovOrderedDitherToCube(p, s, cube, 6, 7, 5);
       }), kH},
  };
}

class Bands : public ::testing::Test {
 protected:
  void SetUp() override {
    colour_ = MakeColor(kW, kH);
    grey_ = MakeGray(kW, kH);
    FillRandom(colour_.get(), 11);
    FillRandom(grey_.get(), 12);
  }
  // The thread count outlives a test, so it goes back to 0 here; gtest runs this even after an
  // ASSERT has left the body early.
  void TearDown() override { TovSetThreads(0); }
  const TovImage* Source(const Case& c) const { return c.colour ? colour_.get() : grey_.get(); }

  TovImagePtr colour_, grey_;
};

TEST_F(Bands, SameBytesAndProgressOnEveryThreadCount) {
  for (const Case& c : Cases()) {
    TovSetThreads(1);
    ThreadLog serialLog;
    TovImagePtr serial;
    ASSERT_EQ(c.op(&serialLog.record, Source(c), serial), TOV_OK) << c.name;
    const uint32_t rows = c.rows ? c.rows : static_cast<uint32_t>(serial->height);
    EXPECT_TRUE(serialLog.RowsThenEnd(rows)) << c.name;
    for (const int threads : {2, 5, 16}) {
      TovSetThreads(threads);
      ThreadLog log;
      TovImagePtr banded;
      ASSERT_EQ(c.op(&log.record, Source(c), banded), TOV_OK) << c.name << " " << threads;
      EXPECT_TRUE(SamePixels(banded.get(), serial.get())) << c.name << " " << threads;
      EXPECT_TRUE(log.RowsThenEnd(rows)) << c.name << " " << threads;
      EXPECT_FALSE(log.foreignThread) << c.name << " " << threads;
    }
  }
}

TEST_F(Bands, CancelStopsAtABandBoundaryWithTheRowsBeforeItDone) {
  for (const Case& c : Cases()) {
    TovSetThreads(1);
    TovImagePtr serial;
    ASSERT_EQ(c.op(nullptr, Source(c), serial), TOV_OK) << c.name;
    TovSetThreads(6);
    // A third of the steps, 201 for an operation of 603, so there is work left for the cancel to
    // drop.
    const uint32_t cancelAt = (c.rows ? c.rows : static_cast<uint32_t>(serial->height)) / 3;
    ThreadLog log(cancelAt);
    TovImagePtr banded;
    ASSERT_EQ(c.op(&log.record, Source(c), banded), TOV_ERR_CANCELLED) << c.name;
    // Guards the index below: with fewer than two calls, size() - 2 would wrap round.
    ASSERT_GE(log.done.size(), 2u);
    EXPECT_EQ(log.done[log.done.size() - 2], cancelAt) << c.name;  // no row reported after the cancel
    EXPECT_EQ(log.done.back(), 0u) << c.name;
    EXPECT_FALSE(log.foreignThread) << c.name;
    if (banded) {  // in place: the rows reported before the cancel are finished
      // The index runs over pixel rows although cancelAt counts steps. Mosaic stops at 87 / 3 = 29
      // steps and its first 29 pixel rows are compared, fewer than those steps cover. Rows from
      // cancelAt on are left unchecked.
      for (uint32_t y = 0; y < cancelAt; ++y)
        ASSERT_EQ(std::memcmp(TovGetRowAddress(banded.get(), static_cast<int32_t>(y)),
                              TovGetRowAddress(serial.get(), static_cast<int32_t>(y)),
                              static_cast<size_t>(serial->rowBytes)),
                  0)
            << c.name << " row " << y;
    }
  }
}

TEST_F(Bands, CallersOnSeveralThreadsShareThePool) {
  TovSetThreads(4);
  const std::vector<Case> cases = Cases();
  std::vector<TovImagePtr> expected(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(cases[i].op(nullptr, Source(cases[i]), expected[i]), TOV_OK);
  // One slot per caller, so the threads count without a lock; the slots are read after the joins.
  std::vector<int> mismatches(3, 0);
  std::vector<std::thread> callers;
  for (size_t t = 0; t < mismatches.size(); ++t)
    callers.emplace_back([&, t] {
      for (size_t k = 0; k < cases.size(); ++k) {
        // The callers start at cases 0, 4 and 8, so that different operations tend to meet in the
        // pool.
        const size_t i = (k + t * 4) % cases.size();
        TovImagePtr out;
        if (cases[i].op(nullptr, Source(cases[i]), out) != TOV_OK || !SamePixels(out.get(), expected[i].get()))
          ++mismatches[t];
      }
    });
  for (auto& t : callers) t.join();
  for (size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
