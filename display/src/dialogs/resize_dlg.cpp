// The resize dialog: the new size as percent, centimetres, inches and pixels of each axis, kept in
// step at the image's resolutions, the proportions kept on request. OK needs at least 8 x 8
// pixels and a size that is not the image's own, and writes "DlgResize".
#include <algorithm>

#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "ks/nls.h"
#include "orv/preview.h"
#include "orvdisp/ids.h"

namespace {

constexpr PCSZ kKey = "DlgResize";
constexpr LONG kMinPixels = 8;
constexpr LONG kFieldMax = 9999, kWholeMax = 99, kLengthMax = 9999;  // lengths in hundredths

// The six fields of one axis.
struct AxisFields {
  ULONG percent, cm, cm100, in, in100, px;
};
constexpr AxisFields kWidth{IDC_RSZ_W_PERCENT, IDC_RSZ_W_CM, IDC_RSZ_W_CM100, IDC_RSZ_W_IN, IDC_RSZ_W_IN100, IDC_RSZ_W_PX};
constexpr AxisFields kHeight{IDC_RSZ_H_PERCENT, IDC_RSZ_H_CM, IDC_RSZ_H_CM100, IDC_RSZ_H_IN, IDC_RSZ_H_IN100, IDC_RSZ_H_PX};

bool IsWidthField(USHORT id) { return id >= IDC_RSZ_W_PERCENT && id <= IDC_RSZ_W_PX; }
bool IsSizeField(USHORT id) { return IsWidthField(id) || (id >= IDC_RSZ_H_PERCENT && id <= IDC_RSZ_H_PX); }

void SetupAxis(HWND dlg, const AxisFields& f) {
  SetSpinLimits(dlg, f.percent, 0, kFieldMax, 4);
  SetSpinLimits(dlg, f.px, 0, kFieldMax, 4);
  for (ULONG id : {f.cm, f.cm100, f.in, f.in100}) SetSpinLimits(dlg, id, 0, kWholeMax, 2);
  WinSendDlgItemMsg(dlg, f.cm, SPBM_SETMASTER, MPFROMHWND(WinWindowFromID(dlg, f.cm100)), nullptr);
  WinSendDlgItemMsg(dlg, f.in, SPBM_SETMASTER, MPFROMHWND(WinWindowFromID(dlg, f.in100)), nullptr);
}

void Load(HWND dlg, OpDialog& rec) {
  LONG v[4];  // width, height (not used: the dialog starts from the image), keep aspect, smooth
  ReadDialogKey(kKey, v);
  const TovImage& image = *rec.image;
  const bool smoothable = image.model == TOV_MODEL_GRAY || image.model == TOV_MODEL_TRUECOLOR;
  SetCheck(dlg, IDC_RSZ_SMOOTH, smoothable && v[3] != 0);
  WinEnableControl(dlg, IDC_RSZ_SMOOTH, smoothable);
  SetCheck(dlg, IDC_RSZ_ASPECT, v[2] != 0);
  rec.updating = true;
  SetupAxis(dlg, kWidth);
  SetupAxis(dlg, kHeight);
  rec.updating = false;
  if (const char sep[2] = {NlsDecimalSeparator(), 0}; sep[0])
    for (ULONG id = IDC_RSZ_SEPARATOR1; id <= IDC_RSZ_SEPARATOR4; ++id) WinSetDlgItemText(dlg, id, sep);
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_FLAGS, PREVF_HCENTER | PREVF_VCENTER);
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_IMAGEPATTERN, PATSYM_HALFTONE);
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_PAGEWIDTH, LONG(PixelsToHundredthsCm(image.width, image.xResolution)));
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_PAGEHEIGHT, LONG(PixelsToHundredthsCm(image.height, image.yResolution)));
  SetSpin(dlg, IDC_RSZ_W_PERCENT, 100, 0, kFieldMax);
  SetSpin(dlg, IDC_RSZ_H_PERCENT, 100, 0, kFieldMax);
  PlaceOpDialog(dlg);
}

// What the user typed in field id of the axis f, the other forms -1.
ResizeAxis Typed(HWND dlg, const AxisFields& f, USHORT id) {
  ResizeAxis t;
  if (id == f.percent)
    t.percent = SpinValue(dlg, id);
  else if (id == f.px)
    t.pixels = SpinValue(dlg, id);
  else if (id == f.cm || id == f.cm100)
    t.cm = int64_t(SpinValue(dlg, f.cm)) * 100 + SpinValue(dlg, f.cm100);
  else
    t.in = int64_t(SpinValue(dlg, f.in)) * 100 + SpinValue(dlg, f.in100);
  return t;
}

