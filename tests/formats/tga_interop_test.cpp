// Targa files of netpbm and ImageMagick read by the module, and the module's files read by them:
// every comparison is pixel for pixel.
#include "pcx_tga_fixtures.h"

namespace fmt_test {
namespace {

// Checks the Targa module against other programs in both directions. For reading, a generated
// picture is handed to a tool, the tool's header is checked for the intended type and depth, and
// the module's image is compared with netpbm's decode and, where nothing was lost or turned over,
// with the source. For writing, the module saves a picture that the tools and then the module
// itself decode. Both directions are driven by tables, so a new variant needs only a new row.
const BoundModule& Tga() {
  static BoundModule m("ORVFTGA.so");
  return m;
}

// The file fields are checked before loading. A tool that picked another type or depth fails the
// test there, instead of quietly testing a different path.
struct ToolCase {
  const char* name;
  int bits;  // of the source picture
  int32_t model;
  const char* tool;  // writes a Targa file of $IN to stdout
  int fileType, fileDepth;
  int loadedBits;
  int32_t loadedModel;
  // The 5-bit variants are false too, because they lose the low three bits of each channel. Such
  // files are compared with netpbm's decode only.
  bool sameAsSource;  // false: ImageMagick's bottom-up files hold the rows top first
};

// Types 1, 2 and 3 are colour-mapped, true colour and grey; 9, 10 and 11 are the same with
// run-length packets. The loaded depth can differ from the file's: 16-bit pixels come back as
// 24-bit ones.
const ToolCase kToolCases[] = {
    {"netpbm_cmap_rle", 8, TOV_MODEL_PALETTE, "ppmtotga -cmap $IN", 9, 8, 8, TOV_MODEL_PALETTE, true},
    {"netpbm_cmap_raw", 8, TOV_MODEL_PALETTE, "ppmtotga -cmap -norle $IN", 1, 8, 8, TOV_MODEL_PALETTE, true},
    {"netpbm_cmap15", 4, TOV_MODEL_PALETTE, "ppmtotga -cmap16 $IN", 9, 8, 8, TOV_MODEL_PALETTE, false},
    {"netpbm_rgb_rle", 24, TOV_MODEL_TRUECOLOR, "ppmtotga -rgb $IN", 10, 24, 24, TOV_MODEL_TRUECOLOR, true},
    {"netpbm_rgb_raw", 24, TOV_MODEL_TRUECOLOR, "ppmtotga -rgb -norle $IN", 2, 24, 24, TOV_MODEL_TRUECOLOR, true},
    {"netpbm_mono_rle", 8, TOV_MODEL_GRAY, "ppmtotga -mono $IN", 11, 8, 8, TOV_MODEL_GRAY, true},
    {"netpbm_mono_raw", 8, TOV_MODEL_GRAY, "ppmtotga -mono -norle $IN", 3, 8, 8, TOV_MODEL_GRAY, true},
    {"magick_rgb_topleft", 24, TOV_MODEL_TRUECOLOR, "/usr/bin/convert $IN -orient TopLeft tga:-", 2, 24, 24,
     TOV_MODEL_TRUECOLOR, true},
    {"magick_rgb_rle_topleft", 24, TOV_MODEL_TRUECOLOR, "/usr/bin/convert $IN -orient TopLeft -compress RLE tga:-",
     10, 24, 24, TOV_MODEL_TRUECOLOR, true},
    {"magick_rgb_bottomup", 24, TOV_MODEL_TRUECOLOR, "/usr/bin/convert $IN tga:-", 2, 24, 24, TOV_MODEL_TRUECOLOR,
     false},
    {"magick_palette", 8, TOV_MODEL_PALETTE, "/usr/bin/convert $IN -orient TopLeft -type palette tga:-", 1, 8, 8,
     TOV_MODEL_PALETTE, true},
    {"magick_palette_rle", 8, TOV_MODEL_PALETTE,
     "/usr/bin/convert $IN -orient TopLeft -type palette -compress RLE tga:-", 9, 8, 8, TOV_MODEL_PALETTE, true},
    {"magick_grey", 8, TOV_MODEL_GRAY, "/usr/bin/convert $IN -orient TopLeft -type grayscale tga:-", 3, 8, 8,
     TOV_MODEL_GRAY, true},
    {"magick_16bit", 24, TOV_MODEL_TRUECOLOR, "/usr/bin/convert $IN -orient TopLeft -depth 5 tga:-", 2, 16, 24,
     TOV_MODEL_TRUECOLOR, false},
};

// A netpbm picture of 5-bit channels as the module decodes them: the top five bits kept.
Rgb FiveBitsOf(Rgb rgb) {
  // With 5-bit channels tgatoppm reports a maximum of 31. Shifting by three turns 31 into 248, not
  // 255, just as the module decodes it. Other pictures pass through unchanged.
  if (rgb.maxval == 31) {
    for (uint8_t& v : rgb.pixels) v = static_cast<uint8_t>(v << 3);
    rgb.maxval = 255;
  }
  return rgb;
}

class TgaFromTools : public testing::TestWithParam<ToolCase> {};

// The size 37 by 23 is also written into the PGM header below, so both places must change
// together.
TEST_P(TgaFromTools, LoadsWhatTheToolWrote) {
  const ToolCase& c = GetParam();
  TempDir dir;
  ImagePtr source = MakePicture(37, 23, c.bits, c.model);
  const Rgb expected = ImageToRgb(source.get());
  if (c.model == TOV_MODEL_GRAY) {
    // Grey sources as PGM, so every tool keeps them grey.
    std::string head = "P5\n37 23\n255\n";
    std::vector<uint8_t> pgm(head.begin(), head.end());
    // All three channels of a grey pixel are equal, so every third byte is enough.
    for (size_t i = 0; i < expected.pixels.size(); i += 3) pgm.push_back(expected.pixels[i]);
    WriteFile(dir / "in.ppm", pgm);
  } else {
    WritePpm(dir / "in.ppm", expected);
  }
  ASSERT_TRUE(fmt_test::Run(WithInput(c.tool, dir / "in.ppm") + " > " + Quote(dir / "t.tga") + " 2>/dev/null"));
  const std::vector<uint8_t> file = ReadFile(dir / "t.tga");
  // The type at offset 2 and the depth at offset 16 lie within the 18-byte header, so its length
  // is checked first.
  ASSERT_GE(file.size(), 18u);
  ASSERT_EQ(file[2], c.fileType);
  ASSERT_EQ(file[16], c.fileDepth);

  TovImage* raw = nullptr;
  ASSERT_EQ(Tga().LoadFile(dir / "t.tga", &raw), 0);
  ImagePtr img(raw);
  EXPECT_EQ(img->bitCount, c.loadedBits);
  EXPECT_EQ(img->model, c.loadedModel);
  EXPECT_EQ(img->formatId, FORMAT_TGA);
  EXPECT_EQ(img->compression, static_cast<int32_t>(c.fileType >= 9 ? COMPRESSION_RLE : COMPRESSION_NONE));
  const Rgb got = ImageToRgb(img.get());
  if (c.sameAsSource) {
    EXPECT_EQ(got, expected);
  }
  // ToolRgb returns an empty picture when the tool fails, which cannot equal a loaded image, so a
  // missing tool makes the test fail.
  EXPECT_EQ(got, FiveBitsOf(ToolRgb("tgatoppm " + Quote(dir / "t.tga"))));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, TgaFromTools, testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SaveCase {
  const char* name;
  int bits;
  int32_t model;
  bool rle;
  bool magickReads;  // ImageMagick refuses a grey file that carries a colour map
};

class TgaToTools : public testing::TestWithParam<SaveCase> {};

TEST_P(TgaToTools, ToolsReadWhatTheModuleWrote) {
  const SaveCase& c = GetParam();
  TempDir dir;
  ImagePtr img = MakePicture(37, 23, c.bits, c.model, 5);
  // The writer takes its choice of packets or raw rows from this attribute, so it has to be set
  // before the save.
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, static_cast<int32_t>(c.rle ? COMPRESSION_RLE : COMPRESSION_NONE));
  const Rgb expected = ImageToRgb(img.get());
  ASSERT_EQ(Tga().SaveFile(img.get(), dir / "ours.tga"), 0);
  EXPECT_EQ(ToolRgb("tgatoppm " + Quote(dir / "ours.tga")), expected);
  if (c.magickReads) {
    // The module stores the bottom row first. ImageMagick keeps the rows as stored unless
    // -auto-orient tells it to apply the orientation.
    EXPECT_EQ(ToolRgb(std::string(kMagick) + " " + Quote(dir / "ours.tga") + " -auto-orient -depth 8 ppm:-"), expected);
  }

  TovImage* raw = nullptr;
  ASSERT_EQ(Tga().LoadFile(dir / "ours.tga", &raw), 0);
  ImagePtr back(raw);
  EXPECT_EQ(back->model, c.model);
  EXPECT_EQ(ImageToRgb(back.get()), expected);
}

// Each model that the module can save appears raw and run-length coded. Images of 1 or 4 bits are
// missing because it refuses them.
const SaveCase kSaveCases[] = {
    {"palette_raw", 8, TOV_MODEL_PALETTE, false, true}, {"palette_rle", 8, TOV_MODEL_PALETTE, true, true},
    {"grey_raw", 8, TOV_MODEL_GRAY, false, false},      {"grey_rle", 8, TOV_MODEL_GRAY, true, false},
    {"rgb_raw", 24, TOV_MODEL_TRUECOLOR, false, true},  {"rgb_rle", 24, TOV_MODEL_TRUECOLOR, true, true},
};

INSTANTIATE_TEST_SUITE_P(Variants, TgaToTools, testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fmt_test
