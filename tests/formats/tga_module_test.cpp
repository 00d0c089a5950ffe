// The Targa module on hand-made files: interleave, origin, packets across rows, colour maps,
// 15/16/32-bit pixels, broken files, progress, the writer's packets and header, and probing.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "pcx_tga_fixtures.h"

namespace fmt_test {
namespace {

// Feeds the module files assembled field by field and compares the decoded pixels with values
// worked out by hand, at some points also with netpbm's decode. TgaFile describes a small grey
// picture by default. A test changes a few fields, turns it into bytes and passes them to Load,
// which checks the status as well. The writer is tested the other way round, by predicting
// headers, packets and sizes byte for byte. The last tests concern the probe, which is loose
// enough that the order of the modules matters.
const BoundModule& Tga() {
  static BoundModule m("ORVFTGA.so");
  return m;
}

// Left alone, this is an uncompressed 2 by 2 grey picture of 8 bits, bottom row first. It has no
// pixel data until a test supplies some, and nothing checks that the fields agree, so broken files
// can be made too.
struct TgaFile {
  std::vector<uint8_t> id;
  int mapType = 0, type = 3;
  // An explicit length lets the header promise map entries that the file does not hold.
  int mapFirst = 0, mapLength = -1, mapBits = 24;  // mapLength -1: from the map bytes
  int width = 2, height = 2, depth = 8, descriptor = 0;
  std::vector<uint8_t> map, data;

  // Lays the file out in its fixed order: header, ID field, colour map, pixels. Header bytes 8 to
  // 11, the picture's position, stay zero.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b(18, 0);
    b[0] = static_cast<uint8_t>(id.size());
    b[1] = static_cast<uint8_t>(mapType);
    b[2] = static_cast<uint8_t>(type);
    Put16(b, 3, mapFirst);
    // Entries take whole bytes, so 15 bits round up to 2 and 24 bits give 3.
    const int entryBytes = (mapBits + 7) / 8;
    // Nine map bytes of 24-bit entries make a length of 3. The lower limit of 1 avoids a division
    // by zero when a test sets mapBits to 0.
    Put16(b, 5, mapLength >= 0 ? mapLength : static_cast<int>(map.size()) / std::max(entryBytes, 1));
    b[7] = static_cast<uint8_t>(mapBits);
    Put16(b, 12, width);
    Put16(b, 14, height);
    b[16] = static_cast<uint8_t>(depth);
    b[17] = static_cast<uint8_t>(descriptor);
    b.insert(b.end(), id.begin(), id.end());
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
  }
};

// With a non-zero expectRc the result is null and the checks have already been made inside, so a
// caller may ignore it.
ImagePtr Load(const std::vector<uint8_t>& bytes, int expectRc = 0, TovProgress* progress = nullptr) {
  return LoadExpecting(Tga(), bytes, expectRc, progress);
}

// The first column of the image, bottom row first.
std::vector<int32_t> Column(const TovImage* img) {
  std::vector<int32_t> out;
  for (int y = 0; y < img->height; ++y) out.push_back(PixelAt(img, 0, y));
  return out;
}

TEST(TgaRead, InterleavedRowsFollowTheirPassesAsNetpbmDoes) {
  struct Case {
    int descriptor;
    std::vector<int32_t> column;  // image rows 0.. of file rows holding 10, 20, 30, 40, 50
  };
  // With 0x40 the file's rows go to image rows 0, 2, 4, 1, 3, so the fourth value, 40, ends up in
  // row 1. With 0x80 the step is four: rows 0 and 4 come first, then 1, 2 and 3. Five rows are the
  // fewest that give the first four-way pass a second row.
  const Case cases[] = {
      {0x00, {10, 20, 30, 40, 50}},
      {0x40, {10, 40, 20, 50, 30}},  // rows 0, 2, 4, 1, 3
      {0x80, {10, 30, 40, 50, 20}},  // rows 0, 4, 1, 2, 3
      {0x60, {30, 50, 20, 40, 10}},  // two-way, then the top-first flip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    TgaFile f;
    // At a width of one pixel each data byte is a whole row, so the column shows the row order
    // directly.
    f.width = 1, f.height = 5, f.descriptor = c.descriptor;
    f.data = {10, 20, 30, 40, 50};
    TempDir dir;
    WriteFile(dir / "t.tga", f.Bytes());
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(Column(img.get()), c.column);
    // The hand-made order is checked against netpbm too, so the table above is not the only
    // witness.
    EXPECT_EQ(ImageToRgb(img.get()), ToolRgb("tgatoppm " + Quote(dir / "t.tga")));
  }
}

TEST(TgaRead, TopFirstFileEqualsTheBottomFirstOne) {
  TgaFile bottom;
  bottom.type = 2, bottom.depth = 24, bottom.width = 3, bottom.height = 2;
  bottom.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  TgaFile top = bottom;
  top.descriptor = 0x20;
  // The same two rows of nine bytes in the opposite order, matching the top-first bit 0x20.
  top.data = {10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ImagePtr a = Load(bottom.Bytes()), b = Load(top.Bytes());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ImageToRgb(a.get()), ImageToRgb(b.get()));
  // Equality alone would also hold if both files were decoded wrongly in the same way, so one
  // pixel is pinned to its value.
  EXPECT_EQ(PixelAt(a.get(), 0, 0), 3 << 16 | 2 << 8 | 1);
}

TEST(TgaRead, PacketsRunOnIntoTheNextRow) {
  TgaFile f;
  f.type = 11, f.width = 8, f.height = 2;
  // Raw 4, then a run of 10 starting four pixels before the row end, then raw 2.
  f.data = {0x03, 1, 2, 3, 4, 0x89, 9, 0x01, 5, 6};
  ImagePtr img = Load(f.Bytes());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->model, TOV_MODEL_GRAY);
  EXPECT_EQ(img->compression, static_cast<int32_t>(COMPRESSION_RLE));
  const std::vector<uint8_t> row0(TovGetRowAddress(img.get(), 0), TovGetRowAddress(img.get(), 0) + 8);
  const std::vector<uint8_t> row1(TovGetRowAddress(img.get(), 1), TovGetRowAddress(img.get(), 1) + 8);
  // The run has to carry over: four of its pixels finish this row and six begin the next.
  EXPECT_EQ(row0, (std::vector<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}));
  EXPECT_EQ(row1, (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 5, 6}));
}

