// Loading TIFF files that the module did not write: the shared corpus, every variant tiffcp and
// pnmtotiff write, and hand-made files for the codings and layouts no tool here writes.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "fmt/format.h"
#include "tiff_builder.h"
#include "tiff_jpeg_fixtures.h"

namespace fmt_test {
namespace {

class TiffLoad : public ::testing::Test {
 protected:
  BoundModule tif{"ORVFTIF.so"};
  TempDir dir;

  // Loads bytes through a memory stream and through a file (the duplicated-descriptor path); both
  // must agree.
  int Load(const std::vector<uint8_t>& bytes, ImagePtr& out) {
    TovImage* fromMemory = nullptr;
    const int rc = tif.LoadBytes(bytes, &fromMemory);
    ImagePtr memory(fromMemory);
    const fs::path path = dir / "load.tif";
    WriteFile(path, bytes);
    TovImage* fromFile = nullptr;
    EXPECT_EQ(tif.LoadFile(path, &fromFile), rc);
    out.reset(fromFile);
    if (rc == TOV_OK && out && memory) {
      EXPECT_TRUE(SamePicture(ImageToRgb(out.get()), ImageToRgb(memory.get())));
    }
    if (rc != TOV_OK) {
      EXPECT_EQ(fromFile, nullptr);
    }
    return rc;
  }
  int LoadPath(const fs::path& path, ImagePtr& out) { return Load(ReadFile(path), out); }

