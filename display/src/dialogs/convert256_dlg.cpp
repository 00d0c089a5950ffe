// The 256-colour dialog: keep the palette (images of up to 8 bits), or reduce by error diffusion
// or ordered dither to a colour cube or an optimised palette. "DlgConvert256" keeps the method,
// the palette and the keep flag; ordered dither never stores the optimised palette.
#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "orvdisp/ids.h"

namespace {

constexpr PCSZ kKey = "DlgConvert256";
constexpr ULONG kPalettes[3] = {IDC_C256_CUBE884, IDC_C256_CUBE666, IDC_C256_OPTIMISED};

bool TrueColour(HWND dlg) { return OpDialogState::Get(dlg)->image->bitCount > 8; }

void SendKeepNotice(HWND dlg) {
  WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDC_C256_KEEP, BN_CLICKED), MPFROMHWND(WinWindowFromID(dlg, IDC_C256_KEEP)));
}

void Load(HWND dlg, OpDialog&) {
  LONG v[3];  // method, palette, keep
  ReadDialogKey(kKey, v);
  const LONG method = v[0] == 1 ? 1 : 0;
  LONG palette = v[1] < 0 || v[1] > 2 ? 0 : v[1];
  if (method == 1 && palette > 1) palette = 1;
  SetCheck(dlg, IDC_C256_KEEP, v[2] != 0);
  SetCheck(dlg, method ? IDC_C256_ORDERED : IDC_C256_DIFFUSE, true);
  SetCheck(dlg, kPalettes[palette], true);
  SendKeepNotice(dlg);
  PlaceOpDialog(dlg);
}

void Notice(HWND dlg, OpDialog&, USHORT id, USHORT) {
  if (id < IDC_C256_DIFFUSE || id > IDC_C256_KEEP) return;
  const bool trueColour = TrueColour(dlg);
  if (trueColour) WinEnableControl(dlg, IDC_C256_KEEP, FALSE);
  const bool keep = !trueColour && IsChecked(dlg, IDC_C256_KEEP);
  for (ULONG id : {IDC_C256_DIFFUSE, IDC_C256_ORDERED, IDC_C256_CUBE884, IDC_C256_CUBE666, IDC_C256_OPTIMISED})
    WinEnableControl(dlg, id, !keep);
  if (!keep && IsChecked(dlg, IDC_C256_ORDERED)) WinEnableControl(dlg, IDC_C256_OPTIMISED, FALSE);
}

bool Defaults(HWND dlg, OpDialog&, USHORT command) {
  if (command != IDC_DEFAULT) return false;
  if (TrueColour(dlg)) {
    SetCheck(dlg, IDC_C256_ORDERED, true);
    SetCheck(dlg, IDC_C256_CUBE884, true);
    for (ULONG id : {IDC_C256_DIFFUSE, IDC_C256_CUBE666, IDC_C256_OPTIMISED}) SetCheck(dlg, id, false);
  } else {
    SetCheck(dlg, IDC_C256_KEEP, true);
  }
  SendKeepNotice(dlg);
  return true;
}

void Confirm(HWND dlg, OpDialog&) {
  const LONG method = IsChecked(dlg, IDC_C256_ORDERED) ? 1 : 0;
  LONG palette = IsChecked(dlg, IDC_C256_OPTIMISED) ? 2 : IsChecked(dlg, IDC_C256_CUBE666) ? 1 : 0;
  if (method == 1 && palette == 2) palette = 1;
  const LONG values[3] = {method, palette, IsChecked(dlg, IDC_C256_KEEP) ? 1 : 0};
  WriteDialogKey(kKey, values);
}

}  // namespace

MRESULT EXPENTRY Convert256DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, Notice, Defaults, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
