// The PCX module on hand-made files: variants no tool writes, line-end and short-line cases,
// broken headers and data, progress, and the bytes the writer produces.
#include <unistd.h>

#include <cstring>
#include <functional>

#include "pcx_tga_fixtures.h"

namespace fmt_test {
namespace {

const BoundModule& Pcx() {
  static BoundModule m("ORVFPCX.so");
  return m;
}

// The bytes as run-length code with no runs: bytes with both top bits set need a run of one.
std::vector<uint8_t> Literal(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (uint8_t b : bytes) {
    // A byte of 0xC0 or more would be read as a run count in its low six bits. So 0xC5 becomes
    // 0xC1 0xC5, while 0x7F stands for itself.
    if (b >= 0xC0) out.push_back(0xC1);
    out.push_back(b);
  }
  return out;
}

// Describes a file by its fields; the defaults give a 4 x 2 picture of 8 bits. Nothing is checked,
// so a test can build a broken header by setting a field. An 8-bit file also needs pixel data and
// a palette trailer before it loads.
struct PcxFile {
  int bits = 8, planes = 1, width = 4, height = 2;
  int bpl = -1;  // -1: what the width needs
  int encoding = 1;
  int xmin = 0, ymin = 0;
  int dpi = 0;
  // Must stay at 48 bytes: Bytes() copies it to offsets 16 to 63, and a longer one would run into
  // the fields behind it.
  std::vector<uint8_t> palette16 = std::vector<uint8_t>(48, 0);  // red, green, blue
  std::vector<uint8_t> data;                                     // the encoded pixel data
  std::vector<uint8_t> trailer;

