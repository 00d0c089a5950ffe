/*
 * Runs a dialog from a table of hooks: opening it asks the document window for its image, stores
 * both in a record and calls the load hook, and later messages find that record again and go to
 * the matching hook. An enabled OK calls the confirm hook before the default procedure closes the
 * dialog, so the items can still be read. Without a record, messages get default handling. The
 * item helpers turn control messages into plain values for the hooks.
 */
#include "dialogs/op_dialog.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "ks/nls.h"
#include "ks/winutil.h"
#include "ops/operations_more.h"
#include "orv/intlist.h"
#include "orv/preview.h"
#include "orvdisp/document.h"

OpDialog* BeginOpDialog(HWND dlg, MPARAM mp2) {
  const auto* document = static_cast<const HWND*>(PVOIDFROMMP(mp2));
  TovImage* image = document ? static_cast<TovImage*>(PVOIDFROMMR(WinSendMsg(*document, XMM_QUERYIMAGE, nullptr, nullptr)))
                             : nullptr;
  // A null document pointer, a missing image and a record that could not be made all end in the
  // one dismissal below.
  OpDialog* rec = image ? OpDialogState::Make(dlg, OpDialog{*document, image, false}) : nullptr;
  if (!rec) WinDismissDlg(dlg, DID_CANCEL);
  return rec;
}

void EndOpDialog(HWND dlg) { OpDialogState::Detach(dlg); }

void PlaceOpDialog(HWND dlg) {
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

void ReadDialogKey(PCSZ key, std::span<LONG> out) { ReadProfileValues(key, out); }

void WriteDialogKey(PCSZ key, std::span<const LONG> values) {
  // Without a settings service the values are dropped silently and the dialog still closes
  // normally.
  if (g_settingsService) WriteSettingInts(g_settingsService, key, values.data(), int(values.size()));
}

LONG SpinValue(HWND dlg, ULONG id) {
  // Stays 0 if the query fails, which may lie below the field's range, so callers clamp the
  // result.
  LONG v = 0;
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
  return v;
}

void SetSpin(HWND dlg, ULONG id, int64_t value, LONG lower, LONG upper) {
  // Clamped in 64 bits before narrowing, so a huge value lands on the upper limit instead of
  // wrapping.
  WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(LONG(std::clamp<int64_t>(value, lower, upper))), nullptr);
}

void SetSpinLimits(HWND dlg, ULONG id, LONG lower, LONG upper, USHORT chars) {
  // The message takes the upper limit first.
  WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
  WinSendDlgItemMsg(dlg, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(chars), nullptr);
}

bool IsChecked(HWND dlg, ULONG id) { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)) != 0; }

void SetCheck(HWND dlg, ULONG id, bool on) { WinSendDlgItemMsg(dlg, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), nullptr); }

LONG ListSelection(HWND dlg, ULONG id) {
  // The cast to SHORT restores the sign: no selection arrives as 65535 and becomes -1, which
  // callers raise to 0 with max.
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

void SelectListItem(HWND dlg, ULONG id, LONG item) {
  WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE));
}

void SetPreview(HWND dlg, ULONG id, USHORT property, LONG value) {
  WinSendDlgItemMsg(dlg, id, XMM_PREV_SET, MPFROMSHORT(property), MPFROMLONG(value));
}

bool OkAllowed(HWND dlg) { return WinIsWindowEnabled(WinWindowFromID(dlg, DID_OK)); }

// For values of zero or more; the padding makes 5 read as 0.05 with a point as separator.
std::string HundredthsText(int64_t value) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld%c%02lld", static_cast<long long>(value / 100), NlsDecimalSeparator(),
                static_cast<long long>(value % 100));
  return text;
}

MRESULT OpDialogMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const OpDialogHooks& hooks) {
  if (msg == WM_INITDLG) {
    if (OpDialog* rec = BeginOpDialog(hwnd, mp2)) hooks.load(hwnd, *rec);
    return MRFROMLONG(FALSE);
  }
  // Detaching comes first, so the lookup below finds no record and the message goes to the default
  // procedure.
  if (msg == WM_DESTROY) EndOpDialog(hwnd);
  OpDialog* rec = OpDialogState::Get(hwnd);
  if (!rec) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL:
      if (hooks.control) hooks.control(hwnd, *rec, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return nullptr;
    case WM_COMMAND: {
      const USHORT command = SHORT1FROMMP(mp1);
      // The hook sees each command first, even OK. One it does not consume reaches the default
      // procedure, which closes the dialog with that command as its result.
      if (hooks.command && hooks.command(hwnd, *rec, command)) return nullptr;
      if (command != DID_OK) break;
      if (!OkAllowed(hwnd)) return nullptr;
      if (hooks.confirm) hooks.confirm(hwnd, *rec);
      break;
    }
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
