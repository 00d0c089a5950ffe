/*
 * Generates the test pictures by formula and carries them to and from files by way of a TovImage.
 * A Picture counts rows from the top and the TovImage calls count them from the bottom, so
 * LoadPicture and SavePicture both flip y. BindFormats fills the module table and publishes it
 * through g_modules.
 */
#include "doc_images.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "orv/app_state.h"
#include "orv/io.h"
#include "orv/module_table.h"

namespace doc_e2e {

namespace {

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

struct ImageDeleter {
  void operator()(TovImage* image) const { TovDeleteImage(image); }
};
using ImagePtr = std::unique_ptr<TovImage, ImageDeleter>;

// Static, because g_modules keeps pointing here after BindFormats returns.
ModuleTable g_table{};

}  // namespace

Picture PatternPicture() {
  // Rgb does not mask its arguments, so each channel has to stay within a byte: at this size red
  // runs from 1 to 193, green from 2 to 242 and blue from 40 to 196.
  Picture p{97, 61, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.px.push_back(Rgb(2 * x + 1, 4 * y + 2, 100 + x - y));
  return p;
}

// The remainders and quotients act as digits of k, which keeps the colours distinct: 199 has
// digits 3, 4 and 4, giving red 128, green 168 and blue 190.
uint32_t Palette200Color(int k) { return Rgb(20 + 36 * (k % 7), 24 + 36 * (k / 7 % 6), 30 + 40 * (k / 42)); }
uint32_t Palette256Color(int k) { return Rgb(16 + 32 * (k % 8), 8 + 32 * (k / 8 % 8), 40 + 60 * (k / 64)); }

Picture Palette200Picture() {
  Picture p{100, 60, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.px.push_back(Palette200Color(y / 6 * 20 + x / 5));
  return p;
}

Picture Palette256Picture() {
  Picture p{192, 192, {}};
  const size_t total = size_t(p.width) * p.height;
  // Colour k >= 1 gets 8 + 255 - k pixels; colour 0 the rest (more than colour 1's).
  size_t rest = total;
  // The other colours take 34425 of the 36864 pixels, which leaves 2439 for colour 0 against 262
  // for colour 1.
  for (int k = 1; k < 256; ++k) rest -= 8 + 255 - k;
  // Colour 0, then the rarest: among exact colours, where a wrong one is seen, and in palette
  // order apart from the usage order, which the view has to sort.
  p.px.insert(p.px.end(), rest, Palette256Color(0));
  for (int k = 255; k >= 1; --k) p.px.insert(p.px.end(), size_t(8 + 255 - k), Palette256Color(k));
  return p;
}

bool BindFormats(const std::string& binDir) {
  // A table that is already bound is kept, so repeated calls are harmless and binDir then has no
  // effect.
  if (g_modules) return true;
  if (LoadModules((binDir + "/OrvOS").c_str(), &g_table, 0) == 0) return false;
  g_modules = &g_table;
  return true;
}

bool LoadPicture(const std::string& path, Picture* picture) {
  TovProgress none{};
  TovImage* raw = nullptr;
  uint16_t format = 0;
  if (const int rc = OrvLoadImage(&none, &raw, path.c_str(), &format); rc != 0) {
    std::fprintf(stderr, "cannot load %s: status %#x\n", path.c_str(), rc);
    return false;
  }
  // Owns the image from here on, so every later return frees it.
  ImagePtr image(raw);
  picture->width = image->width;
  picture->height = image->height;
  picture->px.clear();
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      int32_t index = 0;
      TovColor c{};
      TovGetPixel(image.get(), x, image->height - 1 - y, &index, &c);
      picture->px.push_back(Rgb(c.red, c.green, c.blue));
    }
  }
  return true;
}

bool SavePicture(const Picture& picture, int bitCount, uint16_t format, uint32_t compression, const std::string& path) {
  TovImage* raw = nullptr;
  const int32_t model = bitCount == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  if (TovCreateImage(&raw, picture.width, picture.height, bitCount, 2835, 2835, model) != 0) return false;
  ImagePtr image(raw);
  // Palette indexes in the order the colours first appear, reading from the top.
  std::map<uint32_t, int> index;
  // For Palette256Picture this makes colour 0 index 0, colour 255 index 1 and colour 1 index 255.
  // True colour images fill the map too but set no palette.
  for (uint32_t c : picture.px) {
    if (index.count(c)) continue;
    const int k = static_cast<int>(index.size());
    // A picture with more colours than the palette holds is refused, not approximated: at 8 bits
    // the 257th colour fails.
    if (bitCount != 24 && k >= (1 << bitCount)) return false;
    index[c] = k;
    const TovColor tc{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
    if (bitCount != 24) TovSetPalette(image.get(), k, 1, &tc);
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.at(x, y);
      const TovColor tc{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
      TovSetPixel(image.get(), x, picture.height - 1 - y, bitCount == 24 ? -1 : index[c], tc);
    }
  }
  // SaveImageFile is given no format or compression argument; both travel as attributes of the
  // image and must be set before the call.
  TovSetAttr(image.get(), TOV_ATTR_FORMAT, format);
  TovSetAttr(image.get(), TOV_ATTR_COMPRESSION, static_cast<int32_t>(compression));
  TovProgress none{};
  if (const int rc = SaveImageFile(&none, image.get(), path.c_str()); rc != 0) {
    std::fprintf(stderr, "cannot save %s: status %#x\n", path.c_str(), rc);
    return false;
  }
  return true;
}

Picture Mirrored(const Picture& p) {
  Picture m = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) m.px[size_t(y) * p.width + x] = p.at(p.width - 1 - x, y);
  return m;
}

double Psnr(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.px.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.px.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int d = int(a.px[i] >> shift & 0xFF) - int(b.px[i] >> shift & 0xFF);
      sum += d * d;
    }
  // Identical pictures would divide by zero below. For scale, an error of 1 in every channel gives
  // about 48 dB.
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / (a.px.size() * 3.0)));
}

}  // namespace doc_e2e
