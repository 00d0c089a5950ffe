// Length conversions between every pair of units and to and from pixels, and the sine table.
#include <gtest/gtest.h>

#include <cmath>

#include "ks/units.h"

namespace {

TEST(Units, ConversionsOfTheTables) {
  struct Case {
    ULONG v;
    LONG from, to;
    ULONG want;
  };
  const Case cases[] = {
      {720, LENGTH_POINT, LENGTH_INCH, 1000},
      {1000, LENGTH_INCH, LENGTH_CM, 2540},
      {1000, LENGTH_INCH, LENGTH_POINT, 720},
      {1, LENGTH_INCH, LENGTH_POINT, 1},
      {100, LENGTH_DIDOT, LENGTH_CICERO, 83},  // 375 hundredths of a millimetre, (3750 + 22) / 45
      {12345, LENGTH_PICA, LENGTH_PICA, 12345},
      // Into each target unit from one inch (1000 thousandths, 2540 hundredths of a millimetre).
      {1000, LENGTH_INCH, LENGTH_DIDOT, 677},   // (254000 + 187) / 375
      {1000, LENGTH_INCH, LENGTH_PICA, 600},
      {1000, LENGTH_INCH, LENGTH_CICERO, 564},  // (25400 + 22) / 45
      {1000, LENGTH_INCH, LENGTH_MIL12, 833},   // (10000 + 6) / 12
      {1000, LENGTH_INCH, LENGTH_MIL36, 278},   // (10000 + 18) / 36
      // From each source unit into the other pivot.
      {100, LENGTH_POINT, LENGTH_CM, 353},  // 139 thousandths: (13900 + 50) / 100 = 139 -> (139 x 254 + 50) / 100
      {100, LENGTH_DIDOT, LENGTH_INCH, 148},   // 375 -> (37500 + 127) / 254
      {600, LENGTH_PICA, LENGTH_CM, 2540},
      {100, LENGTH_CICERO, LENGTH_INCH, 177},  // 450 -> (45000 + 127) / 254
      {2540, LENGTH_CM, LENGTH_INCH, 1000},
      {1000, LENGTH_MIL12, LENGTH_INCH, 1200},
      {1000, LENGTH_MIL36, LENGTH_CM, 9144},
      {0, LENGTH_POINT, LENGTH_CM, 0},
      // Codes outside the table.
      {1000, LENGTH_INCH, 9, 0},
      {1000, LENGTH_INCH, 0, 0},
      {1000, 9, LENGTH_INCH, 0},
      {1000, LENGTH_INCH, LENGTH_PIXEL, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertLength(c.v, c.from, c.to), c.want) << c.v << " " << c.from << "->" << c.to;
}

TEST(Units, EveryPairRoundTripsWithinRounding) {
  // 100 inches in each unit, converted to every other and back, stays within half a unit of the
  // coarser one (and the pivots' rounding).
  for (LONG from = LENGTH_POINT; from <= LENGTH_MIL36; ++from) {
    const ULONG v = ConvertLength(100000, LENGTH_INCH, from);
    for (LONG to = LENGTH_POINT; to <= LENGTH_MIL36; ++to) {
      const ULONG there = ConvertLength(v, from, to);
      const ULONG back = ConvertLength(there, to, from);
      EXPECT_LE(std::abs(long(back) - long(v)), 2L + long(v / there) / 2) << from << "->" << to;
    }
  }
}

TEST(Units, PixelConversions) {
  struct Case {
    ULONG v, res;
    LONG from, to;
    ULONG want;
  };
  const Case cases[] = {
      {1000, 2834, LENGTH_INCH, LENGTH_PIXEL, 72},  // one inch at 72 per inch, as pixels per metre
      {72, 2834, LENGTH_PIXEL, LENGTH_INCH, 1000},
      {50, 2834, LENGTH_PIXEL, LENGTH_PIXEL, 50},
      {1000, 72, LENGTH_INCH, LENGTH_PIXEL_DPI, 72},
      {300, 300, LENGTH_PIXEL_DPI, LENGTH_CM, 2540},
      {2540, 118, LENGTH_CM, LENGTH_PIXEL_DPCM, 300},  // (118 x 2540 + 500) / 1000
      {300, 118, LENGTH_PIXEL_DPCM, LENGTH_INCH, 1001},
      {720, 2834, LENGTH_POINT, LENGTH_PIXEL, 72},
      {123, 2834, LENGTH_PIXEL, LENGTH_CM, 4340},  // (12300000 + 1417) / 2834
      {1000, 2834, LENGTH_INCH, LENGTH_INCH, 1000},
      {1000, 2834, 0, LENGTH_PIXEL, 1000},
      {1000, 2834, LENGTH_INCH, 0, 1000},
      {1000, 2834, LENGTH_INCH, -4, 1000},
      {1000, 2834, -4, LENGTH_INCH, 1000},
      // No resolution: nothing to measure by (and nothing divided by zero).
      {72, 0, LENGTH_PIXEL, LENGTH_INCH, 0},
      {72, 0, LENGTH_PIXEL_DPI, LENGTH_CM, 0},
      {1000, 0, LENGTH_INCH, LENGTH_PIXEL, 0},
      // Beyond 32-bit products: 50000 px x 100000 overflows 32 bits.
      {50000, 2834, LENGTH_PIXEL, LENGTH_CM, 1764291},
      {1000000, 100000, LENGTH_CM, LENGTH_PIXEL, 1000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertLengthPixels(c.v, c.res, c.from, c.to), c.want) << c.v << " @" << c.res << " " << c.from << "->" << c.to;
}

TEST(Angles, SineAndCosine) {
  for (int i = 0; i <= 90; ++i) EXPECT_EQ(kSinDegTable[size_t(i)], std::lround(10000 * std::sin(i * M_PI / 180))) << i;
  struct Case {
    int deg;
    LONG sin, cos;
  };
  const Case cases[] = {
      {0, 0, 10000},     {30, 5000, 8660}, {90, 10000, 0},     {180, 0, -10000}, {210, -5000, -8660},
      {270, -10000, 0},  {-30, -5000, 8660}, {390, 5000, 8660}, {-360, 0, 10000}, {359, -175, 9998},
      {32767, 1219, 9925},  // 91 turns and 7 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SinDeg(c.deg), c.sin) << c.deg;
    EXPECT_EQ(CosDeg(c.deg), c.cos) << c.deg;
  }
}

}  // namespace
