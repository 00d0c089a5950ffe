/*
 * Checks the library's colour reductions and its conversions between pixel depths against slow
 * references written out in the open. A test builds a source image, runs it through Reduce, and
 * for diffusion reads the same source with ColorRows, feeds those rows to ReferenceDiffuse with a
 * rule for choosing the palette index, and lets ExpectIndices compare pixel by pixel. The choosing
 * rule is the part that varies: a cached palette search or a bit formula. Cached searches keep
 * state from pixel to pixel, so their answers depend on the scan order, and each reference run
 * needs a fresh one.
 */
#include "tov/reduce.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <vector>

#include "pixel_fixture.h"
#include "tov/color.h"
#include "tov/gray.h"
#include "tov/resize.h"

namespace {

// floor(255 * (v / 255)^0.45); in doubles no entry lies close enough to a whole number to differ.
const std::array<int, 256> kTestGamma = [] {
  std::array<int, 256> g{};
  // The fraction is cut off, not rounded, and that decides some entries: for v = 128 the formula
  // gives about 186.99999, so the entry is 186 and not 187.
  for (int v = 0; v < 256; ++v) g[v] = static_cast<int>(std::floor(255.0 * std::pow(v / 255.0, 0.45)));
  return g;
}();

// Palette index of a pixel in an 8-bit or 4-bit image. In 4-bit rows the even x sits in the high
// nibble: a first byte of 0x5C holds 5 at x = 0 and 12 at x = 1. Other depths would be misread as
// nibbles.
int Index(const TovImage* img, int x, int y) {
  const uint8_t* row = TovGetRowAddress(img, y);
  if (img->bitCount == 8) return row[x];
  return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
}

// Runs one reduction and takes ownership of the result, or returns null on any failure, with the
// status in rc if the caller wants it. A width or height of 0 stands for the size of the source.
TovImagePtr Reduce(const TovImage* src, int method, int32_t spec, int colors, const TovColor* palette = nullptr,
                int* rc = nullptr, int w = 0, int h = 0, TovProgress* progress = nullptr) {
  // A non-null marker that is no real image: the check below can then tell that a failing call
  // cleared the pointer itself, rather than leaving it as it was.
  TovImage* out = reinterpret_cast<TovImage*>(1);
  const TovReduceParams p{w, h, method, 1, spec, colors, palette};
  const int status = TovReduceColors(progress, src, &out, &p);
  if (rc) *rc = status;
  if (status != TOV_OK) {
    EXPECT_EQ(out, nullptr);
  }
  return TovImagePtr(status == TOV_OK ? out : nullptr);
}

// Colour rows (blue, green, red) of the source at the given size, as the reductions read them.
std::vector<std::vector<uint8_t>> ColorRows(const TovImage* src, int w, int h) {
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h), std::vector<uint8_t>(3 * static_cast<size_t>(w)));
  // Zeroed because the free at the end runs even when no resampling was needed, and must then find
  // null table pointers instead of stack garbage.
  TovResampler r{};
  const bool resample = w != src->width || h != src->height;
  if (resample) TovInitResampler(src->width, src->height, w, h, &r);
  for (int y = 0; y < h; ++y) {
    if (resample) TovResampleRow(src, &r, y, 1, rows[y].data(), TOV_RESAMPLE_COLOR);
    else TovGetRows(src, y, 1, rows[y].data(), TOV_ROWS_COLOR);
  }
  TovFreeResampler(&r);
  return rows;
}

