// The bitmap context {presentation space, bitmap, memory device context} and the conversion
// between images and memory bitmaps. Image rows and bitmap scan lines share their order (bottom
// row first) and their padding, so rows move as they are.
#include <vector>

#include "orv/capture.h"
#include "pm/pmdev.h"

namespace {

// The header and colour table the bitmap calls read and write, for up to 8 bits per pixel.
struct BitmapInfo256 {
  BITMAPINFOHEADER2 header;
  RGB2 colors[256];
};

void FillInfo(BitmapInfo256& info, const TovImage& image) {
  info = {};
  info.header.cbFix = sizeof(BITMAPINFOHEADER2);
  info.header.cx = ULONG(image.width);
  info.header.cy = ULONG(image.height);
  info.header.cPlanes = 1;
  info.header.cBitCount = USHORT(image.bitCount);
  if (image.bitCount > 8) return;
  for (int k = 0; k < (1 << image.bitCount); ++k)
    info.colors[k] = RGB2{image.palette[k].blue, image.palette[k].green, image.palette[k].red, 0};
}

// The display's resolution in pels per metre: the active window's device, else the screen's.
void DisplayResolution(LONG* xRes, LONG* yRes) {
  LONG caps[2] = {0, 0};  // vertical (8), horizontal (9)
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  HPS hps = WinGetPS(active ? active : HWND_DESKTOP);
  if (HDC hdc = hps ? GpiQueryDevice(hps) : NULLHANDLE) DevQueryCaps(hdc, CAPS_VERTICAL_RESOLUTION, 2, caps);
  if (hps) WinReleasePS(hps);
  *xRes = caps[1] > 0 ? caps[1] : 3780;
  *yRes = caps[0] > 0 ? caps[0] : 3780;
}

}  // namespace

// A 1-bit bitmap reads back with the background colour for 0 and the foreground for 1: black and
// white, so the table says what the bits are.
void SetMonoColors(HPS hps) {
  GpiSetColor(hps, CLR_WHITE);
  GpiSetBackColor(hps, CLR_BLACK);
}

bool OpenBitmapContext(BitmapContext* ctx, HDC compatible, LONG cx, LONG cy) {
  *ctx = {};
  ctx->hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, compatible);
  if (!ctx->hdc || ctx->hdc == HDC_ERROR) {
    ctx->hdc = NULLHANDLE;
    return false;
  }
  SIZEL size{cx, cy};
  ctx->hps = GpiCreatePS(0, ctx->hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!ctx->hps) {
    FreeBitmapContext(ctx);
    return false;
  }
  return true;
}

int BitmapToImage(TovImage** image, const BitmapContext* ctx) {
  *image = nullptr;
  BitmapInfo256 info{};
  info.header.cbFix = sizeof(BITMAPINFOHEADER2);
  if (!ctx->hbm || !GpiQueryBitmapInfoHeader(ctx->hbm, &info.header)) return TOV_ERR_INVALID;
  const int bits = info.header.cBitCount;
  const int32_t model = bits == 1 ? TOV_MODEL_BW : bits <= 8 ? TOV_MODEL_PALETTE : TOV_MODEL_TRUECOLOR;
  LONG xRes = 0, yRes = 0;
  DisplayResolution(&xRes, &yRes);
  TovImage* made = nullptr;
  if (int rc = TovCreateImage(&made, LONG(info.header.cx), LONG(info.header.cy), bits, xRes, yRes, model); rc != TOV_OK)
    return rc;
  TovImagePtr owned(made);
  const LONG rows = made->height;
  if (bits == 1) SetMonoColors(ctx->hps);
  if (GpiQueryBitmapBits(ctx->hps, 0, rows, TovGetRowAddress(made, 0), reinterpret_cast<PBITMAPINFO2>(&info)) != rows)
    return TOV_ERR_INVALID;
  if (bits <= 8)
    for (int k = 0; k < (1 << bits); ++k)
      made->palette[k] = TovColor{info.colors[k].bBlue, info.colors[k].bGreen, info.colors[k].bRed};
  *image = owned.release();
  return TOV_OK;
}

int ImageToBitmap(const TovImage* image, BitmapContext* ctx, HDC compatible) {
  if (!image) return TOV_ERR_INVALID;
  if (!OpenBitmapContext(ctx, compatible, image->width, image->height)) return TOV_ERR_NOMEMORY;
  BitmapInfo256 info{};
  FillInfo(info, *image);
  const auto* table = reinterpret_cast<const BITMAPINFO2*>(&info);
  ctx->hbm = GpiCreateBitmap(ctx->hps, &info.header, CBM_INIT, TovGetRowAddress(image, 0), table);
  if (!ctx->hbm || ctx->hbm == HBM_ERROR || GpiSetBitmap(ctx->hps, ctx->hbm) == HBM_ERROR) {
    if (ctx->hbm == HBM_ERROR) ctx->hbm = NULLHANDLE;
    FreeBitmapContext(ctx);
    return TOV_ERR_NOMEMORY;
  }
  return TOV_OK;
}

void SetBitmapFromImage(const TovImage* image, BitmapContext* ctx) {
  if (!image || !ctx->hps || !ctx->hbm) return;
  BitmapInfo256 info{};
  FillInfo(info, *image);
  GpiSetBitmapBits(ctx->hps, 0, image->height, TovGetRowAddress(image, 0), reinterpret_cast<const BITMAPINFO2*>(&info));
}

void FreeBitmapContext(BitmapContext* ctx) {
  if (ctx->hps) GpiSetBitmap(ctx->hps, NULLHANDLE);
  if (ctx->hbm) GpiDeleteBitmap(ctx->hbm);
  if (ctx->hps) {
    GpiResetPS(ctx->hps, GRES_ALL);
    GpiAssociate(ctx->hps, NULLHANDLE);
    GpiDestroyPS(ctx->hps);
  }
  if (ctx->hdc) DevCloseDC(ctx->hdc);
  *ctx = {};
}
