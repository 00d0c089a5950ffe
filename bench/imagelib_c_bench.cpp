// Times one in-place operation on a PNM file: the best of several runs, and the peak memory of
// the process (the loaded image and the copy each run works on included).
//   bench_imagelib_c run FILE OPERATION [RUNS]   prints "OPERATION ms=<best> rss_kb=<peak>"
// Operations: floodfill gradient mosaic huesat brightcon.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pnm_image.h"
#include "tov/adjust.h"
#include "tov/fill.h"
#include "tov/floodfill.h"
#include "tov/image.h"

namespace {

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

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

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "make" && argc == 5) return BenchMakePnm(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (cmd != "run" || argc < 4) {
    std::fprintf(stderr, "usage: %s make FILE WIDTH HEIGHT | run FILE OPERATION [RUNS]\n", argv[0]);
    return 2;
  }
  TovImage* image = BenchLoadPnm(argv[2]);
  if (!image) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    double ms = 0;
    if (const int rc = RunOnce(argv[3], image, ms); rc != TOV_OK) {
      std::fprintf(stderr, "%s failed: 0x%x\n", argv[3], rc);
      return 1;
    }
    best = std::min(best, ms);
  }
  std::printf("%s ms=%.1f rss_kb=%ld\n", argv[3], best, PeakKb());
  TovDeleteImage(image);
  return 0;
}