// Floyd-Steinberg as the rules read: serpentine, errors k * e / 16, index from choose(r, g, b).
std::vector<std::vector<int>> ReferenceDiffuse(std::vector<std::vector<uint8_t>> rows, const TovColor* palette,
                                               const std::function<int(int, int, int)>& choose, bool gamma) {
  // The width is taken from the first row, so at least one row is required. Rows are packed, three
  // bytes to a pixel, with no padding.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size() / 3);
  // One spare row below and one spare column on each side catch the errors pushed past the edges,
  // so the loop needs no border tests. Pixel x therefore keeps its error at x + 1, and what lands
  // in the spare cells is never read.
  std::vector<std::vector<std::array<int, 3>>> err(static_cast<size_t>(h + 1),
                                                   std::vector<std::array<int, 3>>(static_cast<size_t>(w + 2)));
  std::vector<std::vector<int>> out(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    // Even rows run left to right and odd rows right to left. The same sign d mirrors the error
    // weights below, so the 7/16 share goes to the pixel visited next in both directions.
    const int d = y % 2 ? -1 : 1;
    for (int i = 0; i < w; ++i) {
      const int x = d > 0 ? i : w - 1 - i;
      int v[3];  // red, green, blue
      for (int c = 0; c < 3; ++c) {
        // The bytes are stored blue first, so 2 - c turns them round: c = 0 picks red. The gamma
        // table is applied before the error is added, which means errors are carried in
        // gamma-corrected units and the palette is compared as it stands.
        int s = rows[y][3 * x + 2 - c];
        if (gamma) s = kTestGamma[s];
        v[c] = std::clamp(s + err[y][x + 1][c], 0, 255);
      }
      const int k = choose(v[0], v[1], v[2]);
      out[y][x] = k;
      const int pc[3] = {palette[k].red, palette[k].green, palette[k].blue};
      for (int c = 0; c < 3; ++c) {
        // The error is measured from the clamped value, so whatever went beyond 0 to 255 is
        // dropped and not passed on.
        const int e = v[c] - pc[c];
        // Each share is divided on its own and truncates toward zero. An error of 10 gives 4, 1, 3
        // and 0, so 2 is lost, and -10 gives the same shares negated. A right shift would round
        // the negative ones differently and break the match.
        err[y][x + 1 + d][c] += 7 * e / 16;
        err[y + 1][x + 1 - d][c] += 3 * e / 16;
        err[y + 1][x + 1][c] += 5 * e / 16;
        err[y + 1][x + 1 + d][c] += 1 * e / 16;
      }
    }
  }
  return out;
}

// Nearest palette entry by squared distance. The largest possible distance is 3 * 255 * 255 =
// 195075, below the starting value, so with n > 0 some entry is taken. The strict comparison keeps
// the lowest index among equals.
int FullSearch(const TovColor* palette, int n, int r, int g, int b) {
  int best = 1000000, index = 0;
  for (int i = 0; i < n; ++i) {
    const int dist = (r - palette[i].red) * (r - palette[i].red) + (g - palette[i].green) * (g - palette[i].green) +
                     (b - palette[i].blue) * (b - palette[i].blue);
    if (dist < best) best = dist, index = i;
  }
  return index;
}

// The cached search: the first colour seen with a 6-6-5-bit key fixes the index of the key.
std::function<int(int, int, int)> CachedSearch(const TovColor* palette, int n) {
  // The map is held by shared pointer because the lambda captures by value and cannot change its
  // own copies; it also lets copies of the returned function share one cache. The palette is
  // captured as a bare pointer and must outlive the function.
  auto cache = std::make_shared<std::map<int, int>>();
  return [=](int r, int g, int b) {
    // Drops the low two bits of red and green and the low three of blue: (5, 6, 9) and (4, 4, 8)
    // get the same key. The search below still uses the full colour, so whichever of them comes
    // first settles the index for both.
    const int key = ((r << 16) | (g << 8) | b) & 0xFCFCF8;
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    return (*cache)[key] = FullSearch(palette, n, r, g, b);
  };
}

// The 99989-slot cache itself: quadratic probing, and full searches only once probing runs out.
std::function<int(int, int, int)> SlotCache(const TovColor* palette, int n, bool* exhausted) {
  constexpr int kSlots = 99989;
  // -1 marks an empty slot. It cannot collide with a key, as keys made from bytes are 0 or more.
  auto keys = std::make_shared<std::vector<int>>(kSlots, -1);
  auto index = std::make_shared<std::vector<int>>(kSlots, 0);
  // Shared like the tables, so that once probing has failed, later calls skip the cache
  // altogether. From then on even a colour whose key is stored gets its own full search, which may
  // give another index than the stored one.
  auto off = std::make_shared<bool>(false);
  return [=](int r, int g, int b) {
    if (*off) return FullSearch(palette, n, r, g, b);
    const int key = ((r << 16) | (g << 8) | b) & 0xFCFCF8;
    int slot = key % kSlots;
    // Adding 1, 3, 5 and so on visits the home slot plus 0, 1, 4, 9: the squares. A lookup follows
    // the same path as the insertion did, so an empty slot proves that the key has not been
    // stored.
    for (int inc = 1;; inc += 2) {
      if ((*keys)[slot] == key) return (*index)[slot];
      if ((*keys)[slot] == -1) {
        (*keys)[slot] = key;
        return (*index)[slot] = FullSearch(palette, n, r, g, b);
      }
      // Reached with inc = 99989, after 49995 slots have been looked at. Probing can thus give up
      // while the table still has empty slots elsewhere.
      if (inc > kSlots - 1) {
        *off = *exhausted = true;
        return FullSearch(palette, n, r, g, b);
      }
      slot = (slot + inc) % kSlots;
    }
  };
}

