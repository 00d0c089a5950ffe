// The palette-animation variants: every slider movement recomputes the temporary palette's
// entries from those read at the start and animates them, so the screen changes at once.
#include <algorithm>

#include "coloradjust.h"

namespace {

using namespace coladj;

TovColor Unpack(ULONG e) { return TovColor{BYTE(e), BYTE(e >> 8), BYTE(e >> 16)}; }
// Blue 16, green 32 and red 64 give 0x402010 in the low three bytes. The reserved flag goes in the
// top byte because only entries carrying it can be animated.
ULONG Pack(TovColor c) {
  return ULONG(c.blue) + ULONG(c.green) * 256 + ULONG(c.red) * 65536 + (ULONG(PC_RESERVED) << 24);
}

struct AnimDialog final : Dialog {
  HPAL palette = 0;
  ULONG count = 0;
  std::array<ULONG, 256> animated{};
  std::array<ULONG, 256> saved{};

  void Animate(const ULONG* entries) const {
    if (count) GpiAnimatePalette(palette, LCOLF_CONSECRGB, 0, count, entries);
  }
  void Slide(HWND dlg, USHORT id) override {
    if (!ReadSlider(dlg, *kind, id, values)) return;
    const Recolour recolour(*kind, values);
    // Each step starts from the saved entries, not the last animated ones, so rounding and
    // clamping do not build up as the slider moves.
    for (ULONG k = 0; k < count; ++k) animated[k] = Pack(recolour(Unpack(saved[k])));
    Animate(animated.data());
    shown = true;
  }
  void Restore() override {
    // Writes nothing unless a slider has changed the screen, and clearing the flag makes a second
    // call harmless.
    if (shown) Animate(saved.data());
    shown = false;
  }
};

std::unique_ptr<Dialog> Make(HWND dlg, const ColourAdjustTarget* target) {
  auto d = std::make_unique<AnimDialog>();
  // Without a palette the record still exists with a count of 0: the sliders keep updating their
  // values, and Animate does nothing.
  if (target && target->palette) {
    d->palette = target->palette;
    const LONG n = GpiQueryPaletteInfo(target->palette, 0, 0, 0, 0, nullptr);
    d->count = n > 0 ? ULONG(std::min<LONG>(n, 256)) : 0;
    // A partial read drops the count to 0, so entries that were never read are not animated as
    // black.
    if (d->count && GpiQueryPaletteInfo(target->palette, 0, 0, 0, d->count, d->saved.data()) != LONG(d->count))
      d->count = 0;
  }
  // Slide already shows each change at once, and this record does not override Preview.
  WinEnableControl(dlg, IDC_ADJ_PREVIEW, FALSE);
  return d;
}

}  // namespace

MRESULT EXPENTRY BrightnessAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DialogProc(kBrightness, Make, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY HueAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DialogProc(kHue, Make, hwnd, msg, mp1, mp2);
}
