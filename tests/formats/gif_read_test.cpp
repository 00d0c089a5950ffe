// The GIF reader: files from netpbm and ImageMagick, hand-made code streams no tool writes, and
// bad or cut files.
#include <cstring>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "gif_fixture.h"
#include "harness.h"

namespace {

using namespace fmt_test;
namespace gf = gif_fixture;

// The module is bound on first use and shared by all the tests below.
const BoundModule& Gif() {
  static BoundModule module("ORVFGIF.so");
  return module;
}

// The usual route for files built in memory: the result carries the status in rc and the picture
// in image. Files that tools write to disk go through Gif().LoadFile instead.
Loaded Load(const std::vector<uint8_t>& bytes, TovProgress* progress = nullptr) {
  return LoadFrom(Gif(), bytes, progress);
}

// What giftopnm makes of a GIF: the independent decode every hand-made fixture must also pass.
Rgb Giftopnm(const TempDir& dir, const std::vector<uint8_t>& gif) {
  // The same name is overwritten on every call, so a loop can reuse one directory, but an earlier
  // input does not survive.
  WriteFile(dir / "in.gif", gif);
  Rgb rgb;
  // A tool failure is recorded here without leaving the function, so the caller still gets a
  // picture to compare, though perhaps an empty one.
  EXPECT_TRUE(ToolToRgb("giftopnm " + (dir / "in.gif").string() + " 2>/dev/null", rgb));
  return rgb;
}

TEST(GifModule, DescriptorProbeAndCompressionQuery) {
  const ModuleDescriptor& d = Gif().desc();
  EXPECT_EQ(d.formatId, FORMAT_GIF);
  EXPECT_STREQ(d.extension, "GIF");
  EXPECT_STREQ(d.description, "Graphics Interchange Format");
  EXPECT_EQ(d.options, nullptr);

  EXPECT_EQ(Gif().Probe({'G', 'I', 'F', '8', '9', 'a'}), 1);
  // Three bytes are enough for a yes, so the probe does not depend on the version that follows
  // them.
  EXPECT_EQ(Gif().Probe({'G', 'I', 'F'}), 1);
  EXPECT_EQ(Gif().Probe({'G', 'I', 'X', '8'}), 0);
  EXPECT_EQ(Gif().Probe({'P', '5', '\n'}), 0);

  // GIF pixels are palette indices of at most 8 bits, so the three shallow images get an offer and
  // the 24-bit one gets 0.
  for (auto [bits, model, offered] : {std::tuple{1, TOV_MODEL_BW, 8u}, {4, TOV_MODEL_PALETTE, 8u},
                                      {8, TOV_MODEL_GRAY, 8u}, {24, TOV_MODEL_TRUECOLOR, 0u}}) {
    TovImage* raw = nullptr;
    ASSERT_EQ(TovCreateImage(&raw, 2, 2, bits, 0, 0, model), 0);
    ImagePtr image(raw);
    EXPECT_EQ(d.queryCompression(raw, COMPQUERY_OFFERED), offered) << bits;
    EXPECT_EQ(d.queryCompression(raw, COMPQUERY_DEFAULT), offered) << bits;
    EXPECT_EQ(d.queryCompression(raw, 3), 0u);
  }
}

// Files the tools write, read back as giftopnm decodes them.
TEST(GifRead, ToolFilesLoadAsGiftopnmDecodesThem) {
  struct Case {
    const char* command;  // {in} is a P6 file, {out} the GIF
    int width, height, colours;
    int bits;  // the image's depth, 0 when the tool chooses the file's
  };
  // Two colours other than black and white make a 4-bit image.
  const Case cases[] = {
      {"ppmtogif {in} > {out}", 61, 37, 2, 4},
      {"ppmtogif {in} > {out}", 61, 37, 16, 4},
      {"ppmtogif {in} > {out}", 300, 200, 256, 8},
      {"ppmtogif -interlace {in} > {out}", 61, 37, 16, 4},
      {"ppmtogif -interlace {in} > {out}", 300, 203, 256, 8},
      {"pamtogif -nolzw {in} > {out}", 300, 200, 256, 8},
      {"pamtogif -nolzw {in} > {out}", 45, 33, 2, 4},
      {"/usr/bin/convert {in} GIF87:{out}", 61, 37, 16, 0},
      {"/usr/bin/convert {in} GIF87:{out}", 300, 200, 256, 0},
      {"/usr/bin/convert {in} -comment hello -interlace GIF GIF:{out}", 300, 200, 256, 0},
      {"/usr/bin/convert {in} -interlace GIF GIF:{out}", 7, 3, 4, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.colours));
    // Table(2) gives {0, 0, 255} and {255, 37, 0}, neither black nor white, which is why the
    // two-colour netpbm files are expected at 4 bits.
    const auto table = gf::Table(static_cast<size_t>(c.colours));
    // The width doubles as the seed, so the noise differs between pictures of different widths.
    const auto indices = gf::Picture(c.width, c.height, c.colours, static_cast<uint32_t>(c.width));
    WriteFile(dir / "in.ppm", gf::Ppm(gf::ExpectedRgb(c.width, c.height, indices, table)));
    std::string cmd = c.command;
    // The 4 and 5 are the lengths of the placeholders themselves. Each command must contain both,
    // since replace throws when find returns npos.
    cmd.replace(cmd.find("{in}"), 4, (dir / "in.ppm").string());
    cmd.replace(cmd.find("{out}"), 5, (dir / "out.gif").string());
    ASSERT_TRUE(fmt_test::Run(cmd + " 2>/dev/null"));

    TovImage* raw = nullptr;
    ASSERT_EQ(Gif().LoadFile(dir / "out.gif", &raw), 0);
    ImagePtr image(raw);
    Rgb tool;
    ASSERT_TRUE(ToolToRgb("giftopnm " + (dir / "out.gif").string() + " 2>/dev/null", tool));
    // This holds for every row of the table: whatever colours the tool chose, the module and
    // giftopnm must see the same ones.
    EXPECT_EQ(ImageToRgb(raw), tool);
    // netpbm keeps the colours exactly; ImageMagick may choose its own.
    if (c.bits) {
      EXPECT_EQ(ImageToRgb(raw), gf::ExpectedRgb(c.width, c.height, indices, table));
      EXPECT_EQ(raw->bitCount, c.bits);
    }
    // The model follows from the depth alone, so it can be checked even where the tool chose the
    // depth.
    EXPECT_EQ(raw->model, raw->bitCount == 1 ? TOV_MODEL_BW : TOV_MODEL_PALETTE);
    EXPECT_EQ(raw->formatId, FORMAT_GIF);
    EXPECT_EQ(raw->compression, static_cast<int32_t>(COMPRESSION_LZW));
  }
}

