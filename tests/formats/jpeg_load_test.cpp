// Loading JPEG files: the shared corpus and every kind of file cjpeg writes decode exactly as
// djpeg decodes them; broken, unsupported and hostile files are refused with a status.
#include <sys/resource.h>

#include "fmt/format.h"
#include "tiff_jpeg_fixtures.h"

namespace fmt_test {
namespace {

class JpegLoad : public ::testing::Test {
 protected:
  BoundModule jpg{"ORVFJPG.so"};
  TempDir dir;

  // Loads a file through a file stream and through a memory stream; both must agree.
  int Load(const fs::path& path, ImagePtr& out, TovProgress* progress = nullptr) {
    TovImage* raw = reinterpret_cast<TovImage*>(1);
    const int rc = jpg.LoadFile(path, &raw, progress);
    out.reset(raw);
    TovImage* memory = reinterpret_cast<TovImage*>(1);
    EXPECT_EQ(jpg.LoadBytes(ReadFile(path), &memory), rc);
    ImagePtr fromMemory(memory);
    if (rc != TOV_OK) {
      EXPECT_EQ(raw, nullptr);
      EXPECT_EQ(memory, nullptr);
    } else {
      EXPECT_TRUE(SamePicture(ImageToRgb(out.get()), ImageToRgb(fromMemory.get())));
    }
    return rc;
  }
  int LoadBytes(const std::vector<uint8_t>& bytes, ImagePtr& out) {
    const fs::path path = dir / "bytes.jpg";
    WriteFile(path, bytes);
    return Load(path, out);
  }

  // What djpeg makes of the file (its warnings, as for a cut file, do not count).
  static Rgb Djpeg(const fs::path& path) {
    std::vector<uint8_t> bytes;
    Capture("djpeg -pnm '" + path.string() + "' 2>/dev/null", bytes);
    Rgb rgb;
    EXPECT_TRUE(ParsePnm(bytes, rgb)) << path;
    return rgb;
  }

  // Checks an image loaded from a file against djpeg and the fields every loaded image has.
  void ExpectLikeDjpeg(const fs::path& path, bool gray) {
    ImagePtr image;
    ASSERT_EQ(Load(path, image), TOV_OK);
    EXPECT_TRUE(SamePicture(ImageToRgb(image.get()), Djpeg(path)));
    EXPECT_EQ(image->bitCount, gray ? 8 : 24);
    EXPECT_EQ(image->model, gray ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR);
    EXPECT_EQ(image->compression, COMPRESSION_JPEG);
    EXPECT_EQ(image->formatId, FORMAT_JPG);
    EXPECT_EQ(image->xResolution, 0);
    EXPECT_EQ(image->yResolution, 0);
  }