  // Counts one plane only, rounded up to whole bytes: 17 pixels of 1 bit need 3, 3 pixels of 16
  // bits need 6. The header and the run lengths in the tests both use this value.
  int Bpl() const { return bpl >= 0 ? bpl : (width * bits + 7) / 8; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = static_cast<uint8_t>(encoding);
    b[3] = static_cast<uint8_t>(bits);
    Put16(b, 4, xmin);
    Put16(b, 6, ymin);
    // The header holds the last column and row, not the size: xmin 100 and width 4 give 103. A
    // height of 65536 therefore still fits, as 65535.
    Put16(b, 8, xmin + width - 1);
    Put16(b, 10, ymin + height - 1);
    Put16(b, 12, dpi);
    Put16(b, 14, dpi);
    std::copy(palette16.begin(), palette16.end(), b.begin() + 16);
    b[65] = static_cast<uint8_t>(planes);
    Put16(b, 66, Bpl());
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
  }
};

std::vector<uint8_t> GreyRamp16() {
  std::vector<uint8_t> p;
  // Steps of 17 spread 16 levels over the full range, 0, 17, 34 up to 255, with red, green and
  // blue equal.
  for (int i = 0; i < 16; ++i) p.insert(p.end(), 3, static_cast<uint8_t>(i * 17));
  return p;
}

// Builds 769 bytes: the mark 0x0C and 256 colours. With identity, entry i is the grey level i;
// without it the entries are coloured, entry 3 being 3, 252, 1, so the palette cannot pass for a
// grey ramp.
std::vector<uint8_t> Trailer(bool identity) {
  std::vector<uint8_t> t{0x0C};
  for (int i = 0; i < 256; ++i) {
    t.push_back(static_cast<uint8_t>(i));
    t.push_back(static_cast<uint8_t>(identity ? i : 255 - i));
    t.push_back(static_cast<uint8_t>(identity ? i : i / 2));
  }
  return t;
}

ImagePtr Load(const std::vector<uint8_t>& bytes, int expectRc = 0, TovProgress* progress = nullptr) {
  return LoadExpecting(Pcx(), bytes, expectRc, progress);
}

TEST(PcxRead, SixteenBitPixelsAreFiveFiveFive) {
  PcxFile f;
  f.bits = 16;
  f.width = 3;
  // Top line: white, pure blue, pure green; bottom line: pure red, top bit only, 0x1234.
  f.data = Literal({0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x00, 0x80, 0x34, 0x12});
  ImagePtr img = Load(f.Bytes());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->bitCount, 24);
  EXPECT_EQ(img->model, TOV_MODEL_TRUECOLOR);
  const uint32_t v = 0x1234;
  // Each five-bit field moves to the top of its byte and the low three bits stay 0. For 0x1234
  // blue is 0xA0, green 0x88 and red 0x20, giving 0x2088A0.
  const int32_t expect1234 = static_cast<int32_t>(((v << 3) & 0xF8) | (((v >> 2) & 0xF8) << 8) | (((v >> 7) & 0xF8) << 16));
  // Row 1 is the top line: the file stores lines from the top, the image counts its rows from the
  // bottom. White comes out as 0xF8, not 0xFF, since the low bits are not filled.
  EXPECT_EQ(PixelAt(img.get(), 0, 1), 0xF8F8F8);
  EXPECT_EQ(PixelAt(img.get(), 1, 1), 0x0000F8);  // blue
  EXPECT_EQ(PixelAt(img.get(), 2, 1), 0x00F800);  // green
  EXPECT_EQ(PixelAt(img.get(), 0, 0), 0xF80000);  // red
  // The pixel 0x8000 is black because its top bit belongs to no colour.
  EXPECT_EQ(PixelAt(img.get(), 1, 0), 0);
  EXPECT_EQ(PixelAt(img.get(), 2, 0), expect1234);
}

// Lines longer than the width needs (writers pad them to even lengths) are cut at the width.
TEST(PcxRead, PaddedLinesKeepOnlyTheWidth) {
  {
    PcxFile f;
    // Each plane line has 4 bytes for 3 pixels, and 0xEE marks the spare one. The planes hold 1 2
    // 3, 4 5 6 and 7 8 9, so the first pixel is 1, 4, 7; an 0xEE in the result would mean that
    // padding was taken for a pixel.
    f.planes = 3, f.width = 3, f.height = 1, f.bpl = 4;
    f.data = Literal({1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE});
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(ImageToRgb(img.get()).pixels, (std::vector<uint8_t>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  }
  {
    PcxFile f;
    f.bits = 1, f.planes = 4, f.width = 6, f.height = 1, f.bpl = 2;
    // The first plane gives bit 0 of the index and the third gives bit 2. 0xFC sets bit 0 in all
    // six pixels, 0xA8 sets bit 2 in every other one: 5 1 5 1 5 1, packed as 0x51 three times. The
    // 0xFF bytes are padding and must not reach the fourth byte of the row.
    f.data = Literal({0xFC, 0xFF, 0x00, 0xFF, 0xA8, 0xFF, 0x00, 0xFF});
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    const uint8_t* row = TovGetRowAddress(img.get(), 0);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{0x51, 0x51, 0x51, 0}));
  }
}

TEST(PcxRead, RunsAcrossLineEndsCarryOnInPlanesAndAreCutInOnePlane) {
  {
    // 1 x 4: one run of 8 fills both lines' four planes.
    PcxFile f;
    f.bits = 1, f.planes = 4, f.width = 8, f.height = 2;
    // 0xC8 is a run of 8, which is 2 lines of 4 planes with one byte each. With all four plane
    // bits set, each pixel has index 15.
    f.data = {0xC8, 0xFF};
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(img.get(), x, y), 15) << x << "," << y;
  }
  {
    // 8 x 1: a run of 6 in a 4-byte line loses its last two bytes.
    PcxFile f;
    f.width = 4, f.height = 2;
    // The first line takes four of the six nines and drops the rest, so the second line starts
    // afresh with 1. If the rest carried over, row 0 would begin 9, 9, 1, 2.
    f.data = {0xC6, 9, 1, 2, 3, 4};
    f.trailer = Trailer(false);
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(PixelAt(img.get(), x, 1), 9);
      EXPECT_EQ(PixelAt(img.get(), x, 0), x + 1);
    }
  }
}

