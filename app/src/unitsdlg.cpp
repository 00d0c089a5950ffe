// The units and printer dialog: the current printer queue with its page, resolution and colours,
// the size unit and the resolution unit ("Units"). It can only be confirmed once a printer is
// chosen; without any queue it can only be cancelled.
#include <algorithm>
#include <cstdio>

#include "ks/cprof.h"
#include "ks/nls.h"
#include "ks/winutil.h"
#include "orv/app_state.h"
#include "orv/dialogs.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "orv/program.h"

namespace {

// The selection notice: LN_SELECT of a list, CBN_EFCHANGE of a drop-down list taking the selection.
constexpr USHORT kSelected = 1;

// With nothing selected the list answers LIT_NONE; the SHORT cast sign-extends it to -1, so
// callers can test for a negative index.
LONG Selection(HWND dlg, ULONG id) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}
void Select(HWND dlg, ULONG id, LONG index) {
  WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
}

// With hundredths set, 2105 is shown as 21, the decimal separator and 05; %02d keeps the leading
// zero.
void SetNumber(HWND dlg, ULONG id, LONG value, bool hundredths) {
  char text[32];
  if (hundredths)
    std::snprintf(text, sizeof text, "%d%c%02d", int(value / 100), NlsDecimalSeparator(), int(value % 100));
  else
    std::snprintf(text, sizeof text, "%d", int(value));
  WinSetDlgItemText(dlg, id, text);
}

void Load(HWND dlg) {
  // Both buttons stay off until PrinterChosen enables them, so a dialog without a selected queue
  // cannot be confirmed.
  WinEnableControl(dlg, DID_OK, FALSE);
  WinEnableControl(dlg, IDC_OPTIONS, FALSE);
  LONG units[2];
  ReadSettingInts(g_settingsWindow, kUnitsKey, units, 2);
  // Read unsigned, as they always were: a negative value is a large one.
  const LONG sizeUnit = LONG(std::min<ULONG>(ULONG(units[0]), SIZEUNIT_PIXEL));
  // The stored unit doubles as the list index, so it must name an existing row: -1 becomes the
  // largest ULONG and ends as RESUNIT_DPCM.
  const LONG resUnit = LONG(std::min<ULONG>(ULONG(units[1]), RESUNIT_DPCM));
  FillListFromItemText(dlg, IDC_UNITS_SIZENAMES, IDC_UNITS_SIZEUNIT);
  Select(dlg, IDC_UNITS_SIZEUNIT, sizeUnit);
  FillListFromItemText(dlg, IDC_UNITS_RESNAMES, IDC_UNITS_RESUNIT);
  Select(dlg, IDC_UNITS_RESUNIT, resUnit);
  PCSZ names[kUnitsMaxPrinters] = {};
  const LONG count =
      LONGFROMMR(WinSendMsg(g_settingsWindow, XMM_PROF_LISTPRINTERS, MPFROMLONG(kUnitsMaxPrinters), MPFROMP(names)));
  // The bound keeps the loop inside names even if the reply counts more. A null name still gets an
  // empty row, because the row index is the printer number sent back to the settings window.
  for (LONG i = 0; i < std::min(count, kUnitsMaxPrinters); ++i)
    WinSendDlgItemMsg(dlg, IDC_UNITS_PRINTERS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(names[i] ? names[i] : ""));
  const ULONG current = LONGFROMMR(WinSendMsg(g_settingsWindow, XMM_PROF_QUERYPRINTER, nullptr, nullptr));
  // Compared unsigned, a negative reply is out of range and leaves the list unselected.
  if (current < ULONG(std::min(count, kUnitsMaxPrinters))) Select(dlg, IDC_UNITS_PRINTERS, LONG(current));
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

void PrinterChosen(HWND dlg) {
  ShowWaitPointer(true);
  ShowPrinterInfo(dlg, g_settingsWindow);
  ShowWaitPointer(false);
  WinEnableControl(dlg, DID_OK, TRUE);
  WinEnableControl(dlg, IDC_OPTIONS, TRUE);
}

void JobProperties(HWND dlg) {
  const LONG printer = Selection(dlg, IDC_UNITS_PRINTERS);
  if (printer >= 0) WinSendMsg(g_settingsWindow, XMM_PROF_JOBPROPERTIES, MPFROMLONG(printer), nullptr);
  ShowPrinterInfo(dlg, g_settingsWindow);
}

void Confirm(HWND dlg) {
  const LONG printer = Selection(dlg, IDC_UNITS_PRINTERS);
  if (printer < 0) return;  // nothing to make current: the dialog cannot be confirmed
  WinSendMsg(g_settingsWindow, XMM_PROF_SELECTPRINTER, MPFROMLONG(printer), nullptr);
  // A list without a selection gives -1, which is stored as 0, the first unit.
  const LONG units[2] = {std::max<LONG>(Selection(dlg, IDC_UNITS_SIZEUNIT), 0),
                         std::max<LONG>(Selection(dlg, IDC_UNITS_RESUNIT), 0)};
  WriteSettingInts(g_settingsWindow, kUnitsKey, units, 2);
  WinDismissDlg(dlg, DID_OK);
}

}  // namespace

