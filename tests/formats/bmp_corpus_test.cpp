// The bitmap reader on the public test-suite files: good files decode to the pixels the
// independent decoders give, variants the module does not read and bad files are refused.
#include <algorithm>
#include <map>

#include "fmt/format.h"
#include "bmp_tools.h"
#include "harness.h"

namespace {

using namespace fmt_test;

const BoundModule& Bmp() {
  static const BoundModule module("ORVFBMP.so");
  return module;
}

fs::path Good(const std::string& name) { return CorpusDir() / "bmpsuite" / "g" / name; }
fs::path Bad(const std::string& name) { return CorpusDir() / "bmpsuite" / "b" / name; }

// Files of the good set that use what the module does not read, and the status each gets.
const std::map<std::string, int> kRefusedGood = {
    {"rgb16.bmp", FMT_ERR_DEPTH},          // 16 bits per pixel
    {"rgb16-565.bmp", FMT_ERR_DEPTH},      // 16 bits, bit fields
    {"rgb16-565pal.bmp", FMT_ERR_DEPTH},   // 16 bits, bit fields, palette
    {"rgb16bfdef.bmp", FMT_ERR_DEPTH},     // 16 bits, bit fields
    {"rgb32.bmp", FMT_ERR_DEPTH},          // 32 bits per pixel
    {"rgb32bf.bmp", FMT_ERR_DEPTH},        // 32 bits, bit fields
    {"rgb32bfdef.bmp", FMT_ERR_DEPTH},     // 32 bits, bit fields
};

TEST(BmpCorpusTest, GoodFilesMatchBothIndependentDecoders) {
  int read = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / "bmpsuite" / "g")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bmp" || kRefusedGood.count(name)) continue;
    SCOPED_TRACE(name);
    TovImage* image = nullptr;
    ASSERT_EQ(Bmp().LoadFile(entry.path(), &image), 0);
    ImagePtr owner(image);
    const Rgb ours = ImageToRgb(image);
    EXPECT_TRUE(ours == Netpbm(entry.path()));
    EXPECT_TRUE(ours == Magick(entry.path()));
    ++read;
  }
  EXPECT_EQ(read, 20);  // every good file but the refused ones above
}

TEST(BmpCorpusTest, GoodFilesOfUnreadVariantsAreRefused) {
  for (const auto& [name, status] : kRefusedGood) {
    TovImage* image = nullptr;
    EXPECT_EQ(Bmp().LoadFile(Good(name), &image), status) << name;
    EXPECT_EQ(image, nullptr);
  }
}

TEST(BmpCorpusTest, GoodFilesGetTheirModelCompressionAndResolution) {
  struct Case {
    const char* name;
    int32_t bits, model, compression, xres, yres;
  };
  const Case cases[] = {
      {"pal1.bmp", 1, TOV_MODEL_BW, COMPRESSION_NONE, 2835, 2835},
      {"pal1wb.bmp", 1, TOV_MODEL_PALETTE, COMPRESSION_NONE, 2835, 2835},  // white, black
      {"pal1bg.bmp", 1, TOV_MODEL_PALETTE, COMPRESSION_NONE, 2835, 2835},
      {"pal4.bmp", 4, TOV_MODEL_PALETTE, COMPRESSION_NONE, 2835, 2835},
      {"pal4rle.bmp", 4, TOV_MODEL_PALETTE, COMPRESSION_RLE, 2835, 2835},
      {"pal8rle.bmp", 8, TOV_MODEL_PALETTE, COMPRESSION_RLE, 2835, 2835},
      {"pal8os2.bmp", 8, TOV_MODEL_PALETTE, COMPRESSION_NONE, 0, 0},
      {"pal8nonsquare.bmp", 8, TOV_MODEL_PALETTE, COMPRESSION_NONE, 2835, 1417},
      {"pal8topdown.bmp", 8, TOV_MODEL_PALETTE, COMPRESSION_NONE, 2835, 2835},
      {"rgb24.bmp", 24, TOV_MODEL_TRUECOLOR, COMPRESSION_NONE, 2835, 2835},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TovImage* image = nullptr;
    ASSERT_EQ(Bmp().LoadFile(Good(c.name), &image), 0);
    ImagePtr owner(image);
    EXPECT_EQ(image->bitCount, c.bits);
    EXPECT_EQ(image->model, c.model);
    EXPECT_EQ(image->compression, c.compression);
    EXPECT_EQ(image->xResolution, c.xres);
    EXPECT_EQ(image->yResolution, c.yres);
    EXPECT_EQ(image->formatId, FORMAT_BMP);
  }
}

