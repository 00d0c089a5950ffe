// The 256-colour dialog: the stored choice, the radios that follow the keep box and the method,
// 24-bit images without a palette to keep, the defaults, and "DlgConvert256" on OK.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

using Convert256DlgTest = OpDialogTest;

// Diffusion, ordered, 8x8x4, 6x6x6, optimised, keep: the letter when checked, else "-", each
// followed by "+" when enabled.
std::string Radios(HWND d) {
  std::string s;
  for (auto [id, c] : {std::pair{IDC_C256_DIFFUSE, 'D'}, {IDC_C256_ORDERED, 'O'}, {IDC_C256_CUBE884, '8'},
                       {IDC_C256_CUBE666, '6'}, {IDC_C256_OPTIMISED, 'P'}, {IDC_C256_KEEP, 'K'}}) {
    s += On(d, id) ? c : '-';
    if (Live(d, id)) s += '+';
  }
  return s;
}

TEST_F(Convert256DlgTest, StoredChoiceRadiosAndDefaults) {
  struct Case {
    const char* what;
    int bits;
    const char* stored;
    std::function<void(HWND)> steps;
    const char* radios;
    const char* written;  // after Enter; nullptr: Esc, the key untouched
  } cases[] = {
      {"ordered, cube 666, keep on an 8-bit image: all radios off", 8, "1,2,1", [](HWND) {}, "-O-6-K+", "1,1,1"},
      {"keep cleared: ordered leaves out the optimised palette", 8, "1,2,1", [](HWND d) { ClickOn(d, IDC_C256_KEEP); },
       "-+O+-+6+--+", "1,1,0"},
      {"24 bits: no palette to keep", 24, "0,2,1", [](HWND) {}, "D+-+-+-+P+K", "0,2,1"},
      {"a palette out of range is the 8x8x4 cube", 8, "0,7,0", [](HWND) {}, "D+-+8+-+-+-+", "0,0,0"},
      {"ordered with the optimised palette stores the 6x6x6 cube", 24, "0,2,0",
       [](HWND d) { ClickOn(d, IDC_C256_ORDERED); }, "-+O+-+-+P-", "1,1,0"},
      {"defaults of a 24-bit image", 24, "0,2,0",
       [](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_DEFAULT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0)); },
       "-+O+8+-+--", "1,0,0"},
      {"defaults of an 8-bit image keep its palette", 8, "0,1,0",
       [](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_DEFAULT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0)); },
       "D--6-K+", "0,1,1"},
      {"Cancel", 8, "0,1,0", [](HWND d) { ClickOn(d, IDC_C256_KEEP); }, "D--6-K+", nullptr},
  };
  for (const Case& c : cases) {
    OpenDocument(MakeImage(c.bits, c.bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE, 8, 8));
    Set("DlgConvert256", c.stored);
    std::string radios;
    When(IDD_CONVERT256, [&](HWND d) {
      c.steps(d);
      radios = Radios(d);
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(Convert256DlgProc, IDD_CONVERT256), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(radios, c.radios) << c.what;
    EXPECT_EQ(Key("DlgConvert256"), c.written ? c.written : c.stored) << c.what;
    WinDestroyWindow(g_lastFrame);
  }
}

}  // namespace
