// Times the GIF module on two 6000 x 4000 8-bit pictures, a photograph-like one (gradients and
// noise: short strings) and a drawing-like one (flat areas: long strings): save, then load of the
// file saved. Writes the files, and PPM copies for the peers, into the given folder
// (bench/gif_compare.sh times the peer tools on them); prints "name best-milliseconds".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_bench.h"

namespace {

using namespace format_bench;

constexpr int kWidth = 6000, kHeight = 4000, kRepeats = 5;

TovImage* MakePicture(bool photo) {
  TovImage* image = nullptr;
  if (TovCreateImage(&image, kWidth, kHeight, 8, 0, 0, TOV_MODEL_PALETTE) != 0) std::exit(1);
  TovColor palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7) & 0xFF), static_cast<uint8_t>(255 - i)};
  TovSetPalette(image, 0, 256, palette);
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

void WritePpm(const TovImage* image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  std::vector<uint8_t> bgr(static_cast<size_t>(image->width) * 3), rgb(bgr.size());
  for (int r = image->height - 1; r >= 0; --r) {
    TovGetRows(image, r, 1, bgr.data(), TOV_ROWS_COLOR);
    for (size_t i = 0; i < bgr.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    std::fwrite(rgb.data(), 1, rgb.size(), f);
  }
  if (std::fclose(f) != 0) std::exit(1);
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
    Time(("save-" + name).c_str(), kRepeats, [&] { Save(gif, source, path); });
    TovImage* image = nullptr;
    Time(("load-" + name).c_str(), kRepeats, [&] {
      TovDeleteImage(image);
      image = Load(gif, path);
    });
    if (std::memcmp(TovGetRowAddress(image, 0), TovGetRowAddress(source, 0), kWidth) != 0) {
      std::fprintf(stderr, "the loaded picture differs\n");
      return 1;
    }
    TovDeleteImage(image);
    TovDeleteImage(source);
  }
  return 0;
}
