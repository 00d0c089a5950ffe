// Times one in-place operation on a PNM file: the best of several runs, and the peak memory of
// the process (the loaded image and the copy each run works on included).
//   bench_imagelib_c run FILE OPERATION [RUNS]   prints "OPERATION ms=<best> rss_kb=<peak>"
// Operations: floodfill gradient mosaic huesat brightcon.
#include <chrono>
#include <cstdio>
#include <string>

#include "pnm_image.h"
#include "tov/adjust.h"
#include "tov/fill.h"
#include "tov/floodfill.h"
#include "tov/image.h"

namespace {

int RunOnce(const std::string& op, const TovImage* source, double& ms) {
  TovImage* work = nullptr;
  if (TovCopyImage(source, &work) != TOV_OK) return TOV_ERR_NOMEMORY;
  int rc;
  const auto start = std::chrono::steady_clock::now();
  if (op == "floodfill") rc = TovFloodFill(nullptr, work, 0, 0, 0, 0, 0, 0, TovColor{0, 0, 255});
  else if (op == "gradient")
    rc = TovGradientFill(nullptr, work, 0, 0, work->width - 1, 0, 0, 0, TovColor{255, 255, 255}, 0, TovColor{0, 0, 0});
  else if (op == "mosaic") rc = TovMosaic(nullptr, work, 8);
  else if (op == "huesat") rc = TovAdjustHueSaturation(nullptr, work, 30, 20);
  else if (op == "brightcon") rc = TovAdjustBrightnessContrast(nullptr, work, 20, 30);
  else {
    std::fprintf(stderr, "unknown operation %s\n", op.c_str());
    rc = -1;
  }
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  TovDeleteImage(work);
  return rc;
}

}  // namespace

int main(int argc, char** argv) { return BenchImageMain(argc, argv, BenchMakePnm, RunOnce, false); }
