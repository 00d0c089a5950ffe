// ClipboardCopyImage: the bitmap every program reads, the flat image and the mask beside it.
#include <algorithm>

#include "clipboard/clipboard.h"
#include "clipboard/exchange_common.h"
#include "tov/adjust.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/mask.h"

namespace {

constexpr TovColor kWhite{255, 255, 255};

// The image over white through the mask. Indexed images take the palette entry nearest to white.
// The work is done on a copy, so a mask of the caller's own stays as it was.
TovImagePtr Composite(const TovImage* image, const TovImage* mask) {
  TovImage* raw = nullptr;
  if (TovCopyImage(image, &raw) != TOV_OK) return nullptr;
  TovImagePtr source(raw);
  if (TovSetMask(source.get(), mask) != TOV_OK) return nullptr;
  raw = nullptr;
  if (TovCreateImage(&raw, image->width, image->height, image->bitCount, 0, 0, image->model) != TOV_OK) return nullptr;
  TovImagePtr white(raw);
  int32_t index = 0;
  if (image->bitCount <= 8) {
    const int n = 1 << image->bitCount;
    TovSetPalette(white.get(), 0, n, image->palette);
    index = TovNearestColor(kWhite, image->palette, n);
  }
  if (TovFillRect(nullptr, white.get(), 0, 0, image->width, image->height, index, kWhite) != TOV_OK ||
      TovPasteImage(nullptr, white.get(), source.get(), 0, 0) != TOV_OK)
    return nullptr;
  return white;
}

// The bitmap of the image (rows bottom first, as the image keeps them) with its colour table.
HBITMAP MakeBitmap(HAB hab, const TovImage* image, const TovImage* pixels) {
  orvclip::MemoryPS ps(hab, image->width, image->height);
  if (!ps) return NULLHANDLE;
  orvclip::BitmapHeader h(image->width, image->height, image->bitCount, image->xResolution, image->yResolution);
  for (int i = 0; i < h.colorCount(); ++i)
    h.colors()[i] = RGB2{image->palette[i].blue, image->palette[i].green, image->palette[i].red, 0};
  if (image->bitCount == 1) {
    GpiSetColor(ps.get(), CLR_WHITE);
    GpiSetBackColor(ps.get(), CLR_BLACK);
  }
  const HBITMAP hbm = GpiCreateBitmap(ps.get(), h.header(), CBM_INIT, TovGetRowAddress(pixels, 0), h.info());
  return hbm == HBM_ERROR ? NULLHANDLE : hbm;
}

// The mask goes beside a flat image of its own size only, and only as an 8-bit grey image.
bool MaskFits(HAB hab, const TovImage* mask, ULONG imageFormat) {
  if (mask->bitCount != 8 || mask->model != TOV_MODEL_GRAY) return false;
  const orvclip::ClipBlock block = orvclip::QueryClipBlock(hab, imageFormat);
  TovImageInfo info{};
  return block.data && TovQueryFlatImageInfo(block.data, block.size, &info) == TOV_OK && info.width == mask->width &&
         info.height == mask->height;
}

}  // namespace

int ClipboardCopyImage(HAB hab, const TovImage* image, const TovImage* mask) {
  const ULONG imageFormat = ClipboardImageFormat(), maskFormat = ClipboardMaskFormat();
  HBITMAP hbm = NULLHANDLE;
  if (image) {
    TovImagePtr composite = mask ? Composite(image, mask) : nullptr;
    hbm = MakeBitmap(hab, image, composite ? composite.get() : image);
  }
  orvclip::OpenClipboard clipboard(hab);
  if (!clipboard) {
    if (hbm) GpiDeleteBitmap(hbm);
    return 0;
  }
  bool put = false;
  if (image) {
    WinEmptyClipbrd(hab);
    if (hbm && WinSetClipbrdData(hab, uintptr_t(hbm), CF_BITMAP, CFI_HANDLE))
      put = true;
    else if (hbm)
      GpiDeleteBitmap(hbm);
    put = orvclip::PutFlatImage(hab, image, imageFormat) || put;
  }
  if (mask && MaskFits(hab, mask, imageFormat)) put = orvclip::PutFlatImage(hab, mask, maskFormat) || put;
  return put ? 1 : 0;
}
