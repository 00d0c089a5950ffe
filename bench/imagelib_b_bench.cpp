// Times one filter or conversion on a PNM file: the best of several runs, and the peak memory of
// the process (the loaded image included).
//   bench_imagelib_b make FILE WIDTH HEIGHT      writes a photo-like test image (.ppm colour, .pgm grey)
//   bench_imagelib_b run FILE OPERATION [RUNS]   prints "OPERATION ms=<best> rss_kb=<peak> base_kb=<after load>"
// Operations: gray median3 convolve3 fs256 ordered-bw.
#include <chrono>
#include <cstdio>
#include <string>

#include "pnm_image.h"
#include "tov/bw.h"
#include "tov/filter.h"
#include "tov/gray.h"
#include "tov/image.h"
#include "tov/reduce.h"

namespace {

// In-place operations work on a copy made before the clock starts, so every run sees the source.
int RunOnce(const std::string& op, const TovImage* source, double& ms) {
  TovImage* work = nullptr;
  const bool inPlace = op == "median3" || op == "convolve3";
  if (inPlace && TovCopyImage(source, &work) != TOV_OK) return TOV_ERR_NOMEMORY;
  static const int32_t kSharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
  const TovReduceParams fs{0, 0, TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_SOURCE, 256, nullptr};
  TovImage* out = nullptr;
  int rc;
  const auto start = std::chrono::steady_clock::now();
  if (op == "gray") rc = TovConvertToGray(nullptr, source, &out, 0, 0, 256);
  else if (op == "median3") rc = TovMedianFilter(nullptr, work, 3, 0);
  else if (op == "convolve3") rc = TovConvolve(nullptr, work, 3, kSharpen, 1, 0);
  else if (op == "fs256") rc = TovReduceColors(nullptr, source, &out, &fs);
  else if (op == "ordered-bw") rc = TovConvertToBW(nullptr, source, &out, 0, 0, 2, 50, 3, 0, 0);
  else {
    std::fprintf(stderr, "unknown operation %s\n", op.c_str());
    rc = -1;
  }
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  TovDeleteImage(out);
  TovDeleteImage(work);
  return rc;
}

}  // namespace

int main(int argc, char** argv) { return BenchImageMain(argc, argv, BenchMakePnm, RunOnce, true); }