  static int32_t Attr(const ImagePtr& image, int code) {
    int32_t v = 0;
    TovQueryAttr(image.get(), code, &v);
    return v;
  }
};

// The picture libtiff's own tools see in a file, as RGB at 0..255.
Rgb TiffToolPicture(const fs::path& path) {
  Rgb rgb;
  EXPECT_TRUE(ToolToRgb255("tifftopnm '" + path.string() + "' 2>/dev/null", rgb)) << path;
  return rgb;
}

TEST_F(TiffLoad, CorpusFilesDecodeLikeTheReferenceOrAreRefused) {
  int decoded = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / "tiff")) {
    const fs::path path = entry.path();
    if (path.extension() != ".tif" && path.extension() != ".tiff") continue;
    SCOPED_TRACE(path.filename().string());
    ImagePtr image;
    const int rc = LoadPath(path, image);
    if (rc != TOV_OK) {
      // A refusal must be one of the module's statuses, with no image.
      EXPECT_TRUE((rc >= FMT_ERR_CREATE && rc <= FMT_ERR_NOIMAGE) || rc == TOV_ERR_INVALID) << std::hex << rc;
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ++decoded;
    EXPECT_EQ(Attr(image, TOV_ATTR_FORMAT), FORMAT_TIF);
    Rgb expected;
    bool haveReference = false;
    for (const char* ext : {".pgm", ".pbm", ".ppm"}) {
      fs::path ref = path;
      ref.replace_extension(ext);
      if (fs::exists(ref)) haveReference = ParsePnm(ReadFile(ref), expected);
    }
    if (!haveReference) expected = TiffToolPicture(path);
    // The tool rounds 16-bit colour-map values to 8 bits where the module truncates them.
    EXPECT_TRUE(SamePicture(ImageToRgb(image.get()), expected, image->model == TOV_MODEL_PALETTE ? 1 : 0));
  }
  EXPECT_GE(decoded, 8);
}

TEST_F(TiffLoad, CorpusDepthsAndModels) {
  struct Case {
    const char* file;
    int bits, model, compression;
  } cases[] = {
      {"miniswhite-1c-1b.tiff", 1, TOV_MODEL_BW, COMPRESSION_NONE},
      {"minisblack-1c-8b.tiff", 8, TOV_MODEL_GRAY, COMPRESSION_NONE},
      {"palette-1c-1b.tiff", 1, TOV_MODEL_PALETTE, COMPRESSION_NONE},
      {"palette-1c-4b.tiff", 4, TOV_MODEL_PALETTE, COMPRESSION_NONE},
      {"palette-1c-8b.tiff", 8, TOV_MODEL_PALETTE, COMPRESSION_NONE},
      {"rgb-3c-8b.tiff", 24, TOV_MODEL_TRUECOLOR, COMPRESSION_NONE},
      {"lzw-single-strip.tiff", 1, TOV_MODEL_BW, COMPRESSION_LZW},
      {"testfax4.tiff", 1, TOV_MODEL_BW, COMPRESSION_CCITTG4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ImagePtr image;
    ASSERT_EQ(LoadPath(CorpusDir() / "tiff" / c.file, image), TOV_OK);
    EXPECT_EQ(image->bitCount, c.bits);
    EXPECT_EQ(image->model, c.model);
    EXPECT_EQ(Attr(image, TOV_ATTR_COMPRESSION), c.compression);
  }
}

// Every coding and byte order tiffcp writes, from pictures pnmtotiff made of our PNM files.
TEST_F(TiffLoad, ReadsEveryVariantTiffcpWrites) {
  struct Source {
    const char* name;
    int bits, model;
    std::vector<std::string> codings;
  } sources[] = {
      {"bw", 1, TOV_MODEL_BW, {"none", "lzw", "packbits", "g3", "g3:2d", "g4"}},
      {"gray", 8, TOV_MODEL_GRAY, {"none", "lzw", "lzw:2", "packbits"}},
      {"rgb", 24, TOV_MODEL_TRUECOLOR, {"none", "lzw", "lzw:2", "packbits"}},
      {"palette", 8, TOV_MODEL_PALETTE, {"none", "lzw", "packbits"}},
  };
  const std::map<std::string, int> bitOf = {{"none", COMPRESSION_NONE},       {"lzw", COMPRESSION_LZW},
                                            {"lzw:2", COMPRESSION_LZW},       {"packbits", COMPRESSION_PACKBITS},
                                            {"g3", COMPRESSION_CCITTG3},      {"g3:2d", COMPRESSION_CCITTG3},
                                            {"g4", COMPRESSION_CCITTG4}};
  for (const auto& s : sources) {
    ImagePtr picture = MakePicture(101, 37, s.bits, s.model, 3);
    const Rgb rgb = ImageToRgb(picture.get());
    const fs::path pnm = dir / (std::string(s.name) + ".pnm");
    if (s.bits == 1) {
      WritePbm(pnm, rgb);
    } else {
      WritePnm(pnm, rgb, s.model == TOV_MODEL_GRAY);
    }
    const fs::path base = dir / (std::string(s.name) + ".tif");
    ASSERT_TRUE(fmt_test::Run("pnmtotiff '" + pnm.string() + "' > '" + base.string() + "' 2>/dev/null"));
    for (const auto& coding : s.codings) {
      for (const char* order : {"-B", "-L"}) {
        SCOPED_TRACE(std::string(s.name) + " " + coding + " " + order);
        const fs::path out = dir / (std::string(s.name) + "-" + order + ".tif");
        ASSERT_TRUE(fmt_test::Run("tiffcp -c " + coding + " " + order + " '" + base.string() + "' '" + out.string() + "'"));
        ImagePtr image;
        ASSERT_EQ(LoadPath(out, image), TOV_OK);
        EXPECT_TRUE(SamePicture(ImageToRgb(image.get()), rgb));
        EXPECT_EQ(Attr(image, TOV_ATTR_COMPRESSION), bitOf.at(coding));
      }
    }
  }
}

TEST_F(TiffLoad, BigAndLittleEndianFilesGiveTheSameImage) {
  const std::vector<uint8_t> rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  ImagePtr little, big;
  ASSERT_EQ(Load(TiffBuilder::Basic(3, 2, 8, 1, 1, rows, false).Build(), little), TOV_OK);
  ASSERT_EQ(Load(TiffBuilder::Basic(3, 2, 8, 1, 1, rows, true).Build(), big), TOV_OK);
  EXPECT_TRUE(SamePicture(ImageToRgb(little.get()), ImageToRgb(big.get())));
  EXPECT_EQ(TovGetRowAddress(little.get(), 1)[0], 0x12);  // the first scanline is the top row
}

// Hand-made files of the codings no tool here writes, checked against libtiff's own decoding and
// against the pixels meant.
TEST_F(TiffLoad, ReadsNextThunderScanAndModifiedHuffman) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int bits, model, compression;
    std::vector<uint8_t> expectGray;  // top row first, left to right
  };
  // NeXT 2-bit: a literal row (0x00 then the packed row), then a row of one run (grey 0, 4 pixels).
  const std::vector<uint8_t> next = {0x00, 0x1B, 0x04};
  // ThunderScan 4-bit: raw pixels (0xC0 | value) and a run of the last one (count in the low bits).
  const std::vector<uint8_t> thunder = {0xC0, 0xC5, 0xCA, 0xCF, 0xC3, 0x02, 0xC7};
  // Modified Huffman, white is zero: white 8 (10011) black 8 (000101), then white 16 (101010).
  const std::vector<uint8_t> mhBytes = {0x98, 0xA0, 0xA8};
  std::vector<uint8_t> mhExpect(32, 255);
  std::fill(mhExpect.begin() + 8, mhExpect.begin() + 16, 0);
  // The same, word-aligned: white 0 (00110101) black 16 (0000010111), then white 16. (libtiff's
  // decoder loses the next row when a row's last code ends within a word, so the rows here fill
  // their words.)
  const std::vector<uint8_t> mhWords = {0x35, 0x05, 0xC0, 0x00, 0xA8, 0x00};
  std::vector<uint8_t> mhWordsExpect(32, 255);
  std::fill(mhWordsExpect.begin(), mhWordsExpect.begin() + 16, 0);
  Case cases[] = {
      {"next", TiffBuilder::Basic(4, 2, 2, 1, 1, next).Short(259, {32766}).Build(), 4, TOV_MODEL_GRAY,
       COMPRESSION_NONE, {0, 85, 170, 255, 0, 0, 0, 0}},
      {"thunderscan", TiffBuilder::Basic(4, 2, 4, 1, 1, thunder).Short(259, {32809}).Build(), 4, TOV_MODEL_GRAY,
       COMPRESSION_NONE, {0, 85, 170, 255, 51, 51, 51, 119}},
      {"ccitt-rle", TiffBuilder::Basic(16, 2, 1, 1, 0, mhBytes).Short(259, {2}).Build(), 1, TOV_MODEL_BW,
       COMPRESSION_CCITTRLE, mhExpect},
      {"ccitt-rlew", TiffBuilder::Basic(16, 2, 1, 1, 0, mhWords).Short(259, {32771}).Build(), 1, TOV_MODEL_BW,
       COMPRESSION_CCITTRLE, mhWordsExpect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / (std::string(c.name) + ".tif");
    WriteFile(path, c.file);
    ImagePtr image;
    ASSERT_EQ(LoadPath(path, image), TOV_OK);
    EXPECT_EQ(image->bitCount, c.bits);
    EXPECT_EQ(image->model, c.model);
    EXPECT_EQ(Attr(image, TOV_ATTR_COMPRESSION), c.compression);
    const Rgb ours = ImageToRgb(image.get());
    EXPECT_EQ(ours, TiffToolPicture(path));
    std::vector<uint8_t> gray;
    for (size_t i = 0; i < ours.pixels.size(); i += 3) gray.push_back(ours.pixels[i]);
    EXPECT_EQ(gray, c.expectGray);
  }
}

// Samples of 2, 3, 5, 6 and 7 bits widen to 4- and 8-bit pixels; palettes keep their colours.
// ImageMagick is the reference here: tifftopnm misreads samples of 3, 5, 6 and 7 bits.
TEST_F(TiffLoad, WidensOddSampleSizes) {
  for (uint32_t bits : {2u, 3u, 5u, 6u, 7u}) {
    const uint32_t width = 13, height = 3, maxv = (1u << bits) - 1;
    std::vector<uint8_t> data;
    for (uint32_t y = 0; y < height; ++y) {
      std::vector<uint8_t> row((width * bits + 7) / 8, 0);
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = (x * 7 + y * 3) % (maxv + 1);
        for (uint32_t b = 0; b < bits; ++b)
          if (v >> (bits - 1 - b) & 1) row[(x * bits + b) / 8] |= 0x80 >> ((x * bits + b) % 8);
      }
      data.insert(data.end(), row.begin(), row.end());
    }
    std::vector<uint32_t> map;
    for (int channel = 0; channel < 3; ++channel)
      for (uint32_t i = 0; i <= maxv; ++i) map.push_back((Mix(i, channel, 9) & 0xFF) * 257);
    Rgb blackIsZero;
    for (uint32_t photometric : {1u, 0u, 3u}) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " photometric " + std::to_string(photometric));
      TiffBuilder b = TiffBuilder::Basic(width, height, bits, 1, photometric, data);
      if (photometric == 3) b.Short(320, map);
      const fs::path path = dir / "odd.tif";
      WriteFile(path, b.Build());
      ImagePtr image;
      ASSERT_EQ(LoadPath(path, image), TOV_OK);
      EXPECT_EQ(image->bitCount, bits <= 4 ? 4 : 8);
      EXPECT_EQ(image->model, photometric == 3 ? TOV_MODEL_PALETTE : TOV_MODEL_GRAY);
      const Rgb ours = ImageToRgb(image.get());
      if (photometric == 0) {
        // White is zero: the same samples give the opposite levels.
        Rgb inverse = blackIsZero;
        for (auto& v : inverse.pixels) v = static_cast<uint8_t>(255 - v);
        EXPECT_TRUE(SamePicture(ours, inverse));
        continue;
      }
      Rgb magick;
      ASSERT_TRUE(ToolToRgb255(std::string(kMagick) + " '" + path.string() + "' -depth 8 ppm:-", magick));
      // A 3-bit grey level lands on the nearest of the 16 levels of a 4-bit image.
      const int tolerance = photometric == 3 ? 0 : bits == 3 ? 9 : bits == 2 ? 0 : 1;
      EXPECT_TRUE(SamePicture(ours, magick, tolerance));
      if (photometric == 1) blackIsZero = ours;
    }
  }
}

