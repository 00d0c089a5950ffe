// The image information dialog: the frame's title, the source format and compression, the kind,
// colours, bits per pixel and data size, and the size and resolution in the units chosen in its
// lists. OK keeps the chosen units in "Units".
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "document/doc_util.h"
#include "ks/nls.h"
#include "orv/intlist.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"

namespace {

constexpr PCSZ kUnitsKey = "Units";
constexpr LONG kSizeUnitCm = 0, kSizeUnitInch = 1, kSizeUnitPixel = 2, kResUnitDpcm = 1;
constexpr ULONG kTitleMax = 256;

void SetText(HWND dlg, ULONG id, const std::string& text) { WinSetDlgItemText(dlg, id, text.c_str()); }

// A format or compression name from the main program; nothing for an empty answer.
void ShowName(HWND dlg, HWND main, ULONG id, USHORT value, USHORT selector) {
  char name[128] = "";
  WinSendMsg(main, XMM_QUERYFORMATNAME, MPFROM2SHORT(selector, value), MPFROMP(name));
  name[sizeof name - 1] = 0;
  if (name[0]) SetText(dlg, id, name);
}

// A length of `pixels` at `resolution` pels per metre in the size unit: hundredths of a
// centimetre or an inch, or the pixels. A resolution of 0 shows lengths of 0.
std::string LengthText(int64_t pixels, int64_t resolution, LONG unit) {
  if (unit == kSizeUnitPixel) return std::to_string(pixels);
  if (resolution <= 0) return HundredthsText(0);
  const int64_t v = unit == kSizeUnitInch ? (100000000 / resolution * pixels + 12700) / 25400
                                          : (pixels * 100000 / resolution + 5) / 10;
  return HundredthsText(v);
}

std::string ResolutionText(int64_t resolution, LONG unit) {
  return std::to_string(unit == kResUnitDpcm ? (resolution + 50) / 100 : (resolution * 254 + 5000) / 10000);
}

void ShowUnits(HWND dlg, const TovImage& image) {
  const LONG size = std::max<LONG>(ListSelection(dlg, IDC_INFO_SIZEUNIT), kSizeUnitCm);
  const LONG res = std::max<LONG>(ListSelection(dlg, IDC_INFO_RESUNIT), 0);
  SetText(dlg, IDC_INFO_WIDTH, LengthText(image.width, image.xResolution, size));
  SetText(dlg, IDC_INFO_HEIGHT, LengthText(image.height, image.yResolution, size));
  SetText(dlg, IDC_INFO_XRES, ResolutionText(image.xResolution, res));
  SetText(dlg, IDC_INFO_YRES, ResolutionText(image.yResolution, res));
}

void Load(HWND dlg, OpDialog& rec) {
  const TovImage& image = *rec.image;
  std::string title(kTitleMax, '\0');
  title.resize(WinQueryWindowText(WinQueryWindow(rec.document, QW_PARENT), LONG(kTitleMax), title.data()));
  SetText(dlg, IDC_INFO_TITLE, title);
  const HWND main = DocumentMainClient(rec.document);
  ShowName(dlg, main, IDC_INFO_FORMAT, USHORT(image.formatId), 0);
  ShowName(dlg, main, IDC_INFO_COMPRESSION, USHORT(image.compression), 1);
  constexpr std::array<ULONG, 4> kKinds{IDC_INFO_BW, IDC_INFO_GRAY, IDC_INFO_PALETTE, IDC_INFO_TRUECOLOR};
  const size_t kind = size_t(std::clamp<int32_t>(image.model, TOV_MODEL_BW, TOV_MODEL_TRUECOLOR) - TOV_MODEL_BW);
  WinShowWindow(WinWindowFromID(dlg, kKinds[kind]), TRUE);
  WinShowWindow(WinWindowFromID(dlg, image.model == TOV_MODEL_GRAY ? IDC_INFO_GRAYSLABEL : IDC_INFO_COLORSLABEL), TRUE);
  if (image.bitCount <= 8) SetText(dlg, IDC_INFO_COLORS, std::to_string(1L << image.bitCount));
  SetText(dlg, IDC_INFO_BITS, std::to_string(image.bitCount));
  const int64_t bytes = std::max<int64_t>(image.pixelBytes, 0);
  char size[40];
  std::snprintf(size, sizeof size, "%lld%c%03lld", static_cast<long long>(bytes / 1000), NlsDecimalSeparator(),
                static_cast<long long>(bytes % 1000));
  SetText(dlg, IDC_INFO_DATASIZE, size);
  LONG units[2];
  ReadDialogKey(kUnitsKey, units);
  FillListFromCommaText(dlg, IDC_INFO_SIZENAMES, IDC_INFO_SIZEUNIT, 128);
  FillListFromCommaText(dlg, IDC_INFO_RESNAMES, IDC_INFO_RESUNIT, 128);
  SelectListItem(dlg, IDC_INFO_SIZEUNIT, LONG(std::min<ULONG>(ULONG(units[0]), kSizeUnitPixel)));
  SelectListItem(dlg, IDC_INFO_RESUNIT, LONG(std::min<ULONG>(ULONG(units[1]), kResUnitDpcm)));
  ShowUnits(dlg, image);
  PlaceOpDialog(dlg);
}

void UnitChosen(HWND dlg, OpDialog& rec, USHORT id, USHORT) {
  if (id == IDC_INFO_SIZEUNIT || id == IDC_INFO_RESUNIT) ShowUnits(dlg, *rec.image);
}

void Confirm(HWND dlg, OpDialog&) {
  const LONG values[2] = {std::max<LONG>(ListSelection(dlg, IDC_INFO_SIZEUNIT), 0),
                          std::max<LONG>(ListSelection(dlg, IDC_INFO_RESUNIT), 0)};
  WriteDialogKey(kUnitsKey, values);
}

}  // namespace

MRESULT EXPENTRY ImageInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, UnitChosen, nullptr, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
