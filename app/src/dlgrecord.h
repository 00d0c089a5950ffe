// A modal dialog's record: WM_INITDLG's parameter, kept in QWL_USER (the word of a dialog that
// belongs to the application) for the dialog's life.
#pragma once

#include "pm/pm.h"

// At WM_INITDLG: keeps the record; a dialog run without one ends at once, as cancelled.
template <class T>
T* KeepDialogRecord(HWND dlg, MPARAM mp2) {
  auto* rec = static_cast<T*>(mp2);
  if (!rec) {
    WinDismissDlg(dlg, DID_CANCEL);
    return nullptr;
  }
  WinSetWindowPtr(dlg, QWL_USER, rec);
  return rec;
}

template <class T>
T* DialogRecord(HWND dlg) {
  return static_cast<T*>(WinQueryWindowPtr(dlg, QWL_USER));
}
