// The pictures the document end-to-end tests open, save and look for on the screen, and their
// way in and out of files through the built format modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tov/image.h"

namespace doc_e2e {

// Pixels as 0x00RRGGBB, rows top to bottom, as a screenshot holds them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// 97 x 61 true colour, every pixel its own colour: red 2x+1, green 4y+2 (y from the top), blue
// 100+x-y. Red is odd and green even, so no pixel is a grey of the frames and controls; the
// gradients are smooth enough for a JPEG bound.
Picture PatternPicture();
// 100 x 60, 8 bits, exactly 200 colours, colour k a 5 x 6 cell at column k % 20, row k / 20.
// No colour is a grey, and each differs from the others by 36 or more in some channel.
Picture Palette200Picture();
// 192 x 192, 8 bits, 256 colours; colour k is used by fewer pixels than colour k - 1, so its rank
// in the usage order is k. The colours lie in runs of pixels in reading order: colour 0, then 255, 254 ... 1.
Picture Palette256Picture();
// The palette images' colour of index k; the pixel layouts above use index = their colour's k.
uint32_t Palette200Color(int k);
uint32_t Palette256Color(int k);

// The format modules of BIN_DIR (the program's directory), bound as the program binds them.
// False when none could be bound.
bool BindFormats(const std::string& binDir);
// Loads a file through the module whose probe accepts it; false (with a message) on failure.
bool LoadPicture(const std::string& path, Picture* picture);
// Writes a file of FORMAT_* with the compression bit through that module.
bool SavePicture(const Picture& picture, int bitCount, uint16_t format, uint32_t compression, const std::string& path);

// The picture mirrored left to right.
Picture Mirrored(const Picture& picture);

// The peak signal-to-noise ratio in dB of b against a (same size); 99 when identical.
double Psnr(const Picture& a, const Picture& b);

}  // namespace doc_e2e
