// The filter dialogs: each row's control loaded from its key and clamped into its range, the
// size list and the emboss direction bar, the bar's commands kept to itself, and the key written
// on OK only.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

using FilterDlgTest = OpDialogTest;

// What the dialog shows: the spin's value, the checked radio, the size entry, the direction.
std::string Shown(HWND d) {
  std::string s;
  for (ULONG id : {IDC_FLT_PERCENT, IDC_FLT_DEPTH, IDC_FLT_AMOUNT})
    if (WinWindowFromID(d, id)) s += "spin " + std::to_string(Value(d, id)) + " ";
  for (auto [id, v] : {std::pair{IDC_FLT_MODE1, 1}, {IDC_FLT_MODE2, 2}, {IDC_FLT_MODE0, 0}})
    if (WinWindowFromID(d, id) && On(d, id)) s += "mode " + std::to_string(v) + " ";
  if (WinWindowFromID(d, IDC_FLT_SIZE)) s += "size " + std::to_string(Selected(d, IDC_FLT_SIZE)) + " ";
  if (const HWND bar = WinWindowFromID(d, IDC_FLT_DIRECTIONS)) {
    s += "bar " + std::to_string(LONGFROMMR(WinSendMsg(bar, XMM_SMI_QUERYCOUNT, nullptr, nullptr))) + " checked";
    for (USHORT id = IDC_FLT_DIRECTION0; id <= IDC_FLT_CENTRE; ++id)
      if (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROMSHORT(id), MPFROMSHORT(MIA_CHECKED))) & MIA_CHECKED)
        s += " " + std::to_string(id - IDC_FLT_DIRECTION0);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void PressDirection(HWND d, USHORT id) {
  // The bar's own click: checks the button, then the dialog gets the command and keeps it.
  const HWND bar = WinWindowFromID(d, IDC_FLT_DIRECTIONS);
  WinSendMsg(bar, WM_CONTROL, MPFROM2SHORT(id, SMN_CLICK), nullptr);
  pm::test::RunUntilIdle();
}

TEST_F(FilterDlgTest, EachRowLoadsClampsAndWritesItsKey) {
  struct Case {
    USHORT dialog;
    const char* key;
    const char* stored;
    std::function<void(HWND)> steps;
    const char* shown;
    const char* written;  // nullptr: cancelled, the key untouched
  } cases[] = {
      {IDD_FILTER_MOSAIC, "DlgMosaic", "40", [](HWND) {}, "spin 16", "16"},
      {IDD_FILTER_MOSAIC, "DlgMosaic", "", [](HWND) {}, "spin 2", "2"},
      {IDD_FILTER_MEDIAN, "DlgMedian", "30,2", [](HWND) {}, "spin 30 size 2", "30,2"},
      {IDD_FILTER_MEDIAN, "DlgMedian", "-5,9", [](HWND d) { Choose(d, IDC_FLT_SIZE, 1); }, "spin 0 size 1", "0,1"},
      {IDD_FILTER_EDGE, "DlgEdge", "2", [](HWND) {}, "mode 2", "2"},
      {IDD_FILTER_EDGE, "DlgEdge", "7", [](HWND d) { ClickOn(d, IDC_FLT_MODE1); }, "mode 1", "1"},
      {IDD_FILTER_EMBOSS, "DlgEmboss", "0,4", [](HWND) {}, "spin 1 bar 9 checked 4", "1,4"},
      {IDD_FILTER_EMBOSS, "DlgEmboss", "8,4", [](HWND d) { PressDirection(d, IDC_FLT_DIRECTION7); },
       "spin 8 bar 9 checked 7", "8,7"},
      {IDD_FILTER_EMBOSS, "DlgEmboss", "8,12", [](HWND) {}, "spin 8 bar 9 checked", "8,8"},
      {IDD_FILTER_SHARPEN, "DlgSharpen", "250", [](HWND) {}, "spin 100", "100"},
      {IDD_FILTER_SMOOTHEN, "DlgSmoothen", "3", [](HWND) {}, "size 3", "3"},
      {IDD_FILTER_BLUR, "DlgBlurr", "50", [](HWND d) { TypeInto(d, IDC_FLT_PERCENT, "75"); }, "spin 75", "75"},
      {IDD_FILTER_DIFFUSE, "DlgDiffuse", "200", [](HWND) {}, "spin 200", "200"},
      {IDD_FILTER_NOISE, "DlgNoise", "64", [](HWND d) { TypeInto(d, IDC_FLT_AMOUNT, "9"); }, "spin 9", nullptr},
  };
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 8, 8));
  for (const Case& c : cases) {
    const std::string what = std::string(c.key) + " '" + c.stored + "'";
    Set(c.key, c.stored);
    std::string shown;
    When(c.dialog, [&](HWND d) {
      c.steps(d);
      shown = Shown(d);
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(FilterDlgProc, c.dialog), ULONG(c.written ? DID_OK : DID_CANCEL)) << what;
    EXPECT_EQ(shown, c.shown) << what;
    EXPECT_EQ(Key(c.key), c.written ? c.written : c.stored) << what;
  }
}

// A template the table does not know ends as cancelled.
TEST_F(FilterDlgTest, UnknownTemplateIsCancelled) {
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 8, 8));
  EXPECT_EQ(Run(FilterDlgProc, IDD_ROTATE), ULONG(DID_CANCEL));
}

}  // namespace
