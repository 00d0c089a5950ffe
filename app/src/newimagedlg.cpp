// The new-image dialog: the size of a new image as centimetres, inches and pixels, kept in step
// at the resolutions in use (window word 0 of the two pixel fields), and its type. OK needs at
// least 8 x 8 pixels and writes "DlgNew".
#include <algorithm>
#include <array>

#include "dlgrecord.h"
#include "ks/cprof.h"
#include "ks/nls.h"
#include "ks/winutil.h"
#include "orv/app_state.h"
#include "orv/dialogs.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "orv/preview.h"

namespace {

constexpr LONG kMinPixels = 8;
// Lengths are counted in hundredths, so 9999 is 99.99, the most that a whole field and a
// hundredths field can show together.
constexpr LONG kPixelMax = 9999, kWholeMax = 99, kLengthMax = 9999;  // hundredths
constexpr ULONG kLoadResolutions = WM_USER;                          // the dialog's own: read the resolutions in use

// The five fields of one dimension.
struct Dimension {
  // The whole part and the hundredths of each length are separate fields: 2.54 cm is 2 in cm and
  // 54 in cm100.
  ULONG cm, cm100, in, in100, px;
};
constexpr Dimension kWidth{IDC_NEW_WIDTH_CM, IDC_NEW_WIDTH_CM100, IDC_NEW_WIDTH_IN, IDC_NEW_WIDTH_IN100,
                           IDC_NEW_WIDTH_PX};
constexpr Dimension kHeight{IDC_NEW_HEIGHT_CM, IDC_NEW_HEIGHT_CM100, IDC_NEW_HEIGHT_IN, IDC_NEW_HEIGHT_IN100,
                            IDC_NEW_HEIGHT_PX};

struct NewImageDialog {
  NewImageChoice* choice = nullptr;
  bool updating = false;  // set while the dialog writes its own fields
};


// Reads a spin field, first taking over what was typed if it is within limits; 0 if the field does
// not answer.
LONG Value(HWND dlg, ULONG id) {
  LONG v = 0;
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
  return v;
}
void SetValue(HWND dlg, ULONG id, int64_t v, LONG upper) {
  // Clamped while still 64 bits wide, so a huge length cannot wrap when narrowed to LONG.
  WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(LONG(std::clamp<int64_t>(v, 0, upper))), nullptr);
}
// Holds a usable value only after LoadResolutions has stored it.
LONG Resolution(HWND dlg, ULONG pxField) { return LONG(WinQueryWindowULong(WinWindowFromID(dlg, pxField), QWL_USER)); }
void Preview(HWND dlg, USHORT property, LONG value) {
  WinSendDlgItemMsg(dlg, IDC_NEW_PREVIEW, XMM_PREV_SET, MPFROMSHORT(property), MPFROMLONG(value));
}

void LoadResolutions(HWND dlg) {
  LONG r[2];
  ReadSettingInts(g_settingsWindow, kDlgResolutionKey, r, 2);
  // 0 means "not set"; a negative value is no resolution either.
  if (r[0] <= 0 || r[1] <= 0) QueryScreenResolution(&r[0], &r[1]);
  WinSetWindowULong(WinWindowFromID(dlg, IDC_NEW_WIDTH_PX), QWL_USER, ULONG(r[0]));
  WinSetWindowULong(WinWindowFromID(dlg, IDC_NEW_HEIGHT_PX), QWL_USER, ULONG(r[1]));
}

void SetupFields(HWND dlg, const Dimension& d) {
  for (ULONG id : {d.cm, d.cm100, d.in, d.in100, d.px}) {
    const bool pixels = id == d.px;
    WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(pixels ? kPixelMax : kWholeMax), MPFROMLONG(0));
    WinSendDlgItemMsg(dlg, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(pixels ? 4 : 2), nullptr);
  }
  // The message goes to the dependent field and names its master: the hundredths field leads the
  // whole field, so the pair spins together.
  WinSendDlgItemMsg(dlg, d.cm, SPBM_SETMASTER, MPFROMHWND(WinWindowFromID(dlg, d.cm100)), nullptr);
  WinSendDlgItemMsg(dlg, d.in, SPBM_SETMASTER, MPFROMHWND(WinWindowFromID(dlg, d.in100)), nullptr);
}

