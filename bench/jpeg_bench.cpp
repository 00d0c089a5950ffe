// Times the JPEG module on a 6000 x 4000 true-colour picture: save at quality 75 and load of what
// it saved, through the slots of the bound module as the program calls them. Leaves the file and
// a PPM of the picture in the given folder (bench/jpeg_compare.sh times cjpeg and djpeg on them)
// and prints "name milliseconds" (best of the repeats).
#include <string>
#include <vector>

#include "format_bench.h"
#include "tiff_jpeg_picture.h"

namespace {

void WritePpm(const TovImage* image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  std::vector<uint8_t> rgb(static_cast<size_t>(image->width) * 3);
  for (int r = image->height - 1; r >= 0; --r) {
    const uint8_t* bgr = TovGetRowAddress(image, r);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    std::fwrite(rgb.data(), 1, rgb.size(), f);
  }
  if (std::fclose(f) != 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const format_bench::Module jpg("ORVFJPG.so");
  constexpr int kRepeats = 5;
  TovImage* picture = tiff_jpeg_bench::MakePhoto();
  WritePpm(picture, dir + "/photo.ppm");
  TovSetAttr(picture, TOV_ATTR_SAVEOPTION, 75);
  const std::string file = dir + "/q75.jpg";
  format_bench::Time("save_q75", kRepeats, [&] { format_bench::Save(jpg, picture, file); });
  TovImage* image = nullptr;
  format_bench::Time("load_q75", kRepeats, [&] {
    TovDeleteImage(image);
    image = format_bench::Load(jpg, file);
  });
  TovDeleteImage(image);
  TovDeleteImage(picture);
  format_bench::Time("touch_q75", kRepeats, [] { tiff_jpeg_bench::MakeAndTouch(24, TOV_MODEL_TRUECOLOR); });
  return 0;
}
