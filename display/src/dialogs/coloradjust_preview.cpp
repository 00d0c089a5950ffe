// The preview variants: the sliders only change the values; the preview button recolours the
// view's display bitmap (palette and grey copies through a recoloured colour table, true-colour
// copies straight into the bitmap's pels). Putting the screen back writes the unchanged rows.
#include <algorithm>
#include <vector>

#include "coloradjust.h"

namespace coladj {

bool RecolourIntoBitmap(HPS memory, const TovImage* display, const Recolour& recolour) {
  // The rows are shared out over the layer's threads; each reads only its own rows.
  struct Rows {
    const Recolour* recolour;
    const TovImage* display;
  } rows{&recolour, display};
  const auto intoPels = [](PVOID user, LONG y, PULONG pels, LONG cx) {
    const auto& r = *static_cast<const Rows*>(user);
    const auto* source = reinterpret_cast<const TovColor*>(TovGetRowAddress(r.display, y));
    r.recolour->Pels(source, pels, size_t(std::min<LONG>(cx, r.display->width)));
  };
  return PmFillBitmapRows(memory, 0, display->height, intoPels, &rows) != GPI_ALTERROR;
}

}  // namespace coladj

namespace {

using namespace coladj;

const BITMAPINFO2* Info(const ViewBitmapInfo& info) { return reinterpret_cast<const BITMAPINFO2*>(&info); }

bool Previewable(const ColourAdjustTarget& t) {
  return t.view && t.memory && t.display && t.info && t.model != TOV_MODEL_BW &&
         (t.display->bitCount == 24 || (t.display->bitCount >= 4 && t.display->bitCount <= 8));
}

struct PreviewDialog final : Dialog {
  ColourAdjustTarget target{};
  ViewBitmapInfo info{};  // the copy recoloured for palette and grey copies
  std::vector<BYTE> row;  // one padded row of the bitmap
  Values previewed;

  void Slide(HWND dlg, USHORT id) override { ReadSlider(dlg, *kind, id, values); }
  void Preview() override {
    if (!Previewable(target) || values == previewed) return;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    WriteRecoloured();
    previewed = values;
    shown = true;
    WinInvalidateRect(target.view, nullptr, FALSE);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  }
  void Restore() override {
    if (!shown) return;
    GpiSetBitmapBits(target.memory, 0, target.display->height, TovGetRowAddress(target.display, 0), Info(*target.info));
    WinInvalidateRect(target.view, nullptr, FALSE);
    shown = false;
  }
  void WriteRecoloured();
};

void PreviewDialog::WriteRecoloured() {
  const ColourAdjustTarget& t = target;
  const Recolour recolour(*kind, values);
  const LONG height = t.display->height;
  if (t.display->bitCount <= 8) {
    info = *t.info;
    for (int k = 0; k < (1 << t.display->bitCount); ++k) {
      RGB2& e = info.colors[k];
      const TovColor c = recolour(TovColor{e.bBlue, e.bGreen, e.bRed});
      e = RGB2{c.blue, c.green, c.red, 0};
    }
    GpiSetBitmapBits(t.memory, 0, height, TovGetRowAddress(t.display, 0), Info(info));
    return;
  }
  if (RecolourIntoBitmap(t.memory, t.display, recolour)) return;
  const auto width = size_t(t.display->width), rowBytes = size_t(t.display->rowBytes);
  if (row.size() < rowBytes) row.resize(rowBytes);
  auto* pixels = reinterpret_cast<TovColor*>(row.data());
  for (LONG y = 0; y < height; ++y) {
    recolour.Copy(reinterpret_cast<const TovColor*>(TovGetRowAddress(t.display, y)), pixels, width);
    GpiSetBitmapBits(t.memory, y, 1, row.data(), Info(*t.info));
  }
}

std::unique_ptr<Dialog> Make(HWND dlg, const ColourAdjustTarget* target) {
  auto d = std::make_unique<PreviewDialog>();
  if (target) d->target = *target;
  if (!Previewable(d->target)) WinEnableControl(dlg, IDC_ADJ_PREVIEW, FALSE);
  return d;
}

}  // namespace

MRESULT EXPENTRY BrightnessPreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DialogProc(kBrightness, Make, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY HuePreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DialogProc(kHue, Make, hwnd, msg, mp1, mp2);
}
