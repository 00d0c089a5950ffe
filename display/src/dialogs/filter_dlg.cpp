// The nine filter dialogs: one procedure, one row of the table per template (found by the
// dialog's own id, which is its template's). A row names its settings key, its control (a group
// of radio buttons, a spin field or the window-size list) with the spin field's range, and an
// optional second control (the size list, or the emboss direction bar).
#include <algorithm>
#include <array>
#include <cstdio>

#include "dialogs/dialogs.h"
#include "dialogs/op_dialog.h"
#include "ks/smi.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"

namespace {

struct FilterRow {
  PCSZ key;
  ULONG dialog;
  ULONG control;
  ULONG second;  // 0 for none
  LONG minimum, maximum;
};

constexpr std::array<FilterRow, 9> kFilters{{
    {"DlgMosaic", IDD_FILTER_MOSAIC, IDC_FLT_AMOUNT, 0, 2, 16},
    {"DlgMedian", IDD_FILTER_MEDIAN, IDC_FLT_PERCENT, IDC_FLT_SIZE, 0, 99},
    {"DlgEdge", IDD_FILTER_EDGE, IDC_FLT_MODE0, 0, 0, 0},
    {"DlgEmboss", IDD_FILTER_EMBOSS, IDC_FLT_DEPTH, IDC_FLT_DIRECTIONS, 1, 16},
    {"DlgSharpen", IDD_FILTER_SHARPEN, IDC_FLT_PERCENT, 0, 1, 100},
    {"DlgSmoothen", IDD_FILTER_SMOOTHEN, IDC_FLT_SIZE, 0, 0, 0},
    {"DlgBlurr", IDD_FILTER_BLUR, IDC_FLT_PERCENT, 0, 1, 100},
    {"DlgDiffuse", IDD_FILTER_DIFFUSE, IDC_FLT_AMOUNT, 0, 1, 255},
    {"DlgNoise", IDD_FILTER_NOISE, IDC_FLT_AMOUNT, 0, 1, 255},
}};

constexpr LONG kSizes = 4;       // 3 x 3 to 9 x 9
constexpr LONG kDirections = 8;  // the bar's first button is direction 0; none checked stores 8

const FilterRow* RowOf(HWND dlg) {
  const USHORT id = WinQueryWindowUShort(dlg, QWS_ID);
  const auto it = std::find_if(kFilters.begin(), kFilters.end(), [id](const FilterRow& r) { return r.dialog == id; });
  return it == kFilters.end() ? nullptr : &*it;
}

bool IsSpin(ULONG id) { return id == IDC_FLT_PERCENT || id == IDC_FLT_DEPTH || id == IDC_FLT_AMOUNT; }

void LoadSizeList(HWND dlg, LONG selected) {
  for (LONG i = 0; i < kSizes; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d x %d", int(2 * i + 3), int(2 * i + 3));
    WinSendDlgItemMsg(dlg, IDC_FLT_SIZE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  SelectListItem(dlg, IDC_FLT_SIZE, std::clamp<LONG>(selected, 0, kSizes - 1));
}

void LoadDirections(HWND dlg, LONG direction) {
  const HWND bar = WinWindowFromID(dlg, IDC_FLT_DIRECTIONS);
  RECTL r{};
  WinQueryWindowRect(bar, &r);
  // Three buttons a row with the bar's 2-pixel gaps and borders.
  WinSendMsg(bar, XMM_SMI_LOAD, MPFROMSHORT(IDC_FLT_DIRECTIONS), MPFROMLONG(LONG(g_displayNls)));
  WinSendMsg(bar, XMM_SMI_SETSIZE, MPFROM2SHORT((r.xRight - 8) / 3, (r.yTop - 8) / 3), nullptr);
  if (direction >= 0 && direction < kDirections)
    WinSendMsg(bar, MM_SETITEMATTR, MPFROMSHORT(IDC_FLT_DIRECTION0 + direction), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
}

LONG CheckedDirection(HWND dlg) {
  const HWND bar = WinWindowFromID(dlg, IDC_FLT_DIRECTIONS);
  for (LONG d = 0; d < kDirections; ++d)
    if (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROMSHORT(IDC_FLT_DIRECTION0 + d), MPFROMSHORT(MIA_CHECKED))) &
        MIA_CHECKED)
      return d;
  return kDirections;
}

void Load(HWND dlg, OpDialog&) {
  const FilterRow* found = RowOf(dlg);
  if (!found) {
    WinDismissDlg(dlg, DID_CANCEL);
    return;
  }
  const FilterRow& row = *found;
  LONG v[2];  // value, second value
  ReadDialogKey(row.key, v);
  if (row.control == IDC_FLT_MODE0) {
    SetCheck(dlg, v[0] == 1 ? IDC_FLT_MODE1 : v[0] == 2 ? IDC_FLT_MODE2 : IDC_FLT_MODE0, true);
  } else if (IsSpin(row.control)) {
    SetSpinLimits(dlg, row.control, row.minimum, row.maximum, row.maximum >= 100 ? 3 : 2);
    SetSpin(dlg, row.control, v[0], row.minimum, row.maximum);
  } else {
    LoadSizeList(dlg, v[0]);
  }
  if (row.second == IDC_FLT_SIZE) LoadSizeList(dlg, v[1]);
  if (row.second == IDC_FLT_DIRECTIONS) LoadDirections(dlg, v[1]);
  PlaceOpDialog(dlg);
}

// The bar's buttons: it keeps its own check state.
bool BarCommand(HWND, OpDialog&, USHORT command) { return command >= IDC_FLT_DIRECTION0 && command <= IDC_FLT_CENTRE; }

void Confirm(HWND dlg, OpDialog&) {
  const FilterRow* found = RowOf(dlg);
  if (!found) return;
  const FilterRow& row = *found;
  LONG v = 0;
  if (row.control == IDC_FLT_MODE0)
    v = IsChecked(dlg, IDC_FLT_MODE1) ? 1 : IsChecked(dlg, IDC_FLT_MODE2) ? 2 : 0;
  else if (IsSpin(row.control))
    v = std::clamp(SpinValue(dlg, row.control), row.minimum, row.maximum);
  else
    v = std::max<LONG>(ListSelection(dlg, IDC_FLT_SIZE), 0);  // a list without a selection means its first size
  const LONG second = row.second == IDC_FLT_SIZE ? std::max<LONG>(ListSelection(dlg, IDC_FLT_SIZE), 0)
                      : row.second == IDC_FLT_DIRECTIONS ? CheckedDirection(dlg)
                                                         : 0;
  const LONG values[2] = {v, second};
  WriteDialogKey(row.key, std::span(values, row.second ? 2 : 1));
}

}  // namespace

MRESULT EXPENTRY FilterDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static constexpr OpDialogHooks kHooks{Load, nullptr, BarCommand, Confirm};
  return OpDialogMessage(hwnd, msg, mp1, mp2, kHooks);
}
