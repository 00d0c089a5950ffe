// The dialog manager's internals, shared by the dialog code, the message box and the file dialog:
// building a dialog from a parsed template, and the state each dialog window carries.
#pragma once

#include <functional>
#include <string>

#include "pm/pmdlg.h"
#include "pm/pmwin.h"
#include "res/resfile.h"

namespace pm::dlg {

// Button messages and styles the dialog manager relies on (the button class defines them too).
inline constexpr ULONG kBmClick = 0x0120;
inline constexpr ULONG kBmQueryCheck = 0x0124;
inline constexpr ULONG kBmSetDefault = 0x0126;
inline constexpr ULONG kBsPushButton = 0x0000;
inline constexpr ULONG kBsHelp = 0x0100;
inline constexpr ULONG kBsDefault = 0x0400;
inline constexpr ULONG kBnClicked = 1;  // WM_CONTROL code of a button

// Frame bits of dialog windows.
inline constexpr ULONG kFsNoByteAlign = 0x0010;
inline constexpr ULONG kFsSysModal = 0x0040;
inline constexpr ULONG kFsDlgBorder = 0x0080;
inline constexpr ULONG kFcfTitleBar = 0x0001;
inline constexpr ULONG kFcfSysMenu = 0x0002;

inline constexpr uint32_t kWcFrame = 0xffff0001;
inline constexpr uint32_t kWcButton = 0xffff0003;
inline constexpr uint32_t kWcStatic = 0xffff0005;
inline constexpr uint32_t kWcEntryField = 0xffff0006;
inline constexpr uint32_t kWcListBox = 0xffff0007;
inline constexpr uint32_t kWcComboBox = 0xffff0002;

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
res::DialogItem Item(uint32_t classAtom, const std::string& text, uint16_t id, int16_t x, int16_t y, int16_t cx,
                     int16_t cy, uint32_t style);

// What the dialog manager keeps for each dialog window.
struct DlgState {
  PFNWP frameProc = nullptr;  // the procedure of the dialog window's class
  ULONG result = DID_ERROR;
  bool dismissed = false;
  bool autoFocus = true;  // WM_INITDLG left the focus to the dialog manager
  HWND defaultButton = 0;  // the template's default push button
  HWND defaultNow = 0;     // the push button with the default emphasis now
  HWND disabledOwner = 0;  // disabled by WinProcessDlg, enabled again at its end
};
// Runs fn on the dialog's state under the dialog lock; false when hwnd is no dialog. fn must not
// call into the window system.
bool WithState(HWND hwnd, const std::function<void(DlgState&)>& fn);
void DropState(HWND hwnd);
// True for windows made by CreateDialog that still exist.
bool IsDialog(HWND hwnd);
// The WM_QUERYDLGCODE answer of a control.
ULONG DlgCode(HWND hwnd);
// Puts the focus where the dialog manager wants it when it is not inside the dialog yet.
void SetInitialFocus(HWND hwndDlg);
// The dialog's item that is or holds hwnd (a control's child, as a combination box's entry field).
HWND ItemOf(HWND hwndDlg, HWND hwnd);

}  // namespace pm::dlg
