// PmFillBitmapRows: rows of a true-colour bitmap written in place by the caller, in bands over
// the layer's threads, with no bits buffer in between and no conversion of the bits.
#include <algorithm>

#include "bands.h"
#include "bitmap.h"
#include "core/error.h"
#include "gstate.h"

namespace pm::gpi {
namespace {

// Bands below this many rows cost more in hand-over than they gain.
constexpr LONG kMinBandRows = 16;

}  // namespace
}  // namespace pm::gpi

PM_EXTERN_C LONG APIENTRY PmFillBitmapRows(HPS hps, LONG lScanStart, LONG lScans, PFNBITMAPROW pfnRow, PVOID pUser) {
  using namespace pm::gpi;
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    Bitmap* bm = SelectedBitmap(ps);
    if (!bm) {
      pm::core::SetError(PMERR_BITMAP_NOT_SELECTED);
      return GPI_ALTERROR;
    }
    Surface& s = bm->surface;
    std::lock_guard lk(s.Lock());
    // The rows are written as XRGB words: a bitmap still in its 24-bit layout widens first.
    if (bm->bitCount != 24 || !s.Widen() || s.Bits() != 32) {
      pm::core::SetError(PMERR_INCOMPATIBLE_BITMAP);
      return GPI_ALTERROR;
    }
    if (lScanStart < 0 || lScans < 0 || (lScans > 0 && !pfnRow)) {
      pm::core::SetError(PMERR_INV_SCAN_START);
      return GPI_ALTERROR;
    }
    if (lScanStart >= s.Height()) return 0;
    const LONG last = lScanStart + std::min(lScans, s.Height() - lScanStart);
    const LONG width = s.Width();
    ForBands(lScanStart, last, kMinBandRows, [&](LONG a, LONG b) {
      for (LONG y = a; y < b; ++y) pfnRow(pUser, y, reinterpret_cast<PULONG>(s.Row(y)), width);
    });
    return last - lScanStart;
  }, GPI_ALTERROR);
}