// Code streams no tool writes: every one decodes to its picture, here and in giftopnm.
TEST(GifRead, HandMadeCodeStreamsDecodeExactly) {
  struct Case {
    const char* name;
    int width, height, colours, minCodeSize;
    size_t subBlock;
    int clearEvery;
    bool deferredClear, endCode;
  };
  // With minimum code size 8 the first free code is 258 and the first data code after a clear adds
  // no entry. After 255 data codes the next free code is 258 + 254 = 512 and codes grow to 10
  // bits. A clear after 253 or 254 codes is therefore still 9 bits wide, and one after 255 codes
  // is already 10. With size 2 the same step comes after 3 codes, when 6 + 2 = 8. Size 11 starts
  // at 12 bits and never grows.
  const Case cases[] = {
      {"1-byte sub-blocks with 12-bit codes", 200, 150, 256, 8, 1, 0, false, true},
      {"7-byte sub-blocks", 120, 90, 256, 8, 7, 0, false, true},
      {"2-byte sub-blocks, 4-bit", 97, 61, 16, 4, 2, 0, false, true},
      {"a clear after every code", 40, 30, 256, 8, 255, 1, false, true},
      {"a clear after 2 codes", 40, 30, 4, 2, 255, 2, false, true},
      {"a clear just as the code size grows (253)", 90, 60, 256, 8, 255, 253, false, true},
      {"a clear just as the code size grows (254)", 90, 60, 256, 8, 255, 254, false, true},
      {"a clear just as the code size grows (255)", 90, 60, 256, 8, 255, 255, false, true},
      {"a clear at 3 codes with 2-bit codes", 33, 21, 4, 2, 255, 3, false, true},
      {"a clear at 5 codes with 2-bit codes", 33, 21, 4, 2, 255, 5, false, true},
      {"a full table kept without a clear", 300, 200, 256, 8, 255, 0, true, true},
      {"a full table kept, 1-byte sub-blocks", 200, 120, 256, 8, 1, 0, true, true},
      {"minimum code size 8 in a 1-bit image", 50, 20, 2, 8, 255, 0, false, true},
      {"minimum code size 2 in a 1-bit image", 50, 20, 2, 2, 255, 0, false, true},
      {"minimum code size 11 in an 8-bit image", 120, 80, 256, 11, 255, 0, false, true},
      {"minimum code size 3 in an 8-bit image", 64, 40, 8, 3, 255, 0, false, true},
      {"no end code", 61, 37, 256, 8, 255, 0, false, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gf::GifFile g;
    g.width = c.width;
    g.height = c.height;
    // The 8-colour case gets a 256-entry table so that the image is 8 bits deep while its codes
    // start from a minimum size of 3. Every other case has a table as large as its colour count.
    g.global = gf::Table(c.colours == 8 ? 256 : static_cast<size_t>(c.colours));
    g.pixels = gf::Picture(c.width, c.height, c.colours, 7);
    g.lzw.minCodeSize = c.minCodeSize;
    // Blocks of 1 byte make each code straddle at least two blocks, so the reader has to carry its
    // bit buffer across block boundaries.
    g.lzw.subBlock = c.subBlock;
    g.lzw.clearEvery = c.clearEvery;
    // With a deferred clear the table stays full at 4096 codes and the stream goes on with 12-bit
    // codes; the decoder must stop adding entries but keep using the old ones.
    g.lzw.deferredClear = c.deferredClear;
    g.lzw.endCode = c.endCode;
    const auto file = gf::Build(g);
    const Rgb expected = gf::ExpectedRgb(c.width, c.height, g.pixels, g.global);
    // giftopnm judges the hand-made stream first, so a mistake in the encoder is not taken for one
    // in the module.
    ASSERT_EQ(Giftopnm(dir, file), expected) << "the fixture itself is wrong";
    Loaded l = Load(file);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(ImageToRgb(l.image.get()), expected);
  }
}

TEST(GifRead, InterlacedRowsOfEveryShortHeightGoWhereTheyBelong) {
  TempDir dir;
  // The passes start at rows 0, 4, 2 and 1, so short images leave some of them empty: height 1
  // uses only the first, height 2 the first and last, height 3 skips the one starting at row 4,
  // and from height 5 on all four have rows.
  for (int height : {1, 2, 3, 4, 5, 8, 9, 10, 17}) {
    SCOPED_TRACE(height);
    gf::GifFile g;
    g.width = 5;
    g.height = height;
    g.global = gf::Table(256);
    g.interlaced = true;
    // Each row has its own index, 10 + y, and Table(256) has no repeated colour, so a row put in
    // the wrong place changes the picture.
    for (int y = 0; y < height; ++y) g.pixels.insert(g.pixels.end(), 5, static_cast<uint8_t>(10 + y));
    const auto file = gf::Build(g);
    const Rgb expected = gf::ExpectedRgb(5, height, g.pixels, g.global);
    ASSERT_EQ(Giftopnm(dir, file), expected);
    Loaded l = Load(file);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(ImageToRgb(l.image.get()), expected);
  }
}

TEST(GifRead, InterlacedTenRowsAreFilledInPassOrder) {
  gf::GifFile g;
  g.width = 3;
  g.height = 10;
  g.global = gf::Table(16);
  g.lzw.minCodeSize = 4;
  g.interlaced = true;
  // The rows go into the stream as given, without Build reordering them, so index k marks the k-th
  // row of the file. The test then depends on the order table below and not on InterlacedOrder.
  g.pixelsInFileOrder = true;
  for (int k = 0; k < 10; ++k) g.pixels.insert(g.pixels.end(), 3, static_cast<uint8_t>(k));
  Loaded l = Load(gf::Build(g));
  ASSERT_EQ(l.rc, 0);
  const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};  // picture rows in file order
  for (int k = 0; k < 10; ++k) {
    // Image rows are addressed from the bottom, so picture row y is at 9 - y. File row 1 belongs
    // to picture row 8 and is found at address 1.
    const uint8_t* row = TovGetRowAddress(l.image.get(), 9 - order[k]);
    // At 4 bits a byte holds two pixels, and both have index k: file row 9 gives 0x99.
    EXPECT_EQ(row[0], k << 4 | k) << "file row " << k;
  }
}

