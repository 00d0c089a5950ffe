// The resolution dialog of the new-image dialog: a horizontal and a vertical resolution, in dots
// per inch or per centimetre, from a preset or typed, optionally kept equal. OK writes
// "DlgResolution"; it is refused while an axis is 0.
#include "dlgrecord.h"
#include "ks/cprof.h"
#include "ks/winutil.h"
#include "orv/app_state.h"
#include "orv/dialogs.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "orv/resolution.h"

namespace {

struct ResolutionDialog {
  bool updating = false;  // set while the dialog writes its own fields
};

void Load(HWND dlg, ResolutionDialog* rec) {
  rec->updating = true;
  for (ULONG id : {IDC_RES_XDPI, IDC_RES_XDPCM, IDC_RES_YDPI, IDC_RES_YDPCM}) {
    WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(kResFieldMax), MPFROMLONG(0));
    WinSendDlgItemMsg(dlg, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
  }
  WinSendDlgItemMsg(dlg, IDC_RES_PRESETS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(""));
  FillListFromCommaText(dlg, IDC_RES_PRESETNAMES, IDC_RES_PRESETS, 128);
  rec->updating = false;
  LONG stored[3];
  ReadSettingInts(g_settingsWindow, kDlgResolutionKey, stored, 3);
  // A negative resolution is none: such a value opens the dialog as a missing one does.
  if (stored[0] > 0 && stored[1] > 0) {
    WinSetWindowULong(WinWindowFromID(dlg, IDC_RES_XDPCM), QWL_USER, ULONG(stored[0]));
    WinSetWindowULong(WinWindowFromID(dlg, IDC_RES_YDPCM), QWL_USER, ULONG(stored[1]));
    WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDC_RES_PRESETNAMES, 0), nullptr);
  } else {
    WinSendDlgItemMsg(dlg, IDC_RES_PRESETS, LM_SELECTITEM, MPFROMSHORT(RES_PRESET_NONE), MPFROMSHORT(TRUE));
  }
  WinSendDlgItemMsg(dlg, IDC_RES_LINK, BM_SETCHECK, MPFROMSHORT(stored[2] ? 1 : 0), nullptr);
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

void Notice(HWND dlg, ResolutionDialog* rec, USHORT id, USHORT code) {
  if (rec->updating) return;
  const ResolutionValues v = ResolutionNotice(dlg, g_settingsWindow, id, code, rec->updating);
  WinEnableControl(dlg, DID_OK, v.xPpm != 0 && v.yPpm != 0);
}

void Confirm(HWND dlg) {
  const LONG values[3] = {StoredPpm(dlg, IDC_RES_XDPCM), StoredPpm(dlg, IDC_RES_YDPCM),
                          LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_RES_LINK, BM_QUERYCHECK, nullptr, nullptr)) ? 1 : 0};
  WriteSettingInts(g_settingsWindow, kDlgResolutionKey, values, 3);
  WinDismissDlg(dlg, DID_OK);
}

}  // namespace

MRESULT EXPENTRY ResolutionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    if (auto* rec = KeepDialogRecord<ResolutionDialog>(hwnd, mp2)) Load(hwnd, rec);
    return MRFROMLONG(FALSE);
  }
  auto* rec = DialogRecord<ResolutionDialog>(hwnd);
  if (!rec) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL: Notice(hwnd, rec, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return nullptr;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        if (WinIsWindowEnabled(WinWindowFromID(hwnd, DID_OK))) Confirm(hwnd);
        return nullptr;
      }
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG RunResolutionDialog(HWND owner) {
  ResolutionDialog rec;
  return WinDlgBox(HWND_DESKTOP, owner, ResolutionDlgProc, g_languageModule, IDD_RESOLUTION, &rec);
}
