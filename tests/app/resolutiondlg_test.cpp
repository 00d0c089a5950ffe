// The resolution dialog from the shipped template: presets, typed values, the link box, the
// rounding of the stored pels per metre, OK refused for an axis of 0, "DlgResolution" written on
// OK and nothing on Cancel.
#include "dialog_fixture.h"
#include "orv/resolution.h"

using namespace dlgapp;

namespace {

// Drives the resolution dialog by keys and compares the fields it shows, the result it returns and
// the settings it writes with a table of cases. Each run fills g_fake first and hands its script
// to WhenShown before RunResolutionDialog, which returns once the script's last key has closed the
// dialog. The fields must therefore be read into a Shown before that key. Str turns the record
// into one line, so a failed comparison prints the complete state.
struct Shown {
  LONG xDpi, xDpcm, yDpi, yDpcm, preset;
  bool ok;
};
std::string Str(const Shown& s) {
  char b[96];
  // The casts match %d whatever integer type LONG is.
  std::snprintf(b, sizeof b, "x %d dpi %d dpcm, y %d dpi %d dpcm, preset %d, OK %s", int(s.xDpi), int(s.xDpcm),
                int(s.yDpi), int(s.yDpcm), int(s.preset), s.ok ? "on" : "off");
  return b;
}
Shown Fields(HWND dlg) {
  return {Value(dlg, IDC_RES_XDPI),  Value(dlg, IDC_RES_XDPCM),       Value(dlg, IDC_RES_YDPI),
          Value(dlg, IDC_RES_YDPCM), Selection(dlg, IDC_RES_PRESETS), Enabled(dlg, DID_OK)};
}
void SetLink(HWND dlg, bool on) {
  // Space toggles the box, so it may be pressed just when the state differs from the wanted one.
  if ((LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_RES_LINK, BM_QUERYCHECK, nullptr, nullptr)) != 0) == on) return;
  // A key goes to the window with the focus, so the link box must have it first.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDC_RES_LINK));
  pm::test::PressKey(VK_SPACE, ' ');
  pm::test::RunUntilIdle();
}

using ResolutionTest = AppDialogTest;

}  // namespace

