// The shared module frame as the bitmap module presents it: the descriptor OrvInit fills, the
// compression query, and the load and progress contracts every module keeps.
#include <cstring>
#include <utility>

#include "bmp_fixtures.h"
#include "fmt/format.h"
#include "harness.h"

namespace {

using namespace fmt_test;

// The module is bound on first use and then shared for the rest of the run. Tests that load or
// save go through this one binding; only the export test opens the library by itself.
const BoundModule& Bmp() {
  static const BoundModule module("ORVFBMP.so");
  return module;
}

// A small valid 8-bit bitmap of the given number of rows.
std::vector<uint8_t> SmallBitmap(int rows) {
  bmp_fixture::Spec s;
  s.width = 5;
  s.height = rows;
  s.palette.assign(256, {0, 0, 0});
  // Entry i holds i in its first channel and 255 - i in its third, so no two entries are equal:
  // entry 10 is {10, 0, 245}.
  for (int i = 0; i < 256; ++i) s.palette[i] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
  std::vector<uint8_t> values(5 * rows);
  // Steps of 7 keep neighbouring pixels different. Four rows of five end at 19 * 7 = 133, so
  // nothing wraps at the sizes used here.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 7);
  s.pixels = bmp_fixture::PackRows(values, 5, rows, 8);
  return bmp_fixture::Build(s);
}

TEST(FrameTest, OrvInitFillsTheDescriptor) {
  const ModuleDescriptor& d = Bmp().desc();
  EXPECT_EQ(d.size, MODULE_DESCRIPTOR_SIZE);
  EXPECT_EQ(d.level, 120);
  EXPECT_EQ(d.kind, 1);
  EXPECT_EQ(d.formatId, FORMAT_BMP);
  EXPECT_STREQ(d.extension, "BMP");
  EXPECT_STREQ(d.description, "OS/2 (Windows) Bitmap Format");
  EXPECT_NE(d.load, nullptr);
  EXPECT_NE(d.save, nullptr);
  EXPECT_NE(d.probe, nullptr);
  EXPECT_NE(d.queryCompression, nullptr);
  EXPECT_EQ(d.options, nullptr);
  EXPECT_EQ(d.open, nullptr);
  EXPECT_EQ(d.terminate, nullptr);
  EXPECT_EQ(d.reserved1, 0u);
  EXPECT_EQ(d.reserved2, 0u);
}

TEST(FrameTest, OnlyOrvInitIsExported) {
  void* handle = dlopen((BinDir() / "ORVFBMP.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  // This has to stop the test: on glibc a null handle given to dlsym means the default search,
  // which would look for the names in the whole process.
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dlsym(handle, "OrvInit"), nullptr);
  // dlsym on a handle also searches the libraries it depends on, so these names must not be
  // visible there either.
  for (const char* hidden : {"BmpLoadImage", "BmpSaveImage", "TovCreateImage", "kFormatModule"})
    EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
  dlclose(handle);
}

TEST(FrameTest, CompressionQueryOffersNoneOnly) {
  TovImage* image = nullptr;
  ASSERT_EQ(TovCreateImage(&image, 4, 4, 24, 0, 0, TOV_MODEL_TRUECOLOR), 0);
  ImagePtr owner(image);
  const auto query = Bmp().desc().queryCompression;
  EXPECT_EQ(query(image, COMPQUERY_OFFERED), COMPRESSION_NONE);
  EXPECT_EQ(query(image, COMPQUERY_DEFAULT), COMPRESSION_NONE);
  EXPECT_EQ(query(image, 0), 0u);
  EXPECT_EQ(query(image, 3), 0u);
}

TEST(FrameTest, ProbeAnswersOnTheFirstTwoBytes) {
  EXPECT_EQ(Bmp().Probe({'B', 'M'}), 1);
  EXPECT_EQ(Bmp().Probe({'B', 'A'}), 1);
  EXPECT_EQ(Bmp().Probe({'M', 'B'}), 0);
  EXPECT_EQ(Bmp().Probe({'I', 'I', 42}), 0);
  // The signature is complete while the length passed is 1, so only the length can cause the
  // refusal.
  const unsigned char bm[2] = {'B', 'M'};
  EXPECT_EQ(Bmp().desc().probe(bm, 1), 0);  // too few bytes to tell
}

TEST(FrameTest, LoadSetsTheReferenceToNoneFirst) {
  TovImage sentinel{};
  TovImage* image = &sentinel;  // a stale value the module must not trust or delete
  EXPECT_EQ(Bmp().LoadBytes({'N', 'O', 'T', 'B', 'M', 'P'}, &image), FMT_ERR_SIGNATURE);
  EXPECT_EQ(image, nullptr);

  image = &sentinel;
  std::vector<uint8_t> truncated = SmallBitmap(4);
  // Just three bytes are dropped, and the check asks for any nonzero status, not a particular one.
  truncated.resize(truncated.size() - 3);
  EXPECT_NE(Bmp().LoadBytes(truncated, &image), 0);
  EXPECT_EQ(image, nullptr);

  image = &sentinel;
  ASSERT_EQ(Bmp().LoadBytes(SmallBitmap(4), &image), 0);
  // This is checked before ImagePtr takes the pointer, because the sentinel is a stack object and
  // must not be deleted as an image.
  ASSERT_NE(image, &sentinel);
  ImagePtr owner(image);
  int32_t format = 0, compression = 0;
  TovQueryAttr(image, TOV_ATTR_FORMAT, &format);
  TovQueryAttr(image, TOV_ATTR_COMPRESSION, &compression);
  EXPECT_EQ(format, FORMAT_BMP);
  EXPECT_EQ(compression, static_cast<int32_t>(COMPRESSION_NONE));
}

TEST(FrameTest, LoadReportsEachRowThenTheClosingCall) {
  ProgressLog rec;
  TovImage* image = nullptr;
  ASSERT_EQ(Bmp().LoadBytes(SmallBitmap(3), &image, &rec.record), 0);
  ImagePtr owner(image);
  // Each pair is the row number, counted from 1, and the total; {0, 0} closes the report. Three
  // rows thus give four calls.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{1, 3}, {2, 3}, {3, 3}, {0, 0}};
  EXPECT_EQ(rec.calls, want);
}

TEST(FrameTest, SaveReportsEachRowThenTheClosingCall) {
  TovImage* image = nullptr;
  // The load gets no progress record, so the log further down holds the calls of the save alone.
  ASSERT_EQ(Bmp().LoadBytes(SmallBitmap(2), &image), 0);
  ImagePtr owner(image);
  ProgressLog rec;
  std::vector<uint8_t> out;
  ASSERT_EQ(Bmp().SaveBytes(image, out, &rec.record), 0);
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{1, 2}, {2, 2}, {0, 0}};
  EXPECT_EQ(rec.calls, want);
}

TEST(FrameTest, CancelledLoadGivesNoImage) {
  ProgressLog rec;
  // The second call answers with a cancel: rows 3 and 4 are not reported, yet the closing {0, 0}
  // still comes.
  rec.cancelAt = 2;
  TovImage* image = nullptr;
  EXPECT_EQ(Bmp().LoadBytes(SmallBitmap(4), &image, &rec.record), TOV_ERR_CANCELLED);
  EXPECT_EQ(image, nullptr);
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{1, 4}, {2, 4}, {0, 0}};
  EXPECT_EQ(rec.calls, want);
}

TEST(FrameTest, CancelledSaveStopsWithCancelled) {
  TovImage* image = nullptr;
  ASSERT_EQ(Bmp().LoadBytes(SmallBitmap(4), &image), 0);
  ImagePtr owner(image);
  ProgressLog rec;
  rec.cancelAt = 1;
  std::vector<uint8_t> out;
  EXPECT_EQ(Bmp().SaveBytes(image, out, &rec.record), TOV_ERR_CANCELLED);
  // back() on an empty vector is undefined, so this must stop the test. Only the last call is
  // compared, which leaves open how many rows are reported before the save stops.
  ASSERT_FALSE(rec.calls.empty());
  EXPECT_EQ(rec.calls.back(), std::make_pair(0u, 0u));
}

TEST(FrameTest, NoProgressRecordMeansNoReporting) {
  TovImage* image = nullptr;
  // The record exists but its callback is null, so the module has to check the callback as well as
  // the record.
  TovProgress silent{};  // no callback
  ASSERT_EQ(Bmp().LoadBytes(SmallBitmap(2), &image, &silent), 0);
  TovDeleteImage(image);
}

}  // namespace
