// The PBM/PGM/PPM writer: its files read by netpbm and ImageMagick, the form each image gets,
// progress, cancel and a failing stream.
#include <cstdio>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "harness.h"
#include "indexed_image.h"
#include "plain_pnm.h"

namespace {

using namespace fmt_test;

// Saves images built in memory and judges the bytes from outside: netpbm and ImageMagick decode
// them, pamfile names the form, and some files are compared byte by byte. The pictures come from
// Noise, Colours and Truecolor, which are deterministic, so a failure repeats. Round trips through
// the module's own reader follow, but they could not reveal an error that reader and writer share,
// which is why the tool comparison carries the most weight. The remaining tests watch the progress
// calls and a stream that cannot be written.
const BoundModule& Pnm() {
  static BoundModule module("ORVFPNM.so");
  return module;
}

// The seed is a by-value copy that advances with each element. The range must be 1 to 256 for the
// values to fit a byte. Bits 20 and up are used, as the low ones repeat quickly.
std::vector<uint8_t> Noise(size_t n, int range, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(((seed = seed * 1664525u + 1013904223u) >> 20) % range);
  return v;
}

// The factor 53 is odd, so the first channel differs for each of up to 256 entries. No two palette
// colours are equal, and a wrong index shows up as a wrong colour.
std::vector<std::array<uint8_t, 3>> Colours(size_t n) {
  std::vector<std::array<uint8_t, 3>> t(n);
  for (size_t i = 0; i < n; ++i)
    t[i] = {static_cast<uint8_t>(i * 53), static_cast<uint8_t>(255 - i * 7), static_cast<uint8_t>(i * i)};
  return t;
}

// The seed is fixed, so two pictures of one size are identical.
ImagePtr Truecolor(int width, int height) {
  Rgb rgb;
  rgb.width = width;
  rgb.height = height;
  rgb.pixels = Noise(static_cast<size_t>(width) * height * 3, 256, 9);
  return MakeTruecolorImage(rgb);
}

// The file must hold at least n bytes.
std::string Header(const std::vector<uint8_t>& f, size_t n) { return std::string(f.begin(), f.begin() + n); }

// Every depth and model an image can have: the form written, and what netpbm and ImageMagick read.
TEST(PnmWrite, ToolsReadOurFilesPixelForPixel) {
  struct Case {
    const char* name;
    int width, height, bits, model;
    const char* pamfile;  // what pamfile says of the file
  };
  // A bitmap is written only for the black-and-white model. Grey of 1 or 4 bits is widened to a
  // PGM with maximum 255, and palette images of each depth become PPM, since PNM has no colour
  // map.
  const Case cases[] = {
      {"black and white", 61, 7, 1, TOV_MODEL_BW, "PBM raw, 61 by 7"},
      {"black and white, 8 wide", 8, 3, 1, TOV_MODEL_BW, "PBM raw, 8 by 3"},
      {"8-bit grey", 53, 31, 8, TOV_MODEL_GRAY, "PGM raw, 53 by 31  maxval 255"},
      {"true colour", 53, 31, 24, TOV_MODEL_TRUECOLOR, "PPM raw, 53 by 31  maxval 255"},
      {"true colour, a column", 1, 50, 24, TOV_MODEL_TRUECOLOR, "PPM raw, 1 by 50  maxval 255"},
      {"8-bit palette", 37, 23, 8, TOV_MODEL_PALETTE, "PPM raw, 37 by 23  maxval 255"},
      {"4-bit palette", 37, 23, 4, TOV_MODEL_PALETTE, "PPM raw, 37 by 23  maxval 255"},
      {"1-bit palette", 37, 23, 1, TOV_MODEL_PALETTE, "PPM raw, 37 by 23  maxval 255"},
      {"4-bit grey", 37, 23, 4, TOV_MODEL_GRAY, "PGM raw, 37 by 23  maxval 255"},
      {"1-bit grey", 37, 23, 1, TOV_MODEL_GRAY, "PGM raw, 37 by 23  maxval 255"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = static_cast<size_t>(c.width) * c.height;
    // The noise stays below 1 << bits, so each index has a palette entry: at 4 bits the values run
    // from 0 to 15 and 16 colours are given. Grey and black-and-white images get an empty table.
    ImagePtr image = c.bits == 24 ? Truecolor(c.width, c.height)
                                  : MakeIndexedImage(c.width, c.height, c.bits, c.model, Noise(n, 1 << c.bits, 3),
                                                     c.model == TOV_MODEL_PALETTE ? Colours(size_t{1} << c.bits)
                                                                                  : std::vector<std::array<uint8_t, 3>>{});
    ASSERT_NE(image, nullptr);
    // The expected colours come from the image itself, with palette indices already looked up, so
    // one comparison serves each model.
    const Rgb expected = ImageToRgb(image.get());
    const auto path = dir / "ours.pnm";
    ASSERT_EQ(Pnm().SaveFile(image.get(), path), 0);

    Rgb netpbm, magick;
    ASSERT_TRUE(NetpbmToRgb(path.string(), netpbm));
    EXPECT_EQ(netpbm, expected);
    ASSERT_TRUE(ToolToRgb(std::string(kMagick) + " " + path.string() + " -depth 8 ppm:- 2>/dev/null", magick));
    EXPECT_EQ(magick, expected);

    FILE* p = popen(("pamfile " + path.string()).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    // A substring is searched for because pamfile prints the file name in front of its
    // description.
    EXPECT_NE(std::string(line).find(c.pamfile), std::string::npos) << line;
  }
}

TEST(PnmWrite, HeadersAreExactlyTheShortForms) {
  std::vector<uint8_t> f;
  ImagePtr bw = MakeIndexedImage(640, 480, 1, TOV_MODEL_BW, std::vector<uint8_t>(640 * 480, 1));
  ASSERT_EQ(Pnm().SaveBytes(bw.get(), f), 0);
  EXPECT_EQ(Header(f, 11), "P4\n640 480\n");
  // The header takes 11 bytes and a row 640 / 8 = 80, so nothing else may be in the file.
  EXPECT_EQ(f.size(), 11u + 80 * 480);
  EXPECT_EQ(f[11], 0x00);  // white is 0 in the file

  ImagePtr grey = MakeIndexedImage(3, 2, 8, TOV_MODEL_GRAY, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(Pnm().SaveBytes(grey.get(), f), 0);
  // Rows of three bytes follow each other without padding, top row first.
  EXPECT_EQ(f, (std::vector<uint8_t>{'P', '5', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n', 1, 2, 3, 4, 5, 6}));

  ImagePtr colour = Truecolor(2, 1);
  ASSERT_EQ(Pnm().SaveBytes(colour.get(), f), 0);
  EXPECT_EQ(Header(f, 11), "P6\n2 1\n255\n");
  const uint8_t* px = TovGetRowAddress(colour.get(), 0);
  // The image holds blue, green, red and the file red, green, blue, so the bytes of each pixel are
  // swapped end for end. Comparing up to the end of the file also proves that nothing follows.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 11, f.end()),
            (std::vector<uint8_t>{px[2], px[1], px[0], px[5], px[4], px[3]}));
}

// The bits beyond the width in each row's last byte survive a save and a load.
TEST(PnmWrite, BitmapRoundTripKeepsEveryByte) {
  TovImage* raw = nullptr;
  ASSERT_EQ(TovCreateImage(&raw, 13, 5, 1, 0, 0, TOV_MODEL_BW), 0);
  ImagePtr image(raw);
  for (int r = 0; r < 5; ++r) {
    uint8_t* row = TovGetRowAddress(raw, r);
    // A row of 13 pixels leaves the low three bits of this byte unused. They take the values 3, 2,
    // 1, 0 and 7 over the five rows, so a writer or reader that cleared them would be noticed.
    row[0] = static_cast<uint8_t>(0x5A + r);
    row[1] = static_cast<uint8_t>(0xC3 ^ r);
  }
  std::vector<uint8_t> f;
  ASSERT_EQ(Pnm().SaveBytes(raw, f), 0);
  TovImage* back = nullptr;
  ASSERT_EQ(Pnm().LoadBytes(f, &back), 0);
  ImagePtr keep(back);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(TovGetRowAddress(back, r)[0], TovGetRowAddress(raw, r)[0]);
    EXPECT_EQ(TovGetRowAddress(back, r)[1], TovGetRowAddress(raw, r)[1]);
  }
}

TEST(PnmWrite, OurFilesLoadBackUnchanged) {
  ImagePtr grey = MakeIndexedImage(41, 17, 8, TOV_MODEL_GRAY, Noise(41 * 17, 256, 5));
  ImagePtr colour = Truecolor(41, 17);
  for (TovImage* image : {grey.get(), colour.get()}) {
    std::vector<uint8_t> f;
    ASSERT_EQ(Pnm().SaveBytes(image, f), 0);
    TovImage* back = nullptr;
    ASSERT_EQ(Pnm().LoadBytes(f, &back), 0);
    ImagePtr keep(back);
    // The model is compared as well, because equal colours alone would let a grey image come back
    // as true colour.
    EXPECT_EQ(back->model, image->model);
    EXPECT_EQ(ImageToRgb(back), ImageToRgb(image));
  }
}

TEST(PnmWrite, ProgressAndCancel) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  ImagePtr colour = Truecolor(5, 3);
  Recorder all;
  TovProgress progress{Recorder::Callback, 0, &all, 0, 0};
  std::vector<uint8_t> f;
  ASSERT_EQ(Pnm().SaveBytes(colour.get(), f, &progress), 0);
  EXPECT_EQ(all.calls, (Calls{{1, 3}, {2, 3}, {3, 3}, {0, 0}}));

  // The bitmap form reports only its end.
  Recorder bitmap;
  progress.userData = &bitmap;
  ImagePtr bw = MakeIndexedImage(9, 3, 1, TOV_MODEL_BW, std::vector<uint8_t>(27, 0));
  ASSERT_EQ(Pnm().SaveBytes(bw.get(), f, &progress), 0);
  EXPECT_EQ(bitmap.calls, (Calls{{0, 0}}));

  // A cancel stops at once: the file holds the rows written so far.
  Recorder stop;
  stop.cancelAt = 2;
  progress.userData = &stop;
  EXPECT_EQ(Pnm().SaveBytes(colour.get(), f, &progress), TOV_ERR_CANCELLED);
  EXPECT_EQ(stop.calls, (Calls{{1, 3}, {2, 3}, {0, 0}}));
  // A row is reported after it has been written: the 11-byte header and two rows of 5 * 3 bytes
  // are in the file when the second call cancels.
  EXPECT_EQ(f.size(), 11u + 2 * 15);
}

// On Linux, writes to /dev/full fail as on a full disk. Unbuffered, the first write fails;
// buffered, the error appears only when stdio flushes, so the writer has to notice both.
TEST(PnmWrite, AFailingStreamIsReported) {
  ImagePtr colour = Truecolor(300, 200);
  for (bool buffered : {false, true}) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // setvbuf has to come before any other operation on the stream.
    if (!buffered) std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(Pnm().desc().save(nullptr, colour.get(), full), FMT_ERR_WRITE) << buffered;
    std::fclose(full);
  }
}

}  // namespace