TEST(TgaRead, ColourMaps) {
  const std::vector<uint8_t> map24 = {10, 20, 30, 40, 50, 60, 70, 80, 90};  // blue, green, red
  {
    // True colour carrying a map: pixels are colours, the map is passed over.
    TgaFile f;
    // If the nine map bytes were taken for pixels, the result would be 10, 20, 30 instead of 1, 2,
    // 3.
    f.type = 2, f.mapType = 1, f.map = map24, f.depth = 24, f.width = 1, f.height = 1;
    f.data = {1, 2, 3};
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(PixelAt(img.get(), 0, 0), 3 << 16 | 2 << 8 | 1);
  }
  {
    // 16-bit indices are looked up from the first entry on; others are black.
    TgaFile f;
    f.type = 1, f.mapType = 1, f.mapFirst = 2, f.map = map24, f.depth = 16, f.width = 6, f.height = 1;
    // The indices are low byte first: 2, 3, 4, 1, 5 and 65535. The map starts at entry 2 and holds
    // three, so only 2 to 4 are inside; 1 lies just before it and 5 just after.
    f.data = {2, 0, 3, 0, 4, 0, 1, 0, 5, 0, 0xFF, 0xFF};
    TempDir dir;
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    // Indices of 16 bits can exceed a palette of 256, so the colours are looked up during loading
    // and the image is true colour.
    EXPECT_EQ(img->bitCount, 24);
    EXPECT_EQ(img->model, TOV_MODEL_TRUECOLOR);
    const std::vector<int32_t> expected{30 << 16 | 20 << 8 | 10, 60 << 16 | 50 << 8 | 40, 90 << 16 | 80 << 8 | 70,
                                        0, 0, 0};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(img.get(), x, 0), expected[x]) << x;
    // netpbm agrees on the indices inside the map.
    f.width = 3;
    // Three pixels of two bytes each remain, all with an index inside the map.
    f.data.resize(6);
    WriteFile(dir / "t.tga", f.Bytes());
    ImagePtr inside = Load(f.Bytes());
    ASSERT_TRUE(inside);
    EXPECT_EQ(ImageToRgb(inside.get()), ToolRgb("tgatoppm " + Quote(dir / "t.tga")));
  }
  {
    // 8-bit indices: the map fills the palette from its first entry, as netpbm has it.
    TgaFile f;
    f.type = 1, f.mapType = 1, f.mapFirst = 16, f.map = map24, f.width = 3, f.height = 1;
    f.data = {16, 17, 18};
    TempDir dir;
    WriteFile(dir / "t.tga", f.Bytes());
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->model, TOV_MODEL_PALETTE);
    // Entry 17 is the second of the map, whose bytes are 40, 50, 60 with red last. Entries before
    // the first one stay black.
    EXPECT_EQ(img->palette[17].red, 60);
    EXPECT_EQ(img->palette[0].red, 0);
    EXPECT_EQ(ImageToRgb(img.get()), ToolRgb("tgatoppm " + Quote(dir / "t.tga")));
  }
}

