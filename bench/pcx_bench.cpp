// Times the PCX module on a 6000 x 4000 8-bit picture: save, then load of the file saved. Writes
// the file and a PPM copy for the peers into the given folder (bench/pcx_compare.sh times the
// peer tools on them); prints "name best-milliseconds".
#include <algorithm>
#include <string>

#include "format_bench.h"
#include "pcx_tga_picture.h"

int main(int argc, char** argv) {
  using namespace format_bench;
  using namespace pcx_tga_bench;
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Module pcx("ORVFPCX.so");
  TovImage* source = MakePhoto(8);
  WritePpm(source, dir + "/big8.ppm");
  const std::string path = dir + "/big8.pcx";
  TovImage* image = TimeSaveAndLoad(pcx, source, path, "8", 5);
  if (!SamePixels(image, source)) {
    std::fprintf(stderr, "the loaded picture differs\n");
    return 1;
  }
  TovDeleteImage(image);
  TovDeleteImage(source);
  return 0;
}
