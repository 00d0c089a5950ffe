// Command 110 (a new image of a chosen size and type) and command 610 (the clipboard's image as a
// new untitled document).
#include <algorithm>
#include <array>

#include "clipboard/clipboard.h"
#include "orv/app_state.h"
#include "orv/capture.h"
#include "orv/dialogs.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "orv/messages.h"
#include "orv/program.h"
#include "pm/pmdev.h"
#include "tov/color.h"
#include "tov/geometry.h"

namespace {

struct ImageType {
  int32_t model, bits;
};
// Type 0, and any value not listed, is black and white.
constexpr std::array<ImageType, 6> kImageTypes = {{
    {TOV_MODEL_BW, 1},
    {TOV_MODEL_GRAY, 4},
    {TOV_MODEL_GRAY, 8},
    {TOV_MODEL_PALETTE, 4},
    {TOV_MODEL_PALETTE, 8},
    {TOV_MODEL_TRUECOLOR, 24},
}};

// Blue, green, red.
constexpr std::array<TovColor, 16> kSixteenColors = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {204, 204, 204}, {255, 0, 0},  {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// A table that is the grey ramp of its size: entry i is i * 255 / (n - 1) in every channel.
bool IsGreyRamp(const TovColor* table, int n) {
  // One entry would make the divisor n - 1 zero.
  if (n < 2) return false;
  for (int i = 0; i < n; ++i) {
    // With 16 entries the steps are 17 apart: 0, 17, 34 up to 255.
    const int v = i * 255 / (n - 1);
    if (table[i].blue != v || table[i].green != v || table[i].red != v) return false;
  }
  return true;
}

// The clipboard's standard bitmap (with its palette, when one is there) as an image.
bool ReadClipboardBitmap(HBITMAP hbm, HPAL hpal, TovImage** image) {
  // The colour table must follow the header directly, since GpiQueryBitmapBits writes both through
  // one pointer; 256 entries are enough for 8 bits, the deepest format with a table.
  struct {
    BITMAPINFOHEADER2 header;
    RGB2 colors[256];
  } info{};
  info.header.cbFix = sizeof(BITMAPINFOHEADER2);
  if (!GpiQueryBitmapInfoHeader(hbm, &info.header)) return false;
  const int bits = info.header.cBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  // The number of colours: 16 for 4 bits, and 0 for 24 bits, which have no table.
  int n = bits <= 8 ? 1 << bits : 0;
  // The palette's own count replaces it, held to what the depth can index: 20 entries with a 4-bit
  // bitmap count as 16.
  if (hpal && n) n = std::clamp<int>(GpiQueryPaletteInfo(hpal, NULLHANDLE, 0, 0, 0, nullptr), 0, n);
  TovImage* made = nullptr;
  if (TovCreateImage(&made, LONG(info.header.cx), LONG(info.header.cy), bits, LONG(info.header.cxResolution),
                     LONG(info.header.cyResolution), n ? TOV_MODEL_PALETTE : TOV_MODEL_TRUECOLOR) != TOV_OK)
    return false;
  // From here each early return frees the image; only release() at the end hands it to the caller.
  TovImagePtr owned(made);
  BitmapContext ctx;
  if (!OpenBitmapContext(&ctx, NULLHANDLE, made->width, made->height)) return false;
  if (hpal) GpiSelectPalette(ctx.hps, hpal);
  SetMonoColors(ctx.hps);
  // The query returns the number of rows copied, so fewer than the full height counts as failure.
  bool ok = GpiSetBitmap(ctx.hps, hbm) != HBM_ERROR &&
            GpiQueryBitmapBits(ctx.hps, 0, made->height, TovGetRowAddress(made, 0),
                               reinterpret_cast<PBITMAPINFO2>(&info)) == made->height;
  // The clipboard's bitmap and palette are taken out of the presentation space before it is freed,
  // and the result is tested only after that, so failure cleans up in the same way.
  GpiSetBitmap(ctx.hps, NULLHANDLE);
  if (hpal) GpiSelectPalette(ctx.hps, NULLHANDLE);
  FreeBitmapContext(&ctx);  // the bitmap stays the clipboard's: ctx never owned it
  if (!ok) return false;
  if (n) {
    std::array<TovColor, 256> table{};
    for (int k = 0; k < n; ++k) table[k] = TovColor{info.colors[k].bBlue, info.colors[k].bGreen, info.colors[k].bRed};
    TovSetPalette(made, 0, n, table.data());
    // A grey ramp is stored as a grey image, so that it is not treated as a colour palette.
    if (IsGreyRamp(table.data(), n)) TovSetAttr(made, TOV_ATTR_MODEL, TOV_MODEL_GRAY);
  }
  *image = owned.release();
  return true;
}

}  // namespace

// Makes a white image, or returns null when it cannot be created or filled. The sides are capped
// at kNewImageMaxSide, but a lower limit is left to the caller.
TovImage* MakeNewImage(LONG width, LONG height, LONG type, LONG xRes, LONG yRes) {
  const ImageType t = type >= 0 && type < LONG(kImageTypes.size()) ? kImageTypes[size_t(type)] : kImageTypes[0];
  TovImage* made = nullptr;
  if (TovCreateImage(&made, std::min(width, kNewImageMaxSide), std::min(height, kNewImageMaxSide), t.bits, xRes, yRes,
                     t.model) != TOV_OK)
    return nullptr;
  TovImagePtr image(made);
  if (t.model == TOV_MODEL_PALETTE && t.bits == 4) TovSetPalette(made, 0, 16, kSixteenColors.data());
  // 8 x 8 x 4 levels give the 256 entries of an 8-bit table.
  if (t.model == TOV_MODEL_PALETTE && t.bits == 8) TovSetCubePalette(made, 8, 8, 4);
  // White as a pixel value is the highest index: 1 for 1 bit, 15 for 4 bits, 255 for 8. True
  // colour has no index and takes the TovColor in the fill.
  const int32_t white = t.bits <= 8 ? (1 << t.bits) - 1 : 0;
  if (TovFillRect(nullptr, made, 0, 0, made->width, made->height, white, TovColor{255, 255, 255}) != TOV_OK)
    return nullptr;
  return image.release();
}

// The size and type come back through the settings, which the dialog writes on OK, and not through
// choice. The result is 1 even after Cancel.
ULONG CmdNewImage(HWND mainClient) {
  ShowWaitPointer(true);
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_DIALOG), nullptr);
  NewImageChoice choice;
  if (RunNewImageDialog(mainClient, &choice) == DID_OK) {
    LONG size[3] = {10, 10, 0};
    // When the call returns 0 both sides go back to 10, whatever it left in the array.
    if (ReadSettingInts(g_settingsWindow, kDlgNewKey, size, 3) == 0) size[0] = size[1] = 10;
    LONG res[2] = {0, 0};
    ReadSettingInts(g_settingsWindow, kDlgResolutionKey, res, 2);
    // Each resolution is repaired by itself: 0 and 3000 become 1000 and 3000.
    for (LONG& r : res)
      if (r <= 0) r = 1000;
    if (TovImage* image = MakeNewImage(size[0], size[1], size[2], res[0], res[1]))
      WinSendMsg(mainClient, XMM_OPENIMAGE, MPFROMP(image), nullptr);
  }
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_READY), nullptr);
  ShowWaitPointer(false);
  return 1;
}

