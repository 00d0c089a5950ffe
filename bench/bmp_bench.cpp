// Times the bitmap module on a 6000 x 4000 24-bit bitmap and a 6000 x 4000 RLE8 bitmap: loads
// and saves through the slots of the bound module, as the program calls them. Writes the files
// into the given folder (bench/bmp_compare.sh times the peer tools on them) and prints one line
// per measurement: name, best milliseconds of the repeats.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "format_bench.h"

namespace {

using namespace format_bench;

constexpr int kWidth = 6000, kHeight = 4000, kRepeats = 5;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::exit(1);
}

// A photograph-like true-colour picture: smooth gradients with a little noise.
TovImage* MakeTrueColour() {
  TovImage* image = nullptr;
  TovCreateImage(&image, kWidth, kHeight, 24, 2835, 2835, TOV_MODEL_TRUECOLOR);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      row[3 * x] = static_cast<uint8_t>(x / 24 + (noise >> 28));
      row[3 * x + 1] = static_cast<uint8_t>(y / 16);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
    }
  }
  return image;
}

// A drawing-like 8-bit picture: flat areas of varying widths (encoded runs) beside a textured
// band (absolute runs), run-length encoded.
std::vector<uint8_t> MakeRle8() {
  std::vector<uint8_t> values(static_cast<size_t>(kWidth) * kHeight);
  uint32_t noise = 777;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      const bool textured = x > kWidth * 4 / 5;
      values[static_cast<size_t>(y) * kWidth + x] =
          static_cast<uint8_t>(textured ? noise >> 24 : x / (17 + y % 13) + y / 40);
    }
  bmp_fixture::Spec s;
  s.width = kWidth;
  s.height = kHeight;
  s.bitCount = 8;
  s.compression = 1;
  s.colorsUsed = 256;
  s.palette.resize(256);
  for (int i = 0; i < 256; ++i)
    s.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
  s.pixels = bmp_fixture::EncodeRle(values, kWidth, kHeight, 8);
  s.imageSize = static_cast<uint32_t>(s.pixels.size());
  return bmp_fixture::Build(s);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Module bmp("ORVFBMP.so");
  const std::string big24 = dir + "/big24.bmp", rle8 = dir + "/big8rle.bmp";

  TovImage* source = MakeTrueColour();
  Save(bmp, source, big24);
  TovDeleteImage(source);
  WriteBytes(rle8, MakeRle8());

  TovImage* image = nullptr;
  Time("load24", kRepeats, [&] {
    TovDeleteImage(image);
    image = Load(bmp, big24);
  });
  Time("save24", kRepeats, [&] { Save(bmp, image, dir + "/out24.bmp"); });
  TovDeleteImage(image);
  image = nullptr;
  Time("loadrle8", kRepeats, [&] {
    TovDeleteImage(image);
    image = Load(bmp, rle8);
  });
  Time("save8", kRepeats, [&] { Save(bmp, image, dir + "/out8.bmp"); });
  TovDeleteImage(image);
  return 0;
}