// Stops at the first difference, but the fatal assertion leaves just this helper and the calling
// test goes on. The image must not be null, and want needs at least as many rows and columns as
// the image.
void ExpectIndices(const TovImage* img, const std::vector<std::vector<int>>& want, const char* what) {
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) ASSERT_EQ(Index(img, x, y), want[y][x]) << what << " " << x << "," << y;
}

TEST(ReduceColors, ColourCountDecidesTheDepthAndBadRequestsMakeNothing) {
  TovImagePtr src = MakeColor(5, 4);
  FillRandom(src.get(), 1);
  TovColor pal[256] = {};
  TovImagePtr r16 = Reduce(src.get(), TOV_REDUCE_DIFFUSE, 0, 16, pal);
  TovImagePtr r17 = Reduce(src.get(), TOV_REDUCE_DIFFUSE, 0, 17, pal);
  ASSERT_TRUE(r16 && r17);
  EXPECT_EQ(r16->bitCount, 4);
  EXPECT_EQ(r17->bitCount, 8);
  EXPECT_EQ(r17->model, TOV_MODEL_PALETTE);

  struct Bad {
    int method;
    int32_t spec;
    int colors;
    const TovColor* palette;
    const TovImage* src;
  };
  TovImagePtr pal8 = MakeImage(5, 4, 8, TOV_MODEL_PALETTE);
  // The order is method, spec, colours, palette, source. The first row breaks the colour count at
  // both ends, 0 and 257, and the method below its range; the next has a method above it and a
  // cube of 8 * 8 * 8 = 512 entries, more than a byte can index.
  for (const Bad& b : {Bad{3, 0, 0, pal, src.get()}, Bad{3, 0, 257, pal, src.get()}, Bad{0, 0, 16, pal, src.get()},
                       Bad{4, 0, 16, pal, src.get()}, Bad{2, 0x080808, 256, pal, src.get()},
                       // Depth and method that do not fit: bytes into nibble rows, nibbles into bytes.
                       Bad{2, 0x060606, 16, pal, src.get()}, Bad{3, TOV_PALSPEC_CUBE666, 16, pal, src.get()},
                       Bad{3, TOV_PALSPEC_332, 16, pal, src.get()}, Bad{3, TOV_PALSPEC_CORNERS, 256, pal, src.get()},
                       Bad{3, TOV_PALSPEC_SOURCE, 16, pal, pal8.get()},
                       // A given palette that is not there.
                       Bad{3, 0, 8, nullptr, src.get()}}) {
    int rc = 0;
    ProgressLog log;
    TovImagePtr out = Reduce(b.src, b.method, b.spec, b.colors, b.palette, &rc, 0, 0, log.get());
    EXPECT_EQ(rc, TOV_ERR_INVALID) << b.method << " " << b.spec << " " << b.colors;
    // Bad requests are turned down before any work starts, so the progress callback hears nothing,
    // not even a closing call.
    EXPECT_TRUE(log.calls.empty());
  }
  // Called directly, the fillers refuse a result of the wrong depth.
  TovImagePtr four = MakeImage(5, 4, 4, TOV_MODEL_PALETTE);
  EXPECT_EQ(TovOrderedDitherToCube(nullptr, src.get(), four.get(), 6, 6, 6), TOV_ERR_INVALID);
  EXPECT_EQ(TovDiffuseTo332(nullptr, src.get(), four.get()), TOV_ERR_INVALID);
  // Seventeen colours need an index of 16, which does not fit in a nibble.
  EXPECT_EQ(TovDiffuseToPalette4(nullptr, src.get(), four.get(), 17, pal), TOV_ERR_INVALID);
}

TEST(ReduceColors, BlankIsIndexZeroWithABlackPalette) {
  TovImagePtr src = MakeColor(3, 3);
  FillRandom(src.get(), 2);
  TovImagePtr out = Reduce(src.get(), TOV_REDUCE_BLANK, 0, 256);
  ASSERT_TRUE(out);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Index(out.get(), x, y), 0);
  EXPECT_EQ(out->palette[255].red, 0);
}

