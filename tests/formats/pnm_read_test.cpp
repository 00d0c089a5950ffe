// The PBM/PGM/PPM reader: raw files from netpbm and ImageMagick, the header forms the reader
// accepts and refuses, and cut files.
#include <cstdio>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "harness.h"
#include "plain_pnm.h"

namespace {

using namespace fmt_test;

// Runs the reader through one module object, bound on first use and shared by the tests below.
// Small files are built in memory and go through Load. Tool-made ones start as PlainPicture text,
// are converted by a command line into a temporary file, and are then compared three ways: the
// text's own values, netpbm's decode and the module's image. Malformed input is checked for its
// exact status and for a null image. The last two tests hand the module a pipe and a recording
// progress callback.
const BoundModule& Pnm() {
  static BoundModule module("ORVFPNM.so");
  return module;
}

// The result carries the status and the image together, so a test must check rc before it touches
// the image, which is null after a failure.
Loaded Load(const std::vector<uint8_t>& bytes, TovProgress* progress = nullptr) {
  return LoadFrom(Pnm(), bytes, progress);
}

// A plain file (the form netpbm converts from) of a picture with every value in use.
std::string PlainPicture(char kind, int width, int height) {
  std::string s = std::string("P") + kind + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  if (kind != '1') s += "255\n";
  // The seed depends on the size alone, so a given kind and size give the same text on each run.
  uint32_t r = static_cast<uint32_t>(width * 131 + height);
  const int channels = kind == '3' ? 3 : 1;
  for (int i = 0; i < width * height * channels; ++i) {
    r = r * 1103515245u + 12345u;
    // A bitmap value is the top bit of the generator, since the low bits of a power-of-two
    // generator repeat after a few steps and would draw a regular pattern.
    const int v = kind == '1' ? static_cast<int>(r >> 31) : static_cast<int>((r >> 16) & 0xFF);
    // A line ends after 17 numbers. With three digits and a separator each that is at most 68
    // characters, within the 70 that plain PNM allows.
    s += std::to_string(v) + (i % 17 == 16 ? "\n" : " ");
  }
  return s + "\n";
}

// The probe looks at the magic alone, so it also accepts P1 to P3, which the loader then refuses
// with FMT_ERR_VARIANT.
TEST(PnmModule, DescriptorProbeAndCompressionQuery) {
  const ModuleDescriptor& d = Pnm().desc();
  EXPECT_EQ(d.formatId, FORMAT_PNM);
  EXPECT_STREQ(d.extension, "PNM");
  EXPECT_STREQ(d.description, "PBMPLUS 'anymap' Format");
  EXPECT_EQ(d.options, nullptr);

  for (char k = '1'; k <= '6'; ++k) EXPECT_EQ(Pnm().Probe({'P', static_cast<uint8_t>(k), ' '}), 1) << k;
  EXPECT_EQ(Pnm().Probe(Bytes("P7 332")), 0);
  EXPECT_EQ(Pnm().Probe(Bytes("P0")), 0);
  EXPECT_EQ(Pnm().Probe(Bytes("p5")), 0);
  EXPECT_EQ(Pnm().Probe(Bytes("GIF89a")), 0);

  struct Case {
    int bits, model;
    uint32_t offered;
  };
  // An answer of 0 does not mean that the image cannot be saved: the writer's tests save palette
  // and 4-bit grey images too, widened to PPM or PGM.
  for (const Case& c : {Case{1, TOV_MODEL_BW, 1}, Case{8, TOV_MODEL_GRAY, 1}, Case{24, TOV_MODEL_TRUECOLOR, 1},
                        Case{4, TOV_MODEL_GRAY, 0}, Case{8, TOV_MODEL_PALETTE, 0}, Case{4, TOV_MODEL_PALETTE, 0},
                        Case{1, TOV_MODEL_PALETTE, 0}}) {
    TovImage* raw = nullptr;
    ASSERT_EQ(TovCreateImage(&raw, 2, 2, c.bits, 0, 0, c.model), 0);
    ImagePtr image(raw);
    EXPECT_EQ(d.queryCompression(raw, COMPQUERY_OFFERED), c.offered) << c.bits << " " << c.model;
    EXPECT_EQ(d.queryCompression(raw, COMPQUERY_DEFAULT), c.offered);
    EXPECT_EQ(d.queryCompression(raw, 0), 0u);
  }
}

// Raw files written by pamtopnm and ImageMagick from plain ones load as the plain values say and
// as pnmtoplainpnm decodes them.
TEST(PnmRead, ToolFilesLoadPixelForPixel) {
  struct Case {
    char plain;
    int width, height;
    const char* command;  // {in} plain, {out} raw
    int bits, model;
  };
  // The widths cover both kinds of bitmap row: 61 pixels take 8 bytes with 3 bits left over, and 8
  // pixels fill one byte exactly. For colour, 53 pixels make a row of 159 bytes, which is no
  // multiple of four, so a mix-up between file rows and image rows shows.
  const Case cases[] = {
      {'1', 1, 1, "pamtopnm {in} > {out}", 1, TOV_MODEL_BW},
      {'1', 61, 7, "pamtopnm {in} > {out}", 1, TOV_MODEL_BW},
      {'1', 8, 3, "pamtopnm {in} > {out}", 1, TOV_MODEL_BW},
      {'2', 53, 31, "pamtopnm {in} > {out}", 8, TOV_MODEL_GRAY},
      {'3', 53, 31, "pamtopnm {in} > {out}", 24, TOV_MODEL_TRUECOLOR},
      {'3', 1, 200, "pamtopnm {in} > {out}", 24, TOV_MODEL_TRUECOLOR},
      {'1', 37, 5, "/usr/bin/convert {in} pbm:{out}", 1, TOV_MODEL_BW},
      {'2', 37, 5, "/usr/bin/convert {in} pgm:{out}", 8, TOV_MODEL_GRAY},
      {'3', 37, 5, "/usr/bin/convert {in} ppm:{out}", 24, TOV_MODEL_TRUECOLOR},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " P" + c.plain + " " + std::to_string(c.width));
    const std::string plain = PlainPicture(c.plain, c.width, c.height);
    WriteFile(dir / "in.pnm", Bytes(plain));
    std::string cmd = c.command;
    // Each command must hold both placeholders, because replace throws when find returns npos.
    cmd.replace(cmd.find("{in}"), 4, (dir / "in.pnm").string());
    cmd.replace(cmd.find("{out}"), 5, (dir / "out.pnm").string());
    // The namespace is spelled out because a plain Run inside a test body would find the private
    // member testing::Test::Run first.
    ASSERT_TRUE(fmt_test::Run(cmd + " 2>/dev/null"));

    Rgb expected, netpbm;
    ASSERT_TRUE(ParsePlainPnm(Bytes(plain), expected));
    ASSERT_TRUE(NetpbmToRgb((dir / "out.pnm").string(), netpbm));
    // The tool's file is checked against the text before the module sees it, so a conversion that
    // changed the picture stops the test here and is not blamed on the reader.
    ASSERT_EQ(netpbm, expected);
    TovImage* raw = nullptr;
    ASSERT_EQ(Pnm().LoadFile(dir / "out.pnm", &raw), 0);
    ImagePtr image(raw);
    EXPECT_EQ(ImageToRgb(raw), expected);
    EXPECT_EQ(raw->bitCount, c.bits);
    EXPECT_EQ(raw->model, c.model);
    EXPECT_EQ(raw->formatId, FORMAT_PNM);
    EXPECT_EQ(raw->compression, static_cast<int32_t>(COMPRESSION_NONE));
    EXPECT_EQ(raw->xResolution, 0);
  }
}

