// Times the PBM/PGM/PPM module on a 6000 x 4000 24-bit picture: save, then load of the file
// saved, and the same for an 8-bit grey one. Leaves the files in the given folder
// (bench/pnm_compare.sh times the peer tools on them); prints "name best-milliseconds".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format_bench.h"

namespace {

using namespace format_bench;

constexpr int kWidth = 6000, kHeight = 4000, kRepeats = 5;

TovImage* MakePicture(bool colour) {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, colour ? 24 : 8, 0, 0, colour ? TOV_MODEL_TRUECOLOR : TOV_MODEL_GRAY))
    std::exit(1);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int x = 0; x < kWidth * (colour ? 3 : 1); ++x) {
      noise = noise * 1103515245 + 12345;
      row[x] = static_cast<uint8_t>(x / 24 + y / 16 + (noise >> 28));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Module pnm("ORVFPNM.so");
  for (const bool colour : {true, false}) {
    const std::string name = colour ? "ppm" : "pgm";
    TovImage* source = MakePicture(colour);
    const std::string path = dir + "/big." + name;
    TovImage* image = TimeSaveAndLoad(pnm, source, path, name, kRepeats);
    if (std::memcmp(TovGetRowAddress(image, 7), TovGetRowAddress(source, 7), static_cast<size_t>(image->rowBytes))) {
      std::fprintf(stderr, "the loaded picture differs\n");
      return 1;
    }
    TovDeleteImage(image);
    TovDeleteImage(source);
  }
  return 0;
}
