// Times the GIF module on two 6000 x 4000 8-bit pictures, a photograph-like one (gradients and
// noise: short strings) and a drawing-like one (flat areas: long strings): save, then load of the
// file saved. Writes the files, and PPM copies for the peers, into the given folder
// (bench/gif_compare.sh times the peer tools on them); prints "name best-milliseconds".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format_bench.h"

namespace {

using namespace format_bench;

constexpr int kWidth = 6000, kHeight = 4000, kRepeats = 5;

TovImage* MakePicture(bool photo) {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, 8, 0, 0, TOV_MODEL_PALETTE) != 0) std::exit(1);
  SetBenchPalette(image);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      row[x] = photo ? static_cast<uint8_t>((x / 24 + y / 16) + (noise >> 29))
                     : static_cast<uint8_t>(((x / 150) ^ (y / 100)) * 37 + (x * x + y * y) / 200000);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Module gif("ORVFGIF.so");
  for (const bool photo : {true, false}) {
    const std::string name = photo ? "photo" : "drawing";
    TovImage* source = MakePicture(photo);
    WritePpm(source, dir + "/" + name + ".ppm");
    const std::string path = dir + "/" + name + ".gif";
    TovImage* image = TimeSaveAndLoad(gif, source, path, name, kRepeats);
    if (std::memcmp(TovGetRowAddress(image, 0), TovGetRowAddress(source, 0), kWidth) != 0) {
      std::fprintf(stderr, "the loaded picture differs\n");
      return 1;
    }
    TovDeleteImage(image);
    TovDeleteImage(source);
  }
  return 0;
}
