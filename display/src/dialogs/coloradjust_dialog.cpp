// The procedure both colour-adjust variants share: the record, the sliders, OK and Cancel. Only a
// confirmed OK with a nonzero value keeps the adjusted colours on screen; everything else, also
// a dialog destroyed without an answer, puts the screen back.
#include "coloradjust.h"
#include "ks/winutil.h"
#include "pm/pmstate.h"

namespace coladj {
namespace {

using Record = pm::WindowState<Dialog, QWL_USER>;

void Load(HWND dlg, const Kind& kind, MakeDialog make, const ColourAdjustTarget* target) {
  std::unique_ptr<Dialog> record = make(dlg, target);
  if (!record) return;
  record->kind = &kind;
  Dialog* d = Record::Attach(dlg, std::move(record));
  if (!d) return;
  SetUpSliders(dlg, kind, d->values);
  TrimFrameSystemMenu(dlg);
}

void End(HWND dlg, Dialog& d, bool ok) {
  if (ok && StoreValues(*d.kind, d.values)) {
    d.shown = false;  // the adjusted colours stay until the operation's result is shown
    WinDismissDlg(dlg, DID_OK);
    return;
  }
  d.Restore();
  WinDismissDlg(dlg, DID_CANCEL);
}

}  // namespace

MRESULT DialogProc(const Kind& kind, MakeDialog make, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    Load(hwnd, kind, make, static_cast<const ColourAdjustTarget*>(PVOIDFROMMP(mp2)));
    return MRFROMLONG(FALSE);
  }
  Dialog* d = Record::Get(hwnd);
  if (!d) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL: d->Slide(hwnd, SHORT1FROMMP(mp1)); return nullptr;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: End(hwnd, *d, true); return nullptr;
        case DID_CANCEL: End(hwnd, *d, false); return nullptr;
        case IDC_ADJ_PREVIEW: d->Preview(); return nullptr;
        default: return nullptr;
      }
    case WM_DESTROY:
      d->Restore();
      Record::Detach(hwnd);
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace coladj