TEST(TgaRead, MapEntryAndPixelSizes) {
  // One colour, 5-5-5 red 31, green 1, blue 16: lo = 0x30, hi = 0x7C.
  const int32_t c555 = 248 << 16 | 8 << 8 | 128;
  struct Case {
    const char* what;
    int type, mapBits, depth;
    std::vector<uint8_t> map, data;
    int32_t pixel;
  };
  // The bytes 0x30, 0x7C form 0x7C30: red 31, green 1, blue 16, each shifted up by three to 248, 8
  // and 128. A high byte of 0xFC only adds the top bit, which must not change the colour. The
  // packet byte 0x80 is a run of one pixel. The fourth byte of a 32-bit pixel or entry does not
  // reach the result.
  const Case cases[] = {
      {"8-bit map", 1, 8, 8, {77}, {0}, 77 << 16 | 77 << 8 | 77},
      {"15-bit map", 1, 15, 8, {0x30, 0x7C}, {0}, c555},
      {"16-bit map, top bit ignored", 1, 16, 8, {0x30, 0xFC}, {0}, c555},
      {"32-bit map", 1, 32, 8, {1, 2, 3, 4}, {0}, 3 << 16 | 2 << 8 | 1},
      {"15-bit pixels", 2, 0, 15, {}, {0x30, 0x7C}, c555},
      {"16-bit pixels", 10, 0, 16, {}, {0x80, 0x30, 0xFC}, c555},
      {"32-bit pixels", 2, 0, 32, {}, {1, 2, 3, 0x80}, 3 << 16 | 2 << 8 | 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaFile f;
    // A case without map bytes also gets map type 0, so the header never announces a map that is
    // empty.
    f.type = c.type, f.mapType = c.map.empty() ? 0 : 1, f.mapBits = c.mapBits, f.map = c.map, f.depth = c.depth;
    f.width = f.height = 1;
    f.data = c.data;
    ImagePtr img = Load(f.Bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(ImageToRgb(img.get()).pixels,
              (std::vector<uint8_t>{static_cast<uint8_t>(c.pixel >> 16), static_cast<uint8_t>(c.pixel >> 8),
                                    static_cast<uint8_t>(c.pixel)}));
  }
}

TEST(TgaRead, IdFieldIsPassedOver) {
  TgaFile f;
  f.id = {'h', 'e', 'l', 'l', 'o'};
  f.data = {1, 2, 3, 4};
  ImagePtr img = Load(f.Bytes());
  ASSERT_TRUE(img);
  // Had the five ID bytes been read as pixels, this would be 'h'. The last pixel is checked as
  // well, so the whole raster is known to sit in its place.
  EXPECT_EQ(PixelAt(img.get(), 0, 0), 1);
  EXPECT_EQ(PixelAt(img.get(), 1, 1), 4);
}

TEST(TgaRead, BrokenFilesGetAClearStatus) {
  // Each case starts from the same valid picture and spoils one thing. An empty function leaves
  // the fields alone, for the cases that only shorten the file.
  struct Case {
    const char* what;
    std::function<void(TgaFile&)> change;
    size_t cutTo;  // 0: whole file
    int rc;
  };
  // The cuts fall inside one part each: 30 bytes leave 12 of a 20-byte ID, 18 + 20 leave 20 of 30
  // map bytes, and 18 + 3 leave three of four pixels. In the packet case 0x02 promises three raw
  // pixels and one follows. The largest header asks for 65535 * 65535 * 4 bytes, about 17 billion,
  // which no longer fits 32 bits, and must still end in a plain read error.
  const Case cases[] = {
      {"type 0, no image", [](TgaFile& f) { f.type = 0; }, 0, FMT_ERR_VARIANT},
      {"type 4", [](TgaFile& f) { f.type = 4; }, 0, FMT_ERR_VARIANT},
      {"type 32, compressed otherwise", [](TgaFile& f) { f.type = 32, f.mapType = 1; }, 0, FMT_ERR_VARIANT},
      {"type 33", [](TgaFile& f) { f.type = 33, f.mapType = 1; }, 0, FMT_ERR_VARIANT},
      {"colour-mapped without a map", [](TgaFile& f) { f.type = 1; }, 0, FMT_ERR_STRUCTURE},
      {"map reaching 16384", [](TgaFile& f) { f.type = 1, f.mapType = 1, f.mapFirst = 16000, f.mapLength = 383; },
       0, FMT_ERR_STRUCTURE},
      {"map entries of 12 bits", [](TgaFile& f) { f.type = 1, f.mapType = 1, f.mapBits = 12, f.mapLength = 2; }, 0,
       FMT_ERR_STRUCTURE},
      {"pixels of 12 bits", [](TgaFile& f) { f.depth = 12; }, 0, FMT_ERR_DEPTH},
      {"true colour of 8 bits", [](TgaFile& f) { f.type = 2; }, 0, FMT_ERR_DEPTH},
      {"grey of 16 bits", [](TgaFile& f) { f.depth = 16; }, 0, FMT_ERR_DEPTH},
      {"no width", [](TgaFile& f) { f.width = 0; }, 0, TOV_ERR_INVALID},
      {"header cut short", nullptr, 10, FMT_ERR_READ},
      {"ID field cut short", [](TgaFile& f) { f.id.assign(20, 'x'); }, 30, FMT_ERR_READ},
      {"map cut short", [](TgaFile& f) { f.type = 1, f.mapType = 1, f.map.assign(30, 1); }, 18 + 20, FMT_ERR_READ},
      {"raw pixels cut short", nullptr, 18 + 3, FMT_ERR_READ},
      {"packets cut short", [](TgaFile& f) { f.type = 11, f.data = {0x81, 5, 0x02, 1}; }, 0, FMT_ERR_READ},
      {"huge picture in a small file", [](TgaFile& f) { f.width = 20000, f.height = 20000; }, 0, FMT_ERR_READ},
      {"largest header", [](TgaFile& f) { f.type = 10, f.depth = 32, f.width = f.height = 65535; }, 0,
       FMT_ERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaFile f;
    f.data = {1, 2, 3, 4};
    if (c.change) c.change(f);
    std::vector<uint8_t> bytes = f.Bytes();
    // The cut is made after the header was built, so the header still promises the full content.
    if (c.cutTo) bytes.resize(c.cutTo);
    Load(bytes, c.rc);
  }
}

TEST(TgaRead, ReportsRowsAndStopsWhenCancelled) {
  TgaFile f;
  f.width = 2, f.height = 4;
  f.data.assign(8, 7);
  {
    ProgressLog log;
    ASSERT_TRUE(Load(f.Bytes(), 0, &log.record));
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
  {
    ProgressLog log;
    log.cancelAt = 1;
    Load(f.Bytes(), TOV_ERR_CANCELLED, &log.record);
    // The first row is reported, the callback cancels, and the closing pair of zeros follows all
    // the same.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 4}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
}

// Files far larger than the reader's buffer, with rows short and long (read straight into the
// image), raw and run-length.
TEST(TgaRoundTrip, LargeFilesCrossTheReadBuffer) {
  // Rows range from 1001 bytes, at 8 bits, to 6007 * 3 = 18021 bytes, at 24 bits.
  for (int width : {1001, 6007}) {
    for (int bits : {8, 24}) {
      for (bool rle : {false, true}) {
        SCOPED_TRACE(testing::Message() << width << " " << bits << (rle ? " rle" : " raw"));
        ImagePtr img = MakePicture(width, 90, bits, bits == 8 ? TOV_MODEL_PALETTE : TOV_MODEL_TRUECOLOR,
                                   static_cast<uint32_t>(width + bits));
        TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, static_cast<int32_t>(rle ? COMPRESSION_RLE : COMPRESSION_NONE));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(Tga().SaveBytes(img.get(), bytes), 0);
        // Guards the purpose of the test: a file of 64 KB or less might not cross a buffer
        // boundary at all.
        ASSERT_GT(bytes.size(), 1u << 16);
        ImagePtr back = Load(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(ImageToRgb(back.get()), ImageToRgb(img.get()));
      }
    }
  }
}

// The packets of a saved one-row grey image.
std::vector<uint8_t> SavedPackets(const std::vector<uint8_t>& row) {
  // The picture only supplies an image of the right size and model; its single row is overwritten
  // next.
  ImagePtr img = MakePicture(static_cast<int>(row.size()), 1, 8, TOV_MODEL_GRAY);
  std::copy(row.begin(), row.end(), TovGetRowAddress(img.get(), 0));
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, COMPRESSION_RLE);
  std::vector<uint8_t> out;
  EXPECT_EQ(Tga().SaveBytes(img.get(), out), 0);
  // The non-fatal form is used because the ASSERT macros return without a value, which a function
  // with a result does not allow.
  EXPECT_GE(out.size(), 18u + 768);
  // Even a grey file carries a map of 256 entries of three bytes, so the packets start 768 bytes
  // after the header.
  return {out.begin() + 18 + 768, out.end()};
}

TEST(TgaWrite, RunLengthPackets) {
  // A packet covers at most 128 pixels, so 300 split into 128, 128 and 44. The last packet byte is
  // 0x80 + 43 = 0xAB.
  EXPECT_EQ(SavedPackets(std::vector<uint8_t>(300, 6)), (std::vector<uint8_t>{0xFF, 6, 0xFF, 6, 0xAB, 6}));
  // Two equal pixels are enough to end a raw packet and start a run. The single pixel left at the
  // end gets a raw packet of its own.
  EXPECT_EQ(SavedPackets({1, 2, 3, 3, 4}), (std::vector<uint8_t>{0x01, 1, 2, 0x81, 3, 0x00, 4}));
  std::vector<uint8_t> ramp(130);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
  // A raw packet is limited to 128 pixels as well, so a ramp of 130 leaves two for a second
  // packet.
  std::vector<uint8_t> expected{0x7F};
  expected.insert(expected.end(), ramp.begin(), ramp.begin() + 128);
  expected.insert(expected.end(), {0x01, 128, 129});
  EXPECT_EQ(SavedPackets(ramp), expected);
}

// Lone pixels between pairs cost a packet byte each: the worst case of the run-length code,
// longer than the raw row, over many buffers' worth of rows.
TEST(TgaWrite, WorstCasePacketsRoundTrip) {
  // 333 wide: some row starts where the room it needs ends just short of the buffer's end.
  constexpr int kWidth = 333, kHeight = 150;
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    const int32_t model = bits == 8 ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR;
    ImagePtr img = MakePicture(kWidth, kHeight, bits, model);
    const int bytes = bits / 8;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = TovGetRowAddress(img.get(), y);
      // Groups of three pixels hold one value and then another twice: 0, 1, 1, 2, 3, 3 and so on.
      // The largest is 2 * 110 + 1 = 221, so nothing wraps and neighbouring groups differ.
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < bytes; ++c) row[x * bytes + c] = static_cast<uint8_t>(x % 3 ? 2 * (x / 3) + 1 : 2 * (x / 3));
    }
    TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, COMPRESSION_RLE);
    std::vector<uint8_t> out;
    ASSERT_EQ(Tga().SaveBytes(img.get(), out), 0);
    // Each group costs a raw packet and a run packet of one pixel each, 2 + 2 * bytes in all. At 8
    // bits that is 4 bytes for 3 pixels, and the file has 18 + 768 + 150 * 111 * 4 = 67386 bytes.
    EXPECT_EQ(out.size(), 18u + (bits == 8 ? 768 : 0) + size_t{kHeight} * (kWidth / 3) * (2 + 2 * bytes));
    ImagePtr back = Load(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(ImageToRgb(back.get()), ImageToRgb(img.get()));
  }
}

TEST(TgaWrite, HeaderAndMapOfEachModel) {
  struct Case {
    int bits;
    int32_t model;
    bool rle;
    int type, mapType, mapLength, mapBits, depth;
  };
  const Case cases[] = {
      {8, TOV_MODEL_PALETTE, false, 1, 1, 256, 24, 8}, {8, TOV_MODEL_PALETTE, true, 9, 1, 256, 24, 8},
      {8, TOV_MODEL_GRAY, false, 3, 1, 256, 24, 8},    {8, TOV_MODEL_GRAY, true, 11, 1, 256, 24, 8},
      {24, TOV_MODEL_TRUECOLOR, false, 2, 0, 0, 0, 24}, {24, TOV_MODEL_TRUECOLOR, true, 10, 0, 0, 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type);
    // The width of 300 needs both bytes of its header field, 44 and 1, so a swapped or missing
    // high byte shows.
    ImagePtr img = MakePicture(300, 2, c.bits, c.model);
    TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, static_cast<int32_t>(c.rle ? COMPRESSION_RLE : COMPRESSION_NONE));
    std::vector<uint8_t> out;
    ASSERT_EQ(Tga().SaveBytes(img.get(), out), 0);
    ASSERT_GE(out.size(), 18u);
    const std::vector<uint8_t> head(out.begin(), out.begin() + 18);
    // The map length of 256 is stored as 0 and 1. The final zero, the descriptor, means bottom row
    // first and no interleave.
    const std::vector<uint8_t> expected{0, static_cast<uint8_t>(c.mapType), static_cast<uint8_t>(c.type), 0, 0,
                                        static_cast<uint8_t>(c.mapLength), static_cast<uint8_t>(c.mapLength >> 8),
                                        static_cast<uint8_t>(c.mapBits), 0, 0, 0, 0, 300 & 0xFF, 300 >> 8, 2, 0,
                                        static_cast<uint8_t>(c.depth), 0};
    EXPECT_EQ(head, expected);
    if (c.mapType) {
      // Blue, green, red of the palette; the grey ramp for grey images.
      for (int i : {0, 1, 200, 255}) {
        EXPECT_EQ(out[18 + 3 * i], img->palette[i].blue);
        EXPECT_EQ(out[18 + 3 * i + 1], img->palette[i].green);
        EXPECT_EQ(out[18 + 3 * i + 2], img->palette[i].red);
      }
      if (c.model == TOV_MODEL_GRAY) {
        EXPECT_EQ(out[18 + 3 * 200], 200);
      }
    }
    if (!c.rle) {
      // Only raw files have a size that follows from the dimensions, and it shows that rows are
      // not padded: 18 + 768 + 600 = 1386 bytes for a palette image.
      EXPECT_EQ(out.size(), 18u + (c.mapType ? 768 : 0) + 300 * 2 * (c.bits / 8));
    }
  }
}

