// Row-independent operations split into bands of rows over the worker pool. The calling thread
// takes bands too and alone calls the progress callback, one call per row in row order as the
// rows before it are finished; a cancel or a failed band stops the handing out of bands, so that
// it takes effect at a band boundary. Small images and a pool of one thread run as one band on the
// calling thread with the progress call after every row, exactly as the one-thread loop does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tov/image.h"
#include "work_buffer.h"

// After each row of a band: the number of rows (steps) finished; false means stop.
using TovRowDone = std::function<bool(int32_t row)>;
// Rows [first, last) of one band; returns TOV_OK, a failure, or TOV_ERR_CANCELLED after a false rowDone.
using TovBandBody = std::function<int(int32_t first, int32_t last, const TovRowDone& rowDone)>;

// How the rows of one call are split: bands of equal height, the last one taking the rest.
struct TovBandPlan {
  int32_t rows = 0;
  int32_t bandRows = 0;
  int32_t count = 0;
  int32_t First(int32_t band) const { return band * bandRows; }
  int32_t Last(int32_t band) const { return band + 1 == count ? rows : (band + 1) * bandRows; }
};

// The plan for `rows` steps of `bytesPerRow` bytes of work each; no band is lower than minBandRows.
TovBandPlan TovPlanBands(int32_t rows, int64_t bytesPerRow, int32_t minBandRows = 1);

// Runs every band of the plan; progress reports (row, rows) per finished row.
int TovRunBands(TovProgress* progress, const TovBandPlan& plan, const TovBandBody& body);

// Plans and runs in one step.
inline int TovForBands(TovProgress* progress, int32_t rows, int64_t bytesPerRow, const TovBandBody& body) {
  return TovRunBands(progress, TovPlanBands(rows, bytesPerRow), body);
}

// Rows of an image that neighbouring bands of an in-place filter read after their own band may
// have written them: the `reach` rows on each side of every band boundary, copied before the
// bands run (the plan's bands must be at least `reach` rows high). A band reads its own rows from the image and its neighbours' rows from here.
class TovBandEdges {
 public:
  bool Init(const TovImage* image, const TovBandPlan& plan, int reach);
  // Row `row` as it was before any band ran, for a band covering [first, last).
  const uint8_t* Row(int32_t row, int32_t first, int32_t last) const;

 private:
  const TovImage* image_ = nullptr;
  TovBandPlan plan_{};
  int reach_ = 0;
  size_t rowBytes_ = 0;
  TovWorkBuffer<uint8_t> rows_;  // per boundary b (1..count-1): rows First(b)-reach .. First(b)+reach-1
};