TEST_F(ResolutionTest, PresetsTypedValuesAndTheLink) {
  struct Case {
    const char* what;
    // Pels per metre for x and y, then the link as 0 or 1; "" means that the setting is absent.
    const char* stored;
    std::function<void(HWND)> steps;
    Shown shown;
    // The stored value comes from the dpi and not from the rounded dpcm: 150 / 0.0254 = 5905.5 is
    // written as 5906, while 59 dpcm would give 5900. A typed dpcm counts directly: 50 is written
    // as 5000 and shown as 127 dpi.
    const char* written;  // on OK (Enter), or nullptr when OK is off and the dialog is cancelled
  } cases[] = {
      {"300 dpi, link off",
       "",
       [](HWND d) { ChooseByKeys(d, IDC_RES_PRESETS, RES_PRESET_300); },
       {300, 118, 300, 118, 3, true},
       "11811,11811,0"},
      {"150 dpi",
       "",
       [](HWND d) { ChooseByKeys(d, IDC_RES_PRESETS, RES_PRESET_150); },
       {150, 59, 150, 59, 4, true},
       "5906,5906,0"},
      {"75 dpi",
       "",
       [](HWND d) { ChooseByKeys(d, IDC_RES_PRESETS, RES_PRESET_75); },
       {75, 30, 75, 30, 5, true},
       "2953,2953,0"},
      {"the screen",
       "",
       [](HWND d) { ChooseByKeys(d, IDC_RES_PRESETS, RES_PRESET_SCREEN); },
       {96, 38, 96, 38, 1, true},
       "3780,3780,0"},
      {"the printer: x from the horizontal, y from the vertical resolution",
       "",
       [](HWND d) { ChooseByKeys(d, IDC_RES_PRESETS, RES_PRESET_PRINTER); },
       {300, 118, 600, 236, 2, true},
       "11811,23622,0"},
      {"typed dpi with the link on",
       "11811,11811,1",
       [](HWND d) { TypeInto(d, IDC_RES_XDPI, "100"); },
       {100, 39, 100, 39, 0, true},
       "3937,3937,1"},
      {"typed dpcm with the link off",
       "11811,11811,0",
       [](HWND d) { TypeInto(d, IDC_RES_XDPCM, "50"); },
       {127, 50, 300, 118, 0, true},
       "5000,11811,0"},
      {"the link set after typing joins the next change only",
       "11811,23622,0",
       [](HWND d) {
         // The axes start at 300 and 600 dpi; with the link on, the 200 typed for y must reach x
         // as well.
         SetLink(d, true);
         TypeInto(d, IDC_RES_YDPI, "200");
       },
       {200, 79, 200, 79, 0, true},
       "7874,7874,1"},
      {"an axis of 0 refuses OK",
       "11811,11811,0",
       [](HWND d) { TypeInto(d, IDC_RES_XDPI, "0"); },
       {0, 0, 300, 118, 0, false},
       nullptr},
      {"nothing stored: the empty preset, nothing shown", "", [](HWND) {}, {0, 0, 0, 0, 0, true}, "0,0,0"},
      {"negative values stored are none", "-11811,11811,0", [](HWND) {}, {0, 0, 0, 0, 0, true}, "0,0,0"},
  };
  for (const Case& c : cases) {
    g_fake = FakeSettings{};
    // The third number is the vertical resolution, 23622 or 600 dpi, the fourth the horizontal,
    // 11811 or 300 dpi. They differ so that swapped axes would show.
    g_fake.printers = {{"Laser", "7014,4958,23622,11811,1,2"}};
    g_fake.current = 0;
    if (*c.stored) g_fake.values["DlgResolution"] = c.stored;
    Shown shown{};
    WhenShown([&](HWND dlg) {
      c.steps(dlg);
      // Read before the closing key, while the controls still exist.
      shown = Fields(dlg);
      pm::test::PressKey(c.written ? VK_ENTER : VK_ESC);
    });
    EXPECT_EQ(RunResolutionDialog(owner), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(Str(shown), Str(c.shown)) << c.what;
    // Exactly one write after OK and none after Cancel, so a stray write to another key fails too.
    const std::vector<std::string> writes =
        c.written ? std::vector<std::string>{std::string("DlgResolution=") + c.written} : std::vector<std::string>{};
    EXPECT_EQ(g_fake.writes, writes) << c.what;
  }
}

TEST_F(ResolutionTest, OpensWithTheStoredValuesAndAsksTheCurrentPrinter) {
  g_fake.values["DlgResolution"] = "11811,11811,1";
  Shown shown{};
  bool linked = false;
  WhenShown([&](HWND dlg) {
    shown = Fields(dlg);
    linked = LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_RES_LINK, BM_QUERYCHECK, nullptr, nullptr)) != 0;
    ChooseByKeys(dlg, IDC_RES_PRESETS, RES_PRESET_PRINTER);  // no printer: both axes 0
    EXPECT_FALSE(Enabled(dlg, DID_OK));
    pm::test::PressKey(VK_ENTER);  // refused
    // Lets the dialog handle the Enter before the test looks whether it is still open.
    pm::test::RunUntilIdle();
    EXPECT_TRUE(WinIsWindow(hab, dlg));
    pm::test::PressKey(VK_ESC);
  });
  EXPECT_EQ(RunResolutionDialog(owner), ULONG(DID_CANCEL));
  // Stored values select no preset, not even the 300 dpi one they match: the selection is -1,
  // whereas typing selects the empty preset, 0.
  EXPECT_EQ(Str(shown), Str(Shown{300, 118, 300, 118, -1, true}));
  EXPECT_TRUE(linked);
  // front() needs at least one entry, so an empty list must end the test here.
  ASSERT_FALSE(g_fake.calls.empty());
  EXPECT_EQ(g_fake.calls.front(), "caps -1") << "the current printer, as the settings service names it";
  EXPECT_TRUE(g_fake.writes.empty());
}