void Load(HWND dlg, NewImageDialog* rec) {
  LONG stored[3];
  ReadSettingInts(g_settingsWindow, kDlgNewKey, stored, 3);
  // The resolutions come first, since every conversion started by the size fields below divides or
  // multiplies by them.
  WinSendMsg(dlg, kLoadResolutions, nullptr, nullptr);
  FillListFromCommaText(dlg, IDC_NEW_TYPENAMES, IDC_NEW_TYPE, 256);
  const LONG types = LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_NEW_TYPE, LM_QUERYITEMCOUNT, nullptr, nullptr));
  // Keeps a stored type within the list: 9 with six entries becomes 5, and an empty list gives 0.
  const LONG type = std::clamp<LONG>(stored[2], 0, std::max<LONG>(types - 1, 0));
  WinSendDlgItemMsg(dlg, IDC_NEW_TYPE, LM_SELECTITEM, MPFROMSHORT(type), MPFROMSHORT(TRUE));
  // Change notices raised by setting the limits are ignored while the flag is up, because the
  // fields do not hold the stored size yet.
  rec->updating = true;
  SetupFields(dlg, kWidth);
  SetupFields(dlg, kHeight);
  rec->updating = false;
  // With the flag down again, the change notices of the two pixel fields reach SizeChanged, which
  // fills in the lengths, the OK button and the preview.
  SetValue(dlg, IDC_NEW_WIDTH_PX, stored[0], kPixelMax);
  SetValue(dlg, IDC_NEW_HEIGHT_PX, stored[1], kPixelMax);
  Preview(dlg, PREV_FLAGS, PREVF_HCENTER | PREVF_VCENTER);
  Preview(dlg, PREV_IMAGEPATTERN, PATSYM_HALFTONE);
  Preview(dlg, PREV_PAGEWIDTH, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  Preview(dlg, PREV_PAGEHEIGHT, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  if (const char sep[2] = {NlsDecimalSeparator(), 0}; sep[0])
    for (ULONG id = IDC_NEW_SEPARATOR1; id <= IDC_NEW_SEPARATOR4; ++id) WinSetDlgItemText(dlg, id, sep);
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

bool Acceptable(LONG width, LONG height) { return width >= kMinPixels && height >= kMinPixels; }

// A size field changed: the other forms of its dimension follow. The unit the user is typing in
// is not written back (it holds these values already), so that its caret stays where it is.
void SizeChanged(HWND dlg, NewImageDialog* rec, USHORT id) {
  // The ids of a dimension run in one block from its cm field to its px field. NewImageDlgProc
  // passes only ids of the two blocks, so what is not width is height.
  const bool width = id >= IDC_NEW_WIDTH_CM && id <= IDC_NEW_WIDTH_PX;
  const Dimension& d = width ? kWidth : kHeight;
  const int64_t xr = Resolution(dlg, d.px);
  NewImageLength len;
  bool cmSource = false, inSource = false;
  if (id == d.px) {
    len = LengthFromPixels(Value(dlg, d.px), xr);
  } else if (id == d.cm || id == d.cm100) {
    // 12 and 34 in the two fields make 1234 hundredths.
    len = LengthFromCm(int64_t(Value(dlg, d.cm)) * 100 + Value(dlg, d.cm100), xr);
    cmSource = true;
  } else {
    len = LengthFromInches(int64_t(Value(dlg, d.in)) * 100 + Value(dlg, d.in100), xr);
    inSource = true;
  }
  // Without the flag each write below would come back as a change and be converted again, and
  // rounding would drift into the field being typed in.
  rec->updating = true;
  // A length beyond the two fields shows as the largest they hold, 99.99.
  const int64_t cm = std::clamp<int64_t>(len.cm, 0, kLengthMax), in = std::clamp<int64_t>(len.in, 0, kLengthMax);
  if (!cmSource) {
    SetValue(dlg, d.cm, cm / 100, kWholeMax);
    SetValue(dlg, d.cm100, cm % 100, kWholeMax);
  }
  if (!inSource) {
    SetValue(dlg, d.in, in / 100, kWholeMax);
    SetValue(dlg, d.in100, in % 100, kWholeMax);
  }
  if (id != d.px) SetValue(dlg, d.px, len.px, kPixelMax);
  rec->updating = false;
  // Both dimensions are read back after the update, since OK and the preview depend on the pair
  // and not just on the one that changed.
  const LONG w = Value(dlg, IDC_NEW_WIDTH_PX), h = Value(dlg, IDC_NEW_HEIGHT_PX);
  WinEnableControl(dlg, DID_OK, Acceptable(w, h));
  Preview(dlg, PREV_IMAGEWIDTH, w);
  Preview(dlg, PREV_IMAGEHEIGHT, h);
}

// The pixel size is kept and the lengths follow the new resolution: each pixel field is reported
// as changed although its value is the same. Cancel leaves everything as it was.
void ChangeResolution(HWND dlg) {
  if (RunResolutionDialog(dlg) != DID_OK) return;
  WinSendMsg(dlg, kLoadResolutions, nullptr, nullptr);
  for (USHORT id : {USHORT(IDC_NEW_WIDTH_PX), USHORT(IDC_NEW_HEIGHT_PX)})
    WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(id, SPBN_CHANGE), MPFROMHWND(WinWindowFromID(dlg, id)));
}

void Confirm(HWND dlg, NewImageDialog* rec) {
  const LONG w = Value(dlg, IDC_NEW_WIDTH_PX), h = Value(dlg, IDC_NEW_HEIGHT_PX);
  // Checked again here, whatever the state of the button; a size too small leaves the dialog open.
  if (!Acceptable(w, h)) return;
  // With nothing selected the list answers LIT_NONE; the SHORT cast turns that into -1 and max
  // into type 0.
  const LONG type = std::max<LONG>(
      SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDC_NEW_TYPE, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))), 0);
  const LONG values[3] = {w, h, type};
  // Stored before the dialog closes, because CmdNewImage reads the size back from this key.
  WriteSettingInts(g_settingsWindow, kDlgNewKey, values, 3);
  if (rec->choice)
    *rec->choice = NewImageChoice{w, h, type, Resolution(dlg, IDC_NEW_WIDTH_PX), Resolution(dlg, IDC_NEW_HEIGHT_PX)};
  WinDismissDlg(dlg, DID_OK);
}

}  // namespace

