// Times the Targa module on a 6000 x 4000 24-bit picture, uncompressed and run-length encoded:
// save, then load of the file saved. Writes the files and a PPM copy for the peers into the given
// folder (bench/tga_compare.sh times the peer tools on them); prints "name best-milliseconds".
#include <string>

#include "format_bench.h"
#include "pcx_tga_picture.h"

int main(int argc, char** argv) {
  using namespace format_bench;
  using namespace pcx_tga_bench;
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Module tga("ORVFTGA.so");
  TovImage* source = MakePhoto(24);
  WritePpm(source, dir + "/big24.ppm");
  for (const bool rle : {false, true}) {
    const std::string name = rle ? "rle" : "raw";
    TovSetAttr(source, TOV_ATTR_COMPRESSION, static_cast<int32_t>(rle ? COMPRESSION_RLE : COMPRESSION_NONE));
    const std::string path = dir + "/big24" + name + ".tga";
    TovImage* image = TimeSaveAndLoad(tga, source, path, name, 5);
    if (!SamePixels(image, source)) {
      std::fprintf(stderr, "the loaded picture differs\n");
      return 1;
    }
    TovDeleteImage(image);
  }
  TovDeleteImage(source);
  return 0;
}
