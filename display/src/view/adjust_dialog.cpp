// XMM_BRIGHTNESSDIALOG and XMM_HUEDIALOG: on a palette-managed screen the view shows itself
// through a temporary palette of reserved entries that the dialog animates; elsewhere the dialog
// previews into the view's display bitmap.
#include <array>

#include "dialogs/coloradjust.h"
#include "orvdisp/document.h"
#include "view_internal.h"

namespace orvview {
namespace {

void Realize(HWND hwnd, const ViewState& v) {
  ULONG changed = 0;
  WinRealizePalette(WinQueryFocus(HWND_DESKTOP), v.hpsWindow, &changed);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The temporary palette: the logical palette's colours, each entry reserved for animation.
HPAL SelectAnimationPalette(HWND hwnd, ViewState& v) {
  if (!v.paletteManager || !v.hpal || !v.display || v.display->bitCount > 8) return 0;
  const ULONG count = 1u << v.display->bitCount;
  std::array<ULONG, 256> entries{};
  for (ULONG k = 0; k < count; ++k) entries[k] = (v.paletteRgb[k] & 0xFFFFFF) | (ULONG(PC_RESERVED) << 24);
  const HPAL temporary = GpiCreatePalette(v.hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, count, entries.data());
  if (!temporary) return 0;
  SelectPalette(hwnd, v, temporary);
  v.hpalAnimate = temporary;
  Realize(hwnd, v);
  return temporary;
}

void SelectOwnPalette(HWND hwnd, ViewState& v) {
  SelectPalette(hwnd, v, v.hpal);
  if (v.hpalAnimate) GpiDeletePalette(v.hpalAnimate);
  v.hpalAnimate = 0;
  Realize(hwnd, v);
}

}  // namespace

ULONG RunColourAdjust(HWND hwnd, ViewState& v, bool hue) {
  if (!v.image || !v.display) return DID_CANCEL;
  ColourAdjustTarget target{hwnd, 0, v.hpsMemory, v.display, &v.bitmapInfo, v.image->model};
  target.palette = SelectAnimationPalette(hwnd, v);
  PFNWP procedure = hue ? (target.palette ? HueAnimDlgProc : HuePreviewDlgProc)
                        : (target.palette ? BrightnessAnimDlgProc : BrightnessPreviewDlgProc);
  const ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, procedure, g_displayNls, hue ? IDD_HUE : IDD_BRIGHTNESS, &target);
  // Confirmed animated colours stay (with their palette) until the operation's result rebuilds the view.
  if (target.palette && result != DID_OK) SelectOwnPalette(hwnd, v);
  return result;
}

}  // namespace orvview
