// PCX files of netpbm and ImageMagick read by the module, and the module's files read by them:
// every comparison is pixel for pixel.
#include "pcx_tga_fixtures.h"

namespace fmt_test {
namespace {

// The binding is built on the first call and then shared by the tests here, so the module is not
// bound again for each case.
const BoundModule& Pcx() {
  static BoundModule m("ORVFPCX.so");
  return m;
}

// fileBits and filePlanes state what the tool's file must contain, the last two fields what the
// module must make of it. They differ for planar files: 1 bit in 4 planes loads as a 4-bit image,
// 8 bits in 3 planes as 24-bit colour.
struct ToolCase {
  const char* name;
  int bits;          // of the source picture
  int32_t model;
  const char* tool;  // writes a PCX of $IN to stdout
  int fileBits, filePlanes;
  int loadedBits;
  int32_t loadedModel;
};

const ToolCase kToolCases[] = {
    {"netpbm_1x1", 1, TOV_MODEL_BW, "ppmtopcx $IN", 1, 1, 1, TOV_MODEL_BW},
    {"netpbm_1x4", 4, TOV_MODEL_PALETTE, "ppmtopcx $IN", 1, 4, 4, TOV_MODEL_PALETTE},
    {"netpbm_4x1", 4, TOV_MODEL_PALETTE, "ppmtopcx -packed $IN", 4, 1, 4, TOV_MODEL_PALETTE},
    {"netpbm_8x1", 8, TOV_MODEL_PALETTE, "ppmtopcx -8bit $IN", 8, 1, 8, TOV_MODEL_PALETTE},
    {"netpbm_8x3", 24, TOV_MODEL_TRUECOLOR, "ppmtopcx -24bit $IN", 8, 3, 24, TOV_MODEL_TRUECOLOR},
    {"magick_8x1", 8, TOV_MODEL_PALETTE, "/usr/bin/convert $IN -type palette pcx:-", 8, 1, 8, TOV_MODEL_PALETTE},
    {"magick_8x3", 24, TOV_MODEL_TRUECOLOR, "/usr/bin/convert $IN pcx:-", 8, 3, 24, TOV_MODEL_TRUECOLOR},
};

class PcxFromTools : public testing::TestWithParam<ToolCase> {};

TEST_P(PcxFromTools, LoadsWhatTheToolWrote) {
  const ToolCase& c = GetParam();
  TempDir dir;
  // Odd width: partial bytes at the line ends and odd bytes per line.
  ImagePtr source = MakePicture(37, 23, c.bits, c.model);
  const Rgb expected = ImageToRgb(source.get());
  WritePpm(dir / "in.ppm", expected);
  // The qualified name is needed: the test class inherits a private Run from testing::Test, which
  // would be found first.
  ASSERT_TRUE(fmt_test::Run(WithInput(c.tool, dir / "in.ppm") + " > " + Quote(dir / "t.pcx") + " 2>/dev/null"));
  const std::vector<uint8_t> file = ReadFile(dir / "t.pcx");
  // The size must be known before bytes 3 and 65 are read. Those two prove that the tool wrote the
  // intended variant; with another one the loader checks below would say nothing about this case.
  ASSERT_GE(file.size(), 128u);
  ASSERT_EQ(file[3], c.fileBits);
  ASSERT_EQ(file[65], c.filePlanes);

  TovImage* raw = nullptr;
  ASSERT_EQ(Pcx().LoadFile(dir / "t.pcx", &raw), 0);
  ImagePtr img(raw);
  EXPECT_EQ(img->bitCount, c.loadedBits);
  EXPECT_EQ(img->model, c.loadedModel);
  EXPECT_EQ(img->formatId, FORMAT_PCX);
  EXPECT_EQ(img->compression, static_cast<int32_t>(COMPRESSION_RLE));
  const Rgb got = ImageToRgb(img.get());
  EXPECT_EQ(got, expected);
  // An independent decoder reads the same file, so the module has to agree with it as well as with
  // the source picture.
  EXPECT_EQ(got, ToolRgb("pcxtoppm " + Quote(dir / "t.pcx")));
}

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, PcxFromTools, testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SaveCase {
  const char* name;
  int bits;
  int32_t model;
  int width, height;
};

// ImageMagick reads every 1-bit PCX inverted (netpbm's own files too), so 1-bit files are
// checked against netpbm alone.
bool MagickReadsPcx(int bits) { return bits != 1; }

class PcxToTools : public testing::TestWithParam<SaveCase> {};

TEST_P(PcxToTools, ToolsReadWhatTheModuleWrote) {
  const SaveCase& c = GetParam();
  TempDir dir;
  ImagePtr img = MakePicture(c.width, c.height, c.bits, c.model, 7);
  const Rgb expected = ImageToRgb(img.get());
  ASSERT_EQ(Pcx().SaveFile(img.get(), dir / "ours.pcx"), 0);
  EXPECT_EQ(ToolRgb("pcxtoppm " + Quote(dir / "ours.pcx")), expected);
  if (MagickReadsPcx(c.bits)) {
    EXPECT_EQ(ToolRgb(std::string(kMagick) + " " + Quote(dir / "ours.pcx") + " -depth 8 ppm:-"), expected);
  }

  // The module must also read back its own file. Bit count and colours are compared here, the
  // model is not.
  TovImage* raw = nullptr;
  ASSERT_EQ(Pcx().LoadFile(dir / "ours.pcx", &raw), 0);
  ImagePtr back(raw);
  EXPECT_EQ(back->bitCount, c.bits);
  EXPECT_EQ(ImageToRgb(back.get()), expected);
}

const SaveCase kSaveCases[] = {
    {"bw_1bit", 1, TOV_MODEL_BW, 37, 23},        {"palette_4bit", 4, TOV_MODEL_PALETTE, 37, 23},
    {"grey_4bit", 4, TOV_MODEL_GRAY, 21, 9},     {"palette_8bit", 8, TOV_MODEL_PALETTE, 37, 23},
    {"grey_8bit", 8, TOV_MODEL_GRAY, 37, 23},    {"truecolor", 24, TOV_MODEL_TRUECOLOR, 37, 23},
    {"truecolor_width3", 24, TOV_MODEL_TRUECOLOR, 3, 2}, {"bw_wide", 1, TOV_MODEL_BW, 200, 3},
};

INSTANTIATE_TEST_SUITE_P(Variants, PcxToTools, testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fmt_test