// These headers differ in their whitespace only. What matters is that exactly one whitespace byte
// ends the header and that the next byte already belongs to the raster.
TEST(PnmRead, HeaderFormsThatLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height, bits;
  };
  const std::string four = "\x01\x02\x03\x04";
  // The magic is two characters long, so "P52 2 255" reads as P5, width 2, height 2 and maximum
  // 255. In the bitmap cases the raster is a blank and a line feed, which a reader that skipped
  // all whitespace after the header would swallow.
  const Case cases[] = {
      {"P5, line ends", "P5\n2 2\n255\n" + four, 2, 2, 8},
      {"P6, size on one line, maximum on the next", "P6\n1 1\n255\n\x10\x20\x30", 1, 1, 24},
      {"blanks, tabs and carriage returns", "P5 \t2\r\n\n 2 \t 255 " + four, 2, 2, 8},
      {"no whitespace after the magic", "P52 2 255\n" + four, 2, 2, 8},
      {"P4 raster starting with a blank", "P4\n8 2\n\x20\x0A", 8, 2, 1},
      {"P4 raster starting with a line end", "P4 8 2\n\x0A\x20", 8, 2, 1},
      {"P5 raster starting with digits", "P5\n2 1\n255\n" "12", 2, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = Load(Bytes(c.bytes));
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(l.image->width, c.width);
    EXPECT_EQ(l.image->height, c.height);
    EXPECT_EQ(l.image->bitCount, c.bits);
  }
  // The raster bytes that look like whitespace or digits are kept, the top row first.
  Loaded p4 = Load(Bytes("P4\n8 2\n\x20\x0A"));
  // Row 0 is the bottom one, so the file's first row lands in row 1. The bits are inverted because
  // a set bit is black in a PBM and white in the image: 0x20 becomes 0xDF.
  EXPECT_EQ(TovGetRowAddress(p4.image.get(), 1)[0], static_cast<uint8_t>(~0x20));
  EXPECT_EQ(TovGetRowAddress(p4.image.get(), 0)[0], static_cast<uint8_t>(~0x0A));
  Loaded p5 = Load(Bytes("P5\n2 1\n255\n12"));
  // The first pixel is the character '1' (0x31). Had the digits been read on as part of the
  // maximum, it would have become 25512.
  EXPECT_EQ(TovGetRowAddress(p5.image.get(), 0)[0], '1');
  Loaded p6 = Load(Bytes("P6\n1 1\n255\n\x10\x20\x30"));
  EXPECT_EQ(TovGetRowAddress(p6.image.get(), 0)[0], 0x30);  // blue first in the image
  EXPECT_EQ(TovGetRowAddress(p6.image.get(), 0)[2], 0x10);
}