TEST(OrderedDither, CubeLevelsFromTheMatrix) {
  // Both sides are larger than the 16 x 16 matrix, so the matrix has to repeat within the image.
  TovImagePtr white = MakeColor(20, 18), black = MakeColor(20, 18);
  Fill(white.get(), 255);
  Fill(black.get(), 0);
  TovImagePtr w = Reduce(white.get(), TOV_REDUCE_ORDERED, 0x060606, 256);
  TovImagePtr b = Reduce(black.get(), TOV_REDUCE_ORDERED, 0x060606, 256);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 20; ++x) {
      // 215 is 5 * 36 + 5 * 6 + 5, the top level in all three channels: dithering must not darken
      // pure white or lift pure black anywhere in the matrix.
      EXPECT_EQ(Index(w.get(), x, y), 215);
      EXPECT_EQ(Index(b.get(), x, y), 0);
    }
  EXPECT_EQ(w->palette[215].red, 255);
  EXPECT_EQ(w->palette[215].blue, 255);

  TovImagePtr src = MakeColor(21, 19);
  FillRandom(src.get(), 3);
  // These cover an even cube, a full one of 8 * 8 * 4 = 256 entries, a zero level count, which is
  // treated as 1, and a single colour.
  for (int32_t spec : {0x060606, 0x080804, 0x000302, 0x010101}) {
    TovImagePtr out = Reduce(src.get(), TOV_REDUCE_ORDERED, spec, 256);
    ASSERT_TRUE(out);
    int L[3] = {(spec >> 16) & 0xFF, (spec >> 8) & 0xFF, spec & 0xFF};
    for (int& l : L) l = l ? l : 1;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 21; ++x) {
        const int t = TovBayer16[y & 15][x & 15] * 256;
        // The factor 257 * l - 256 makes 255 reach the top level even with a threshold of 0: for l
        // = 6 it is 255 * 1286 = 327930, or 5 after the shift. For v = 128 the product is 164608,
        // so matrix values below 125 give level 2 and those from 125 give 3.
        auto level = [&](int v, int l) { return (t + v * (257 * l - 256)) >> 16; };
        // The index counts blue fastest and red slowest. At takes the byte position within the
        // pixel, so 2 is red and 0 is blue.
        const int want = (level(At(src.get(), x, y, 2), L[0]) * L[1] + level(At(src.get(), x, y, 1), L[1])) * L[2] +
                         level(At(src.get(), x, y, 0), L[2]);
        ASSERT_EQ(Index(out.get(), x, y), want) << spec;
      }
    // The cube palette, a single level being 0.
    const int last = L[0] * L[1] * L[2] - 1;
    EXPECT_EQ(out->palette[last].red, L[0] > 1 ? 255 : 0);
    EXPECT_EQ(out->palette[last].blue, L[2] > 1 ? 255 : 0);
  }
}

TEST(DiffuseToPalette, MatchesTheCachedSearchRule) {
  TovImagePtr src = MakeColor(31, 17);
  FillRandom(src.get(), 4);
  TovColor pal[256];
  for (int i = 0; i < 256; ++i)
    pal[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(i * 53 + 7)};
  pal[9] = pal[3];  // equal entries: the first wins
  struct Case {
    int colors;
    bool gamma;
  };
  // Of these counts, 8 alone goes through the gamma table. The 5-colour case shows that a small
  // palette by itself does not bring gamma in.
  for (const Case& c : {Case{256, false}, Case{40, false}, Case{16, false}, Case{8, true}, Case{5, false}}) {
    TovImagePtr out = Reduce(src.get(), TOV_REDUCE_DIFFUSE, 0, c.colors, pal);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->bitCount, c.colors <= 16 ? 4 : 8);
    // A new CachedSearch for each case, because indices remembered for one colour count could be
    // wrong, or out of range, for the next.
    const auto want = ReferenceDiffuse(ColorRows(src.get(), 31, 17), pal, CachedSearch(pal, c.colors), c.gamma);
    ExpectIndices(out.get(), want, "palette");
    EXPECT_EQ(out->palette[c.colors - 1].red, pal[c.colors - 1].red);
  }
}

