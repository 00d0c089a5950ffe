// Saving TIFF files: every offered variant read back by libtiff's tools and ImageMagick, the
// fields written, and the failures.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "fmt/format.h"
#include "tiff_jpeg_fixtures.h"

namespace fmt_test {
namespace {

class TiffSave : public ::testing::Test {
 protected:
  BoundModule tif{"ORVFTIF.so"};
  TempDir dir;

  // Saves through a file (the duplicated-descriptor path) and through a memory stream; both must
  // write the same bytes.
  int Save(TovImage* image, const fs::path& path) {
    const int rc = tif.SaveFile(image, path);
    std::vector<uint8_t> memory;
    EXPECT_EQ(tif.SaveBytes(image, memory), rc);
    if (rc == TOV_OK) {
      const std::vector<uint8_t> file = ReadFile(path);
      const auto diff = std::mismatch(memory.begin(), memory.end(), file.begin(), file.end());
      EXPECT_TRUE(diff.first == memory.end() && diff.second == file.end())
          << "sizes " << memory.size() << " and " << file.size() << ", first difference at "
          << (diff.first - memory.begin());
    }
    return rc;
  }
};

std::string Info(const fs::path& path) { return CaptureText("tiffinfo '" + path.string() + "' 2>&1"); }

struct Kind {
  const char* name;
  int bits, model;
};
const Kind kKinds[] = {
    {"bw", 1, TOV_MODEL_BW},         {"gray1", 1, TOV_MODEL_GRAY},       {"gray4", 4, TOV_MODEL_GRAY},
    {"gray8", 8, TOV_MODEL_GRAY},    {"palette1", 1, TOV_MODEL_PALETTE}, {"palette4", 4, TOV_MODEL_PALETTE},
    {"palette8", 8, TOV_MODEL_PALETTE}, {"rgb", 24, TOV_MODEL_TRUECOLOR},
};

// Every compression bit (offered or not) on every kind of image: tiffinfo reads the whole file,
// tifftopnm and ImageMagick see the pixels saved, and our own load gives them back with the
// variant actually written.
TEST_F(TiffSave, EveryVariantReadsBackPixelIdentical) {
  const int bitsToTry[] = {COMPRESSION_NONE,     COMPRESSION_LZW,     COMPRESSION_PACKBITS, COMPRESSION_CCITTRLE,
                           COMPRESSION_CCITTG3,  COMPRESSION_CCITTG4, 0,                    COMPRESSION_JPEG,
                           COMPRESSION_LZW | COMPRESSION_PACKBITS};
  for (const auto& kind : kKinds) {
    ImagePtr image = MakePicture(67, 29, kind.bits, kind.model, 5);
    const uint32_t offered = tif.desc().queryCompression(image.get(), COMPQUERY_OFFERED);
    const Rgb picture = ImageToRgb(image.get());
    for (int bit : bitsToTry) {
      SCOPED_TRACE(std::string(kind.name) + " compression " + std::to_string(bit));
      TovSetAttr(image.get(), TOV_ATTR_COMPRESSION, bit);
      const fs::path path = dir / (std::string(kind.name) + "-" + std::to_string(bit) + ".tif");
      ASSERT_EQ(Save(image.get(), path), TOV_OK);
      EXPECT_TRUE(fmt_test::Run("tiffinfo -D '" + path.string() + "' >/dev/null 2>&1"));
      Rgb tool, magick;
      ASSERT_TRUE(ToolToRgb255("tifftopnm '" + path.string() + "' 2>/dev/null", tool));
      EXPECT_TRUE(SamePicture(tool, picture));
      ASSERT_TRUE(ToolToRgb255(std::string(kMagick) + " '" + path.string() + "' -depth 8 ppm:- 2>/dev/null", magick));
      EXPECT_TRUE(SamePicture(magick, picture));

      TovImage* raw = nullptr;
      ASSERT_EQ(tif.LoadFile(path, &raw), TOV_OK);
      ImagePtr back(raw);
      EXPECT_TRUE(SamePicture(ImageToRgb(back.get()), picture));
      EXPECT_EQ(back->bitCount, kind.bits);
      const int written = (offered & static_cast<uint32_t>(bit)) && (bit & (bit - 1)) == 0 ? bit : int{COMPRESSION_NONE};
      int32_t readBit = 0;
      TovQueryAttr(back.get(), TOV_ATTR_COMPRESSION, &readBit);
      EXPECT_EQ(readBit, written);
      // Black and white comes back as such; a 1-bit grey image is read as black and white too.
      EXPECT_EQ(back->model, kind.model == TOV_MODEL_GRAY && kind.bits == 1 ? TOV_MODEL_BW : kind.model);
      if (kind.model == TOV_MODEL_BW && kind.bits == 1) {
        EXPECT_EQ(std::memcmp(TovGetRowAddress(back.get(), 0), TovGetRowAddress(image.get(), 0),
                              static_cast<size_t>(image->pixelBytes)),
                  0);
      }
    }
  }
}

TEST_F(TiffSave, FieldsWritten) {
  // CCITT: white is zero, one strip of the whole image.
  ImagePtr bw = MakePicture(40, 30, 1, TOV_MODEL_BW);
  TovSetAttr(bw.get(), TOV_ATTR_COMPRESSION, COMPRESSION_CCITTG4);
  ASSERT_EQ(Save(bw.get(), dir / "g4.tif"), TOV_OK);
  std::string info = Info(dir / "g4.tif");
  EXPECT_NE(info.find("Compression Scheme: CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("Photometric Interpretation: min-is-white"), std::string::npos) << info;
  EXPECT_NE(info.find("Rows/Strip: 30"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 72, 72 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("Software: Kestrom Orvane/2  V 1.2"), std::string::npos) << info;
  EXPECT_NE(info.find("Orientation: row 0 top, col 0 lhs"), std::string::npos) << info;

  // Otherwise black is zero and strips of 8192 bytes at most (at least one row).
  TovSetAttr(bw.get(), TOV_ATTR_COMPRESSION, COMPRESSION_PACKBITS);
  ASSERT_EQ(Save(bw.get(), dir / "pb.tif"), TOV_OK);
  info = Info(dir / "pb.tif");
  EXPECT_NE(info.find("Photometric Interpretation: min-is-black"), std::string::npos) << info;
  EXPECT_NE(info.find("Rows/Strip: 1638"), std::string::npos) << info;  // 8192 / 5 bytes per line

  ImagePtr wide = MakePicture(3000, 3, 24, TOV_MODEL_TRUECOLOR);
  TovSetAttr(wide.get(), TOV_ATTR_XRES, 11811);  // 300 dpi
  TovSetAttr(wide.get(), TOV_ATTR_YRES, 0);
  ASSERT_EQ(Save(wide.get(), dir / "wide.tif"), TOV_OK);
  info = Info(dir / "wide.tif");
  EXPECT_NE(info.find("Rows/Strip: 1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 300, 0 pixels/inch"), std::string::npos) << info;

  // PackBits is for black and white only: a grey image with the bit set is written uncompressed.
  ImagePtr gray = MakePicture(10, 10, 8, TOV_MODEL_GRAY);
  TovSetAttr(gray.get(), TOV_ATTR_COMPRESSION, COMPRESSION_PACKBITS);
  ASSERT_EQ(Save(gray.get(), dir / "gray.tif"), TOV_OK);
  info = Info(dir / "gray.tif");
  EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;

  ImagePtr palette = MakePicture(10, 10, 4, TOV_MODEL_PALETTE);
  ASSERT_EQ(Save(palette.get(), dir / "pal.tif"), TOV_OK);
  info = CaptureText("tiffinfo -c '" + (dir / "pal.tif").string() + "'");
  // The colour map: 16-bit values, each 8-bit one times 257.
  std::istringstream lines(info);
  int entries = 0;
  for (std::string line; std::getline(lines, line);) {
    unsigned index, red, green, blue;
    if (std::sscanf(line.c_str(), " %u: %u %u %u", &index, &red, &green, &blue) != 4 || index >= 16) continue;
    const TovColor c = palette->palette[index];
    EXPECT_EQ(red, c.red * 257u);
    EXPECT_EQ(green, c.green * 257u);
    EXPECT_EQ(blue, c.blue * 257u);
    ++entries;
  }
  EXPECT_EQ(entries, 16) << info;
}

TEST_F(TiffSave, RefusesImagesItCannotWrite) {
  ImagePtr image = MakePicture(4, 4, 8, TOV_MODEL_GRAY);
  struct Case {
    int model, bits;
  } cases[] = {{0, 8}, {5, 8}, {TOV_MODEL_TRUECOLOR, 8}, {TOV_MODEL_GRAY, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + "/" + std::to_string(c.bits));
    // A record whose model and depth disagree (TovSetAttr refuses to make one).
    ImagePtr odd = MakePicture(4, 4, c.bits, c.bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_GRAY);
    odd->model = c.model;
    ::testing::internal::CaptureStdout();
    std::vector<uint8_t> out;
    EXPECT_EQ(tif.SaveBytes(odd.get(), out), FMT_ERR_IMAGETYPE);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "invalid image-type\n");
  }
}

TEST_F(TiffSave, ReportsOutputFailures) {
  ImagePtr image = MakePicture(64, 64, 24, TOV_MODEL_TRUECOLOR);
  // A stream open for reading only: libtiff cannot write its header.
  WriteFile(dir / "ro.tif", {});
  FILE* ro = std::fopen((dir / "ro.tif").c_str(), "rb");
  ASSERT_NE(ro, nullptr);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(tif.desc().save(nullptr, image.get(), ro), FMT_ERR_CREATE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "error in TIFFOpen()\n");
  EXPECT_EQ(std::fclose(ro), 0);

  // A full device: the failure shows in the status, whichever write it hits first.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  ::testing::internal::CaptureStdout();
  const int rc = tif.desc().save(nullptr, image.get(), full);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(rc == FMT_ERR_CREATE || rc == FMT_ERR_WRITE) << std::hex << rc;
  EXPECT_TRUE(said == "error in TIFFOpen()\n" || said == "error in TIFFWriteScanline()\n" || said.empty()) << said;
  std::fclose(full);
}

TEST_F(TiffSave, ProgressPerRowAndCancel) {
  ImagePtr image = MakePicture(8, 5, 8, TOV_MODEL_GRAY);
  ProgressLog log;
  std::vector<uint8_t> out;
  ASSERT_EQ(tif.SaveBytes(image.get(), out, log.get()), TOV_OK);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {0, 0}};
  EXPECT_EQ(log.calls, expected);

  ProgressLog cancel;
  cancel.cancelAt = 2;
  EXPECT_EQ(tif.SaveBytes(image.get(), out, cancel.get()), TOV_ERR_CANCELLED);
  expected = {{1, 5}, {2, 5}, {0, 0}};
  EXPECT_EQ(cancel.calls, expected);
}

// The program's stream stays open after a save; it closes it itself.
TEST_F(TiffSave, LeavesTheProgramsStreamOpen) {
  ImagePtr image = MakePicture(9, 9, 24, TOV_MODEL_TRUECOLOR);
  FILE* f = std::fopen((dir / "keep.tif").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(tif.desc().save(nullptr, image.get(), f), TOV_OK);
  EXPECT_NE(fcntl(fileno(f), F_GETFD), -1);
  EXPECT_EQ(std::fclose(f), 0);
  TovImage* raw = nullptr;
  ASSERT_EQ(tif.LoadFile(dir / "keep.tif", &raw), TOV_OK);
  ImagePtr back(raw);
  EXPECT_TRUE(SamePicture(ImageToRgb(back.get()), ImageToRgb(image.get())));
}

}  // namespace
}  // namespace fmt_test