TEST(TgaWrite, RefusesLowDepthsAndReportsCancelAndWriteFailure) {
  for (int bits : {1, 4}) {
    ImagePtr img = MakePicture(8, 2, bits, TOV_MODEL_PALETTE);
    std::vector<uint8_t> out;
    // This agrees with the compression query, which offers nothing for these depths.
    EXPECT_EQ(Tga().SaveBytes(img.get(), out), FMT_ERR_VARIANT) << bits;
  }
  ImagePtr img = MakePicture(40, 6, 24, TOV_MODEL_TRUECOLOR);
  {
    ProgressLog log;
    log.cancelAt = 2;
    std::vector<uint8_t> out;
    EXPECT_EQ(Tga().SaveBytes(img.get(), out, &log.record), TOV_ERR_CANCELLED);
    // Row 2 is the last one reported; after it comes only the closing call.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 6}, {2, 6}, {0, 0}};
    EXPECT_EQ(log.calls, expected);
  }
  // The device does not exist on every system, so the check is left out where it cannot be written
  // to.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Tga().SaveFile(img.get(), "/dev/full"), FMT_ERR_WRITE);
  }
}

TEST(TgaModule, DescriptorProbeAndCompressionQuery) {
  const ModuleDescriptor& d = Tga().desc();
  EXPECT_EQ(d.formatId, FORMAT_TGA);
  EXPECT_STREQ(d.extension, "TGA");
  EXPECT_STREQ(d.description, "TrueVision Targa Format");
  EXPECT_EQ(d.options, nullptr);

  struct Probe {
    std::vector<uint8_t> head;
    int answer;
  };
  // Besides the image types, the third byte may be 0 or 33, although loading such files gives
  // FMT_ERR_VARIANT. Four letter pairs at the start are turned away even with a valid type behind
  // them. A PGM header slips through because its line feed has the value 10, the type of
  // run-length true colour.
  const Probe probes[] = {
      {{0, 0, 2}, 1},  {{0, 1, 1}, 1},   {{0, 0, 0}, 1},   {{0, 0, 33}, 1}, {{0, 0, 4}, 0},
      {{0, 0, 12}, 0}, {{'M', 'M', 2}, 0}, {{'I', 'I', 2}, 0}, {{'B', 'M', 2}, 0}, {{'B', 'A', 2}, 0},
      {{0x0A, 5, 1}, 1},          // a PCX header: why PCX is asked first
      {{'P', '5', '\n'}, 1},      // a PGM header likewise
  };
  for (const Probe& p : probes) EXPECT_EQ(Tga().Probe(p.head), p.answer) << int{p.head[0]} << " " << int{p.head[2]};

  struct Query {
    int bits;
    int32_t model;
    uint32_t offered, byDefault;
  };
  // The offered value is a set of bits, 5 being 1 and 4 together, and the default is one of them.
  // Depths that the writer refuses get 0 for both questions.
  const Query queries[] = {
      {8, TOV_MODEL_PALETTE, 5, 4}, {8, TOV_MODEL_GRAY, 5, 4}, {24, TOV_MODEL_TRUECOLOR, 5, 4},
      {4, TOV_MODEL_PALETTE, 0, 0}, {4, TOV_MODEL_GRAY, 0, 0}, {1, TOV_MODEL_BW, 0, 0},
  };
  for (const Query& q : queries) {
    ImagePtr img = MakePicture(2, 2, q.bits, q.model);
    EXPECT_EQ(d.queryCompression(img.get(), COMPQUERY_OFFERED), q.offered) << q.bits << "/" << q.model;
    EXPECT_EQ(d.queryCompression(img.get(), COMPQUERY_DEFAULT), q.byDefault) << q.bits << "/" << q.model;
    EXPECT_EQ(d.queryCompression(img.get(), 0), 0u);
  }
}

