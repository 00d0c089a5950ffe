// Activation and focus, and their order of notices.
#include "win_testutil.h"

using namespace wintest;

namespace {

// Moves focus and activation between two top-level windows with one child each and checks which
// notices go out, to whom and in what order. SetUp limits the four records to three messages, so
// the log that Take() returns and empties holds nothing else. That log has names only; where gain
// and loss must be told apart, a test reads the parameters through hooks.
class FocusTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    for (Rec* r : {&f1, &c1, &f2, &c2}) r->watch = {WM_ACTIVATE, WM_SETFOCUS, WM_FOCUSCHANGE};
    h1 = Make(f1, HWND_DESKTOP, 0, 0, 100, 100);
    hc1 = Make(c1, h1, 10, 10, 50, 50);
    h2 = Make(f2, HWND_DESKTOP, 200, 0, 100, 100);
    hc2 = Make(c2, h2, 10, 10, 50, 50);
  }
  void TearDown() override {
    WinDestroyWindow(h1);
    WinDestroyWindow(h2);
    WinTest::TearDown();
  }
  Rec f1{"f1"}, c1{"c1"}, f2{"f2"}, c2{"c2"};
  HWND h1 = 0, hc1 = 0, h2 = 0, hc2 = 0;
};

TEST_F(FocusTest, FocusMovingBetweenTopLevelWindowsDeactivatesThenActivates) {
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, hc1));
  EXPECT_EQ(Take(), (Log{"c1:FOCUSCHANGE", "f1:FOCUSCHANGE", "f1:ACTIVATE", "c1:SETFOCUS"}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hc1);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), h1);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), h1);  // activation brings it to the top

  // Eight notices: c1 and f1 lose first, then c2 and f2 gain, each side in the order seen above.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, hc2));
  // WM_FOCUSCHANGE travels up to the parent by default.
  EXPECT_EQ(Take(), (Log{"c1:FOCUSCHANGE", "f1:FOCUSCHANGE", "f1:ACTIVATE", "c1:SETFOCUS", "c2:FOCUSCHANGE",
                         "f2:FOCUSCHANGE", "f2:ACTIVATE", "c2:SETFOCUS"}));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), h2);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), h2);

  // Within one top-level window there is no activation.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, h2));
  // The first f2:FOCUSCHANGE is c2's loss passed up to its parent; the second is f2's own gain.
  EXPECT_EQ(Take(), (Log{"c2:FOCUSCHANGE", "f2:FOCUSCHANGE", "c2:SETFOCUS", "f2:FOCUSCHANGE", "f2:SETFOCUS"}));
}

TEST_F(FocusTest, ActivationCarriesTheParametersAndRestoresTheFocus) {
  std::vector<std::pair<ULONG, HWND>> seen;
  c2.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    if (msg == WM_SETFOCUS) seen.emplace_back(SHORT1FROMMP(mp2), HWNDFROMMP(mp1));
    return false;
  };
  f1.hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    if (msg == WM_ACTIVATE) seen.emplace_back(SHORT1FROMMP(mp1), HWNDFROMMP(mp2));
    return false;
  };
  WinSetFocus(HWND_DESKTOP, hc2);
  WinSetActiveWindow(HWND_DESKTOP, h1);  // no focus saved there: the window itself
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h1);
  WinSetActiveWindow(HWND_DESKTOP, h2);  // back to where the focus was
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hc2);
  // c2 gains from nobody, then loses to h1; f1 is activated and later deactivated; c2 gains from
  // h1. WM_ACTIVATE names f1's own window, so h1 stands in both of its entries.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], (std::pair<ULONG, HWND>{TRUE, 0}));
  EXPECT_EQ(seen[1], (std::pair<ULONG, HWND>{FALSE, h1}));
  EXPECT_EQ(seen[2], (std::pair<ULONG, HWND>{TRUE, h1}));
  EXPECT_EQ(seen[3], (std::pair<ULONG, HWND>{FALSE, h1}));
  EXPECT_EQ(seen[4], (std::pair<ULONG, HWND>{TRUE, h1}));
  // Both hooks refer to the local seen, and TearDown still destroys their windows after it is
  // gone.
  c2.hook = f1.hook = nullptr;
}

TEST_F(FocusTest, DestroyingOrHidingTheFocusMovesIt) {
  WinSetFocus(HWND_DESKTOP, hc1);
  WinDestroyWindow(hc1);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h1);
  WinShowWindow(h1, FALSE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), h2);
  // h1 is left but hidden, so nothing can become active.
  WinDestroyWindow(h2);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, hc2));  // gone
}

}  // namespace
