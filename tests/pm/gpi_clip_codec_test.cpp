// The clipboard's codec for bitmaps and palettes on its own: every depth and a short colour
// table round-trip, and blocks that lie about their sizes are refused.
#include <gtest/gtest.h>

#include <functional>

#include "clip_pictures.h"
#include "gpi/clip_codec.h"
#include "gpi/palette.h"
#include "gpi/ps.h"
#include "pm/pmtest.h"

namespace {

// Tests reach the codec through the same three operations throughout: encode a handle to bytes,
// decode bytes to a new handle, and destroy that handle.
const pm::ipc::ClipboardHandleCodec& Codec() { return pm::gpi::ClipboardCodec(); }

// The display is started once, while each test gets its own anchor block and message queue,
// released in reverse order. Bitmaps and palettes share the helpers because the codec takes
// handles as plain integers and the format says which kind is meant.
class ClipCodec : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:64x48x24")); }
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, 0u);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  // A failed encode is recorded but does not stop the test; the caller then gets whatever bytes
  // were written.
  static std::vector<uint8_t> Encode(ULONG fmt, uintptr_t h) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(Codec().encode(fmt, h, &b));
    return b;
  }
  // A result of 0 means the block was refused; otherwise the caller owns the new handle and must
  // destroy it.
  static uintptr_t Decode(ULONG fmt, const std::vector<uint8_t>& b) { return Codec().decode(fmt, b.data(), b.size()); }

  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

// Overwrites four bytes in place, low byte first: a value of 9 at offset 4 stores 9, 0, 0, 0. The
// block must already reach to at + 4.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(ClipCodec, BitmapsOfEveryDepthRoundTrip) {
  struct Case {
    int bits, entries;
  };
  // The cases with 5 and 100 entries have fewer colours than their depth allows, so the count
  // itself has to survive the trip.
  for (Case c : {Case{1, 0}, Case{4, 0}, Case{4, 5}, Case{8, 0}, Case{8, 100}, Case{24, 0}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.entries << " entries");
    // Thirteen pels need 2, 7, 13 or 39 bytes depending on depth, and none of these is a multiple
    // of four.
    const clippic::Picture want = clippic::Make(13, 5, c.bits, c.entries);  // odd width: padded rows
    HBITMAP src = clippic::Create(want);
    ASSERT_NE(src, 0u);
    HBITMAP copy = HBITMAP(Decode(CF_BITMAP, Encode(CF_BITMAP, src)));
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, src);
    clippic::Picture got;
    ASSERT_TRUE(clippic::Read(hab_, copy, want.table.size(), &got));
    if (c.bits == 1) got.table = want.table;  // a 1-bit bitmap draws in the colours of where it goes
    EXPECT_EQ(got, want);
    // The header query proves the copy is really gone, and deleting the source afterwards proves
    // it was a separate object.
    Codec().destroy(CF_BITMAP, copy);
    BITMAPINFOHEADER2 h{};
    // The size must be filled in first, so that the query fails because of the handle and not the
    // structure.
    h.cbFix = sizeof h;
    EXPECT_FALSE(GpiQueryBitmapInfoHeader(copy, &h));
    EXPECT_TRUE(GpiDeleteBitmap(src));
  }
}

TEST_F(ClipCodec, PaletteRoundTripsWithItsOptions) {
  const auto entries = clippic::PaletteEntries();
  HPAL src = GpiCreatePalette(hab_, clippic::kPaletteOptions, LCOLF_CONSECRGB, ULONG(entries.size()), entries.data());
  HPAL copy = HPAL(Decode(CF_PALETTE, Encode(CF_PALETTE, src)));
  ASSERT_NE(copy, 0u);
  std::vector<ULONG> got(entries.size());
  EXPECT_EQ(GpiQueryPaletteInfo(copy, 0, 0, 0, ULONG(got.size()), got.data()), LONG(entries.size()));
  EXPECT_EQ(got, entries);
  {
    // The palette is looked up under the lock, which stays held while the returned pointer is
    // used. The options are read from the object because the query above returns just the entries.
    std::lock_guard g(pm::gpi::GpiLock());
    EXPECT_EQ(pm::gpi::FindPalette(copy)->options, clippic::kPaletteOptions);
  }
  Codec().destroy(CF_PALETTE, copy);
  EXPECT_EQ(GpiQueryPaletteInfo(copy, 0, 0, 0, 0, nullptr), PAL_ERROR);
  EXPECT_TRUE(GpiDeletePalette(src));
}

TEST_F(ClipCodec, WhatIsNotABitmapOrPaletteIsNotEncoded) {
  std::vector<uint8_t> b;
  // An unknown handle is reported as a failure, not as an empty block.
  EXPECT_FALSE(Codec().encode(CF_BITMAP, 0x1234, &b));
  EXPECT_FALSE(Codec().encode(CF_PALETTE, 0x1234, &b));
  EXPECT_EQ(Codec().decode(CF_BITMAP, nullptr, 0), 0u);
  // Text is a format this codec does not handle, so it is refused whatever the bytes.
  EXPECT_EQ(Codec().decode(CF_TEXT, b.data(), b.size()), 0u);
}