// The program asks the modules in the case-insensitive order of their file names, the first
// whose probe accepts wins: PCX and PBM/PGM/PPM files must not end with the Targa module.
TEST(TgaModule, LooseProbeComesAfterPcxAndPnmInModuleOrder) {
  std::vector<std::string> names;
  // Only libraries whose names begin with ORVF count as modules. The directory gives them in no
  // particular order, hence the sort below.
  for (const auto& e : fs::directory_iterator(BinDir()))
    if (e.path().extension() == ".so" && e.path().filename().string().rfind("ORVF", 0) == 0)
      names.push_back(e.path().filename().string());
  auto lower = [](std::string s) {
    // The cast matters because tolower is undefined for a negative char.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return lower(a) < lower(b); });
  // The modules stay bound until the test ends, as each probe below runs through all of them in
  // order.
  std::vector<std::unique_ptr<BoundModule>> modules;
  std::vector<std::string> bound;
  // A module that cannot be bound is recorded as a failure, but the others are still tried, so one
  // bad library does not hide the rest.
  for (const auto& n : names) {
    try {
      modules.push_back(std::make_unique<BoundModule>(n));
      bound.push_back(n);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Imitates the program's choice: the first module that accepts gives its format, and 0 means
  // that none did.
  auto firstAccepting = [&](const std::vector<uint8_t>& head) {
    for (const auto& m : modules)
      if (m->Probe(head)) return static_cast<int>(m->desc().formatId);
    return 0;
  };
  std::vector<uint8_t> pcx(32, 0);
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
  // First shows that the Targa probe would take this PCX header, because otherwise the order would
  // not matter and the next check would prove nothing.
  ASSERT_EQ(Tga().Probe(pcx), 1);
  // The check applies only if the PCX module was bound; without it the Targa module could rightly
  // come first.
  if (std::count(bound.begin(), bound.end(), "ORVFPCX.so")) {
    EXPECT_EQ(firstAccepting(pcx), FORMAT_PCX);
  }
  const std::string pgm = "P5\n2 2\n255\n\1\2\3\4";
  if (std::count(bound.begin(), bound.end(), "ORVFPNM.so")) {
    EXPECT_EQ(firstAccepting(std::vector<uint8_t>(pgm.begin(), pgm.end())), FORMAT_PNM);
  }
  // A header for a 2 by 2 picture of 24 bits. It must pass by each module sorted before Targa, so
  // a probe elsewhere that became too loose would fail here.
  EXPECT_EQ(firstAccepting({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0}), FORMAT_TGA);
}

}  // namespace
}  // namespace fmt_test