TEST(GifRead, Gif89ExtensionsBeforeTheImageAreSkipped) {
  gf::GifFile plain;
  plain.width = 40;
  plain.height = 30;
  plain.global = gf::Table(256);
  plain.pixels = gf::Picture(40, 30, 256);
  gf::GifFile extended = plain;
  extended.gif89 = true;
  // Build places these between the global table and the image descriptor. Each extension is an
  // introducer, a label and sub-blocks ended by a 0 length, so the comment's second block of 3
  // bytes checks that skipping goes on to that 0. The graphic control block marks index 3 as
  // transparent, which must not change the colours. The stray bytes are neither an extension, an
  // image nor a trailer.
  extended.before = {
      {0x21, 0xF9, 4, 0x05, 0x0A, 0x00, 0x03, 0},                                      // graphic control
      {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 3, 'a', 'b', 'c', 0},                     // comment
      {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},  // application
      {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0},            // plain text
      {0x00, 0x42},                                                                   // stray bytes
  };
  Loaded a = Load(gf::Build(plain));
  Loaded b = Load(gf::Build(extended));
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  // The two loads are compared with each other and the plain one with the known picture, so both
  // are tied to the same result.
  EXPECT_EQ(ImageToRgb(b.image.get()), ImageToRgb(a.image.get()));
  EXPECT_EQ(ImageToRgb(a.image.get()), gf::ExpectedRgb(40, 30, plain.pixels, plain.global));
}

