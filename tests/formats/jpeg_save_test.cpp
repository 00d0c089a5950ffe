// Saving JPEG files: what the module writes is byte for byte what cjpeg writes from the same
// pixels at the same quality, for every kind of image; write failures give FMT_ERR_WRITE.
#include "fmt/format.h"
#include "tiff_jpeg_fixtures.h"

namespace fmt_test {
namespace {

class JpegSave : public ::testing::Test {
 protected:
  BoundModule jpg{"ORVFJPG.so"};
  TempDir dir;

  // What cjpeg writes from the image's pixels (as it stores them: grey images as PGM of their grey
  // levels, every other image as PPM of its colours).
  std::vector<uint8_t> Cjpeg(const TovImage* image, int quality) {
    const bool gray = image->model == TOV_MODEL_GRAY;
    const fs::path source = dir / (gray ? "source.pgm" : "source.ppm");
    WritePnm(source, ImageToRgb(image), gray);
    std::vector<uint8_t> out;
    EXPECT_TRUE(Capture("cjpeg -quality " + std::to_string(quality) + " '" + source.string() + "' 2>/dev/null", out));
    return out;
  }
  std::vector<uint8_t> Save(TovImage* image, TovProgress* progress = nullptr) {
    std::vector<uint8_t> out;
    EXPECT_EQ(jpg.SaveBytes(image, out, progress), TOV_OK);
    return out;
  }
};

TEST_F(JpegSave, ColourMatchesCjpegAtEveryQuality) {
  ImagePtr image = MakePicture(131, 67, 24, TOV_MODEL_TRUECOLOR, 4);
  for (int quality : {10, 23, 24, 50, 75, 90, 100}) {
    SCOPED_TRACE(quality);
    TovSetAttr(image.get(), TOV_ATTR_SAVEOPTION, quality);
    EXPECT_EQ(Save(image.get()), Cjpeg(image.get(), quality));
  }
  // No quality set: 75.
  TovSetAttr(image.get(), TOV_ATTR_SAVEOPTION, 0);
  EXPECT_EQ(Save(image.get()), Cjpeg(image.get(), 75));
}

// Grey images are written as one grey component (through their grey ramp below 8 bits); every
// other image as colour through its palette.
TEST_F(JpegSave, EveryKindOfImageMatchesCjpeg) {
  struct Kind {
    const char* name;
    int bits, model;
  } kinds[] = {
      {"gray8", 8, TOV_MODEL_GRAY},        {"gray4", 4, TOV_MODEL_GRAY},       {"gray1", 1, TOV_MODEL_GRAY},
      {"bw", 1, TOV_MODEL_BW},             {"palette1", 1, TOV_MODEL_PALETTE}, {"palette4", 4, TOV_MODEL_PALETTE},
      {"palette8", 8, TOV_MODEL_PALETTE}, {"rgb", 24, TOV_MODEL_TRUECOLOR},
  };
  for (const auto& kind : kinds) {
    for (auto [w, h] : {std::pair{45, 31}, std::pair{1, 1}, std::pair{7, 3}, std::pair{1000, 1}}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(w) + "x" + std::to_string(h));
      ImagePtr image = MakePicture(w, h, kind.bits, kind.model, 8);
      const std::vector<uint8_t> ours = Save(image.get());
      EXPECT_EQ(ours, Cjpeg(image.get(), 75));
      // A grey image gives a one-component file and comes back as 8-bit grey.
      TovImage* raw = nullptr;
      ASSERT_EQ(jpg.LoadBytes(ours, &raw), TOV_OK);
      ImagePtr back(raw);
      const bool gray = kind.model == TOV_MODEL_GRAY;
      EXPECT_EQ(back->model, gray ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR);
      EXPECT_EQ(back->bitCount, gray ? 8 : 24);
    }
  }
}

TEST_F(JpegSave, WriteFailuresGiveWriteError) {
  ImagePtr image = MakePicture(300, 200, 24, TOV_MODEL_TRUECOLOR);
  // A stream open for reading only.
  const fs::path path = dir / "ro.jpg";
  WriteFile(path, {});
  FILE* ro = std::fopen(path.c_str(), "rb");
  ASSERT_NE(ro, nullptr);
  ProgressLog log;
  EXPECT_EQ(jpg.desc().save(log.get(), image.get(), ro), FMT_ERR_WRITE);
  EXPECT_EQ(log.calls.back(), std::make_pair(0u, 0u));
  std::fclose(ro);
  // A full device.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(jpg.desc().save(nullptr, image.get(), full), FMT_ERR_WRITE);
  std::fclose(full);
  // A picture wider than JPEG allows.
  ImagePtr wide = MakePicture(70000, 1, 8, TOV_MODEL_GRAY);
  std::vector<uint8_t> out;
  EXPECT_EQ(jpg.SaveBytes(wide.get(), out), FMT_ERR_WRITE);
  // And the module still works.
  EXPECT_EQ(Save(image.get()), Cjpeg(image.get(), 75));
}

// Progress follows libjpeg's pass counter and ends with 0 of 0; a save cannot be cancelled.
TEST_F(JpegSave, ProgressCannotCancel) {
  ImagePtr image = MakePicture(20, 33, 24, TOV_MODEL_TRUECOLOR);
  ProgressLog log;
  log.cancelAt = 2;
  const std::vector<uint8_t> ours = Save(image.get(), log.get());
  EXPECT_EQ(ours, Cjpeg(image.get(), 75));
  ASSERT_GE(log.calls.size(), 34u);
  for (size_t i = 0; i + 1 < log.calls.size(); ++i) {
    EXPECT_LE(log.calls[i].first, log.calls[i].second);
    EXPECT_EQ(log.calls[i].second, 33u);
  }
  EXPECT_EQ(log.calls.back(), std::make_pair(0u, 0u));
}

}  // namespace
}  // namespace fmt_test