  // A picture written as PPM or PGM for cjpeg.
  fs::path Source(const char* name, int width, int height, bool gray) {
    ImagePtr picture = MakePicture(width, height, gray ? 8 : 24, gray ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR, 11);
    const fs::path path = dir / (std::string(name) + (gray ? ".pgm" : ".ppm"));
    WritePnm(path, ImageToRgb(picture.get()), gray);
    return path;
  }
  fs::path Cjpeg(const fs::path& source, const std::string& options, const char* name) {
    const fs::path out = dir / (std::string(name) + ".jpg");
    EXPECT_TRUE(fmt_test::Run("cjpeg " + options + " '" + source.string() + "' > '" + out.string() + "' 2>/dev/null"));
    return out;
  }
};

// Offset of the first frame header (SOF0..SOF2) in a JPEG file.
size_t FrameHeader(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) return i;
  return 0;
}

TEST_F(JpegLoad, CorpusDecodesExactlyAsDjpeg) {
  for (const char* name : {"testorig.jpg", "testimgint.jpg"}) {
    SCOPED_TRACE(name);
    ExpectLikeDjpeg(CorpusDir() / "jpeg" / name, false);
  }
  // The reference decode that comes with the corpus was made by another release of the codec, whose
  // chroma upsampling differs slightly (djpeg here differs from it just as much): within 3 levels.
  ImagePtr image;
  ASSERT_EQ(Load(CorpusDir() / "jpeg" / "testorig.jpg", image), TOV_OK);
  Rgb reference;
  ASSERT_TRUE(ParsePnm(ReadFile(CorpusDir() / "jpeg" / "testorig.ppm"), reference));
  EXPECT_TRUE(SamePicture(ImageToRgb(image.get()), reference, 3));
}

TEST_F(JpegLoad, EveryKindCjpegWritesDecodesExactlyAsDjpeg) {
  const fs::path rgb = Source("rgb", 123, 77, false), gray = Source("gray", 123, 77, true);
  struct Case {
    const char* name;
    std::string options;
    bool gray;
  } cases[] = {
      {"q75", "-quality 75", false},         {"q10", "-quality 10", false},
      {"q100", "-quality 100", false},       {"444", "-sample 1x1", false},
      {"422", "-sample 2x1", false},         {"progressive", "-progressive", false},
      {"restart", "-restart 1", false},      {"optimized", "-optimize", false},
      {"arithmetic", "-arithmetic", false},  {"float", "-dct float", false},
      {"rgb-components", "-rgb", false},     {"grayscale", "-grayscale", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLikeDjpeg(Cjpeg(rgb, c.options, c.name), c.gray);
  }
  ExpectLikeDjpeg(Cjpeg(gray, "-quality 80", "gray"), true);
  ExpectLikeDjpeg(Cjpeg(gray, "-progressive", "gray-progressive"), true);
  for (auto [w, h] : {std::pair{1, 1}, std::pair{17, 3}, std::pair{1000, 1}, std::pair{1, 300}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ExpectLikeDjpeg(Cjpeg(Source("small", w, h, false), "", "small"), false);
  }
}

// A file cut inside its scan data loads: libjpeg fills the rest as djpeg does.
TEST_F(JpegLoad, CutScanDataStillLoads) {
  const fs::path whole = Cjpeg(Source("cut", 64, 64, false), "", "whole");
  std::vector<uint8_t> bytes = ReadFile(whole);
  bytes.resize(bytes.size() * 2 / 3);
  const fs::path cut = dir / "cut.jpg";
  WriteFile(cut, bytes);
  ::testing::internal::CaptureStderr();
  ImagePtr image;
  EXPECT_EQ(Load(cut, image), TOV_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the warning is not printed
  ExpectLikeDjpeg(cut, false);
}

// Corrupt and foreign data give FMT_ERR_DATA; the module (and the process) carry on.
TEST_F(JpegLoad, CorruptFilesGiveDataError) {
  const std::vector<uint8_t> good = ReadFile(Cjpeg(Source("good", 32, 32, false), "", "good"));
  const size_t sof = FrameHeader(good);
  ASSERT_GT(sof, 0u);
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"not-jpeg", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  cases.push_back({"header-only", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  std::vector<uint8_t> zeroWidth = good;
  zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
  cases.push_back({"zero-width", zeroWidth});
  std::vector<uint8_t> badLength = good;
  badLength[sof + 2] = 0;
  badLength[sof + 3] = 2;
  cases.push_back({"bad-frame-length", badLength});
  std::vector<uint8_t> badMarker = good;
  badMarker[sof + 1] = 0xC3;  // lossless: not decoded
  cases.push_back({"lossless", badMarker});
  std::vector<uint8_t> badTable = good;
  for (size_t i = 2; i + 4 < badTable.size(); ++i)
    if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
      badTable[i + 4] = 0x17;  // a Huffman table class and index that do not exist
      break;
    }
  cases.push_back({"bad-huffman-table", badTable});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ImagePtr image;
    // libjpeg's messages stay with the module: the status is the report.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(bytes, image), FMT_ERR_DATA);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  ImagePtr image;
  EXPECT_EQ(LoadBytes(good, image), TOV_OK);
}

// Four-component files (CMYK, YCCK) are refused: the image takes one or three.
TEST_F(JpegLoad, CmykIsRefused) {
  const fs::path cmyk = dir / "cmyk.jpg";
  ASSERT_TRUE(fmt_test::Run(std::string(kMagick) + " '" + Source("c", 16, 16, false).string() +
                            "' -colorspace CMYK '" + cmyk.string() + "'"));
  ImagePtr image;
  EXPECT_EQ(Load(cmyk, image), FMT_ERR_DEPTH);
}

// A small file that declares a huge picture is refused before anything in proportion is made.
TEST_F(JpegLoad, HugeDeclaredSizeIsRefusedUpFront) {
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  for (bool gray : {false, true}) {
    SCOPED_TRACE(gray ? "gray" : "colour");
    std::vector<uint8_t> bytes =
        ReadFile(Cjpeg(Source("huge", 16, 16, gray), gray ? "-progressive" : "", gray ? "huge-gray" : "huge"));
    const size_t sof = FrameHeader(bytes);
    ASSERT_GT(sof, 0u);
    bytes[sof + 5] = bytes[sof + 7] = 65500 >> 8;  // height and width
    bytes[sof + 6] = bytes[sof + 8] = 65500 & 0xFF;
    ASSERT_LT(bytes.size(), 1000u);
    ImagePtr image;
    EXPECT_EQ(LoadBytes(bytes, image), TOV_ERR_INVALID);
  }
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes";
}

// A progressive file whose scans never end would keep the decoder busy without limit.
TEST_F(JpegLoad, EndlessScansAreRefused) {
  const std::vector<uint8_t> bytes = ReadFile(Cjpeg(Source("scans", 16, 16, false), "-progressive", "scans"));
  // Repeat the last scan (from its SOS marker up to the end-of-image marker) many times.
  size_t lastScan = 0;
  for (size_t i = 2; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  std::vector<uint8_t> endless(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lastScan));
  for (int i = 0; i < 1200; ++i) endless.insert(endless.end(), bytes.begin() + lastScan, bytes.end() - 2);
  endless.insert(endless.end(), {0xFF, 0xD9});
  ImagePtr image;
  EXPECT_EQ(LoadBytes(endless, image), FMT_ERR_DATA);
  // The same scan repeated a few times is only a warning.
  std::vector<uint8_t> few(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lastScan));
  for (int i = 0; i < 3; ++i) few.insert(few.end(), bytes.begin() + lastScan, bytes.end() - 2);
  few.insert(few.end(), {0xFF, 0xD9});
  EXPECT_EQ(LoadBytes(few, image), TOV_OK);
}

// Progress follows libjpeg's passes and ends with 0 of 0; a load cannot be cancelled.
TEST_F(JpegLoad, ProgressCannotCancel) {
  const fs::path file = Cjpeg(Source("progress", 40, 48, false), "", "progress");
  ProgressLog log;
  log.cancelAt = 1;
  TovImage* loaded = nullptr;
  ASSERT_EQ(jpg.LoadFile(file, &loaded, log.get()), TOV_OK);
  ImagePtr image(loaded);
  ASSERT_GE(log.calls.size(), 2u);
  EXPECT_EQ(log.calls.back(), std::make_pair(0u, 0u));
  for (size_t i = 0; i + 1 < log.calls.size(); ++i) {
    EXPECT_LE(log.calls[i].first, log.calls[i].second);
    EXPECT_EQ(log.calls[i].second, 48u);
  }
  image.reset();

  // The failure path still ends the bar.
  ProgressLog failed;
  TovImage* raw = nullptr;
  EXPECT_EQ(jpg.LoadBytes({0xFF, 0xD8, 0xFF, 0xD9}, &raw, failed.get()), FMT_ERR_DATA);
  EXPECT_EQ(failed.calls.back(), std::make_pair(0u, 0u));
}

TEST_F(JpegLoad, ProbeDescriptorAndCompressionQuery) {
  std::vector<uint8_t> jfif = ReadFile(CorpusDir() / "jpeg" / "testorig.jpg");
  EXPECT_EQ(jpg.Probe(jfif), 1);
  std::vector<uint8_t> exif = jfif;
  std::copy_n("Exif", 4, exif.begin() + 6);
  EXPECT_EQ(jpg.Probe(exif), 0);
  unsigned char head[16] = {};
  std::copy_n(jfif.begin(), 16, head);
  EXPECT_EQ(jpg.desc().probe(head, 15), 0);
  EXPECT_EQ(jpg.desc().probe(head, 16), 1);
  // A file the probe passes over still loads when the format is chosen.
  ImagePtr image;
  EXPECT_EQ(LoadBytes(exif, image), TOV_OK);

  EXPECT_EQ(jpg.desc().formatId, FORMAT_JPG);
  EXPECT_STREQ(jpg.desc().extension, "JPG");
  EXPECT_STREQ(jpg.desc().description, "JPEG (JFIF) Format");
  EXPECT_EQ(jpg.desc().options, nullptr);  // the options dialog comes with the window layer

  struct Case {
    int bits, model;
    uint32_t answer;
  } cases[] = {{8, TOV_MODEL_GRAY, COMPRESSION_JPEG},     {24, TOV_MODEL_TRUECOLOR, COMPRESSION_JPEG},
               {4, TOV_MODEL_GRAY, 0},  {8, TOV_MODEL_PALETTE, 0}, {1, TOV_MODEL_BW, 0}};
  for (const auto& c : cases) {
    ImagePtr picture = MakePicture(2, 2, c.bits, c.model);
    EXPECT_EQ(jpg.desc().queryCompression(picture.get(), COMPQUERY_OFFERED), c.answer);
    EXPECT_EQ(jpg.desc().queryCompression(picture.get(), COMPQUERY_DEFAULT), c.answer);
    EXPECT_EQ(jpg.desc().queryCompression(picture.get(), 0), 0u);
  }
}

}  // namespace
}  // namespace fmt_test
