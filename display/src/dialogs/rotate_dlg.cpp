// The rotate dialog: 90 or 180 degrees, or a free angle, counter-clockwise or clockwise, with an
// arrow that shows the turn. "DlgRotate" keeps the angle with the direction folded in (a
// clockwise turn by a is stored as 360 - a) and the direction.
#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "orv/preview.h"
#include "orvdisp/ids.h"

namespace {

constexpr PCSZ kKey = "DlgRotate";

// A hand-edited angle counts modulo a full turn.
LONG Turn(LONG a) { return ((a % 360) + 360) % 360; }

void Notice(HWND dlg, OpDialog&, USHORT id, USHORT code) {
  if (code == BN_CLICKED && (id == IDC_ROT_90 || id == IDC_ROT_180))
    SetSpin(dlg, IDC_ROT_ANGLE, id == IDC_ROT_90 ? 90 : 180, 0, 359);
  const LONG v = SpinValue(dlg, IDC_ROT_ANGLE);
  WinEnableControl(dlg, DID_OK, v != 0);
  SetPreview(dlg, IDC_ROT_PREVIEW, PREV_ANGLE, IsChecked(dlg, IDC_ROT_RIGHT) ? Turn(360 - v) : v);
  WinEnableControl(dlg, IDC_ROT_ANGLE, IsChecked(dlg, IDC_ROT_FREE));
  const bool half = IsChecked(dlg, IDC_ROT_180);
  WinEnableControl(dlg, IDC_ROT_LEFT, !half);
  WinEnableControl(dlg, IDC_ROT_RIGHT, !half);
}

void Load(HWND dlg, OpDialog& rec) {
  LONG v[2];  // angle, direction
  ReadDialogKey(kKey, v);
  const LONG a = Turn(v[0]);
  const bool left = v[1] != 0;
  SetSpinLimits(dlg, IDC_ROT_ANGLE, 0, 359, 3);
  // 0 stored clockwise is no turn at all (not 360, which the field cannot hold).
  SetSpin(dlg, IDC_ROT_ANGLE, left ? a : Turn(360 - a), 0, 359);
  SetCheck(dlg, IDC_ROT_FREE, true);
  SetCheck(dlg, left ? IDC_ROT_LEFT : IDC_ROT_RIGHT, true);
  SetPreview(dlg, IDC_ROT_PREVIEW, PREV_PAGEPATTERN, 0);
  SetPreview(dlg, IDC_ROT_PREVIEW, PREV_FLAGS, PREVF_ARROW);
  // The rules of a change decide OK and the arrow from the start too: a stored turn can be
  // confirmed as it is.
  Notice(dlg, rec, IDC_ROT_ANGLE, SPBN_CHANGE);
  PlaceOpDialog(dlg);
}

void Confirm(HWND dlg, OpDialog&) {
  const bool left = IsChecked(dlg, IDC_ROT_LEFT);
  const LONG a = Turn(SpinValue(dlg, IDC_ROT_ANGLE));
  const LONG values[2] = {left ? a : Turn(360 - a), left ? 1 : 0};
  WriteDialogKey(kKey, values);
}

}  // namespace

MRESULT EXPENTRY RotateDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, Notice, nullptr, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