// Resolutions are in pixels per metre, and a metre is 10000 hundredths of a centimetre. 100 pixels
// at 3780 give (1890 + 1000000) / 3780 = 265, or 2.65 cm, and 26500 / 254 = 104, or 1.04 inches.
// Half the divisor is added to round the centimetres; a resolution of 0 gives zero lengths.
NewImageLength LengthFromPixels(int64_t px, int64_t xr) {
  NewImageLength l;
  l.px = px;
  l.cm = xr ? (xr / 2 + px * 10000) / xr : 0;
  l.in = l.cm * 100 / 254;
  return l;
}
// Inches and pixels are cut, not rounded: 254 at 3780 gives 100 and 960120 / 10000 = 96.
NewImageLength LengthFromCm(int64_t cm, int64_t xr) { return NewImageLength{cm, cm * 100 / 254, xr * cm / 10000}; }
NewImageLength LengthFromInches(int64_t in, int64_t xr) {
  // Pixels are worked out from the centimetres already cut, so both ways of entering a length
  // agree: 100 becomes 254 and then 96 pixels at 3780.
  const int64_t cm = in * 254 / 100;
  return NewImageLength{cm, in, xr * cm / 10000};
}

MRESULT EXPENTRY NewImageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    if (auto* rec = KeepDialogRecord<NewImageDialog>(hwnd, mp2)) Load(hwnd, rec);
    return MRFROMLONG(FALSE);
  }
  auto* rec = DialogRecord<NewImageDialog>(hwnd);
  // Messages that arrive before WM_INITDLG has stored the record get the default handling.
  if (!rec) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case kLoadResolutions: LoadResolutions(hwnd); return nullptr;
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (!rec->updating && SHORT2FROMMP(mp1) == SPBN_CHANGE && id >= IDC_NEW_WIDTH_CM && id <= IDC_NEW_HEIGHT_PX)
        SizeChanged(hwnd, rec, id);
      return nullptr;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        // These two return without the default procedure, which would dismiss the dialog on any
        // WM_COMMAND. Cancel is left to it for that reason.
        case IDC_OPTIONS: ChangeResolution(hwnd); return nullptr;
        case DID_OK: Confirm(hwnd, rec); return nullptr;
        default: break;
      }
      break;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG RunNewImageDialog(HWND owner, NewImageChoice* choice) {
  // The record can live on the stack because WinDlgBox returns only when the dialog is dismissed.
  NewImageDialog rec{choice};
  return WinDlgBox(HWND_DESKTOP, owner, NewImageDlgProc, g_languageModule, IDD_NEWIMAGE, &rec);
}