TEST(PcxRead, GreyPalettesMakeGreyImagesButOneBitStaysBlackAndWhite) {
  struct Case {
    int bits, planes;
    bool rampInHeader;
    std::vector<uint8_t> trailer;
    int32_t model;
  };
  // For 8 bits the trailer alone decides: a colour trailer gives a palette image even with a grey
  // ramp in the header. A 1-bit file in one plane stays black and white whatever the ramp.
  const Case cases[] = {
      {1, 4, true, {}, TOV_MODEL_GRAY},          {1, 4, false, {}, TOV_MODEL_PALETTE},
      {4, 1, true, {}, TOV_MODEL_GRAY},          {1, 1, true, {}, TOV_MODEL_BW},
      {8, 1, false, Trailer(true), TOV_MODEL_GRAY}, {8, 1, true, Trailer(false), TOV_MODEL_PALETTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "x" << c.planes);
    PcxFile f;
    f.bits = c.bits, f.planes = c.planes, f.width = 8, f.height = 1;
    // A colour palette for the cases without a ramp; the largest value is 47 * 5 + 1 = 236, so no
    // byte wraps around.
    for (int i = 0; i < 48; ++i) f.palette16[i] = static_cast<uint8_t>(i * 5 + 1);
    if (c.rampInHeader) f.palette16 = GreyRamp16();
    // One run fills the whole line in all planes: 4 bytes for 1 x 4 and for 4 x 1, 1 byte for 1 x
    // 1, 8 bytes for 8 x 1.
    f.data = {static_cast<uint8_t>(0xC0 | (f.Bpl() * c.planes)), 0x35};
    f.trailer = c.trailer;
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->model, c.model);
    if (c.model == TOV_MODEL_PALETTE) {
      // Entry 3 of the trailer has green 252. Entry 1 of the header palette starts at byte 3, so
      // its red is 16.
      EXPECT_EQ(c.bits == 8 ? img->palette[3].green : img->palette[1].red, c.bits == 8 ? 255 - 3 : 3 * 5 + 1);
    }
  }
}