// The proportions kept: the other axis gets the same percent, or the typed length in the ratio of
// the image's sides.
ResizeAxis Carried(const ResizeAxis& t, int64_t from, int64_t to) {
  ResizeAxis o;
  auto scale = [&](int64_t v) { return v < 0 ? int64_t(-1) : from ? v * to / from : 0; };
  o.percent = t.percent;
  o.pixels = scale(t.pixels);
  o.cm = scale(t.cm);
  o.in = scale(t.in);
  return o;
}

// Writes an axis, except the field the user is typing in (its caret stays). Values beyond the
// fields show as the most they hold.
void ShowAxis(HWND dlg, const AxisFields& f, const ResizeAxis& a, USHORT source) {
  auto put = [&](ULONG id, int64_t v, LONG upper) {
    if (id != source) SetSpin(dlg, id, v, 0, upper);
  };
  const bool cmSource = source == f.cm || source == f.cm100, inSource = source == f.in || source == f.in100;
  put(f.percent, a.percent, kFieldMax);
  put(f.px, a.pixels, kFieldMax);
  const int64_t cm = std::clamp<int64_t>(a.cm, 0, kLengthMax), in = std::clamp<int64_t>(a.in, 0, kLengthMax);
  if (!cmSource) {
    put(f.cm, cm / 100, kWholeMax);
    put(f.cm100, cm % 100, kWholeMax);
  }
  if (!inSource) {
    put(f.in, in / 100, kWholeMax);
    put(f.in100, in % 100, kWholeMax);
  }
}

void SizeChanged(HWND dlg, OpDialog& rec, USHORT id, USHORT code) {
  if (rec.updating || code != SPBN_CHANGE || !IsSizeField(id)) return;
  const TovImage& image = *rec.image;
  const bool width = IsWidthField(id);
  const AxisFields& own = width ? kWidth : kHeight;
  ResizeAxis w, h;
  (width ? w : h) = Typed(dlg, own, id);
  if (IsChecked(dlg, IDC_RSZ_ASPECT))
    (width ? h : w) = width ? Carried(w, image.width, image.height) : Carried(h, image.height, image.width);
  const bool widthSet = w.percent >= 0 || w.pixels >= 0 || w.cm >= 0 || w.in >= 0;
  const bool heightSet = h.percent >= 0 || h.pixels >= 0 || h.cm >= 0 || h.in >= 0;
  rec.updating = true;
  if (widthSet) ShowAxis(dlg, kWidth, ComputeResizeAxis(w, image.width, image.xResolution), id);
  if (heightSet) ShowAxis(dlg, kHeight, ComputeResizeAxis(h, image.height, image.yResolution), id);
  rec.updating = false;
  const LONG px = SpinValue(dlg, IDC_RSZ_W_PX), py = SpinValue(dlg, IDC_RSZ_H_PX);
  WinEnableControl(dlg, DID_OK, px >= kMinPixels && py >= kMinPixels && (px != image.width || py != image.height));
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_IMAGEWIDTH, LONG(PixelsToHundredthsCm(px, image.xResolution)));
  SetPreview(dlg, IDC_RSZ_PREVIEW, PREV_IMAGEHEIGHT, LONG(PixelsToHundredthsCm(py, image.yResolution)));
}

void Confirm(HWND dlg, OpDialog&) {
  const LONG values[4] = {SpinValue(dlg, IDC_RSZ_W_PX), SpinValue(dlg, IDC_RSZ_H_PX), IsChecked(dlg, IDC_RSZ_ASPECT) ? 1 : 0,
                          IsChecked(dlg, IDC_RSZ_SMOOTH) ? 1 : 0};
  WriteDialogKey(kKey, values);
}

}  // namespace

int64_t PixelsToHundredthsCm(int64_t pixels, int64_t resolution) {
  return resolution > 0 ? (resolution / 2 + pixels * 10000) / resolution : 0;
}

ResizeAxis ComputeResizeAxis(ResizeAxis t, int64_t pixels, int64_t resolution) {
  const int64_t b = PixelsToHundredthsCm(pixels, resolution);  // the image's side in hundredths of a cm
  const int64_t r = resolution > 0 ? resolution : 0;
  ResizeAxis a = t;
  if (t.percent >= 0) {
    a.pixels = t.percent * pixels / 100;
    a.cm = t.percent * b / 100;
    a.in = a.cm * 100 / 254;
  } else if (t.pixels >= 0) {
    a.cm = PixelsToHundredthsCm(t.pixels, r);
    a.in = a.cm * 100 / 254;
    a.percent = pixels ? t.pixels * 100 / pixels : 0;
  } else {
    if (t.in >= 0) a.cm = t.in * 254 / 100;
    a.pixels = r * a.cm / 10000;
    a.percent = b ? a.cm * 100 / b : 0;
    if (t.in < 0) a.in = a.cm * 100 / 254;
  }
  return a;
}

MRESULT EXPENTRY ResizeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, SizeChanged, nullptr, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
