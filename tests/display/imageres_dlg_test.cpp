// The image resolution dialog: it opens on the image's own resolution (only the link comes from
// "DlgResolution"), follows the shared rules of the resolution dialogs, shows the image's size in
// the chosen unit, refuses OK for an axis of 0, and on OK sets the image's resolution, marks the
// document changed and writes "DlgResolution" and the size unit of "Units"; Cancel changes nothing.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

// StateSpy passes every message on to this procedure, so it must belong to the document now open;
// the loop sets it again for each case.
PFNWP g_docBase = nullptr;
std::vector<LONG> g_states;
MRESULT EXPENTRY StateSpy(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_SETSTATE) g_states.push_back(LONG(LONGFROMMP(mp1)));
  return g_docBase(h, msg, mp1, mp2);
}

using ImageResDlgTest = OpDialogTest;

TEST_F(ImageResDlgTest, OpensOnTheImageAndSetsItOnOk) {
  // The dpi values are the pixels per metre times 0.0254, rounded: 3780 gives 96.012, shown as 96,
  // and 300 dpi goes back as 11811. The sizes follow: 400 pixels at 3780 per metre are 10.58 cm,
  // and at 300 dpi 1.33 inches.
  struct Case {
    const char* what;
    LONG xres, yres;
    const char* stored;
    const char* units;
    std::function<void(HWND)> steps;
    LONG xDpi, yDpi;
    std::string width, height;
    bool ok;
    const char* written;  // nullptr: cancelled
    const char* unitsWritten;
  } cases[] = {
      {"the image's own, not the key's", 3780, 7560, "11811,11811,0", "0,1", [](HWND) {}, 96, 192,
       Dec("10", "58"), Dec("2", "65"), true, "3780,7560,0", "0,1"},
      {"the link from the key joins the axes, as the shared rules do", 3780, 7560, "0,0,1", "0,1", [](HWND) {}, 96, 96,
       Dec("10", "58"), Dec("5", "29"), true, "3780,3780,1", "0,1"},
      {"300 dpi linked, in inches", 3780, 3780, "0,0,1", "1,0",
       [](HWND d) { TypeInto(d, IDC_RES_XDPI, "300"); }, 300, 300, Dec("1", "33"), Dec("0", "66"), true,
       "11811,11811,1", "1,0"},
      {"pixels chosen", 3780, 3780, "", "0,0", [](HWND d) { Choose(d, IDC_IRES_SIZEUNIT, 2); }, 96, 96, "400", "200",
       true, "3780,3780,0", "2,0"},
      {"no resolution: sizes 0, OK off", 0, 0, "", "0,0", [](HWND) {}, 0, 0, Dec("0", "00"), Dec("0", "00"), false,
       nullptr, nullptr},
      {"Cancel", 3780, 3780, "", "0,0", [](HWND d) { TypeInto(d, IDC_RES_XDPI, "150"); }, 150, 96, Dec("6", "77"),
       Dec("5", "29"), true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 400, 200);
    image->xResolution = c.xres;
    image->yResolution = c.yres;
    OpenDocument(std::move(image));
    g_docBase = WinSubclassWindow(doc, StateSpy);
    g_states.clear();
    Set("DlgResolution", c.stored);
    Set("Units", c.units);
    // No case expects -1, so a step that never ran shows up as a mismatch.
    LONG xDpi = -1, yDpi = -1;
    std::string width, height;
    bool ok = false;
    // Queued before Run, because WinDlgBox returns only after the dialog has closed. The controls
    // are read inside the step while they still exist, so Close has to come last.
    When(IDD_RESOLUTION, [&](HWND d) {
      c.steps(d);
      xDpi = Value(d, IDC_RES_XDPI);
      yDpi = Value(d, IDC_RES_YDPI);
      width = Text(d, IDC_IRES_WIDTH);
      height = Text(d, IDC_IRES_HEIGHT);
      ok = Live(d, DID_OK);
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(ImageResolutionDlgProc, IDD_RESOLUTION), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(xDpi, c.xDpi) << c.what;
    EXPECT_EQ(yDpi, c.yDpi) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(Key("DlgResolution"), c.written ? c.written : c.stored) << c.what;
    EXPECT_EQ(Key("Units"), c.unitsWritten ? c.unitsWritten : c.units) << c.what;
    const TovImage* now = State().image;
    if (c.written) {
      // The image does not hold the link flag, so it is taken from the expected string: for
      // "3780,3780,1" the part after the last comma is "1". What this really compares is the two
      // resolutions.
      EXPECT_EQ(std::to_string(now->xResolution) + "," + std::to_string(now->yResolution) + "," +
                    std::string(c.written).substr(std::string(c.written).rfind(',') + 1),
                c.written)
          << c.what;
      // Exactly one state message may arrive; a second one, even with the same state, fails the
      // case.
      EXPECT_EQ(g_states, std::vector<LONG>{DOCSTATE_MODIFIED}) << c.what;
    } else {
      EXPECT_EQ(now->xResolution, c.xres) << c.what;
      EXPECT_TRUE(g_states.empty()) << c.what;
    }
    WinDestroyWindow(g_lastFrame);
  }
}

}  // namespace