TEST(DiffuseToPalette, FullCacheFallsBackToFullSearches) {
  // Every 6-6-5 key about once: more keys than the probing can place.
  TovImagePtr src = MakeColor(1024, 600);
  // The keys have 17 bits, so up to 131072 different ones compete for 99989 slots; random colours
  // supply enough of them to make probing fail.
  FillRandom(src.get(), 11);
  TovColor pal[256];
  for (int i = 0; i < 256; ++i)
    pal[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 11), static_cast<uint8_t>(i * 13)};
  TovImagePtr out = Reduce(src.get(), TOV_REDUCE_DIFFUSE, 0, 256, pal);
  bool exhausted = false;
  const auto want = ReferenceDiffuse(ColorRows(src.get(), 1024, 600), pal, SlotCache(pal, 256, &exhausted), false);
  // Must come after the reference run, which sets the flag. Without it the comparison could pass
  // with the fallback never used.
  EXPECT_TRUE(exhausted);
  ExpectIndices(out.get(), want, "full cache");
}

TEST(DiffuseToPalette, ColoursDifferingInDroppedBitsShareAnIndex) {
  // (0, 0, 0) fits entry 0 exactly; (3, 3, 7) alone would be entry 1, but has the same key.
  const TovColor pal[2] = {{0, 0, 0}, {7, 3, 3}};
  TovImagePtr src = MakeColor(2, 1);
  TovSetPixel(src.get(), 1, 0, 0, {7, 3, 3});
  TovImagePtr out = Reduce(src.get(), TOV_REDUCE_DIFFUSE, 0, 2, pal);
  EXPECT_EQ(Index(out.get(), 0, 0), 0);
  // The first pixel matches its entry exactly and passes on no error, so this pixel reaches the
  // search as (3, 3, 7). It gets 0 purely because its key was already cached.
  EXPECT_EQ(Index(out.get(), 1, 0), 0);
  TovImagePtr alone = MakeColor(1, 1);
  TovSetPixel(alone.get(), 0, 0, 0, {7, 3, 3});
  TovImagePtr one = Reduce(alone.get(), TOV_REDUCE_DIFFUSE, 0, 2, pal);
  // The same colour now finds its true nearest entry, which also shows that cached indices do not
  // survive from one call to the next.
  EXPECT_EQ(Index(one.get(), 0, 0), 1);
}

TEST(DiffuseFixed, Palette332CornersAndCubes) {
  TovImagePtr src = MakeColor(19, 13);
  FillRandom(src.get(), 5);
  const auto rows = ColorRows(src.get(), 19, 13);

  TovImagePtr p332 = Reduce(src.get(), TOV_REDUCE_DIFFUSE, TOV_PALSPEC_332, 256);
  ASSERT_TRUE(p332);
  TovColor pal332[256];
  // Index bits are three of red, three of green and two of blue. The formula in the comparison
  // cuts bits off instead of searching: (200, 100, 50) gives 192 + 12 + 0 = 204, whose entry is
  // red 218, green 109, blue 0, since 6 * 255 / 7 is cut to 218.
  for (int i = 0; i < 256; ++i)
    pal332[i] = {static_cast<uint8_t>((i & 3) * 85), static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                 static_cast<uint8_t>((i >> 5) * 255 / 7)};
  EXPECT_EQ(std::memcmp(p332->palette, pal332, sizeof pal332), 0);
  ExpectIndices(p332.get(),
                ReferenceDiffuse(rows, pal332, [](int r, int g, int b) { return (b >> 6) | ((g >> 3) & 0x1C) | (r & 0xE0); },
                                 false),
                "332");

  TovImagePtr corners = Reduce(src.get(), TOV_REDUCE_DIFFUSE, TOV_PALSPEC_CORNERS, 16);
  ASSERT_TRUE(corners);
  EXPECT_EQ(corners->bitCount, 4);
  // The reference borrows the palette of the result, so the two checks after it pin the entry
  // order: index 4 is the red bit alone. The thresholds of 128 apply after gamma and after the
  // carried error.
  ExpectIndices(corners.get(),
                ReferenceDiffuse(rows, corners->palette,
                                 [](int r, int g, int b) { return (r >= 128) * 4 + (g >= 128) * 2 + (b >= 128); }, true),
                "corners");
  EXPECT_EQ(corners->palette[4].red, 255);
  EXPECT_EQ(corners->palette[4].green, 0);

  for (auto [spec, L] : {std::pair{TOV_PALSPEC_CUBE595, std::array{5, 9, 5}}, std::pair{TOV_PALSPEC_CUBE666, std::array{6, 6, 6}},
                         std::pair{TOV_PALSPEC_CUBE676, std::array{6, 7, 6}}}) {
    // The count of 100 is smaller than any of these cubes, which have 225, 216 and 252 entries. It
    // settles the 8-bit depth here, while the search still runs over the whole cube.
    TovImagePtr out = Reduce(src.get(), TOV_REDUCE_DIFFUSE, spec, 100);
    ASSERT_TRUE(out);
    TovColor cube[256];
    TovMakeCubePalette(cube, L[0], L[1], L[2]);
    const int n = L[0] * L[1] * L[2];
    ExpectIndices(out.get(), ReferenceDiffuse(rows, cube, CachedSearch(cube, n), false), "cube");
    EXPECT_EQ(out->palette[n - 1].green, 255);
  }
}

