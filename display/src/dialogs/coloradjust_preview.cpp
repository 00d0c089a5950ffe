// The preview variants: the sliders only change the values; the preview button recolours the
// view's display bitmap (palette and grey copies through a recoloured colour table, true-colour
// copies row by row). Anything but a confirmed OK writes the unchanged rows back, also when the
// dialog is destroyed unanswered.
#include <vector>

#include "coloradjust.h"
#include "ks/winutil.h"
#include "pm/pmstate.h"

namespace {

using namespace coladj;

struct PreviewDialog {
  const Kind* kind = nullptr;
  ColourAdjustTarget target{};
  ViewBitmapInfo info{};  // the copy recoloured for palette and grey copies
  std::vector<BYTE> row;  // one padded row of the bitmap
  Values values, previewed;
  bool drawn = false;  // the bitmap differs from the display copy
};

using Record = pm::WindowState<PreviewDialog, QWL_USER>;

const BITMAPINFO2* Info(const ViewBitmapInfo& info) { return reinterpret_cast<const BITMAPINFO2*>(&info); }

bool Previewable(const ColourAdjustTarget& t) {
  return t.view && t.memory && t.display && t.info && t.model != TOV_MODEL_BW &&
         (t.display->bitCount == 24 || (t.display->bitCount >= 4 && t.display->bitCount <= 8));
}

void Load(HWND dlg, const Kind& kind, const ColourAdjustTarget* target) {
  auto record = std::make_unique<PreviewDialog>();
  record->kind = &kind;
  if (target) record->target = *target;
  if (target && target->info) record->info = *target->info;
  PreviewDialog* d = Record::Attach(dlg, std::move(record));
  if (!d) return;
  SetUpSliders(dlg, kind, d->values);
  d->previewed = {};
  if (!Previewable(d->target)) WinEnableControl(dlg, IDC_ADJ_PREVIEW, FALSE);
  TrimFrameSystemMenu(dlg);
}

void WriteRecoloured(PreviewDialog& d) {
  const ColourAdjustTarget& t = d.target;
  const Recolour recolour(*d.kind, d.values);
  const LONG height = t.display->height;
  if (t.display->bitCount <= 8) {
    d.info = *t.info;
    for (int k = 0; k < (1 << t.display->bitCount); ++k) {
      RGB2& e = d.info.colors[k];
      const TovColor c = recolour(TovColor{e.bBlue, e.bGreen, e.bRed});
      e = RGB2{c.blue, c.green, c.red, 0};
    }
    GpiSetBitmapBits(t.memory, 0, height, TovGetRowAddress(t.display, 0), Info(d.info));
    return;
  }
  const auto width = size_t(t.display->width), rowBytes = size_t(t.display->rowBytes);
  if (d.row.size() < rowBytes) d.row.resize(rowBytes);
  auto* pixels = reinterpret_cast<TovColor*>(d.row.data());
  for (LONG y = 0; y < height; ++y) {
    recolour.Copy(reinterpret_cast<const TovColor*>(TovGetRowAddress(t.display, y)), pixels, width);
    GpiSetBitmapBits(t.memory, y, 1, d.row.data(), Info(*t.info));
  }
}

void Preview(PreviewDialog& d) {
  if (!Previewable(d.target) || d.values == d.previewed) return;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  WriteRecoloured(d);
  d.previewed = d.values;
  d.drawn = true;
  WinInvalidateRect(d.target.view, nullptr, FALSE);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

void Restore(PreviewDialog& d) {
  if (!d.drawn) return;
  const ColourAdjustTarget& t = d.target;
  GpiSetBitmapBits(t.memory, 0, t.display->height, TovGetRowAddress(t.display, 0), Info(*t.info));
  WinInvalidateRect(t.view, nullptr, FALSE);
  d.drawn = false;
}

void End(HWND dlg, PreviewDialog& d, bool ok) {
  if (ok && StoreValues(*d.kind, d.values)) {
    d.drawn = false;  // a preview stays until the operation's result is shown
    WinDismissDlg(dlg, DID_OK);
    return;
  }
  Restore(d);
  WinDismissDlg(dlg, DID_CANCEL);
}

MRESULT PreviewDlgProc(const Kind& kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    Load(hwnd, kind, static_cast<const ColourAdjustTarget*>(PVOIDFROMMP(mp2)));
    return MRFROMLONG(FALSE);
  }
  PreviewDialog* d = Record::Get(hwnd);
  if (!d) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL: ReadSlider(hwnd, *d->kind, SHORT1FROMMP(mp1), d->values); return nullptr;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: End(hwnd, *d, true); return nullptr;
        case DID_CANCEL: End(hwnd, *d, false); return nullptr;
        case IDC_ADJ_PREVIEW: Preview(*d); return nullptr;
        default: return nullptr;
      }
    case WM_DESTROY:
      Restore(*d);
      Record::Detach(hwnd);
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT EXPENTRY BrightnessPreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PreviewDlgProc(kBrightness, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY HuePreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PreviewDlgProc(kHue, hwnd, msg, mp1, mp2);
}
