// Lengths of the typographic and metric units, their conversions to each other and to pixels at a
// resolution, and sine and cosine of whole degrees in fixed point. Lengths and resolutions are
// non-negative integers; every conversion rounds to the nearest unit.
#ifndef KS_UNITS_H
#define KS_UNITS_H

#include <array>

#include "pm/pmtypes.h"

// Length codes: one unit of each.
#define LENGTH_POINT 1   // a tenth of a point, 1/720 inch
#define LENGTH_DIDOT 2   // a tenth of a Didot point, 3.75 hundredths of a millimetre
#define LENGTH_PICA 3    // a hundredth of a pica, 1/600 inch
#define LENGTH_CICERO 4  // a hundredth of a cicero, 4.5 hundredths of a millimetre
#define LENGTH_CM 5      // a thousandth of a centimetre
#define LENGTH_INCH 6    // a thousandth of an inch
#define LENGTH_MIL12 7   // 1.2 thousandths of an inch
#define LENGTH_MIL36 8   // 3.6 thousandths of an inch
// Pixel codes (ConvertLengthPixels only), by the unit of the resolution given with them.
#define LENGTH_PIXEL (-1)       // pixels per metre
#define LENGTH_PIXEL_DPCM (-2)  // pixels per centimetre
#define LENGTH_PIXEL_DPI (-3)   // pixels per inch

// The value in the target unit; a target code outside 1..8 gives 0, as does a source code outside.
ULONG ConvertLength(ULONG value, LONG fromCode, LONG toCode);
// Lengths to pixels, pixels to lengths, or lengths to lengths; a code of 0, or an unknown pixel
// code, gives the value unchanged. A resolution of 0 converts anything to 0 pixels or length 0.
ULONG ConvertLengthPixels(ULONG value, ULONG resolution, LONG fromCode, LONG toCode);

// 10000 x sin(i degrees), to the nearest integer, for i = 0..90.
extern const std::array<LONG, 91> kSinDegTable;
// Sine and cosine x 10000 of any whole number of degrees.
LONG SinDeg(int degrees);
LONG CosDeg(int degrees);

#endif