TEST_F(TiffLoad, OrientationResolutionAndMissingPhotometric) {
  const std::vector<uint8_t> rows = {0x10, 0x20, 0x30, 0x40};
  ImagePtr image;
  // Bottom row first: scanline i is image row i.
  ASSERT_EQ(Load(TiffBuilder::Basic(2, 2, 8, 1, 1, rows).Short(274, {4}).Build(), image), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(image.get(), 0)[0], 0x10);
  EXPECT_EQ(TovGetRowAddress(image.get(), 1)[0], 0x30);
  for (uint32_t orientation : {2u, 3u, 5u, 8u})
    EXPECT_EQ(Load(TiffBuilder::Basic(2, 2, 8, 1, 1, rows).Short(274, {orientation}).Build(), image),
              FMT_ERR_VARIANT);

  struct Res {
    std::vector<uint32_t> unit;
    std::vector<uint32_t> value;
    int32_t ppm;
  } resolutions[] = {
      {{2}, {72, 1}, 2834}, {{}, {72, 1}, 2834}, {{3}, {2835, 100}, 2835}, {{1}, {500, 1}, 500}, {{2}, {}, 0},
      {{2}, {1, 0}, 0}, {{2}, {0xFFFFFFFF, 1}, 0x7FFFFFFF},
  };
  for (const auto& r : resolutions) {
    TiffBuilder b = TiffBuilder::Basic(2, 2, 8, 1, 1, rows);
    if (!r.unit.empty()) b.Short(296, r.unit);
    if (!r.value.empty()) b.Rational(282, r.value).Rational(283, r.value);
    ASSERT_EQ(Load(b.Build(), image), TOV_OK);
    EXPECT_EQ(image->xResolution, r.ppm);
    EXPECT_EQ(image->yResolution, r.ppm);
  }

  // Without PhotometricInterpretation a 1-bit file is white-is-zero; an 8-bit one is refused.
  ASSERT_EQ(Load(TiffBuilder::Basic(8, 1, 1, 1, 0, {0x0F}).Remove(262).Build(), image), TOV_OK);
  EXPECT_EQ(image->model, TOV_MODEL_BW);
  EXPECT_EQ(TovGetRowAddress(image.get(), 0)[0], 0xF0);
  EXPECT_EQ(Load(TiffBuilder::Basic(2, 2, 8, 1, 1, rows).Remove(262).Build(), image), FMT_ERR_STRUCTURE);
}

