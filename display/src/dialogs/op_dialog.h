// What the operation dialogs share: their record (kept in the dialog's QWL_USER from WM_INITDLG
// to WM_DESTROY), the settings they read and write, and small helpers for their items.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pm/pm.h"
#include "pm/pmstate.h"
#include "tov/image.h"

struct OpDialog {
  HWND document = NULLHANDLE;
  TovImage* image = nullptr;  // the document's, still owned by it
  bool updating = false;      // set while the dialog writes its own fields
};
using OpDialogState = pm::WindowState<OpDialog, QWL_USER>;

// What a dialog does with its messages; the shared procedure below routes them. Hooks may be
// null except load.
struct OpDialogHooks {
  void (*load)(HWND dlg, OpDialog& rec);                               // WM_INITDLG
  void (*control)(HWND dlg, OpDialog& rec, USHORT id, USHORT code);  // WM_CONTROL
  bool (*command)(HWND dlg, OpDialog& rec, USHORT command);          // true: consumed
  void (*confirm)(HWND dlg, OpDialog& rec);                          // OK, when it is enabled
};
MRESULT OpDialogMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const OpDialogHooks& hooks);

// At WM_INITDLG: the record for the document named by mp2 (a pointer to its handle). A dialog
// without a document or an image ends at once, as cancelled, and gets no record.
OpDialog* BeginOpDialog(HWND dlg, MPARAM mp2);
// At WM_DESTROY.
void EndOpDialog(HWND dlg);
// The end of WM_INITDLG: centred over the owner, system menu trimmed.
void PlaceOpDialog(HWND dlg);

// The settings: as many "%d," values as out holds (missing ones 0), and their writing.
void ReadDialogKey(PCSZ key, std::span<LONG> out);
void WriteDialogKey(PCSZ key, std::span<const LONG> values);

LONG SpinValue(HWND dlg, ULONG id);
void SetSpin(HWND dlg, ULONG id, int64_t value, LONG lower, LONG upper);  // clamped into the limits
void SetSpinLimits(HWND dlg, ULONG id, LONG lower, LONG upper, USHORT chars);
bool IsChecked(HWND dlg, ULONG id);
void SetCheck(HWND dlg, ULONG id, bool on);
LONG ListSelection(HWND dlg, ULONG id);  // LIT_NONE when nothing is selected
void SelectListItem(HWND dlg, ULONG id, LONG item);
void SetPreview(HWND dlg, ULONG id, USHORT property, LONG value);
// OK pressed: true when it is enabled (a disabled default button may still come as a command).
bool OkAllowed(HWND dlg);
// "whole<separator>hundredths" of a value in hundredths, with the national decimal separator.
std::string HundredthsText(int64_t value);
