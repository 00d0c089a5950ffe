// Operations on different images in two threads at once must not share working storage.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "pixel_fixture.h"
#include "pixel_ref.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/resize.h"
#include "tov/rotate.h"

namespace {

// A chain of operations on one image, giving the image it ends with.
using Chain = std::function<TovImagePtr(const TovImage*)>;

// Runs an operation that makes an image and takes ownership of it.
template <typename Op>
TovImagePtr Make(Op op) {
  // A failed EXPECT does not leave the function, so the pointer needs a defined value before it is
  // wrapped.
  TovImage* image = nullptr;
  EXPECT_EQ(op(&image), TOV_OK);
  return TovImagePtr(image);
}

// Only reads the source; the log and each intermediate image are local to the call, so any storage
// shared between threads would have to be the library's own.
TovImagePtr ColourChain(const TovImage* source) {
  ProgressLog log;
  TovImagePtr big = Make([&](TovImage** out) { return TovResizeImageSmooth(log.get(), source, out, 211, 157); });
  TovImagePtr turned = Make([&](TovImage** out) { return TovRotateImage(log.get(), big.get(), out, 170, {10, 20, 30}); });
  TovInvertImage(log.get(), turned.get());
  TovMirrorImage(log.get(), turned.get());
  TovImagePtr cube = Make([&](TovImage** out) { return TovDitherToCube(nullptr, turned.get(), out); });
  TovResampler r;
  // The resampler is set up for the sizes of both images, serves all 40 rows, and is freed after
  // the last.
  TovInitResampler(cube->width, cube->height, 50, 40, &r);
  TovImagePtr small = MakeColor(50, 40);
  for (int y = 0; y < 40; ++y) TovResampleRow(cube.get(), &r, y, 1, TovGetRowAddress(small.get(), y), 2);
  TovFreeResampler(&r);
  return small;
}

TovImagePtr GreyChain(const TovImage* source) {
  ProgressLog log;
  TovImagePtr big = Make([&](TovImage** out) { return TovResizeImage(log.get(), source, out, 333, 120); });
  // The quarter turn makes 333 x 120 into 120 x 333. The crop below relies on that, since its rows
  // reach 7 + 200 = 207.
  TovImagePtr turned = Make([&](TovImage** out) { return TovRotateImage(log.get(), big.get(), out, 900, {}); });
  TovFlipImage(log.get(), turned.get());
  TovFillRect(log.get(), turned.get(), 10, 10, 50, 70, 200, {});
  TovImagePtr crop = Make([&](TovImage** out) { return TovCropImage(turned.get(), out, 5, 7, 100, 200); });
  return Make([&](TovImage** out) { return TovRotateImage(log.get(), crop.get(), out, -333, {90, 90, 90}); });
}

TEST(OperationsInThreads, DifferentImagesAtOnceGiveTheSingleThreadResults) {
  TovImagePtr colour = RandomImage(120, 90, 24, 1);
  TovImagePtr grey = RandomImage(140, 100, 8, 2, TOV_MODEL_GRAY);
  // Both references are computed before any thread starts, so nothing runs beside them.
  const TovImagePtr colourExpected = ColourChain(colour.get());
  const TovImagePtr greyExpected = GreyChain(grey.get());

  // Counts mismatches rather than asserting in the thread. Six rounds give the two chains more
  // chance to overlap.
  const auto run = [](const Chain& chain, const TovImage* source, const TovImage* expected, int& mismatches) {
    for (int k = 0; k < 6; ++k)
      if (!SamePixels(chain(source).get(), expected)) ++mismatches;
  };
  int colourMismatches = 0, greyMismatches = 0;
  // std::thread copies its arguments, so std::ref is needed for the count to reach this function.
  // Each thread has its own counter and needs no lock.
  std::thread a(run, Chain(ColourChain), colour.get(), colourExpected.get(), std::ref(colourMismatches));
  std::thread b(run, Chain(GreyChain), grey.get(), greyExpected.get(), std::ref(greyMismatches));
  // The counters may be read only after both joins.
  a.join();
  b.join();
  EXPECT_EQ(colourMismatches, 0);
  EXPECT_EQ(greyMismatches, 0);
}

}  // namespace