// Layouts whose rows would not fit the image the module makes, and files it does not read.
TEST_F(TiffLoad, RefusesWhatItDoesNotRead) {
  const std::vector<uint8_t> data(4 * 4 * 4 * 2, 0x55);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int status;
  } cases[] = {
      {"rgba", TiffBuilder::Basic(4, 4, 8, 4, 2, data).Short(338, {2}).Build(), FMT_ERR_DEPTH},
      {"gray16", TiffBuilder::Basic(4, 4, 16, 1, 1, data).Build(), FMT_ERR_DEPTH},
      {"rgb16", TiffBuilder::Basic(4, 4, 16, 3, 2, data).Build(), FMT_ERR_DEPTH},
      {"gray-alpha", TiffBuilder::Basic(4, 4, 8, 2, 1, data).Short(338, {2}).Build(), FMT_ERR_DEPTH},
      {"rgb-one-sample", TiffBuilder::Basic(4, 4, 8, 1, 2, data).Build(), FMT_ERR_DEPTH},
      {"gray-three-samples", TiffBuilder::Basic(4, 4, 8, 3, 1, data).Build(), FMT_ERR_DEPTH},
      {"palette-three-samples", TiffBuilder::Basic(4, 4, 8, 3, 3, data).Short(320, std::vector<uint32_t>(768, 0)).Build(),
       FMT_ERR_DEPTH},
      {"cmyk", TiffBuilder::Basic(4, 4, 8, 4, 5, data).Build(), FMT_ERR_DEPTH},
      {"zero-bits", TiffBuilder::Basic(4, 4, 0, 1, 1, data).Build(), FMT_ERR_STRUCTURE},  // libtiff refuses it
      {"planar", TiffBuilder::Basic(4, 4, 8, 3, 2, data).Short(284, {2}).Build(), FMT_ERR_VARIANT},
      {"mask", TiffBuilder::Basic(4, 4, 1, 1, 4, data).Build(), FMT_ERR_VARIANT},
      {"ycbcr", TiffBuilder::Basic(4, 4, 8, 3, 6, data).Short(530, {1, 1}).Build(), FMT_ERR_STRUCTURE},
      {"lab", TiffBuilder::Basic(4, 4, 8, 3, 8, data).Build(), FMT_ERR_STRUCTURE},
      {"palette-without-map", TiffBuilder::Basic(4, 4, 4, 1, 3, data).Build(), FMT_ERR_STRUCTURE},
      {"tiled", TiffBuilder::Basic(16, 16, 8, 1, 1, std::vector<uint8_t>(256, 1)).Remove(278)
                    .Long(322, {16}).Long(323, {16}).Build(), FMT_ERR_READ},
      {"short-strip", TiffBuilder::Basic(64, 64, 8, 1, 1, std::vector<uint8_t>(100, 1)).Build(), FMT_ERR_READ},
      {"corrupt-lzw", TiffBuilder::Basic(64, 64, 8, 1, 1, {0xFF, 0xFF, 0xFF, 0xFF}).Short(259, {5}).Build(),
       FMT_ERR_READ},
      {"not-tiff", {'I', 'I', 43, 0, 1, 2, 3, 4, 5, 6, 7, 8}, FMT_ERR_STRUCTURE},
      {"empty", {}, FMT_ERR_STRUCTURE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr image;
    // libtiff's complaints stay with the module: the status is the report.
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Load(c.file, image), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image, nullptr);
  }
}