// A block from another process is checked before anything is made from it.
TEST_F(ClipCodec, DamagedBitmapBlocksAreRefused) {
  HBITMAP src = clippic::Create(clippic::Make(7, 3, 8, 200));  // rows of 8 bytes
  const std::vector<uint8_t> good = Encode(CF_BITMAP, src);
  // The header takes 20 bytes: magic, width, height, bit count and table count, four each. Then
  // follow 200 table entries of four bytes and three rows of 7 pels padded to 8, 844 bytes in all.
  ASSERT_EQ(good.size(), 20u + 200 * 4 + 8 * 3);
  // Without this check the refusals below could come from a block that was bad from the start.
  const uintptr_t copy = Decode(CF_BITMAP, good);  // the unchanged block decodes
  ASSERT_NE(copy, 0u);
  Codec().destroy(CF_BITMAP, copy);
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Offsets follow the header layout. A width of 9 is used because 8 would still fit the 8-byte
  // rows, and 9 needs 12. Height 0xFFFFFFFF times 8 wraps in 32 bits, as does a table count of
  // 0xFFFFFFFF times 4, so sizes must be computed wider or bounded first. The bit count uses the
  // low half of its field; the high half must be zero.
  const std::pair<const char*, Edit> cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"header cut short", [](auto& b) { b.resize(19); }},
      {"header only", [](auto& b) { b.resize(20); }},
      {"last row cut short", [](auto& b) { b.pop_back(); }},
      {"a byte too many", [](auto& b) { b.push_back(0); }},
      {"wrong magic", [](auto& b) { b[0] = 'X'; }},
      {"a palette's block", [](auto& b) { std::memcpy(b.data(), "OPL1", 4); }},
      {"zero width", [](auto& b) { Put32(b, 4, 0); }},
      {"zero height", [](auto& b) { Put32(b, 8, 0); }},
      {"wider than the rows", [](auto& b) { Put32(b, 4, 9); }},
      {"taller than the rows", [](auto& b) { Put32(b, 8, 4); }},
      {"width over the limit", [](auto& b) { Put32(b, 4, 65536); }},
      {"height whose rows overflow", [](auto& b) { Put32(b, 8, 0xFFFFFFFF); }},
      {"bit count 7", [](auto& b) { Put32(b, 12, 7); }},
      {"24 bits with a table", [](auto& b) { Put32(b, 12, 24); }},
      {"reserved half set", [](auto& b) { Put32(b, 12, 8 | 1u << 16); }},
      {"no table", [](auto& b) { Put32(b, 16, 0); }},
      {"table over 256", [](auto& b) { Put32(b, 16, 257); }},
      {"table longer than the block", [](auto& b) { Put32(b, 16, 0xFFFFFFFF); }},
  };
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    // Starting from a fresh copy keeps one case's damage out of the next.
    std::vector<uint8_t> b = good;
    edit(b);
    EXPECT_EQ(Decode(CF_BITMAP, b), 0u);
  }
  // A huge bitmap claimed by a small block is refused without being made.
  std::vector<uint8_t> huge = good;
  // Sides, depth and table count are all acceptable by themselves; what gives the block away is
  // its length. Rows of 196608 bytes times 65535 come to over 12 GB, so the length must be
  // compared before memory is requested.
  Put32(huge, 4, 65535);
  Put32(huge, 8, 65535);
  Put32(huge, 12, 24);
  Put32(huge, 16, 0);
  EXPECT_EQ(Decode(CF_BITMAP, huge), 0u);
  EXPECT_TRUE(GpiDeleteBitmap(src));
}

TEST_F(ClipCodec, DamagedPaletteBlocksAreRefused) {
  const auto entries = clippic::PaletteEntries();
  HPAL src = GpiCreatePalette(hab_, 0, LCOLF_CONSECRGB, ULONG(entries.size()), entries.data());
  const std::vector<uint8_t> good = Encode(CF_PALETTE, src);
  // The header is 12 bytes here: magic, options and entry count, then four bytes for each entry.
  ASSERT_EQ(good.size(), 12u + 4 * entries.size());
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // The count 0x40000001 times 4 wraps to 4 in 32 bits and would pass for a single entry. Options
  // with an unknown bit are refused, not masked off.
  const std::pair<const char*, Edit> cases[] = {
      {"header cut short", [](auto& b) { b.resize(11); }},
      {"last entry cut short", [](auto& b) { b.pop_back(); }},
      {"a byte too many", [](auto& b) { b.push_back(0); }},
      {"wrong magic", [](auto& b) { std::memcpy(b.data(), "OBM1", 4); }},
      {"more entries than the block", [](auto& b) { Put32(b, 8, 5); }},
      {"count over 256", [](auto& b) { Put32(b, 8, 257); }},
      {"count that overflows", [](auto& b) { Put32(b, 8, 0x40000001); }},
      {"unknown options", [](auto& b) { Put32(b, 4, 0x80); }},
  };
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> b = good;
    edit(b);
    EXPECT_EQ(Decode(CF_PALETTE, b), 0u);
  }
  EXPECT_TRUE(GpiDeletePalette(src));
}

}  // namespace
