// The palette-animation variants: every slider movement recomputes the temporary palette's
// entries from those read at the start and animates them, so the screen changes at once. Anything
// but a confirmed OK puts the saved entries back, also when the dialog is destroyed unanswered.
#include <algorithm>

#include "coloradjust.h"
#include "ks/winutil.h"
#include "pm/pmstate.h"

namespace {

using namespace coladj;

struct AnimDialog {
  const Kind* kind = nullptr;
  HPAL palette = 0;
  ULONG count = 0;
  std::array<ULONG, 256> animated{};
  std::array<ULONG, 256> saved{};
  Values values;
  bool changed = false;  // the palette differs from the saved entries
};

using Record = pm::WindowState<AnimDialog, QWL_USER>;

TovColor Unpack(ULONG e) { return TovColor{BYTE(e), BYTE(e >> 8), BYTE(e >> 16)}; }
ULONG Pack(TovColor c) {
  return ULONG(c.blue) + ULONG(c.green) * 256 + ULONG(c.red) * 65536 + (ULONG(PC_RESERVED) << 24);
}

void Animate(AnimDialog& d, const ULONG* entries) {
  if (d.count) GpiAnimatePalette(d.palette, LCOLF_CONSECRGB, 0, d.count, entries);
}

void Load(HWND dlg, const Kind& kind, const ColourAdjustTarget* target) {
  auto record = std::make_unique<AnimDialog>();
  record->kind = &kind;
  if (target && target->palette) {
    record->palette = target->palette;
    const LONG n = GpiQueryPaletteInfo(target->palette, 0, 0, 0, 0, nullptr);
    record->count = n > 0 ? ULONG(std::min<LONG>(n, 256)) : 0;
    if (record->count &&
        GpiQueryPaletteInfo(target->palette, 0, 0, 0, record->count, record->saved.data()) != LONG(record->count))
      record->count = 0;
  }
  AnimDialog* d = Record::Attach(dlg, std::move(record));
  if (!d) return;
  SetUpSliders(dlg, kind, d->values);
  WinEnableControl(dlg, IDC_ADJ_PREVIEW, FALSE);
  TrimFrameSystemMenu(dlg);
}

void Slide(HWND dlg, AnimDialog& d, USHORT id) {
  if (!ReadSlider(dlg, *d.kind, id, d.values)) return;
  const Recolour recolour(*d.kind, d.values);
  for (ULONG k = 0; k < d.count; ++k) d.animated[k] = Pack(recolour(Unpack(d.saved[k])));
  Animate(d, d.animated.data());
  d.changed = true;
}

void Restore(AnimDialog& d) {
  if (d.changed) Animate(d, d.saved.data());
  d.changed = false;
}

void End(HWND dlg, AnimDialog& d, bool ok) {
  if (ok && StoreValues(*d.kind, d.values)) {
    d.changed = false;  // the animated colours stay until the operation's result is shown
    WinDismissDlg(dlg, DID_OK);
    return;
  }
  Restore(d);
  WinDismissDlg(dlg, DID_CANCEL);
}

MRESULT AnimDlgProc(const Kind& kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    Load(hwnd, kind, static_cast<const ColourAdjustTarget*>(PVOIDFROMMP(mp2)));
    return MRFROMLONG(FALSE);
  }
  AnimDialog* d = Record::Get(hwnd);
  if (!d) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL: Slide(hwnd, *d, SHORT1FROMMP(mp1)); return nullptr;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: End(hwnd, *d, true); return nullptr;
        case DID_CANCEL: End(hwnd, *d, false); return nullptr;
        default: return nullptr;  // the disabled preview button ends nothing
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

MRESULT EXPENTRY BrightnessAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return AnimDlgProc(kBrightness, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY HueAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return AnimDlgProc(kHue, hwnd, msg, mp1, mp2);
}