TEST(DiffuseFixed, GreyToCornersIsBlackAndWhiteAtTheGammaLevel) {
  TovImagePtr grey = MakeColor(100, 100);
  Fill(grey.get(), 128);
  TovImagePtr out = Reduce(grey.get(), TOV_REDUCE_DIFFUSE, TOV_PALSPEC_CORNERS, 8);
  int whites = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const int k = Index(out.get(), x, y);
      // The three channels start equal and collect equal errors, so they cross the threshold
      // together and no coloured corner may appear.
      ASSERT_TRUE(k == 0 || k == 7);
      whites += k == 7;
    }
  // Grey 128 becomes 186 in the gamma table, and diffusion keeps that average: about 73 percent of
  // the pixels must be white. The tolerance allows for truncated shares and errors lost at the
  // borders.
  EXPECT_NEAR(whites / 10000.0, 186 / 255.0, 0.01);
}

TEST(DiffuseSource, MedianCutForTrueColourAndTheOwnPaletteOtherwise) {
  TovImagePtr src = MakeColor(24, 16);
  FillRandom(src.get(), 6);
  uint32_t* hist = nullptr;
  TovColorHistogram(src.get(), &hist);
  TovColor mc[256];
  int n = 64;
  // The count is passed by address, so from here on n is what the median cut left there, and both
  // the palette comparison and the search use it.
  TovMedianCut(hist, &n, mc);
  TovDeleteHistogram(hist);
  TovImagePtr out = Reduce(src.get(), TOV_REDUCE_DIFFUSE, TOV_PALSPEC_SOURCE, 64);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::memcmp(out->palette, mc, sizeof(TovColor) * static_cast<size_t>(n)), 0);
  ExpectIndices(out.get(), ReferenceDiffuse(ColorRows(src.get(), 24, 16), mc, CachedSearch(mc, n), false), "source");

  // A palette source keeps its own palette; resized to half width through the resampler.
  TovImagePtr pal8 = MakeImage(24, 16, 8, TOV_MODEL_PALETTE);
  FillRandom(pal8.get(), 7);
  TovColor own[256];
  for (int i = 0; i < 256; ++i) own[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
  TovSetPalette(pal8.get(), 0, 256, own);
  // The height of 0 keeps the 16 source rows. As the width differs, ColorRows goes through the
  // resampler too, and the blended colours are then matched back to the source's own palette.
  TovImagePtr half = Reduce(pal8.get(), TOV_REDUCE_DIFFUSE, TOV_PALSPEC_SOURCE, 256, nullptr, nullptr, 12, 0);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 12);
  ExpectIndices(half.get(), ReferenceDiffuse(ColorRows(pal8.get(), 12, 16), own, CachedSearch(own, 256), false), "own");
}

TEST(ReduceColors, ProgressAndCancel) {
  TovImagePtr src = MakeColor(6, 5);
  FillRandom(src.get(), 8);
  for (int method : {1, 2, 3}) {
    ProgressLog log;
    TovImagePtr out = Reduce(src.get(), method, method == 2 ? 0x060606 : TOV_PALSPEC_SOURCE, 256, nullptr, nullptr, 0, 0,
                          log.get());
    ASSERT_TRUE(out);
    // The blank reduction reports no rows, just the end; the other two report each of the 5 rows
    // first.
    EXPECT_TRUE(log.RowsThenEnd(method == 1 ? 0 : 5)) << method;
  }
  ProgressLog cancel(2);
  int rc = 0;
  TovImagePtr none = Reduce(src.get(), 3, TOV_PALSPEC_332, 256, nullptr, &rc, 0, 0, cancel.get());
  EXPECT_EQ(rc, TOV_ERR_CANCELLED);
  // Two calls up to the one that cancels, then a closing call with zeros, so a progress display is
  // ended even after a cancel.
  EXPECT_EQ(cancel.calls.size(), 3u);
  EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));
}

