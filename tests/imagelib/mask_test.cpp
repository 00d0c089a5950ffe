/*
 * Checks the life of an image's mask, and the flat form that holds an image and its mask in one
 * contiguous block. The mask tests attach, read, copy and delete a mask, looking at img->mask to
 * see which object owns it. The flat tests ask for the block size, flatten into it, then compare
 * bytes at fixed offsets, rebuild the image, or damage the block and expect a refusal. A mask's
 * part begins at the image's totalSize and repeats the image's layout, so adding that size to a
 * field's offset reaches the same field of the mask.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image_ptr.h"
#include "tov/image.h"
#include "tov/mask.h"

namespace {

// These two values reappear at bytes 20 and 24 of the flat form, where the layout test expects
// them.
constexpr ImageMaker Make{100, 200};

// Makes an 8-bit grey mask of the image's size whose pixels are seed + x + 7 * y, so expected
// values can be written out as sums: seed 10 at column 2, row 1 is 10 + 2 + 7.
TovImagePtr MaskFor(const TovImage* img, uint8_t seed) {
  auto m = Make(img->width, img->height, 8, TOV_MODEL_GRAY);
  for (int y = 0; y < m->height; ++y)
    for (int x = 0; x < m->width; ++x) TovGetRowAddress(m.get(), y)[x] = static_cast<uint8_t>(seed + x + 7 * y);
  return m;
}

// Copies the bytes out instead of casting the pointer, so alignment does not matter. The caller
// must keep offset + 4 within the block.
int32_t Word(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// The size attribute counts an attached mask too, so the block has room for both. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Flatten(const TovImage* img) {
  int32_t size = 0;
  TovQueryAttr(img, TOV_ATTR_MEMSIZE, &size);
  std::vector<uint8_t> block(static_cast<size_t>(size));
  EXPECT_EQ(TovFlattenImage(img, block.data()), TOV_OK);
  return block;
}

TEST(Mask, AttachCopyAndDelete) {
  auto img = Make(5, 3, 24, TOV_MODEL_TRUECOLOR);
  // Starts as a non-null marker, so the null check after the call proves that the failing call
  // cleared it.
  TovImage* out = reinterpret_cast<TovImage*>(1);
  EXPECT_EQ(TovGetMask(img.get(), &out), TOV_ERR_NOMASK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(TovGetMaskRow(img.get(), 0), nullptr);
  EXPECT_EQ(TovDeleteMask(img.get()), TOV_ERR_NOMASK);
  // Setting a null mask succeeds even when there is none to remove, unlike TovDeleteMask above.
  EXPECT_EQ(TovSetMask(img.get(), nullptr), TOV_OK);

  auto mask = MaskFor(img.get(), 10);
  ASSERT_EQ(TovSetMask(img.get(), mask.get()), TOV_OK);
  ASSERT_NE(img->mask, nullptr);
  EXPECT_NE(img->mask, mask.get());  // a private copy
  // Row numbers are clamped: -5 gives the first row and 6 the last, row 2.
  EXPECT_EQ(TovGetMaskRow(img.get(), -5), TovGetRowAddress(img->mask, 0));
  EXPECT_EQ(TovGetMaskRow(img.get(), 6), TovGetRowAddress(img->mask, 2));
  EXPECT_EQ(TovGetMaskRow(img.get(), 1)[2], 10 + 2 + 7);

  // Giving the image its own mask keeps a valid private copy.
  ASSERT_EQ(TovSetMask(img.get(), img->mask), TOV_OK);
  ASSERT_NE(img->mask, nullptr);
  EXPECT_EQ(TovGetMaskRow(img.get(), 1)[2], 10 + 2 + 7);

  TovImage* copy = nullptr;
  ASSERT_EQ(TovGetMask(img.get(), &copy), TOV_OK);
  TovImagePtr hold(copy);
  EXPECT_EQ(TovGetRowAddress(copy, 2)[4], 10 + 4 + 14);

  EXPECT_EQ(TovDeleteMask(img.get()), TOV_OK);
  EXPECT_EQ(img->mask, nullptr);
}

TEST(Mask, RefusesAMaskOfAnotherKindOrSize) {
  auto img = Make(5, 3, 8, TOV_MODEL_PALETTE);
  auto small = Make(4, 3, 8, TOV_MODEL_GRAY);
  auto wrongModel = Make(5, 3, 8, TOV_MODEL_PALETTE);
  auto wrongDepth = Make(5, 3, 4, TOV_MODEL_GRAY);
  // Each candidate differs from an acceptable mask in one respect only: width, model or depth.
  for (TovImage* m : {small.get(), wrongModel.get(), wrongDepth.get()}) {
    EXPECT_EQ(TovSetMask(img.get(), m), TOV_ERR_INVALID);
    EXPECT_EQ(img->mask, nullptr);
  }
}

TEST(FlatForm, ByteLayoutWithAndWithoutMask) {
  auto img = Make(3, 2, 8, TOV_MODEL_PALETTE);
  TovColor c{1, 2, 3};
  TovSetPalette(img.get(), 5, 1, &c);
  TovGetRowAddress(img.get(), 1)[2] = 5;
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, 4);
  auto plain = Flatten(img.get());
  ASSERT_EQ(plain.size(), static_cast<size_t>(img->totalSize));
  EXPECT_EQ(Word(plain, 0), 8);
  EXPECT_EQ(Word(plain, 4), 3);
  EXPECT_EQ(Word(plain, 8), 2);
  EXPECT_EQ(Word(plain, 12), 4);
  // Three one-byte pixels are padded to a row of 4 bytes.
  EXPECT_EQ(Word(plain, 16), 4);
  EXPECT_EQ(Word(plain, 20), 100);
  EXPECT_EQ(Word(plain, 24), 200);
  EXPECT_EQ(Word(plain, 32), TOV_MODEL_PALETTE);
  // The pixels begin at byte 3132, and two rows of 4 bytes follow.
  EXPECT_EQ(Word(plain, 40), 3132 + 8);
  EXPECT_EQ(Word(plain, 44), 8);
  EXPECT_EQ(plain[48 + 15], 1);  // palette entry 5, blue
  EXPECT_EQ(plain[816 + 5], img->grayTable[5]);
  EXPECT_EQ(Word(plain, 3128), 0);
  EXPECT_EQ(plain[3132 + 4 + 2], 5);  // row 1, column 2

  auto mask = MaskFor(img.get(), 1);
  TovSetMask(img.get(), mask.get());
  auto withMask = Flatten(img.get());
  ASSERT_EQ(withMask.size(), static_cast<size_t>(img->totalSize + img->mask->totalSize));
  EXPECT_EQ(Word(withMask, 3128), 1);  // a flag, never an address
  const size_t m = static_cast<size_t>(img->totalSize);
  EXPECT_EQ(Word(withMask, m + 0), 8);
  EXPECT_EQ(Word(withMask, m + 32), TOV_MODEL_GRAY);
  EXPECT_EQ(Word(withMask, m + 3128), 0);
  EXPECT_EQ(withMask[m + 3132 + 4 + 1], 1 + 1 + 7);
}

TEST(FlatForm, RoundTripKeepsEveryFieldAndTheMask) {
  for (int bits : {1, 4, 8, 24}) {
    auto img = Make(7, 5, bits, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE);
    // Fills whole rows, padding included, because the comparison below covers all of pixelBytes.
    for (int y = 0; y < 5; ++y)
      for (int i = 0; i < img->rowBytes; ++i) TovGetRowAddress(img.get(), y)[i] = static_cast<uint8_t>(y * 31 + i);
    TovSetAttr(img.get(), TOV_ATTR_FORMAT, 6);
    TovSetAttr(img.get(), TOV_ATTR_SAVEOPTION, 75);
    auto mask = MaskFor(img.get(), 3);
    TovSetMask(img.get(), mask.get());
    auto block = Flatten(img.get());
    TovImage* back = nullptr;
    ASSERT_EQ(TovUnflattenImage(&back, block.data(), block.size()), TOV_OK) << bits;
    TovImagePtr hold(back);
    // Stops before the mask pointer, which must differ between the two images.
    EXPECT_EQ(std::memcmp(back, img.get(), offsetof(TovImage, mask)), 0);
    EXPECT_EQ(std::memcmp(TovGetRowAddress(back, 0), TovGetRowAddress(img.get(), 0), img->pixelBytes), 0);
    ASSERT_NE(back->mask, nullptr);
    EXPECT_NE(back->mask, img->mask);
    EXPECT_EQ(std::memcmp(TovGetRowAddress(back->mask, 0), TovGetRowAddress(img->mask, 0), img->mask->pixelBytes), 0);
    TovImageInfo info{};
    EXPECT_EQ(TovQueryFlatImageInfo(block.data(), block.size(), &info), TOV_OK);
    EXPECT_EQ(info.bitCount, bits);
    EXPECT_EQ(info.formatId, 6);
  }
}

TEST(FlatForm, RefusesBlocksThatDoNotCheckOut) {
  auto img = Make(6, 4, 8, TOV_MODEL_GRAY);
  auto mask = MaskFor(img.get(), 0);
  TovSetMask(img.get(), mask.get());
  const auto good = Flatten(img.get());
  const size_t m = static_cast<size_t>(img->totalSize);
  // Each case overwrites one 32-bit field, in the image's header or, from m on, in the mask's.
  // Mask width 5 is a legal width by itself but does not match the image's 6.
  struct Corruption { const char* what; size_t offset; int32_t value; } cases[] = {
      {"depth", 0, 2},          {"width", 4, 0},          {"height", 8, -1},       {"row bytes", 16, 6},
      {"model", 32, 4},         {"total size", 40, 9999}, {"pixel bytes", 44, 20}, {"mask depth", m + 0, 24},
      {"mask model", m + 32, 3}, {"mask width", m + 4, 5}, {"mask total", m + 40, 99999},
      {"nested mask", m + 3128, 1}};
  for (const auto& c : cases) {
    auto bad = good;
    std::memcpy(bad.data() + c.offset, &c.value, 4);
    TovImage* out = reinterpret_cast<TovImage*>(1);
    EXPECT_EQ(TovUnflattenImage(&out, bad.data(), bad.size()), TOV_ERR_INVALID) << c.what;
    EXPECT_EQ(out, nullptr);
    TovImageInfo info{};
    EXPECT_EQ(TovQueryFlatImageInfo(bad.data(), bad.size(), &info), TOV_ERR_INVALID) << c.what;
  }
  // Every block cut short, at any length, is refused without reading past it.
  for (size_t len : {size_t{0}, size_t{100}, size_t{3131}, m - 1, m, m + 3131, good.size() - 1}) {
    // A vector of exactly len bytes lets an address sanitizer catch any read beyond the cut.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(len));
    TovImage* out = nullptr;
    EXPECT_EQ(TovUnflattenImage(&out, cut.data(), cut.size()), TOV_ERR_INVALID) << len;
  }
  TovImage* out = nullptr;
  EXPECT_EQ(TovUnflattenImage(&out, nullptr, 0), TOV_ERR_INVALID);
}

}  // namespace
