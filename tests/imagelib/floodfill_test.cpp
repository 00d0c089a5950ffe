/*
 * Checks the flood fill against drawn pictures and against a second, simpler search. Small digit
 * pictures become images, are filled and turned back into text, so a failure prints as a readable
 * shape. A maze of 64 million pixels tries depth, and random images are compared pixel by pixel
 * with a breadth-first reference computed from an unfilled copy. Image row 0 is the bottom row
 * while the pictures start at the top, so the seed rows of the drawn cases are converted before
 * each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image_ptr.h"
#include "tov/floodfill.h"
#include "tov/image.h"

namespace {


// A picture drawn as text, top row first; each character's digit is the pixel value.
TovImagePtr FromText(const std::vector<std::string>& rows, int bits, int model) {
  // The width comes from the first row alone, so there must be a first row and no later one may be
  // shorter.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  TovImagePtr img = ImageMaker{}(w, h, bits, model);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The digit is passed in both forms: as the index, and times 20 as a grey colour for 24
      // bits. Digit 9 gives 180, which still fits a byte.
      const int v = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] - '0';
      const auto b = static_cast<uint8_t>(v * 20);
      TovSetPixel(img.get(), x, h - 1 - y, v, TovColor{b, b, b});
    }
  return img;
}

// Inverse of FromText: reads from the highest row down, so the top line comes first again.
// True-colour pixels report index -1, and their digit is then recovered from blue, for instance 60
// / 20 = 3.
std::vector<std::string> ToText(const TovImage* img) {
  std::vector<std::string> rows;
  for (int y = img->height - 1; y >= 0; --y) {
    std::string s;
    for (int x = 0; x < img->width; ++x) {
      int32_t index;
      TovColor c;
      TovGetPixel(img, x, y, &index, &c);
      s += static_cast<char>('0' + (index >= 0 ? index : c.blue / 20));
    }
    rows.push_back(s);
  }
  return rows;
}

// The seed row counts from the top, as drawn. The fill is a digit, which becomes an index or a
// colour depending on the test.
struct Case {
  const char* what;
  std::vector<std::string> before;
  int x, yFromTop, fill;
  std::vector<std::string> after;
};

// The last case matters for termination: filled pixels still match the seed, so a fill that knew
// visited pixels only by their changed value would keep coming back to them.
const Case kCases[] = {
    {"single pixel", {"111", "101", "111"}, 1, 1, 1, {"111", "111", "111"}},
    {"corner contact does not join", {"1000", "1000", "0100", "0011"}, 0, 0, 3, {"3000", "3000", "0100", "0011"}},
    {"U shape clicked in one arm", {"10001", "10001", "10001", "11111", "00000"}, 4, 0, 2,
     {"20002", "20002", "20002", "22222", "00000"}},
    {"spiral", {"0000000", "1111110", "0000010", "0111010", "0100010", "0111110", "0000000"}, 0, 0, 5,
     {"5555555", "1111115", "5555515", "5111515", "5155515", "5111115", "5555555"}},
    {"filling with the seed itself", {"110", "011"}, 0, 0, 1, {"110", "011"}},
};

TEST(FloodFill, RegionsAtEveryIndexedDepth) {
  for (const Case& c : kCases)
    for (int bits : {1, 4, 8}) {
      bool fits = true;
      for (const auto& r : c.before)
        for (char ch : r) fits &= (ch - '0') < (1 << bits);
      // A case runs at a depth if its digits and its fill both fit. At 1 bit the limit is 2, which
      // leaves the first and last cases; the others fill with 2, 3 or 5.
      if (!fits || c.fill >= (1 << bits)) continue;
      auto img = FromText(c.before, bits, TOV_MODEL_PALETTE);
      const int row = img->height - 1 - c.yFromTop;
      EXPECT_EQ(TovFloodFill(nullptr, img.get(), c.x, row, 0, 0, 0, c.fill, {}), TOV_OK);
      EXPECT_EQ(ToText(img.get()), c.after) << c.what << " at " << bits << " bits";
    }
}

TEST(FloodFill, TrueColourAndGreyTolerances) {
  for (const Case& c : kCases) {
    auto img = FromText(c.before, 24, TOV_MODEL_TRUECOLOR);
    const auto b = static_cast<uint8_t>(c.fill * 20);
    // The index argument is 0, so the expected picture appears only if the fill takes its value
    // from the colour.
    TovFloodFill(nullptr, img.get(), c.x, img->height - 1 - c.yFromTop, 0, 0, 0, 0, TovColor{b, b, b});
    EXPECT_EQ(ToText(img.get()), c.after) << c.what;
  }
  // Grey, tolerance 10 around seed 100: 90..110 join; 111 stops the run even beside 105.
  TovImage* raw = nullptr;
  TovCreateImage(&raw, 6, 1, 8, 0, 0, TOV_MODEL_GRAY);
  // From here gray owns the image, so raw can be pointed at the next one without losing the first.
  TovImagePtr gray(raw);
  const uint8_t values[] = {90, 100, 110, 111, 105, 89};
  std::copy(values, values + 6, TovGetRowAddress(raw, 0));
  TovFloodFill(nullptr, raw, 1, 0, 10, 0, 0, 7, {});
  const uint8_t* r = TovGetRowAddress(raw, 0);
  EXPECT_EQ(std::vector<int>(r, r + 6), (std::vector<int>{7, 7, 7, 111, 105, 89}));

  // Per-channel tolerances are red, green, blue.
  TovCreateImage(&raw, 3, 1, 24, 0, 0, TOV_MODEL_TRUECOLOR);
  TovImagePtr rgb(raw);
  TovSetPixel(raw, 0, 0, 0, {50, 50, 50});
  TovSetPixel(raw, 1, 0, 0, {53, 52, 55});  // blue +3, green +2, red +5
  TovSetPixel(raw, 2, 0, 0, {54, 50, 50});  // blue +4
  // Colours are stored blue first, but the tolerances come red first: 5, 2, 3. Pixel 1 sits
  // exactly on each limit and joins. Pixel 2 is one over blue's 3; with red and blue swapped it
  // would join and pixel 1 would not.
  TovFloodFill(nullptr, raw, 0, 0, 5, 2, 3, 0, {0, 0, 0});
  EXPECT_EQ(TovGetRowAddress(raw, 0)[3], 0);
  EXPECT_EQ(TovGetRowAddress(raw, 0)[6], 54);
}

TEST(FloodFill, OneBitFillSetsOrClearsBits) {
  auto img = FromText({"0000", "0110"}, 1, TOV_MODEL_BW);
  // The two zeros at the ends of the lower row connect through the upper row, so one fill reaches
  // them both. The value 9 counts as 1 here, since any nonzero fill sets bits.
  TovFloodFill(nullptr, img.get(), 0, 1, 0, 0, 0, 9, {});
  EXPECT_EQ(ToText(img.get()), (std::vector<std::string>{"1111", "1111"}));
  TovFloodFill(nullptr, img.get(), 2, 0, 0, 0, 0, 0, {});
  EXPECT_EQ(ToText(img.get()), (std::vector<std::string>{"0000", "0000"}));
}

// A refused seed makes no progress call, while a successful fill makes one with done and total
// both 0. Hence one counter shared by three fills ends at 1.
TEST(FloodFill, OutsideTheImageAndTheClosingProgressCall) {
  auto img = FromText({"00", "00"}, 8, TOV_MODEL_PALETTE);
  int calls = 0;
  TovProgress p{};
  p.userData = &calls;
  p.callback = [](TovProgress* r) {
    ++*static_cast<int*>(r->userData);
    EXPECT_EQ(r->done, 0u);
    EXPECT_EQ(r->total, 0u);
    return 1;  // no cancel: the answer is ignored
  };
  EXPECT_EQ(TovFloodFill(&p, img.get(), 2, 0, 0, 0, 0, 1, {}), TOV_ERR_OUTSIDE);
  EXPECT_EQ(TovFloodFill(&p, img.get(), 0, -1, 0, 0, 0, 1, {}), TOV_ERR_OUTSIDE);
  EXPECT_EQ(TovFloodFill(&p, img.get(), 1, 1, 0, 0, 0, 1, {}), TOV_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ToText(img.get()), (std::vector<std::string>{"11", "11"}));
}

TEST(FloodFill, LargeSerpentineWithoutDeepRecursion) {
  // 8000 x 8000, walls on every other row leaving one gap at alternating ends: one region that
  // winds through every row, the worst case for a row stack.
  const int n = 8000;
  TovImage* raw = nullptr;
  ASSERT_EQ(TovCreateImage(&raw, n, n, 8, 0, 0, TOV_MODEL_PALETTE), TOV_OK);
  TovImagePtr img(raw);
  for (int y = 1; y < n; y += 2) {
    uint8_t* row = TovGetRowAddress(raw, y);
    std::fill(row, row + n, 1);
    // y / 2 numbers the walls: wall 0 (y = 1) opens at the last column, wall 1 (y = 3) at column
    // 0.
    row[(y / 2) % 2 ? 0 : n - 1] = 0;
  }
  ASSERT_EQ(TovFloodFill(nullptr, raw, 0, 0, 0, 0, 0, 2, {}), TOV_OK);
  // Row n - 2 is the last fully open row, so a 2 there shows that the fill got through the maze.
  for (int y : {0, 2, n / 2, n - 2}) EXPECT_EQ(TovGetRowAddress(raw, y)[n / 2], 2) << y;
  EXPECT_EQ(TovGetRowAddress(raw, 1)[n - 1], 2);
  EXPECT_EQ(TovGetRowAddress(raw, 3)[0], 2);
  EXPECT_EQ(TovGetRowAddress(raw, 1)[5], 1);
}

}  // namespace

namespace {

// The region as a plain breadth-first search finds it: the 4-connected pixels whose every
// channel lies within its tolerance of the seed's (indexed images: the same index).
std::vector<uint8_t> ReferenceRegion(const TovImage* img, int x0, int y0, const int t[3]) {
  const int w = img->width, h = img->height;
  auto value = [&](int x, int y) {
    int32_t index;
    TovColor c;
    TovGetPixel(img, x, y, &index, &c);
    // At 24 bits the triple is red, green, blue, in the order of the tolerances. Otherwise slot 0
    // holds the index, and matches looks at that slot alone.
    return std::array<int, 3>{img->bitCount == 24 ? int{c.red} : index, c.green, c.blue};
  };
  const auto seed = value(x0, y0);
  const bool grey = img->bitCount == 8 && img->model == TOV_MODEL_GRAY;
  auto matches = [&](int x, int y) {
    const auto v = value(x, y);
    if (img->bitCount == 24) {
      for (int c = 0; c < 3; ++c)
        if (std::abs(v[static_cast<size_t>(c)] - seed[static_cast<size_t>(c)]) > t[c]) return false;
      return true;
    }
    return grey ? std::abs(v[0] - seed[0]) <= t[0] : v[0] == seed[0];
  };
  std::vector<uint8_t> in(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  // A negative tolerance rejects even the seed, since a difference of 0 is above -1. The region is
  // then empty and the fill is expected to change nothing.
  if (!matches(x0, y0)) return in;
  std::vector<std::pair<int, int>> queue{{x0, y0}};
  // Pixels are marked when queued, not when taken out, so each one enters the queue at most once.
  in[static_cast<size_t>(y0) * w + x0] = 1;
  for (size_t k = 0; k < queue.size(); ++k) {
    // This has to be a copy, because emplace_back below can move the vector's storage.
    const auto [x, y] = queue[k];
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || in[static_cast<size_t>(ny) * w + nx] || !matches(nx, ny)) continue;
      in[static_cast<size_t>(ny) * w + nx] = 1;
      queue.emplace_back(nx, ny);
    }
  }
  return in;
}

// Random pictures of few values (so that regions wind and tolerances decide), filled from random
// seeds: exactly the pixels of the reference region change, to the fill value.
TEST(FloodFill, RandomRegionsMatchAPlainSearch) {
  struct Depth {
    int bits, model;
  };
  const Depth depths[] = {{1, TOV_MODEL_BW}, {4, TOV_MODEL_PALETTE}, {8, TOV_MODEL_PALETTE}, {8, TOV_MODEL_GRAY},
                          {24, TOV_MODEL_TRUECOLOR}};
  // The levels drawn below fall into 0..8, 20..28 and 40..48. With tolerance 12, seed 8 joins 20
  // but not 21; 300 is beyond any difference, so the whole image joins where tolerances apply.
  const int tolerances[][3] = {{0, 0, 0}, {12, 12, 12}, {30, 5, 60}, {-1, 0, 0}, {300, 300, 300}};
  std::mt19937 gen(7);
  for (const Depth& d : depths)
    for (const auto& t : tolerances)
      for (const int w : {1, 7, 8, 9, 61}) {
        const int h = 23;
        TovImagePtr img = ImageMaker{}(w, h, d.bits, d.model);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int level = static_cast<int>(gen() % 3) * 20 + static_cast<int>(gen() % 9);
            const auto b = static_cast<uint8_t>(level), g = static_cast<uint8_t>(level + gen() % 7);
            TovSetPixel(img.get(), x, y, d.bits == 8 && d.model == TOV_MODEL_GRAY ? level : level % 2,
                        TovColor{b, g, static_cast<uint8_t>(level)});
          }
        const int x0 = static_cast<int>(gen() % static_cast<unsigned>(w)), y0 = static_cast<int>(gen() % h);
        TovImagePtr before = ImageMaker{}(w, h, d.bits, d.model);
        // The rows lie in one block, so copying pixelBytes from row 0 takes the padding along.
        std::copy(TovGetRowAddress(img.get(), 0), TovGetRowAddress(img.get(), 0) + img->pixelBytes,
                  TovGetRowAddress(before.get(), 0));
        TovSetPalette(before.get(), 0, 1 << std::min(d.bits, 8), img->palette);
        const std::vector<uint8_t> region = ReferenceRegion(before.get(), x0, y0, t);
        // 9 and 200 lie outside the indices drawn (0 or 1, and 0..48 for grey), so a filled pixel
        // cannot pass for an old one. One bit has no spare value, and the fill may equal the seed.
        const int fill = d.bits == 1 ? static_cast<int>(gen() % 2) : d.bits == 4 ? 9 : 200;
        ASSERT_EQ(TovFloodFill(nullptr, img.get(), x0, y0, t[0], t[1], t[2], fill, {1, 2, 3}), TOV_OK);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            int32_t got, was;
            TovColor gc, wc;
            TovGetPixel(img.get(), x, y, &got, &gc);
            TovGetPixel(before.get(), x, y, &was, &wc);
            const bool in = region[static_cast<size_t>(y) * w + x];
            if (d.bits == 24) {
              const TovColor expect = in ? TovColor{1, 2, 3} : wc;
              ASSERT_TRUE(gc.blue == expect.blue && gc.green == expect.green && gc.red == expect.red)
                  << d.bits << " w " << w << " t " << t[0] << " at " << x << "," << y;
            } else {
              ASSERT_EQ(got, in ? fill : was) << d.bits << " w " << w << " t " << t[0] << " at " << x << "," << y;
            }
          }
      }
}

}  // namespace
