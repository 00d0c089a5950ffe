// Times the JPEG module on a 6000 x 4000 true-colour picture: save at quality 75 and load of what
// it saved, through the slots of the bound module as the program calls them. Leaves the file and
// a PPM of the picture in the given folder (bench/jpeg_compare.sh times cjpeg and djpeg on them)
// and prints "name milliseconds" (best of the repeats).
#include <string>

#include "format_bench.h"
#include "tiff_jpeg_picture.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const format_bench::Module jpg("ORVFJPG.so");
  constexpr int kRepeats = 5;
  TovImage* picture = tiff_jpeg_bench::MakePhoto();
  format_bench::WritePpm(picture, dir + "/photo.ppm");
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