TEST(GifRead, ColourTablesDecideDepthAndPalette) {
  // A local table of 4 over a global one of 16: a 4-bit image with the 4 local entries.
  gf::GifFile g;
  g.width = 9;
  g.height = 4;
  g.global = gf::Table(16);
  // The last blue is 254 and not 255, so this entry cannot be mistaken for a default white.
  g.local = {{{1, 2, 3}}, {{40, 50, 60}}, {{200, 100, 0}}, {{255, 255, 254}}};
  g.lzw.minCodeSize = 2;
  g.pixels = gf::Picture(9, 4, 4);
  Loaded l = Load(gf::Build(g));
  ASSERT_EQ(l.rc, 0);
  // Four entries would fit in 2 bits, but the image is stored at 4.
  EXPECT_EQ(l.image->bitCount, 4);
  EXPECT_EQ(l.image->model, TOV_MODEL_PALETTE);
  TovColor pal[4];
  ASSERT_EQ(TovGetPalette(l.image.get(), 0, 4, pal), 0);
  EXPECT_EQ(pal[1].red, 40);
  EXPECT_EQ(pal[1].blue, 60);
  EXPECT_EQ(pal[3].blue, 254);
  EXPECT_EQ(ImageToRgb(l.image.get()), gf::ExpectedRgb(9, 4, g.pixels, g.local));

  // No table at all: the image keeps the palette it was created with.
  for (auto [screenBits, bits] : {std::pair{7, 8}, {0, 1}, {2, 4}}) {
    // With no table, the depth comes from the size bits n of the screen flags, which stand for
    // 2^(n + 1) entries: 7 gives 256 and 8 bits, 0 gives 2 and 1 bit, 2 gives 8 and 4 bits.
    gf::GifFile bare;
    bare.width = 6;
    bare.height = 2;
    bare.screenBits = screenBits;
    bare.lzw.minCodeSize = 2;
    bare.pixels = {0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    Loaded n = Load(gf::Build(bare));
    ASSERT_EQ(n.rc, 0);
    EXPECT_EQ(n.image->bitCount, bits);
    // A new image of the same size, depth and model supplies the palette to expect, so the test
    // need not spell out the defaults.
    TovImage* fresh = nullptr;
    ASSERT_EQ(TovCreateImage(&fresh, 6, 2, bits, 0, 0, bits == 1 ? TOV_MODEL_BW : TOV_MODEL_PALETTE), 0);
    ImagePtr keep(fresh);
    EXPECT_EQ(std::memcmp(n.image->palette, fresh->palette, sizeof fresh->palette), 0) << bits;
  }
}

// A 1-bit image is shown in black and white, so only a table of black then white stays 1 bit.
TEST(GifRead, TwoColourTablesStayOneBitOnlyForBlackThenWhite) {
  struct Case {
    const char* name;
    std::vector<gf::Rgb3> table;
    int bits;
    int32_t model;
  };
  const Case cases[] = {
      {"black, white", {{{0, 0, 0}}, {{255, 255, 255}}}, 1, TOV_MODEL_BW},
      {"white, black", {{{255, 255, 255}}, {{0, 0, 0}}}, 4, TOV_MODEL_PALETTE},
      {"a colour and black", {{{0x33, 0x66, 0xCC}}, {{0, 0, 0}}}, 4, TOV_MODEL_PALETTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gf::GifFile g;
    g.width = 11;
    g.height = 5;
    g.global = c.table;
    // The smallest minimum code size the reader accepts is 2, so even two-colour images use it.
    g.lzw.minCodeSize = 2;
    g.pixels = gf::Picture(11, 5, 2);
    Loaded l = Load(gf::Build(g));
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(l.image->bitCount, c.bits);
    EXPECT_EQ(l.image->model, c.model);
    // The colours are compared as well as the depth: a white-then-black file kept at 1 bit would
    // come out inverted.
    EXPECT_EQ(ImageToRgb(l.image.get()), gf::ExpectedRgb(11, 5, g.pixels, g.global));
  }
  // The file ImageMagick writes for one colour with black made transparent.
  TempDir dir;
  // The single quotes keep the shell from taking the # as the start of a comment.
  ASSERT_TRUE(fmt_test::Run("/usr/bin/convert -size 8x8 xc:'#3366cc' -transparent black " + (dir / "one.gif").string() +
                            " 2>/dev/null"));
  TovImage* raw = nullptr;
  ASSERT_EQ(Gif().LoadFile(dir / "one.gif", &raw), 0);
  ImagePtr image(raw);
  EXPECT_EQ(raw->bitCount, 4);
  // Only colours are compared, so index 0 in a one-entry table is enough here, whatever index the
  // file itself uses for that colour.
  EXPECT_EQ(ImageToRgb(raw), gf::ExpectedRgb(8, 8, std::vector<uint8_t>(64, 0), {{{0x33, 0x66, 0xCC}}}));
}

TEST(GifRead, OnlyTheFirstImageIsRead) {
  gf::GifFile first;
  first.width = 12;
  first.height = 7;
  first.global = gf::Table(256);
  first.pixels = gf::Picture(12, 7, 256, 3);
  // Without the trailer another image can follow directly. The copy made for the second image
  // inherits this, so a trailer is added by hand at the very end.
  first.trailer = false;
  auto file = gf::Build(first);
  gf::GifFile second = first;
  second.pixels = gf::Picture(12, 7, 256, 99);
  auto more = gf::Build(second);
  // The second image: its descriptor onwards.
  const size_t at = 13 + 256 * 3;
  ASSERT_EQ(more[at], 0x2C);
  file.insert(file.end(), more.begin() + at, more.end());
  file.push_back(0x3B);
  Loaded l = Load(file);
  ASSERT_EQ(l.rc, 0);
  // The second picture has the same size and colours but another seed, so reading it instead, or
  // over the first, would show here.
  EXPECT_EQ(ImageToRgb(l.image.get()), gf::ExpectedRgb(12, 7, first.pixels, first.global));
}

// Data that the stream itself ends early (an end code or the terminating block) leave 0s.
TEST(GifRead, DataEndingBeforeThePictureLeavesZeros) {
  for (bool endCode : {true, false}) {
    gf::GifFile g;
    g.width = 20;
    g.height = 10;
    g.global = gf::Table(256);
    g.pixels = gf::Picture(20, 10, 256);
    for (auto& p : g.pixels) p = static_cast<uint8_t>(p | 1);  // no 0s of its own
    // 95 pixels are four full rows of 20 and 15 pixels of the fifth, so the data stops in the
    // middle of a row.
    g.lzw.stopAfter = 95;
    // Without an end code, only the zero-length block tells the reader that the data is over; both
    // endings must load with status 0.
    g.lzw.endCode = endCode;
    Loaded l = Load(gf::Build(g));
    ASSERT_EQ(l.rc, 0) << endCode;
    for (size_t i = 0; i < g.pixels.size(); ++i) {
      const int y = static_cast<int>(i / 20), x = static_cast<int>(i % 20);
      const uint8_t got = TovGetRowAddress(l.image.get(), 9 - y)[x];
      // Since no source index is 0, a 0 can only be a pixel the data did not reach; the first of
      // these is column 15 of picture row 4.
      ASSERT_EQ(got, i < 95 ? g.pixels[i] : 0) << "pixel " << i;
    }
  }
}

// Values the depth cannot hold (a minimum code size above the table's) are cut to the depth
// and leave their neighbours alone.
TEST(GifRead, PixelsBeyondTheDepthDoNotSpillIntoNeighbours) {
  gf::GifFile four;
  four.width = 4;
  four.height = 1;
  four.global = gf::Table(16);
  four.lzw.minCodeSize = 8;
  // Only the low 4 bits may be kept: 0x1F, 0x02, 0xA3 and 0x40 become F, 2, 3 and 0, packed as
  // 0xF2 and 0x30. An uncut 0xA3 would spill into the pixel beside it.
  four.pixels = {0x1F, 0x02, 0xA3, 0x40};
  Loaded l = Load(gf::Build(four));
  ASSERT_EQ(l.rc, 0);
  ASSERT_EQ(l.image->bitCount, 4);
  EXPECT_EQ(TovGetRowAddress(l.image.get(), 0)[0], 0xF2);
  EXPECT_EQ(TovGetRowAddress(l.image.get(), 0)[1], 0x30);

  gf::GifFile one = four;
  one.global = {{{0, 0, 0}}, {{255, 255, 255}}};
  // The low bits are 1, 0, 0, 1, 1, 0, 0, 0, and with the leftmost pixel in the highest bit they
  // pack into 0x98.
  one.pixels = {3, 0, 2, 1, 0xFF, 0, 0, 0};
  one.width = 8;
  Loaded b = Load(gf::Build(one));
  ASSERT_EQ(b.rc, 0);
  ASSERT_EQ(b.image->bitCount, 1);
  EXPECT_EQ(TovGetRowAddress(b.image.get(), 0)[0], 0x98);
}

TEST(GifRead, BadFilesGiveTheirStatus) {
  gf::GifFile g;
  g.width = 4;
  g.height = 3;
  g.global = gf::Table(4);
  g.lzw.minCodeSize = 2;
  g.pixels = gf::Picture(4, 3, 4);
  const auto good = gf::Build(g);
  const size_t descriptor = 13 + 12;  // after the signature, screen and 4-entry table
  ASSERT_EQ(good[descriptor], 0x2C);
  // The descriptor takes 10 bytes: the 0x2C, four 16-bit values and the flags. There is no local
  // table, so the code-size byte comes right after it, at 35.
  const size_t codeSize = descriptor + 10;
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  auto with = [&](size_t at, uint8_t v) {
    auto f = good;
    f[at] = v;
    return f;
  };
  // The head stops just before the image descriptor, so the cases can put other blocks there or
  // nothing at all.
  auto head = cut(descriptor);
  auto headAnd = [&](std::vector<uint8_t> tail) {
    auto f = head;
    f.insert(f.end(), tail.begin(), tail.end());
    return f;
  };
  gf::GifFile local = g;
  local.local = gf::Table(16);
  const auto withLocal = gf::Build(local);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int status;
  };
  // The status tells how far the reader got. Four bytes of signature are a read error, while six
  // wrong ones are a structure error. Reaching a trailer without an image is NOIMAGE, but running
  // out of file while looking for one is again a read error. Code sizes 0, 1 and 12 lie outside
  // the accepted range of 2 to 11.
  const Case cases[] = {
      {"empty", {}, FMT_ERR_READ},
      {"signature cut short", Bytes("GIF8"), FMT_ERR_READ},
      {"other signature", Bytes("GIF88a\x04\x00\x03\x00\x00\x00\x00;"), FMT_ERR_STRUCTURE},
      {"not a GIF", Bytes("\x89PNG\r\n\x1a\n0000000000"), FMT_ERR_STRUCTURE},
      {"screen cut short", cut(9), FMT_ERR_READ},
      {"global table cut short", cut(20), FMT_ERR_READ},
      {"trailer before any image", headAnd({0x3B}), FMT_ERR_NOIMAGE},
      {"extension, then a trailer", headAnd({0x21, 0xFE, 1, 'x', 0, 0x3B}), FMT_ERR_NOIMAGE},
      {"file ends while looking for the image", head, FMT_ERR_READ},
      {"file ends after an extension", headAnd({0x21, 0xF9, 4, 0, 0, 0, 0, 0}), FMT_ERR_READ},
      {"file ends inside an extension", headAnd({0x21, 0xFE, 200, 'x'}), FMT_ERR_READ},
      {"file ends at the extension label", headAnd({0x21}), FMT_ERR_READ},
      {"descriptor cut short", cut(descriptor + 5), FMT_ERR_READ},
      {"local table cut short", std::vector<uint8_t>(withLocal.begin(), withLocal.begin() + descriptor + 10 + 20),
       FMT_ERR_READ},
      {"file ends at the code-size byte", cut(codeSize), FMT_ERR_READ},
      {"code size 1", with(codeSize, 1), FMT_ERR_DATA},
      {"code size 0", with(codeSize, 0), FMT_ERR_DATA},
      {"code size 12", with(codeSize, 12), FMT_ERR_DATA},
      {"file ends before the first sub-block", cut(codeSize + 1), FMT_ERR_READ},
      {"sub-block longer than the file", with(codeSize + 1, 250), FMT_ERR_READ},
      {"zero width", with(descriptor + 5, 0), TOV_ERR_INVALID},
      {"absurd size", [&] {
         auto f = good;
         for (size_t i = descriptor + 5; i < descriptor + 9; ++i) f[i] = 0xFF;
         f[descriptor + 9] = 0x07;  // a local table of 256: an 8-bit image of 65535 x 65535
         return f;
       }(),
       TOV_ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = Load(c.bytes);
    EXPECT_EQ(l.rc, c.status);
    // Whatever the status, a failed load must not hand back a partly filled image.
    EXPECT_EQ(l.image, nullptr);
  }
}

// A file cut anywhere before the end of its data fails; without only its terminating block or
// trailer it gives the whole picture.
TEST(GifRead, CutFilesFailOrGiveTheWholePicture) {
  for (bool interlaced : {false, true}) {
    gf::GifFile g;
    g.width = 48;
    g.height = 40;
    g.global = gf::Table(256);
    g.pixels = gf::Picture(48, 40, 256, 5);
    g.interlaced = interlaced;
    // Short blocks put many length bytes inside the data, so cuts fall on block boundaries as well
    // as within blocks.
    g.lzw.subBlock = 50;
    const auto file = gf::Build(g);
    const Rgb expected = gf::ExpectedRgb(48, 40, g.pixels, g.global);
    // Every length from the empty file up to one byte short of the whole is tried.
    for (size_t n = 0; n < file.size(); ++n) {
      Loaded l = Load(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
      // The last two bytes are the terminating block and the trailer. In a file of 1000 bytes a
      // cut at 997 loses a data byte and must fail, while 998 and 999 still hold all the data.
      if (n + 2 < file.size()) {
        ASSERT_EQ(l.rc, FMT_ERR_READ) << "cut at " << n;
        ASSERT_EQ(l.image, nullptr);
      } else {
        ASSERT_EQ(l.rc, 0) << "cut at " << n;
        ASSERT_EQ(ImageToRgb(l.image.get()), expected);
      }
    }
  }
}

// Damaged codes: whatever comes out, nothing is read or written outside the buffers (the
// sanitizer build checks) and a status or a whole image is returned.
TEST(GifRead, CorruptCodesStayInBounds) {
  gf::GifFile g;
  g.width = 33;
  g.height = 17;
  g.global = gf::Table(16);
  g.lzw.minCodeSize = 4;
  g.pixels = gf::Picture(33, 17, 16, 11);
  const auto file = gf::Build(g);
  // 13 bytes of signature and screen, 48 of table, 10 of descriptor and 1 of code size give 72,
  // the length byte of the first sub-block. The damage therefore also hits block lengths, the
  // terminator and the trailer, not just codes.
  const size_t dataStart = 13 + 48 + 10 + 1;
  for (size_t at = dataStart; at < file.size(); ++at)
    for (uint8_t x : {0x01, 0x10, 0x80, 0xFF}) {
      auto f = file;
      // The first three masks flip one bit and 0xFF flips all eight; none is 0, so each round
      // really changes the file.
      f[at] ^= x;
      Loaded l = Load(f);
      if (l.rc == 0) {
        // Width and depth come from the part of the file left intact, so a load that succeeds must
        // still report them unchanged.
        EXPECT_EQ(l.image->width, 33);
        EXPECT_EQ(l.image->bitCount, 4);
      } else {
        EXPECT_EQ(l.image, nullptr);
      }
    }
}

TEST(GifRead, ReportsEachRowAndCanBeCancelled) {
  gf::GifFile g;
  g.width = 10;
  g.height = 6;
  g.global = gf::Table(256);
  // Interlacing makes the file order differ from the picture order; the calls must still count 1
  // to 6 as rows arrive and not give their positions in the picture.
  g.interlaced = true;
  g.pixels = gf::Picture(10, 6, 256);
  const auto file = gf::Build(g);

  Recorder all;
  TovProgress progress{Recorder::Callback, 0, &all, 0, 0};
  Loaded l = Load(file, &progress);
  ASSERT_EQ(l.rc, 0);
  // Six rows and the closing call. The size is asserted first because the loop below indexes the
  // list.
  ASSERT_EQ(all.calls.size(), 7u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(all.calls[i], std::pair(i + 1, 6u));
  EXPECT_EQ(all.calls.back(), std::pair(0u, 0u));

  Recorder stop;
  stop.cancelAt = 3;
  // The same progress record is used again with its user data pointing at the second recorder, so
  // the calls of the first load do not mix in.
  progress.userData = &stop;
  Loaded c = Load(file, &progress);
  EXPECT_EQ(c.rc, TOV_ERR_CANCELLED);
  EXPECT_EQ(c.image, nullptr);
  // Rows 1, 2 and 3 are reported, the third answers with a cancel, and the closing call makes
  // four.
  ASSERT_EQ(stop.calls.size(), 4u);
  EXPECT_EQ(stop.calls.back(), std::pair(0u, 0u));
}

}  // namespace
