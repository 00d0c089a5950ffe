// The image resolution dialog: the program's resolution dialog (its template layout and its
// rules, orv/resolution.h) on the image's own resolution, with the image's size at the chosen
// resolution beside it. OK sets the image's resolution and marks the document changed; there is
// no operation and no undo step.
#include <algorithm>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "orv/messages.h"
#include "orv/preview.h"
#include "orv/resolution.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"

namespace {

constexpr PCSZ kKey = "DlgResolution";
constexpr PCSZ kUnitsKey = "Units";
// Positions in the size unit list. Position 0 has no constant: it shows the hundredths of a
// centimetre as they are computed.
constexpr LONG kSizeUnitPixel = 2, kSizeUnitInch = 1;

LONG SizeUnit(HWND dlg) { return std::max<LONG>(ListSelection(dlg, IDC_IRES_SIZEUNIT), 0); }

// The image's size at the resolutions chosen so far.
void ShowSize(HWND dlg, const OpDialog& rec) {
  // 1181 pixels at 11811 per metre give (5905 + 11810000) / 11811 = 1000 hundredths, that is 10
  // cm. A resolution of 0 gives a size of 0.
  const int64_t w = PixelsToHundredthsCm(rec.image->width, StoredPpm(dlg, IDC_RES_XDPCM));
  const int64_t h = PixelsToHundredthsCm(rec.image->height, StoredPpm(dlg, IDC_RES_YDPCM));
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_IMAGEWIDTH, LONG(w));
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_IMAGEHEIGHT, LONG(h));
  const LONG unit = SizeUnit(dlg);
  if (unit == kSizeUnitPixel) {
    WinSetDlgItemText(dlg, IDC_IRES_WIDTH, std::to_string(rec.image->width).c_str());
    WinSetDlgItemText(dlg, IDC_IRES_HEIGHT, std::to_string(rec.image->height).c_str());
  } else {
    // The division cuts off the rest: 1000 hundredths of a centimetre give 100000 / 254 = 393
    // hundredths of an inch.
    auto inUnit = [unit](int64_t cm) { return unit == kSizeUnitInch ? cm * 100 / 254 : cm; };
    WinSetDlgItemText(dlg, IDC_IRES_WIDTH, HundredthsText(inUnit(w)).c_str());
    WinSetDlgItemText(dlg, IDC_IRES_HEIGHT, HundredthsText(inUnit(h)).c_str());
  }
  // Confirm writes both values to the image without a check of its own, so OK has to stay disabled
  // while either is 0.
  WinEnableControl(dlg, DID_OK, StoredPpm(dlg, IDC_RES_XDPCM) != 0 && StoredPpm(dlg, IDC_RES_YDPCM) != 0);
}

void Load(HWND dlg, OpDialog& rec) {
  // Filling the controls can raise notifications; Notice drops them while this is set, as the
  // resolutions are not in place yet.
  rec.updating = true;
  for (ULONG id : {IDC_RES_XDPI, IDC_RES_XDPCM, IDC_RES_YDPI, IDC_RES_YDPCM}) SetSpinLimits(dlg, id, 0, kResFieldMax, 4);
  WinSendDlgItemMsg(dlg, IDC_RES_PRESETS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(""));
  FillListFromCommaText(dlg, IDC_RES_PRESETNAMES, IDC_RES_PRESETS, 128);
  FillListFromCommaText(dlg, IDC_IRES_SIZENAMES, IDC_IRES_SIZEUNIT, 128);
  rec.updating = false;
  LONG stored[3];  // only the link flag is taken
  ReadDialogKey(kKey, stored);
  SetCheck(dlg, IDC_RES_LINK, stored[2] != 0);
  // A negative resolution is none, as 0 is.
  const LONG x = std::max(rec.image->xResolution, 0), y = std::max(rec.image->yResolution, 0);
  WinSetWindowULong(WinWindowFromID(dlg, IDC_RES_XDPCM), QWL_USER, ULONG(x));
  WinSetWindowULong(WinWindowFromID(dlg, IDC_RES_YDPCM), QWL_USER, ULONG(y));
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_FLAGS, PREVF_HCENTER | PREVF_VCENTER);
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_IMAGEPATTERN, PATSYM_HALFTONE);
  // The page keeps the image's size at the resolution it came with. ShowSize changes only the
  // image part, so the preview sets the new size against the old one.
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_PAGEWIDTH, LONG(PixelsToHundredthsCm(rec.image->width, x)));
  SetPreview(dlg, IDC_IRES_PREVIEW, PREV_PAGEHEIGHT, LONG(PixelsToHundredthsCm(rec.image->height, y)));
  LONG units[2];
  ReadDialogKey(kUnitsKey, units);
  // The cast turns a negative stored unit into a huge one, so -1 ends as 2, pixels, just as 7
  // does.
  SelectListItem(dlg, IDC_IRES_SIZEUNIT, LONG(std::min<ULONG>(ULONG(units[0]), kSizeUnitPixel)));
  // Starts the first refresh as if the preset names had sent a notification: Notice passes it to
  // ResolutionNotice, then ShowSize fills in the size and sets OK. It has to follow the
  // resolutions and the unit, which ShowSize depends on.
  WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDC_RES_PRESETNAMES, 0), nullptr);
  PlaceOpDialog(dlg);
}

void Notice(HWND dlg, OpDialog& rec, USHORT id, USHORT code) {
  if (rec.updating) return;
  // A new size unit changes only how the size is written, not the resolution.
  if (id != IDC_IRES_SIZEUNIT) ResolutionNotice(dlg, g_settingsService, id, code, rec.updating);
  ShowSize(dlg, rec);
}

void Confirm(HWND dlg, OpDialog& rec) {
  const LONG x = StoredPpm(dlg, IDC_RES_XDPCM), y = StoredPpm(dlg, IDC_RES_YDPCM);
  TovSetAttr(rec.image, TOV_ATTR_XRES, x);
  TovSetAttr(rec.image, TOV_ATTR_YRES, y);
  WinSendMsg(rec.document, XMM_SETSTATE, MPFROMLONG(DOCSTATE_MODIFIED), nullptr);
  const LONG values[3] = {x, y, IsChecked(dlg, IDC_RES_LINK) ? 1 : 0};
  WriteDialogKey(kKey, values);
  // Read first, so that the write below keeps the key's second value, which this dialog does not
  // use.
  LONG units[2];
  ReadDialogKey(kUnitsKey, units);
  units[0] = SizeUnit(dlg);
  WriteDialogKey(kUnitsKey, units);
}

}  // namespace

MRESULT EXPENTRY ImageResolutionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, Notice, nullptr, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