// Resolution is in pixels per metre; centimetres and inches come back as rounded hundredths. 3507
// pixels at 11811 give (29692 + 5) / 10 = 2969, so 29.69 cm, or (8466 * 3507 + 12700) / 25400 =
// 1169, so 11.69 inches. The products need 64 bits: px * 100000 outgrows a signed 32-bit value
// from 21475 pixels on. A zero resolution counts as 1 to avoid dividing by zero, and any other
// unit, even -1, returns the pixels unchanged.
LONG PageLengthInUnit(LONG pixels, LONG resolution, LONG sizeUnit) {
  const int64_t px = pixels, res = resolution ? resolution : 1;
  if (sizeUnit == SIZEUNIT_CM) return LONG((px * 100000 / res + 5) / 10);
  if (sizeUnit == SIZEUNIT_INCH) return LONG((100000000 / res * px + 12700) / 25400);
  return pixels;
}

// Rounds 11811 pixels per metre to 300 per inch or 118 per centimetre; any unit but RESUNIT_DPI
// takes the second form.
LONG ResolutionInUnit(LONG resolution, LONG resUnit) {
  const int64_t res = resolution ? resolution : 1;
  return LONG(resUnit == RESUNIT_DPI ? (res * 254 + 5000) / 10000 : (res + 50) / 100);
}

void ShowPrinterInfo(HWND dlg, HWND prof) {
  const LONG printer = Selection(dlg, IDC_UNITS_PRINTERS);
  char text[KS_PROF_VALUE_MAX] = "";
  if (printer >= 0) WinSendMsg(prof, XMM_PROF_PRINTERCAPS, MPFROMLONG(printer), MPFROMP(text));
  LONG caps[6];  // page height and width in pixels, vertical and horizontal resolution, PostScript, colours
  ParseIntList(text, caps, 6);
  const LONG sizeUnit = Selection(dlg, IDC_UNITS_SIZEUNIT), resUnit = Selection(dlg, IDC_UNITS_RESUNIT);
  const bool hundredths = sizeUnit == SIZEUNIT_CM || sizeUnit == SIZEUNIT_INCH;
  // Height goes with the vertical resolution and width with the horizontal one, as the two can
  // differ.
  SetNumber(dlg, IDC_UNITS_PAGEHEIGHT, PageLengthInUnit(caps[0], caps[2], sizeUnit), hundredths);
  SetNumber(dlg, IDC_UNITS_PAGEWIDTH, PageLengthInUnit(caps[1], caps[3], sizeUnit), hundredths);
  SetNumber(dlg, IDC_UNITS_YRES, ResolutionInUnit(caps[2], resUnit), false);
  SetNumber(dlg, IDC_UNITS_XRES, ResolutionInUnit(caps[3], resUnit), false);
  char colours[16];
  std::snprintf(colours, sizeof colours, "%u", unsigned(caps[5]));
  // Despite its id, this control shows the number of colours.
  WinSetDlgItemText(dlg, IDC_UNITS_RESOLUTION, colours);
  WinShowWindow(WinWindowFromID(dlg, IDC_UNITS_POSTSCRIPT), caps[4] != 0);
  WinShowWindow(WinWindowFromID(dlg, IDC_UNITS_NOTPOSTSCRIPT), caps[4] == 0);
}

MRESULT EXPENTRY UnitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: Load(hwnd); return MRFROMLONG(FALSE);
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if (code != kSelected) return nullptr;
      if (id == IDC_UNITS_PRINTERS)
        PrinterChosen(hwnd);
      else if (id == IDC_UNITS_SIZEUNIT || id == IDC_UNITS_RESUNIT)
        ShowPrinterInfo(hwnd, g_settingsWindow);
      return nullptr;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDC_OPTIONS: JobProperties(hwnd); return nullptr;
        // Returning here keeps WinDefDlgProc from dismissing the dialog when Confirm finds no
        // printer; a cancel does reach it and is dismissed there.
        case DID_OK: Confirm(hwnd); return nullptr;
        default: break;
      }
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