// A tiny file that declares a huge picture is refused before its pixels are allocated.
TEST_F(TiffLoad, HugeDeclaredSizeIsRefusedUpFront) {
  // LZW data of a clear code and the end code only.
  const std::vector<uint8_t> lzw = {0x80, 0x40, 0x40};
  for (auto [width, height, bits] : {std::tuple{100000u, 100000u, 8u}, std::tuple{100000u, 100000u, 1u},
                                     std::tuple{0xFFFFFFFFu, 1u, 8u}, std::tuple{60000u, 60000u, 8u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits));
    const std::vector<uint8_t> file = TiffBuilder::Basic(width, height, bits, 1, 1, lzw).Short(259, {5}).Build();
    ASSERT_LT(file.size(), 700u);
    ImagePtr image;
    EXPECT_EQ(Load(file, image), TOV_ERR_INVALID);
  }
  // One that fits the record but not its data reads as far as the data goes, then fails.
  ImagePtr image;
  EXPECT_EQ(Load(TiffBuilder::Basic(20000, 20000, 8, 1, 1, lzw).Short(259, {5}).Build(), image), FMT_ERR_READ);
}

TEST_F(TiffLoad, DirectoryLoopsEnd) {
  const std::vector<uint8_t> rows = {1, 2, 3, 4};
  std::vector<uint8_t> toSelf = TiffBuilder::Basic(2, 2, 8, 1, 1, rows).Build();
  // Point the directory's next-directory field at the directory itself.
  uint32_t dirOffset;
  std::memcpy(&dirOffset, &toSelf[4], 4);
  const size_t entries = toSelf[dirOffset] | toSelf[dirOffset + 1] << 8;
  std::memcpy(&toSelf[dirOffset + 2 + 12 * entries], &dirOffset, 4);
  ImagePtr image;
  ASSERT_EQ(Load(toSelf, image), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(image.get(), 1)[0], 1);
}