// Each bad file, the status it gets and why.
const std::map<std::string, int> kBad = {
    {"badbitcount.bmp", FMT_ERR_DEPTH},        // 30000 bits per pixel
    {"badheadersize.bmp", FMT_ERR_STRUCTURE},  // a 66-byte information header: no such form
    {"badpalettesize.bmp", FMT_ERR_STRUCTURE}, // more colours used than the file could hold
    {"badplanes.bmp", FMT_ERR_DEPTH},          // 30000 planes
    {"badrle.bmp", FMT_ERR_DATA},              // RLE8 runs past the row
    {"badrlebis.bmp", FMT_ERR_DATA},           // RLE8 delta past the row
    {"badrleter.bmp", FMT_ERR_DATA},           // RLE8 delta past the row, moving up
    {"badrle4.bmp", FMT_ERR_DATA},             // RLE4 runs past the row
    {"badrle4bis.bmp", FMT_ERR_DATA},          // RLE4 delta past the row
    {"badrle4ter.bmp", FMT_ERR_DATA},          // RLE4 delta past the row, moving up
    {"badwidth.bmp", TOV_ERR_INVALID},         // negative width
    {"pal8badindex.bmp", FMT_ERR_DATA},        // pixels index past the 101-entry palette
    {"reallybig.bmp", FMT_ERR_READ},           // 3000000 x 2000000 in a 24 KB file
    {"rgb16-880.bmp", FMT_ERR_DEPTH},          // 16 bits, bit fields
    {"rletopdown.bmp", FMT_ERR_STRUCTURE},     // run-length data cannot be stored top row first
    {"shortfile.bmp", FMT_ERR_READ},           // cut inside the pixel rows
};

// Complete files whose only oddity is a field the reader does not trust: an extreme density
// (pixels per metre), or an image or file size far beyond the file. Loaded as the independent
// decoders load them; ImageMagick refuses the wrong file size.
struct LoadedBad {
  const char* name;
  bool magick;
};
const LoadedBad kLoadedBad[] = {
    {"baddens1.bmp", true}, {"baddens2.bmp", true}, {"badbitssize.bmp", true}, {"badfilesize.bmp", false}};

TEST(BmpCorpusTest, BadFilesAreRefusedWithTheirStatus) {
  size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / "bmpsuite" / "b")) {
    const std::string name = entry.path().filename().string();
    if (std::any_of(std::begin(kLoadedBad), std::end(kLoadedBad), [&](const LoadedBad& b) { return name == b.name; }))
      continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(kBad.count(name)) << "a bad file without an expected status";
    TovImage* image = nullptr;
    EXPECT_EQ(Bmp().LoadFile(entry.path(), &image), kBad.at(name));
    EXPECT_EQ(image, nullptr);
    // The same bytes from memory, where the length is known only through the stream too.
    image = nullptr;
    EXPECT_EQ(Bmp().LoadBytes(ReadFile(entry.path()), &image), kBad.at(name));
    EXPECT_EQ(image, nullptr);
    ++seen;
  }
  EXPECT_EQ(seen, kBad.size());
}

TEST(BmpCorpusTest, UntrustedFieldsLoadAsTheDecodersShowThem) {
  for (const LoadedBad& b : kLoadedBad) {
    SCOPED_TRACE(b.name);
    TovImage* image = nullptr;
    ASSERT_EQ(Bmp().LoadFile(Bad(b.name), &image), 0);
    ImagePtr owner(image);
    EXPECT_TRUE(ImageToRgb(image) == Netpbm(Bad(b.name)));
    if (b.magick) {
      EXPECT_TRUE(ImageToRgb(image) == Magick(Bad(b.name)));
    }
  }
}

}  // namespace