// Returns 1 only with an image in *image, which then belongs to the caller. Both outputs are
// nulled before the clipboard is opened, so a failed call leaves no stale pointer.
ULONG PasteImageFromClipboard(HAB hab, TovImage** image, TovImage** mask) {
  if (!image) return 0;
  *image = nullptr;
  if (mask) *mask = nullptr;
  if (!WinOpenClipbrd(hab)) return 0;
  bool made = false;
  // The program's flat format comes first; the standard bitmap is tried only if this returns
  // false. The data is read before WinCloseClipbrd because the handles belong to the clipboard.
  if (ClipboardPasteFlat(hab, image, mask)) {
    made = *image != nullptr;
  } else if (const auto hbm = HBITMAP(WinQueryClipbrdData(hab, CF_BITMAP))) {
    made = ReadClipboardBitmap(hbm, HPAL(WinQueryClipbrdData(hab, CF_PALETTE)), image);
  }
  WinCloseClipbrd(hab);
  return made ? 1 : 0;
}

ULONG CmdPaste(HWND mainClient) {
  ShowWaitPointer(true);
  TovImage* image = nullptr;
  const ULONG pasted = PasteImageFromClipboard(WinQueryAnchorBlock(mainClient), &image, nullptr);
  // The image is passed on by pointer and not freed here.
  if (pasted) WinSendMsg(mainClient, XMM_OPENIMAGE, MPFROMP(image), nullptr);
  ShowWaitPointer(false);
  return pasted;
}