TEST(Conversions, ExpandExtractAndTrueColour) {
  TovImagePtr bw = MakeImage(10, 2, 1, TOV_MODEL_PALETTE);
  const TovColor two[2] = {{1, 2, 3}, {200, 100, 50}};
  TovSetPalette(bw.get(), 0, 2, two);
  // The leftmost pixel is the highest bit: 0xA0 sets pixels 0 and 2, and 0x40 in the second byte
  // sets pixel 9. The six bits after that are padding.
  TovGetRowAddress(bw.get(), 1)[0] = 0xA0;
  TovGetRowAddress(bw.get(), 1)[1] = 0x40;
  TovImage* out = nullptr;
  ASSERT_EQ(TovExpandTo8Bit(nullptr, &out, bw.get()), TOV_OK);
  TovImagePtr e(out);
  EXPECT_EQ(e->bitCount, 8);
  EXPECT_EQ(e->model, TOV_MODEL_PALETTE);
  const int want[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(e.get(), x, 1), want[x]);
  EXPECT_EQ(e->palette[1].red, 50);

  TovImagePtr nib = MakeImage(3, 1, 4, TOV_MODEL_GRAY);
  TovGetRowAddress(nib.get(), 0)[0] = 0x5C;
  // The low nibble F lies past the third pixel and must not show up in the result.
  TovGetRowAddress(nib.get(), 0)[1] = 0x7F;
  ASSERT_EQ(TovExpandTo8Bit(nullptr, &out, nib.get()), TOV_OK);
  TovImagePtr e4(out);
  EXPECT_EQ(At(e4.get(), 0, 0), 5);
  EXPECT_EQ(At(e4.get(), 1, 0), 12);
  EXPECT_EQ(At(e4.get(), 2, 0), 7);
  // Grey nibbles stay as they are, 0 to 15, and the palette gives them their brightness: 12 * 17 =
  // 204.
  EXPECT_EQ(e4->palette[12].green, 204);
  TovImagePtr rgb = MakeColor(3, 2);
  EXPECT_EQ(TovExpandTo8Bit(nullptr, &out, rgb.get()), TOV_ERR_UNSUPPORTED);
  // The pointer still held the image owned by e4, so null here means that the failing call cleared
  // it.
  EXPECT_EQ(out, nullptr);

  Fill(rgb.get(), 0);
  for (int x = 0; x < 3; ++x) At(rgb.get(), x, 0, 2) = At(rgb.get(), x, 1, 2) = 255;  // pure red
  // Channel numbers start at red, the reverse of the byte order that At uses. Channel 9 succeeds
  // as well, and on this pure red image its plane is 0.
  for (auto [channel, value] : {std::pair{0, 255}, std::pair{1, 0}, std::pair{2, 0}, std::pair{9, 0}}) {
    ASSERT_EQ(TovExtractChannel(nullptr, rgb.get(), &out, channel), TOV_OK);
    TovImagePtr c(out);
    EXPECT_EQ(c->model, TOV_MODEL_GRAY);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(c.get(), x, 1), value) << channel;
  }

  TovImagePtr pal = MakeImage(8, 6, 8, TOV_MODEL_PALETTE);
  FillRandom(pal.get(), 9);
  // The first pair keeps the source size and the second shrinks the width while enlarging the
  // height, so both the plain and the resampled path of ColorRows are used. Padding at the row
  // ends is left out of the comparison.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{5, 9}}) {
    ASSERT_EQ(TovConvertToTrueColor(nullptr, pal.get(), &out, w, h), TOV_OK);
    TovImagePtr t(out);
    const auto rows = ColorRows(pal.get(), w ? w : 8, h ? h : 6);
    for (int y = 0; y < t->height; ++y)
      EXPECT_EQ(std::memcmp(TovGetRowAddress(t.get(), y), rows[y].data(), rows[y].size()), 0);
  }
  ProgressLog cancel(1);
  EXPECT_EQ(TovConvertToTrueColor(cancel.get(), pal.get(), &out, 0, 0), TOV_ERR_CANCELLED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(cancel.calls.size(), 2u);
}

}  // namespace
