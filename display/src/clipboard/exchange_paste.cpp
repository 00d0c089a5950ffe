// ClipboardPasteImage: the flat image first (with the mask beside it), else another program's
// bitmap with its palette. A flat block is read only within its shared block's size, so a block
// from another process that claims more than it holds is refused.
#include <algorithm>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard/exchange_common.h"
#include "tov/mask.h"

namespace {

constexpr int32_t kMaskResolution = 2834;  // 72 dots per inch

TovImagePtr Unflatten(const orvclip::ClipBlock& block) {
  TovImage* raw = nullptr;
  if (!block.data || TovUnflattenImage(&raw, block.data, block.size) != TOV_OK) return nullptr;
  return TovImagePtr(raw);
}

// Entries must match exactly, with the division truncated: 4 entries have to be 0, 85, 170 and
// 255, and 256 entries have to equal their index. Fewer than 2 entries are refused, which also
// keeps n - 1 from being 0.
bool IsGreyRamp(const std::vector<TovColor>& table) {
  const size_t n = table.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto v = uint8_t(i * 255 / (n - 1));
    if (table[i].blue != v || table[i].green != v || table[i].red != v) return false;
  }
  return true;
}

// The palette another program offers beside its bitmap: at most as many entries as the bitmap's
// depth indexes.
std::vector<TovColor> OfferedPalette(HPAL hpal, size_t limit) {
  // Without an array the call only reports how many entries there are; the second call fetches
  // them, and a negative result there leaves the table empty.
  const LONG count = GpiQueryPaletteInfo(hpal, NULLHANDLE, 0, 0, 0, nullptr);
  if (count <= 0) return {};
  std::vector<ULONG> entries(std::min(size_t(count), limit));
  const LONG got = GpiQueryPaletteInfo(hpal, NULLHANDLE, 0, 0, ULONG(entries.size()), entries.data());
  entries.resize(size_t(std::max<LONG>(got, 0)));
  std::vector<TovColor> table;
  // The low byte is blue: 0xFF8000 becomes blue 0, green 128, red 255.
  for (ULONG rgb : entries) table.push_back(TovColor{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
  return table;
}

TovImagePtr ReadBitmap(HAB hab, HBITMAP hbm, HPAL hpal) {
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  if (!GpiQueryBitmapInfoHeader(hbm, &h)) return nullptr;
  const int bits = h.cBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return nullptr;
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, LONG(h.cx), LONG(h.cy), bits, LONG(h.cxResolution), LONG(h.cyResolution),
                     bits <= 8 ? TOV_MODEL_PALETTE : TOV_MODEL_TRUECOLOR) != TOV_OK)
    return nullptr;
  TovImagePtr image(raw);
  orvclip::MemoryPS ps(hab, LONG(h.cx), LONG(h.cy));
  if (!ps) return nullptr;
  orvclip::BitmapHeader table(LONG(h.cx), LONG(h.cy), bits, 0, 0);
  GpiSetColor(ps.get(), CLR_WHITE);
  GpiSetBackColor(ps.get(), CLR_BLACK);
  if (GpiSetBitmap(ps.get(), hbm) == HBM_ERROR) return nullptr;
  // The pixels go directly into the image's own rows, and the same call fills the colour table
  // that is read further down.
  const LONG rows =
      GpiQueryBitmapBits(ps.get(), 0, LONG(h.cy), TovGetRowAddress(image.get(), 0), table.info());
  // The bitmap belongs to the clipboard, so it is taken out of the presentation space before any
  // return destroys that space.
  GpiSetBitmap(ps.get(), NULLHANDLE);
  if (rows != LONG(h.cy)) return nullptr;
  if (bits > 8) return image;
  std::vector<TovColor> colours;
  // An offered palette wins over the bitmap's own colours, which serve only when it is missing or
  // unreadable. A shorter palette sets just the leading entries.
  if (hpal) colours = OfferedPalette(hpal, size_t(table.colorCount()));
  if (colours.empty())
    for (int i = 0; i < table.colorCount(); ++i)
      colours.push_back(TovColor{table.colors()[i].bBlue, table.colors()[i].bGreen, table.colors()[i].bRed});
  TovSetPalette(image.get(), 0, int(colours.size()), colours.data());
  if (IsGreyRamp(colours)) TovSetAttr(image.get(), TOV_ATTR_MODEL, TOV_MODEL_GRAY);
  return image;
}

}  // namespace

// The caller must hold the clipboard open. The result tells whether the format is there, not
// whether it could be read: a damaged block gives true with a null image, so ClipboardPasteImage
// does not go on to the bitmap.
bool ClipboardPasteFlat(HAB hab, TovImage** image, TovImage** mask) {
  if (image) *image = nullptr;
  if (mask) *mask = nullptr;
  const orvclip::ClipBlock flat = orvclip::QueryClipBlock(hab, ClipboardImageFormat());
  if (!flat.data) return false;
  if (image) *image = Unflatten(flat).release();
  if (mask) *mask = Unflatten(orvclip::QueryClipBlock(hab, ClipboardMaskFormat())).release();
  return true;
}

// Everything is copied out while the clipboard is open, since its blocks and bitmap are not the
// caller's.
int ClipboardPasteImage(HAB hab, TovImage** image, TovImage** mask) {
  if (image) *image = nullptr;
  if (mask) *mask = nullptr;
  orvclip::OpenClipboard clipboard(hab);
  if (!clipboard) return 0;
  TovImagePtr pasted, pastedMask;
  TovImage* rawImage = nullptr;
  TovImage* rawMask = nullptr;
  if (ClipboardPasteFlat(hab, image ? &rawImage : nullptr, mask ? &rawMask : nullptr)) {
    pasted.reset(rawImage);
    pastedMask.reset(rawMask);
    if (pastedMask) {
      pastedMask->xResolution = kMaskResolution;
      pastedMask->yResolution = kMaskResolution;
    }
  } else if (const auto hbm = HBITMAP(WinQueryClipbrdData(hab, CF_BITMAP)); hbm && image) {
    pasted = ReadBitmap(hab, hbm, HPAL(WinQueryClipbrdData(hab, CF_PALETTE)));
  }
  // The image decides when it was asked for, so a mask found beside an unreadable image is still
  // handed over though the result is 0. A mask alone counts only when image is null.
  const int made = (image ? pasted != nullptr : pastedMask != nullptr) ? 1 : 0;
  if (image) *image = pasted.release();
  if (mask) *mask = pastedMask.release();
  return made;
}
