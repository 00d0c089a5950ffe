#include "operations_more.h"
#include "tov/reduce.h"

int OpColors256(TovProgress* progress, TovImage* image, TovImage** result) {
  LONG v[3];  // method, palette, keep the palette
  ReadProfileValues("DlgConvert256", v);
  const auto [method, palette, keepValue] = v;
  const bool keep = keepValue != 0 && image->bitCount <= 8;
  if (keep) return TovExpandTo8Bit(progress, result, image);
  // For the ordered method the palette choices read as level counts: 6 x 6 x 6 and 8 x 8 x 4.
  const int32_t spec = palette == 1 ? TOV_PALSPEC_CUBE666 : palette == 2 ? TOV_PALSPEC_SOURCE : TOV_PALSPEC_332;
  const TovReduceParams params{0, 0, method == 1 ? TOV_REDUCE_ORDERED : TOV_REDUCE_DIFFUSE, method == 1 ? 4 : 1,
                               spec, 256, nullptr};
  return TovReduceColors(progress, image, result, &params);
}
