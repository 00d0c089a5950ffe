// PmFillBitmapRows: the caller's rows written in place into a 24-bit bitmap, each row of the range
// handed out once (over several threads for a tall range), the rest of the bitmap untouched, and
// the calls it refuses.
#include <atomic>
#include <memory>

#include "gpi_testutil.h"

using namespace gpitest;

namespace {

class BitmapRowsTest : public GpiTest {
 protected:
  static void SetUpTestSuite() { Screen("headless:64x48x24"); }
};

uint32_t Pel(LONG x, LONG y) { return (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF; }

struct Seen {
  std::unique_ptr<std::atomic<int>[]> rows;
  std::atomic<LONG> width{-1};
};

VOID APIENTRY FillRow(PVOID user, LONG y, PULONG pels, LONG cx) {
  auto& seen = *static_cast<Seen*>(user);
  seen.rows[size_t(y)].fetch_add(1);
  seen.width.store(cx);
  for (LONG x = 0; x < cx; ++x) pels[x] = Pel(x, y);
}

TEST_F(BitmapRowsTest, RowsOfTheRangeAreWrittenInPlaceOnce) {
  const LONG cx = 301, cy = 260;  // tall enough to be shared out in bands
  struct Case {
    LONG start, scans, written;
  } cases[] = {
      {0, cy, cy},       // the whole bitmap
      {37, 150, 150},    // a range inside
      {200, 1000, 60},   // past the top: limited
      {cy, 5, 0},        // above the bitmap: nothing
      {12, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    MemPS m(hab, cx, cy, 24);
    m.Clear(CLR_RED);
    const std::vector<uint32_t> before = m.Read();
    Seen seen;
    seen.rows = std::make_unique<std::atomic<int>[]>(size_t(cy));
    EXPECT_EQ(PmFillBitmapRows(m.hps, c.start, c.scans, FillRow, &seen), c.written);
    const std::vector<uint32_t> after = m.Read();
    LONG wrong = 0;
    for (LONG y = 0; y < cy; ++y) {
      const bool inside = y >= c.start && y < c.start + c.written;
      EXPECT_EQ(seen.rows[size_t(y)].load(), inside ? 1 : 0) << "row " << y;
      for (LONG x = 0; x < cx; ++x) wrong += m.At(after, x, y) != (inside ? Pel(x, y) : m.At(before, x, y));
    }
    EXPECT_EQ(wrong, 0);
    if (c.written) {
      EXPECT_EQ(seen.width.load(), cx);
    }
  }
}

TEST_F(BitmapRowsTest, RefusesWhatItCannotFill) {
  MemPS colour(hab, 40, 30, 24), indexed(hab, 40, 30, 8), none(hab, 40, 30, 24);
  GpiSetBitmap(none.hps, 0);
  Seen seen;
  seen.rows = std::make_unique<std::atomic<int>[]>(30);
  struct Case {
    const char* name;
    HPS hps;
    LONG start, scans;
    PFNBITMAPROW fill;
    ERRORID error;
  } cases[] = {
      {"no bitmap", none.hps, 0, 30, FillRow, PMERR_BITMAP_NOT_SELECTED},
      {"8-bit bitmap", indexed.hps, 0, 30, FillRow, PMERR_INCOMPATIBLE_BITMAP},
      {"negative start", colour.hps, -1, 30, FillRow, PMERR_INV_SCAN_START},
      {"negative count", colour.hps, 0, -2, FillRow, PMERR_INV_SCAN_START},
      {"no procedure", colour.hps, 0, 30, nullptr, PMERR_INV_SCAN_START},
  };
  for (const Case& c : cases) {
    WinGetLastError(hab);
    EXPECT_EQ(PmFillBitmapRows(c.hps, c.start, c.scans, c.fill, &seen), GPI_ALTERROR) << c.name;
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), c.error) << c.name;
  }
  for (LONG y = 0; y < 30; ++y) EXPECT_EQ(seen.rows[size_t(y)].load(), 0);
}

}  // namespace
