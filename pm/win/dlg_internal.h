// The dialog manager's internals, shared by the dialog code, the message box and the file dialog:
// building a dialog from a parsed template, and the state each dialog window carries.
#pragma once

#include <functional>
#include <string>

#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "pm/pmframe.h"
#include "pm/pmwin.h"
#include "res/resfile.h"
#include "win/records.h"

namespace pm::dlg {

// The class atom a template item names a system class by (WC_FRAME is 0xffff0001).
inline uint32_t ClassAtom(PCSZ windowClass) { return uint32_t(reinterpret_cast<uintptr_t>(windowClass)); }

// Pels per dialog unit come from the dialog font: a unit is a quarter of its average character
// width and an eighth of its character height.
struct CharBox {
  LONG cx = 0, cy = 0;
};
CharBox DialogCharBox(const std::string& fontNameSize);  // "" means the default "8.Helv"
inline constexpr const char* kDefaultDialogFont = "8.Helv";
inline LONG UnitsToPelsX(LONG units, CharBox box) { return units * box.cx / 4; }
inline LONG UnitsToPelsY(LONG units, CharBox box) { return units * box.cy / 8; }

// Creates the dialog windows from a template tree. The dialog's window id is `id`; beforeInit
// runs once the windows exist, before WM_INITDLG reaches the dialog procedure (the file dialog
// fills its lists there). 0 when any window could not be made (nothing is left behind).
HWND CreateDialog(HWND parent, HWND owner, PFNWP proc, const res::DialogItem& root, HMODULE hmod, USHORT id,
                  PVOID createParams, const std::function<void(HWND)>& beforeInit = {});

// The module whose template is being made into windows on this thread (0 outside CreateDialog):
// icon and bitmap statics load their pictures from it.
HMODULE TemplateModule();

// A template item built in code (message box, file dialog).
res::DialogItem Item(PCSZ windowClass, const std::string& text, uint16_t id, int16_t x, int16_t y, int16_t cx,
                     int16_t cy, uint32_t style);

// What the dialog manager keeps for each dialog window.
struct DlgState {
  PFNWP frameProc = nullptr;  // the procedure of the dialog window's class
  ULONG result = DID_ERROR;
  bool dismissed = false;
  bool processed = false;  // WinProcessDlg has run it (a dismissal before that, in WM_INITDLG, stands)
  bool autoFocus = true;  // WM_INITDLG left the focus to the dialog manager
  HWND defaultButton = 0;  // the template's default push button
  HWND defaultNow = 0;     // the push button with the default emphasis now
  HWND disabledOwner = 0;  // disabled by WinProcessDlg, enabled again at its end
};
// The dialog window's words are its class's and the application's, so the dialog manager keeps its
// state beside the window: made by CreateDialog, dropped at WM_DESTROY.
Records<DlgState>& Dialogs();
// True for windows made by CreateDialog that still exist.
bool IsDialog(HWND hwnd);
// The WM_QUERYDLGCODE answer of a control.
ULONG DlgCode(HWND hwnd);
// Centres a dialog over its owner's top-level window (over the screen when there is none or it is
// hidden), kept on the screen.
void CentreOverOwner(HWND dlg, HWND owner);
// Puts the focus where the dialog manager wants it when it is not inside the dialog yet.
void SetInitialFocus(HWND hwndDlg);
// The dialog's item that is or holds hwnd (a control's child, as a combination box's entry field).
HWND ItemOf(HWND hwndDlg, HWND hwnd);

}  // namespace pm::dlg