TEST(PcxRead, EightBitsNeedTheirPaletteTrailerButTwentyFourDoNot) {
  PcxFile f;
  f.data = Literal({1, 2, 3, 4, 5, 6, 7, 8});
  // Three broken trailers follow: a wrong mark, none at all, and the right mark with only 499 of
  // the 768 palette bytes.
  f.trailer = {0x0B};
  Load(f.Bytes(), FMT_ERR_STRUCTURE);
  f.trailer = {};
  Load(f.Bytes(), FMT_ERR_STRUCTURE);
  f.trailer = Trailer(false);
  f.trailer.resize(500);  // mark present, palette cut short
  Load(f.Bytes(), FMT_ERR_STRUCTURE);

  // The same object becomes a 2 x 2 picture in 3 planes, 12 bytes of data. Its colours are in the
  // pixels, so the wrong mark behind them does no harm.
  f.planes = 3, f.width = 2;
  f.data = Literal({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  f.trailer = {0x0B};
  EXPECT_TRUE(Load(f.Bytes()));
}

TEST(PcxRead, ResolutionIsDotsPerInchInPixelsPerMetre) {
  PcxFile f;
  f.dpi = 300;
  f.data = Literal(std::vector<uint8_t>(8, 1));
  f.trailer = Trailer(false);
  ImagePtr img = Load(f.Bytes());
  ASSERT_TRUE(img);
  // An inch is 0.0254 m, so dots per inch are multiplied by 10000 / 254; adding 127, half the
  // divisor, rounds to nearest. 300 gives 11811.
  EXPECT_EQ(img->xResolution, (300 * 10000 + 127) / 254);
  EXPECT_EQ(img->yResolution, img->xResolution);
}

TEST(PcxRead, OffsetOriginGivesTheSameSize) {
  PcxFile f;
  // The header now spans columns 100 to 103 and rows 7 to 8, so the size must come from the
  // differences plus one, not from the last column and row.
  f.xmin = 100, f.ymin = 7;
  f.data = Literal(std::vector<uint8_t>(8, 1));
  f.trailer = Trailer(false);
  ImagePtr img = Load(f.Bytes());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 4);
  EXPECT_EQ(img->height, 2);
}

TEST(PcxRead, BrokenFilesGetAClearStatus) {
  struct Case {
    const char* what;
    // Edits the fields before the bytes are built, so values derived from them follow; cut edits
    // the finished bytes. Either may be null and is then skipped.
    std::function<void(PcxFile&)> change;
    std::function<void(std::vector<uint8_t>&)> cut;
    int rc;
  };
  // Each row breaks one thing in a valid 4 x 2 file of 8 bits, and the status tells which check
  // caught it. The negative width sets its own bpl, as the formula would give a negative one. The
  // run cut short drops the trailer, whose first byte would otherwise serve as the missing value.
  // The planar run repeats 63 times where the picture holds only 24 bytes.
  const Case cases[] = {
      {"not a PCX file", nullptr, [](auto& b) { b[0] = 0x0B; }, TOV_ERR_NOTFORMAT},
      {"encoding 0", [](PcxFile& f) { f.encoding = 0; }, nullptr, FMT_ERR_DEPTH},
      {"1 bit x 2 planes", [](PcxFile& f) { f.bits = 1, f.planes = 2; }, nullptr, FMT_ERR_DEPTH},
      {"8 bits x 4 planes", [](PcxFile& f) { f.planes = 4; }, nullptr, FMT_ERR_DEPTH},
      {"4 bits x 4 planes", [](PcxFile& f) { f.bits = 4, f.planes = 4; }, nullptr, FMT_ERR_DEPTH},
      {"2 bits: no such image", [](PcxFile& f) { f.bits = 2; }, nullptr, TOV_ERR_INVALID},
      {"xmax below xmin", [](PcxFile& f) { f.xmin = 10, f.width = -3, f.bpl = 4; }, nullptr, TOV_ERR_INVALID},
      {"no bytes per line", [](PcxFile& f) { f.bpl = 0; }, nullptr, FMT_ERR_STRUCTURE},
      {"lines short of the width, 8 bits", [](PcxFile& f) { f.bpl = 3; }, nullptr, FMT_ERR_STRUCTURE},
      {"lines short of the width, 16 bits", [](PcxFile& f) { f.bits = 16, f.width = 3, f.bpl = 5; }, nullptr,
       FMT_ERR_STRUCTURE},
      {"lines short of the width, 3 planes", [](PcxFile& f) { f.planes = 3, f.bpl = 2; }, nullptr,
       FMT_ERR_STRUCTURE},
      {"lines short of the width, 4 planes", [](PcxFile& f) { f.bits = 1, f.planes = 4, f.width = 17, f.bpl = 2; },
       nullptr, FMT_ERR_STRUCTURE},
      {"header cut short", nullptr, [](auto& b) { b.resize(100); }, FMT_ERR_READ},
      {"data cut short", nullptr, [](auto& b) { b.resize(128 + 5); }, FMT_ERR_DATA},
      {"run cut short", [](PcxFile& f) { f.data = {1, 2, 3, 4, 5, 6, 7, 0xC1}; f.trailer = {}; }, nullptr,
       FMT_ERR_DATA},
      {"planar run past the picture", [](PcxFile& f) { f.planes = 3, f.data = {0xFF, 1}; }, nullptr,
       FMT_ERR_DATA},
      {"huge picture in a small file", [](PcxFile& f) { f.width = 20000, f.height = 20000; }, nullptr,
       FMT_ERR_DATA},
      {"largest header, 3 planes", [](PcxFile& f) { f.width = 65535, f.height = 65536, f.planes = 3; }, nullptr,
       FMT_ERR_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcxFile f;
    f.data = Literal({1, 2, 3, 4, 5, 6, 7, 8});
    f.trailer = Trailer(false);
    if (c.change) c.change(f);
    std::vector<uint8_t> bytes = f.Bytes();
    if (c.cut) c.cut(bytes);
    Load(bytes, c.rc);
  }
}

TEST(PcxRead, ReportsRowsAndStopsWhenCancelled) {
  PcxFile f;
  f.height = 5;
  f.data = Literal(std::vector<uint8_t>(20, 3));
  f.trailer = Trailer(false);
  {
    ProgressLog log;
    ASSERT_TRUE(Load(f.Bytes(), 0, &log.record));
    // One report for each of the five rows, then the closing 0 of 0.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
  {
    ProgressLog log;
    log.cancelAt = 2;
    Load(f.Bytes(), TOV_ERR_CANCELLED, &log.record);
    // The answer to the second report stops the load: no third row is reported, yet the closing 0
    // of 0 still comes.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 5}, {2, 5}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
}

TEST(PcxRead, PlanarDecodingPrintsItsDiagnostics) {
  PcxFile f;
  f.planes = 3, f.width = 2;
  f.data = Literal(std::vector<uint8_t>(12, 1));
  // Capturing redirects the process's standard output itself, so text printed inside the loaded
  // module is caught too.
  testing::internal::CaptureStdout();
  Load(f.Bytes());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("READPCX : allocating "), std::string::npos) << out;
  // The offset is the size of the decoded data: 2 bytes per line, 3 planes, 2 lines.
  EXPECT_NE(out.find("READPCX : last offset in pcx_decode : 12\n"), std::string::npos) << out;
}

// The encoded data of a saved one-row 8-bit image.
std::vector<uint8_t> SavedData(const std::vector<uint8_t>& row) {
  ImagePtr img = MakePicture(static_cast<int>(row.size()), 1, 8, TOV_MODEL_PALETTE);
  std::copy(row.begin(), row.end(), TovGetRowAddress(img.get(), 0));
  std::vector<uint8_t> out;
  EXPECT_EQ(Pcx().SaveBytes(img.get(), out), 0);
  EXPECT_EQ(out.size() >= 128 + 769, true);
  // Cuts off the 128-byte header and the 769-byte trailer (mark and 256 colours), leaving just the
  // run-length code.
  return {out.begin() + 128, out.end() - 769};
}

TEST(PcxWrite, RunLengthCode) {
  // A single byte with both top bits set needs a run of one; a single lower byte is written as it
  // is, and two equal bytes already make a run.
  EXPECT_EQ(SavedData({0xC5}), (std::vector<uint8_t>{0xC1, 0xC5}));
  EXPECT_EQ(SavedData({0x20, 0x20, 0x20, 0x20}), (std::vector<uint8_t>{0xC4, 0x20}));
  EXPECT_EQ(SavedData({1, 2, 2, 0xC0}), (std::vector<uint8_t>{1, 0xC2, 2, 0xC1, 0xC0}));
  std::vector<uint8_t> seventy(70, 7);
  // A count has six bits, so a run ends at 63: 70 sevens become 63 (0xFF) and 7 (0xC7).
  EXPECT_EQ(SavedData(seventy), (std::vector<uint8_t>{0xFF, 7, 0xC7, 7}));
}

TEST(PcxWrite, HeaderOfEachDepth) {
  struct Case {
    int bits;
    int32_t model;
    int width;
    int fileBits, planes, bpl;
  };
  // A 4-bit image is written as four 1-bit planes and a 24-bit one as three 8-bit planes. Bytes
  // per line are for one plane and are not padded to even: 17 pixels of 8 bits stay 17.
  const Case cases[] = {
      {1, TOV_MODEL_BW, 17, 1, 1, 3},       {4, TOV_MODEL_PALETTE, 17, 1, 4, 3},
      {8, TOV_MODEL_PALETTE, 17, 8, 1, 17}, {24, TOV_MODEL_TRUECOLOR, 3, 8, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ImagePtr img = MakePicture(c.width, 2, c.bits, c.model);
    // In dots per inch these are 299.9994 and 99.9998, so the expected 300 and 100 need rounding;
    // cutting off the fraction would give 299 and 99.
    TovSetAttr(img.get(), TOV_ATTR_XRES, 11811);
    TovSetAttr(img.get(), TOV_ATTR_YRES, 3937);
    std::vector<uint8_t> out;
    ASSERT_EQ(Pcx().SaveBytes(img.get(), out), 0);
    ASSERT_GE(out.size(), 128u);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], c.fileBits);
    EXPECT_EQ(out[65], c.planes);
    EXPECT_EQ(out[66] | out[67] << 8, c.bpl);
    EXPECT_EQ(out[68] | out[69] << 8, 2);
    EXPECT_EQ(out[8] | out[9] << 8, c.width - 1);
    EXPECT_EQ(out[10] | out[11] << 8, 1);
    EXPECT_EQ(out[12] | out[13] << 8, 300);
    EXPECT_EQ(out[14] | out[15] << 8, 100);
    // Header palette: the image's first entries, then white.
    const int used = c.bits == 24 ? 0 : std::min(1 << c.bits, 16);
    // Black and white fills 2 entries, 4 bits all 16, 8 bits the first 16 of its 256, and true
    // colour none.
    for (int i = 0; i < 16; ++i) {
      const uint8_t* e = &out[16 + 3 * i];
      if (i < used) {
        EXPECT_EQ(e[0], img->palette[i].red);
        EXPECT_EQ(e[1], img->palette[i].green);
        EXPECT_EQ(e[2], img->palette[i].blue);
      } else {
        // The three bytes joined by AND give 255 only if each of them is 255.
        EXPECT_EQ(e[0] & e[1] & e[2], 255) << i;
      }
    }
    if (c.bits == 8) {
      ASSERT_GE(out.size(), 128u + 769);
      // The trailer is found from the end, since the length of the coded data varies. Colour n
      // starts at t + 1 + 3n, after the mark.
      const size_t t = out.size() - 769;
      EXPECT_EQ(out[t], 0x0C);
      EXPECT_EQ(out[t + 1 + 3 * 200], img->palette[200].red);
      EXPECT_EQ(out[t + 3 + 3 * 200], img->palette[200].blue);
    }
  }
}

// Files far larger than the reader's buffer, in several widths so that runs, escapes and
// literal stretches meet the buffer's end at every offset.
TEST(PcxRoundTrip, LargeFilesCrossTheReadBufferAtAnyPoint) {
  for (int width : {997, 1000, 1003, 1031}) {
    SCOPED_TRACE(width);
    ImagePtr img = MakePicture(width, 260, 8, TOV_MODEL_PALETTE, static_cast<uint32_t>(width));
    // Every fifth row bright (escaped bytes), every seventh in runs.
    for (int y = 0; y < 260; y += 5)
      for (int x = 0; x < width; ++x) TovGetRowAddress(img.get(), y)[x] |= 0xC0;
    // Runs after the bright rows, so a row in both series, such as 10, ends up as runs. At width
    // 997 such a row is 15 runs of 63 and one of 52.
    for (int y = 3; y < 260; y += 7) std::fill_n(TovGetRowAddress(img.get(), y), width, uint8_t{0xC7});
    std::vector<uint8_t> bytes;
    ASSERT_EQ(Pcx().SaveBytes(img.get(), bytes), 0);
    // Makes sure the file spans more than three blocks of 64 KB; a smaller one would not test the
    // crossings.
    ASSERT_GT(bytes.size(), 3u << 16);
    ImagePtr back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::equal(TovGetRowAddress(img.get(), 0), TovGetRowAddress(img.get(), 0) + img->pixelBytes,
                           TovGetRowAddress(back.get(), 0)));
  }
}

// An escaped byte whose code straddles the end of the reader's first block (file offsets 65535
// and 65536), after literal stretches of every alignment.
TEST(PcxRead, CodeAcrossTheReadBlockEnd) {
  constexpr size_t kBlock = 1 << 16;
  for (int shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    PcxFile f;
    // Two lines of 40000 pixels, so the block end falls inside the second line and no line end is
    // near it.
    f.width = 40000, f.height = 2;
    std::vector<uint8_t> expected;
    for (int k = 0; k < shift; ++k) f.data.insert(f.data.end(), {0xC1, 0x05}), expected.push_back(5);
    while (128 + f.data.size() < kBlock - 1) f.data.push_back(1), expected.push_back(1);
    // The filling stopped at file offset 65535, header included, so 0xC1 is the last byte of the
    // first block and its value 0xC7 the first byte of the next.
    f.data.insert(f.data.end(), {0xC1, 0xC7});
    expected.push_back(0xC7);
    while (expected.size() < 80000) f.data.push_back(2), expected.push_back(2);
    f.trailer = Trailer(false);
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    // The first line of the file is row 1, so row 1 is read before row 0 to get the pixels in file
    // order.
    std::vector<uint8_t> got(TovGetRowAddress(img.get(), 1), TovGetRowAddress(img.get(), 1) + 40000);
    got.insert(got.end(), TovGetRowAddress(img.get(), 0), TovGetRowAddress(img.get(), 0) + 40000);
    EXPECT_EQ(got, expected);
  }
}

TEST(PcxWrite, CancelAndWriteFailureAreReported) {
  ImagePtr img = MakePicture(40, 6, 8, TOV_MODEL_PALETTE);
  {
    ProgressLog log;
    // Saving can be cancelled like loading: the third report is the last one for a row, followed
    // by the closing 0 of 0.
    log.cancelAt = 3;
    std::vector<uint8_t> out;
    EXPECT_EQ(Pcx().SaveBytes(img.get(), out, &log.record), TOV_ERR_CANCELLED);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 6}, {2, 6}, {3, 6}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
  // On Linux this device accepts opening but fails writes as if the disk were full. Where it is
  // missing or not writable, the check is skipped.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Pcx().SaveFile(img.get(), "/dev/full"), FMT_ERR_WRITE);
  }
}

TEST(PcxModule, DescriptorProbeAndCompressionQuery) {
  const ModuleDescriptor& d = Pcx().desc();
  EXPECT_EQ(d.formatId, FORMAT_PCX);
  EXPECT_STREQ(d.extension, "PCX");
  EXPECT_STREQ(d.description, "Z-Soft PCX Format");
  EXPECT_EQ(d.kind, MODULE_KIND_FORMAT);
  EXPECT_EQ(d.options, nullptr);
  EXPECT_EQ(Pcx().Probe({0x0A, 5, 1}), 1);
  EXPECT_EQ(Pcx().Probe({0x0B, 5, 1}), 0);
  ImagePtr img = MakePicture(4, 4, 24, TOV_MODEL_TRUECOLOR);
  EXPECT_EQ(d.queryCompression(img.get(), COMPQUERY_OFFERED), COMPRESSION_RLE);
  EXPECT_EQ(d.queryCompression(img.get(), COMPQUERY_DEFAULT), COMPRESSION_RLE);
  // A query that is neither of the two named ones gets 0.
  EXPECT_EQ(d.queryCompression(img.get(), 3), 0u);
}

}  // namespace
}  // namespace fmt_test