TEST_F(TiffLoad, ProgressPerRowAndCancel) {
  const std::vector<uint8_t> rows(4 * 6, 7);
  const std::vector<uint8_t> file = TiffBuilder::Basic(4, 6, 8, 1, 1, rows).Build();
  ProgressLog log;
  TovImage* raw = nullptr;
  ASSERT_EQ(tif.LoadBytes(file, &raw, log.get()), TOV_OK);
  ImagePtr image(raw);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {0, 0}};
  EXPECT_EQ(log.calls, expected);

  ProgressLog cancel;
  cancel.cancelAt = 3;
  raw = reinterpret_cast<TovImage*>(1);
  EXPECT_EQ(tif.LoadBytes(file, &raw, cancel.get()), TOV_ERR_CANCELLED);
  EXPECT_EQ(raw, nullptr);
  expected = {{1, 6}, {2, 6}, {3, 6}, {0, 0}};
  EXPECT_EQ(cancel.calls, expected);
}

// The program's stream and descriptor stay open and usable after a load and after a failed one.
TEST_F(TiffLoad, LeavesTheProgramsStreamOpen) {
  const fs::path path = dir / "keep.tif";
  for (const auto& bytes : {TiffBuilder::Basic(2, 2, 8, 1, 1, {1, 2, 3, 4}).Build(), std::vector<uint8_t>(40, 'I')}) {
    WriteFile(path, bytes);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TovImage* raw = nullptr;
    tif.desc().load(nullptr, &raw, f, path.c_str());
    ImagePtr image(raw);
    EXPECT_NE(fcntl(fileno(f), F_GETFD), -1);
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), bytes[0]);
    EXPECT_EQ(std::fclose(f), 0);
  }
}

// The file starts where the stream stands: offsets inside it count from there, for a stream with
// a descriptor (read through a duplicate) and for one without.
TEST_F(TiffLoad, ReadsFromTheStreamsPosition) {
  std::vector<uint8_t> bytes(100, 0xEE);
  const std::vector<uint8_t> file = TiffBuilder::Basic(3, 2, 8, 1, 1, {1, 2, 3, 4, 5, 6}).Build();
  bytes.insert(bytes.end(), file.begin(), file.end());
  const fs::path path = dir / "later.tif";
  WriteFile(path, bytes);
  FILE* streams[] = {std::fopen(path.c_str(), "rb"), fmemopen(bytes.data(), bytes.size(), "rb")};
  for (FILE* f : streams) {
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 100, SEEK_SET), 0);
    TovImage* raw = nullptr;
    EXPECT_EQ(tif.desc().load(nullptr, &raw, f, ""), TOV_OK);
    ImagePtr image(raw);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TovGetRowAddress(image.get(), 1)[2], 3);
    EXPECT_EQ(TovGetRowAddress(image.get(), 0)[0], 4);
    std::fclose(f);
  }
}

TEST_F(TiffLoad, ProbeAndCompressionQuery) {
  EXPECT_EQ(tif.Probe({'M', 'M', 0, 42}), 1);
  EXPECT_EQ(tif.Probe({'I', 'I', 42, 0}), 1);
  EXPECT_EQ(tif.Probe({'I', 'I', 10, 0}), 1);  // a third byte the Targa probe would take
  EXPECT_EQ(tif.Probe({'I', 'M', 42, 0}), 0);
  EXPECT_EQ(tif.Probe({'B', 'M'}), 0);
  EXPECT_EQ(tif.desc().formatId, FORMAT_TIF);
  EXPECT_STREQ(tif.desc().extension, "TIF");
  EXPECT_STREQ(tif.desc().description, "Tagged Image File Format");
  EXPECT_EQ(tif.desc().options, nullptr);

  struct Case {
    int bits, model;
    uint32_t offered;
  } cases[] = {{1, TOV_MODEL_BW, 0xF9},     {8, TOV_MODEL_GRAY, 9},      {4, TOV_MODEL_GRAY, 9},
               {8, TOV_MODEL_PALETTE, 9},   {1, TOV_MODEL_PALETTE, 9},   {24, TOV_MODEL_TRUECOLOR, 9}};
  for (const auto& c : cases) {
    ImagePtr image = MakePicture(3, 3, c.bits, c.model);
    EXPECT_EQ(tif.desc().queryCompression(image.get(), COMPQUERY_OFFERED), c.offered);
    EXPECT_EQ(tif.desc().queryCompression(image.get(), COMPQUERY_DEFAULT), uint32_t{COMPRESSION_LZW});
    EXPECT_EQ(tif.desc().queryCompression(image.get(), 3), 0u);
  }
  ImagePtr odd = MakePicture(3, 3, 8, TOV_MODEL_GRAY);
  odd->model = 9;
  EXPECT_EQ(tif.desc().queryCompression(odd.get(), COMPQUERY_OFFERED), 0u);
}

}  // namespace
}  // namespace fmt_test
