// Times the TIFF module on 6000 x 4000 pictures: saves (24-bit LZW, 1-bit Group 4) and loads of
// what it saved, through the slots of the bound module as the program calls them. Leaves the
// files, and uncompressed copies for the peers, in the given folder (bench/tiff_compare.sh times
// tiffcp and tifftopnm on them) and prints "name milliseconds" (best of the repeats).
#include <string>

#include "format_bench.h"
#include "tiff_jpeg_picture.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const format_bench::Module tif("ORVFTIF.so");
  constexpr int kRepeats = 5;
  struct Case {
    const char* name;
    TovImage* picture;
    int32_t compression;
  } cases[] = {
      {"lzw24", tiff_jpeg_bench::MakePhoto(), COMPRESSION_LZW},
      {"g4", tiff_jpeg_bench::MakePage(), COMPRESSION_CCITTG4},
  };
  for (const auto& c : cases) {
    const std::string file = dir + "/" + c.name + ".tif";
    TovSetAttr(c.picture, TOV_ATTR_COMPRESSION, COMPRESSION_NONE);
    format_bench::Save(tif, c.picture, dir + "/" + c.name + "-none.tif");
    TovSetAttr(c.picture, TOV_ATTR_COMPRESSION, c.compression);
    format_bench::Time((std::string("save_") + c.name).c_str(), kRepeats,
                       [&] { format_bench::Save(tif, c.picture, file); });
    TovImage* image = nullptr;
    format_bench::Time((std::string("load_") + c.name).c_str(), kRepeats, [&] {
      TovDeleteImage(image);
      image = format_bench::Load(tif, file);
    });
    if (!format_bench::SamePixels(image, c.picture)) {
      std::fprintf(stderr, "%s: the loaded picture differs from the saved one\n", c.name);
      return 1;
    }
    const int bits = image->bitCount, model = image->model;
    TovDeleteImage(image);
    TovDeleteImage(c.picture);
    format_bench::Time((std::string("touch_") + c.name).c_str(), kRepeats,
                       [&] { tiff_jpeg_bench::MakeAndTouch(bits, model); });
  }
  return 0;
}