// The status tells how far the reader got: a bad magic or size field, then the text variant, the
// maximum, the dimensions, and last the raster.
TEST(PnmRead, BadHeadersAndCutFilesGiveTheirStatus) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  // A number that cannot be read counts against the field it stands in, so a comment gives
  // FMT_ERR_SIGNATURE before the size but FMT_ERR_DEPTH before the maximum. The cut rasters miss
  // by little: 9 by 3 bits need 2 bytes a row, 6 in all, and 5 are there; two RGB pixels need 6
  // bytes and have 4. The 20000 by 20000 picture would need 1.2 billion bytes.
  const Case cases[] = {
      {"empty", "", FMT_ERR_SIGNATURE},
      {"magic only", "P6", FMT_ERR_SIGNATURE},
      {"no height", "P6 3", FMT_ERR_SIGNATURE},
      {"P7", "P7 2 2 255\n", FMT_ERR_SIGNATURE},
      {"lower-case p", "p5 2 2 255\n", FMT_ERR_SIGNATURE},
      {"whitespace before the magic", " P5 2 2 255\n1234", FMT_ERR_SIGNATURE},
      {"a comment after the magic", "P5\n# made by hand\n2 2\n255\n1234", FMT_ERR_SIGNATURE},
      {"a comment before the maximum", "P5\n2 2\n# x\n255\n1234", FMT_ERR_DEPTH},
      {"P1", "P1\n2 2\n0 1 1 0\n", FMT_ERR_VARIANT},
      {"P2", "P2\n2 2\n255\n0 1 2 3\n", FMT_ERR_VARIANT},
      {"P3", "P3\n1 1\n255\n0 1 2\n", FMT_ERR_VARIANT},
      {"maximum 65535", "P6\n1 1\n65535\n123456", FMT_ERR_DEPTH},
      {"maximum 15", "P5\n1 1\n15\n1", FMT_ERR_DEPTH},
      {"maximum missing", "P5\n1 1\n", FMT_ERR_DEPTH},
      {"maximum far too large", "P5 1 1 99999999999999999999999 1", FMT_ERR_DEPTH},
      {"zero width", "P5\n0 2\n255\n", TOV_ERR_INVALID},
      {"negative height", "P5\n2 -5\n255\n", TOV_ERR_INVALID},
      {"width beyond 32 bits", "P4\n99999999999 1\n", TOV_ERR_INVALID},
      {"absurd size in a short file", "P6\n60000 60000\n255\n", FMT_ERR_READ},
      {"size the file cannot hold", "P6\n20000 20000\n255\n\x01\x02\x03", FMT_ERR_READ},
      {"header without its end", "P5\n2 2\n255", FMT_ERR_READ},
      {"raster cut short", "P5\n2 2\n255\n123", FMT_ERR_READ},
      {"P4 raster cut short", "P4\n9 3\n\x01\x02\x03\x04\x05", FMT_ERR_READ},
      {"P6 raster cut in a pixel", "P6\n2 1\n255\n\x01\x02\x03\x04", FMT_ERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = Load(Bytes(c.bytes));
    EXPECT_EQ(l.rc, c.status);
    EXPECT_EQ(l.image, nullptr);
  }
}

