// Length conversions through two pivots, hundredths of a millimetre and thousandths of an inch.
// Products are formed in 64 bits: the results are those of 32-bit arithmetic wherever that did not
// overflow, and results beyond 32 bits saturate.
#include <algorithm>
#include <cstdint>

#include "ks/units.h"

namespace {

using u64 = uint64_t;

ULONG Clamp(u64 v) { return ULONG(std::min<u64>(v, 0xFFFFFFFFu)); }

struct Pivots {
  u64 mm = 0;  // hundredths of a millimetre
  u64 in = 0;  // thousandths of an inch
};

Pivots ToPivots(u64 v, LONG code) {
  Pivots p;
  switch (code) {
    case LENGTH_POINT: p.in = (v * 100 + 36) / 72; break;
    case LENGTH_DIDOT: p.mm = (v * 375 + 50) / 100; break;
    case LENGTH_PICA: p.in = (v * 10 + 3) / 6; break;
    case LENGTH_CICERO: p.mm = (v * 45 + 5) / 10; break;
    case LENGTH_CM: p.mm = v; break;
    case LENGTH_INCH: p.in = v; break;
    case LENGTH_MIL12: p.in = (v * 12 + 5) / 10; break;
    case LENGTH_MIL36: p.in = (v * 36 + 5) / 10; break;
    default: return p;
  }
  if (p.mm == 0) p.mm = (p.in * 254 + 50) / 100;
  if (p.in == 0) p.in = (p.mm * 100 + 127) / 254;
  return p;
}

u64 FromPivots(const Pivots& p, LONG code) {
  switch (code) {
    case LENGTH_POINT: return (p.in * 72 + 50) / 100;
    case LENGTH_DIDOT: return (p.mm * 100 + 187) / 375;
    case LENGTH_PICA: return (p.in * 6 + 5) / 10;
    case LENGTH_CICERO: return (p.mm * 10 + 22) / 45;
    case LENGTH_CM: return p.mm;
    case LENGTH_INCH: return p.in;
    case LENGTH_MIL12: return (p.in * 10 + 6) / 12;
    case LENGTH_MIL36: return (p.in * 10 + 18) / 36;
    default: return 0;
  }
}

// Per pixel code: the length code the resolution's unit is counted in, and the pivot units per
// resolution unit.
struct PixelUnit {
  LONG lengthCode;
  u64 scale;
};

bool PixelUnitOf(LONG code, PixelUnit* out) {
  switch (code) {
    case LENGTH_PIXEL: *out = {LENGTH_CM, 100000}; return true;
    case LENGTH_PIXEL_DPCM: *out = {LENGTH_CM, 1000}; return true;
    case LENGTH_PIXEL_DPI: *out = {LENGTH_INCH, 1000}; return true;
    default: return false;
  }
}

}  // namespace

ULONG ConvertLength(ULONG value, LONG fromCode, LONG toCode) {
  if (fromCode == toCode) return value;
  return Clamp(FromPivots(ToPivots(value, fromCode), toCode));
}

ULONG ConvertLengthPixels(ULONG value, ULONG resolution, LONG fromCode, LONG toCode) {
  if (fromCode == 0 || toCode == 0) return value;
  if (fromCode > 0 && toCode > 0) return ConvertLength(value, fromCode, toCode);
  if (fromCode < 0 && toCode < 0) return value;
  PixelUnit unit;
  if (!PixelUnitOf(fromCode > 0 ? toCode : fromCode, &unit)) return value;
  // Without a resolution there is nothing to measure by; dividing by it would fault.
  if (resolution == 0) return 0;
  const u64 res = resolution;
  if (fromCode > 0) return Clamp((res * ConvertLength(value, fromCode, unit.lengthCode) + unit.scale / 2) / unit.scale);
  return ConvertLength(Clamp((u64(value) * unit.scale + res / 2) / res), unit.lengthCode, toCode);
}
