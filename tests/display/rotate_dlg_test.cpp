// The rotate dialog: the stored angle shown with its direction, the quick angles, OK only for a
// turn, the arrow, and "DlgRotate" written on OK with the direction folded in.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

using RotateDlgTest = OpDialogTest;

// The key holds the angle counter-clockwise, then 1 for left or 0 for right. A right turn is shown
// as 360 less the stored angle, so "90,0" shows 270, and 45 typed to the right is written as
// "315,0".
TEST_F(RotateDlgTest, StoredAngleQuickAnglesAndTheFoldedDirection) {
  struct Case {
    const char* what;
    const char* stored;
    std::function<void(HWND)> steps;
    LONG shown;
    // Half a turn ends the same either way, so 180 expects both directions disabled, yet the
    // stored one is kept.
    bool right, directionsLive, ok;
    // The arrow uses the counter-clockwise angle, as the key does: 45 to the right points to 315.
    LONG arrow;
    const char* written;  // after Enter, or nullptr: Esc, and the key stays as it was
  } cases[] = {
      {"clockwise 90 shows 270", "90,0", [](HWND) {}, 270, true, true, true, 90, "90,0"},
      {"45 counter-clockwise typed", "90,0",
       [](HWND d) {
         ClickOn(d, IDC_ROT_LEFT);
         TypeInto(d, IDC_ROT_ANGLE, "45");
       },
       45, false, true, true, 45, "45,1"},
      {"45 clockwise typed", "", [](HWND d) { TypeInto(d, IDC_ROT_ANGLE, "45"); }, 45, true, true, true, 315, "315,0"},
      {"nothing stored: no turn, OK off", "", [](HWND) {}, 0, true, true, false, 0, nullptr},
      {"a hand-edited angle turns modulo 360", "-90,1", [](HWND) {}, 270, false, true, true, 270, "270,1"},
      {"90 chosen", "30,1", [](HWND d) { ClickOn(d, IDC_ROT_90); }, 90, false, true, true, 90, "90,1"},
      {"180 disables the directions", "30,0", [](HWND d) { ClickOn(d, IDC_ROT_180); }, 180, true, false, true, 180,
       "180,0"},
      {"Cancel keeps the key", "30,1", [](HWND d) { TypeInto(d, IDC_ROT_ANGLE, "77"); }, 77, false, true, true, 77,
       nullptr},
  };
  // One document serves all cases, as the expected values depend on the key and the steps, not on
  // the image.
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 20, 10));
  for (const Case& c : cases) {
    Set("DlgRotate", c.stored);
    // No case expects -1, so a dialog that never ran its steps fails the checks below.
    LONG shown = -1, arrow = -1;
    bool right = false, live = false, ok = false, spinFollowsFree = false;
    When(IDD_ROTATE, [&](HWND d) {
      c.steps(d);
      shown = Value(d, IDC_ROT_ANGLE);
      right = On(d, IDC_ROT_RIGHT);
      live = Live(d, IDC_ROT_LEFT) && Live(d, IDC_ROT_RIGHT);
      // The angle field must be enabled exactly when the free choice is on, whichever way the case
      // got there.
      spinFollowsFree = Live(d, IDC_ROT_ANGLE) == On(d, IDC_ROT_FREE);
      ok = Live(d, DID_OK);
      // The arrow is read before Close, so it reflects the steps and not the outcome; the
      // cancelled 77 shows there too.
      arrow = Preview(IDC_ROT_PREVIEW, PREV_ANGLE);
      EXPECT_EQ(Preview(IDC_ROT_PREVIEW, PREV_FLAGS), PREVF_ARROW) << c.what;
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(RotateDlgProc, IDD_ROTATE), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(right, c.right) << c.what;
    EXPECT_EQ(live, c.directionsLive) << c.what;
    EXPECT_TRUE(spinFollowsFree) << c.what;
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(arrow, c.arrow) << c.what;
    EXPECT_EQ(Key("DlgRotate"), c.written ? c.written : c.stored) << c.what;
  }
}

}  // namespace