// A stream that cannot tell its size (a pipe) still finds the end of a short raster, and a size
// no image can have is refused before anything is made.
TEST(PnmRead, CutFilesThroughAPipeAreErrors) {
  TempDir dir;
  // The first picture needs 300 * 200 * 3 = 180000 bytes and gets 1000. The second gives
  // TOV_ERR_INVALID here, while the same header in a file of known size gives FMT_ERR_READ.
  for (auto [head, status] : {std::pair<const char*, int>{"P6\n300 200\n255\n", FMT_ERR_READ},
                              {"P6\n60000 60000\n255\n", TOV_ERR_INVALID}}) {
    WriteFile(dir / "cut.ppm", Bytes(head + std::string(1000, 'x')));
    FILE* pipe = popen(("cat " + (dir / "cut.ppm").string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The pointer starts as a non-null dummy, so the null check below proves that load itself
    // cleared it.
    TovImage* image = reinterpret_cast<TovImage*>(1);
    // The descriptor's function is called directly because the stream has to be the pipe opened
    // here.
    EXPECT_EQ(Pnm().desc().load(nullptr, &image, pipe, "pipe"), status) << head;
    EXPECT_EQ(image, nullptr);
    // A stream from popen must be closed with pclose, which also waits for the child.
    pclose(pipe);
  }
}

TEST(PnmRead, ReportsEachRowAndCanBeCancelled) {
  const auto file = Bytes("P5\n3 4\n255\n" + std::string(12, 'a'));
  Recorder all;
  TovProgress progress{Recorder::Callback, 0, &all, 0, 0};
  Loaded l = Load(file, &progress);
  ASSERT_EQ(l.rc, 0);
  // Each call holds the rows done and the total. A final pair of zeros marks the end.
  EXPECT_EQ(all.calls, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {0, 0}}));

  Recorder stop;
  // The recorder cancels at its second call. The closing pair of zeros must still arrive, so a
  // caller can put its progress display away after a cancel as well.
  stop.cancelAt = 2;
  progress.userData = &stop;
  Loaded c = Load(file, &progress);
  EXPECT_EQ(c.rc, TOV_ERR_CANCELLED);
  EXPECT_EQ(c.image, nullptr);
  EXPECT_EQ(stop.calls, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4}, {2, 4}, {0, 0}}));
}

}  // namespace
