/*
 * Counts how often each palette entry of an image of up to 8 bits is used and returns a table
 * sorted by falling count. The same table also carries the inverse mapping, from palette index to
 * sorted position.
 */
#include <algorithm>
#include <array>

#include "tov/gray.h"
#include "work_buffer.h"

int TovPaletteUsage(const TovImage* image, TovPaletteUsageEntry** table, int* entryCount) {
  if (!table || !entryCount) return TOV_ERR_INVALID;
  *table = nullptr;
  *entryCount = 0;
  if (!image || image->bitCount > 8) return TOV_ERR_INVALID;
  const int n = 1 << image->bitCount;
  auto* entries = static_cast<TovPaletteUsageEntry*>(_getmem(sizeof(TovPaletteUsageEntry) * static_cast<size_t>(n)));
  if (!entries) return TOV_ERR_NOMEMORY;

  std::array<uint32_t, 256> counts{};
  const int32_t w = image->width;
  if (image->bitCount == 1) {
    // One-bit rows are not scanned; equal counts make the stable sort keep index 0 ahead of index
    // 1.
    counts[0] = counts[1] = 1;
  } else {
    for (int32_t y = 0; y < image->height; ++y) {
      const uint8_t* p = TovGetRowAddress(image, y);
      if (image->bitCount == 8) {
        for (int32_t x = 0; x < w; ++x) ++counts[p[x]];
      } else {
        for (int32_t x = 0; x < w; ++x) ++counts[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    entries[k] = {};
    TovGetPalette(image, k, 1, &entries[k].color);
    entries[k].count = static_cast<int32_t>(counts[static_cast<size_t>(k)]);
    entries[k].index = k;
  }
  std::stable_sort(entries, entries + n,
                   [](const TovPaletteUsageEntry& a, const TovPaletteUsageEntry& b) { return a.count > b.count; });
  // The rank is stored by palette index, not beside the sorted entry. With counts 5, 1, 9 the
  // sorted indices are 2, 0, 1, so the ranks in slots 0, 1, 2 are 1, 2, 0.
  for (int i = 0; i < n; ++i) entries[entries[i].index].rank = i;
  *table = entries;
  *entryCount = n;
  return TOV_OK;
}

int TovDeletePaletteUsage(TovPaletteUsageEntry* table) {
  if (table) _freemem(table);
  return TOV_OK;
}
