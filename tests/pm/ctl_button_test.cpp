// Buttons: what clicks, keys and the BM_ messages change and tell the owner, radio groups, and
// what a user button is asked to paint.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

// Log entries read "C id code" for a control notice and "CMD id source" for a command. "HELP id"
// and "SYS id" stand for the other two command kinds.
class ButtonTest : public CtlTest {};

TEST_F(ButtonTest, PushButtonPostsCommandAndNoControlNotice) {
  HWND b = Make(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 80, 24, 5, nullptr, "~Go");
  ClickAt(b, 40, 12);
  EXPECT_EQ(Take(), (Log{"CMD 5 1"}));  // CMDSRC_PUSHBUTTON
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  // Space works it from the keyboard; the command is posted, so it comes once the queue runs.
  Key(VK_SPACE, ' ');
  EXPECT_EQ(Take(), (Log{"CMD 5 1"}));
  WinSendMsg(b, BM_CLICK, nullptr, nullptr);
  // TakeNow reads the log without running the queue and Take runs it first. The pair shows that
  // the command was posted during BM_CLICK and not sent.
  EXPECT_TRUE(TakeNow().empty());
  EXPECT_EQ(Take(), (Log{"CMD 5 1"}));
}

TEST_F(ButtonTest, HelpAndSystemCommandButtonsSendTheirMessages) {
  HWND help = Make(WC_BUTTON, BS_PUSHBUTTON | BS_HELP, 10, 10, 80, 24, 6);
  // The id 0x8004 is logged as 32772. The style alone decides which message a click produces, and
  // neither button sends an ordinary command.
  HWND sys = Make(WC_BUTTON, BS_PUSHBUTTON | BS_SYSCOMMAND, 10, 40, 80, 24, 0x8004);
  WinSendMsg(help, BM_CLICK, nullptr, nullptr);
  WinSendMsg(sys, BM_CLICK, nullptr, nullptr);
  EXPECT_EQ(Take(), (Log{"HELP 6", "SYS 32772"}));
}

TEST_F(ButtonTest, ReleasingOutsideTheButtonIsNoClick) {
  HWND b = Make(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 80, 24, 5);
  // The first point is relative to the button and is mapped to the desktop below. The second is
  // used as it stands, in desktop coordinates, and lies off the button.
  POINTL in{20, 10}, out{200, 200};
  WinMapWindowPoints(b, HWND_DESKTOP, &in, 1);
  pm::test::MouseMove(in.x, in.y);
  pm::test::MouseDown(1);
  // The queue is run after each mouse step so that the highlight queried next reflects that step
  // and not an earlier one.
  pm::test::RunUntilIdle();
  EXPECT_TRUE(Send(b, BM_QUERYHILITE));
  pm::test::MouseMove(out.x, out.y);
  pm::test::RunUntilIdle();
  // The button still follows the pointer after it has left: the highlight goes out while the mouse
  // button is down, and the release then produces no command.
  EXPECT_FALSE(Send(b, BM_QUERYHILITE));
  pm::test::MouseUp(1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ButtonTest, NoPointerFocusKeepsTheFocusWhereItWas) {
  HWND other = Make(WC_BUTTON, BS_PUSHBUTTON, 10, 40, 80, 24, 7);
  HWND b = Make(WC_BUTTON, BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 10, 10, 80, 24, 5);
  Focus(other);
  ClickAt(b, 40, 12);
  // The click still works the button although the focus stays on the other one.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);
  EXPECT_EQ(Take(), (Log{"CMD 5 1"}));
}

TEST_F(ButtonTest, CheckBoxesToggleOnClickAndNotSetFromCode) {
  HWND auto2 = Make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 10, 120, 20, 11);
  HWND manual = Make(WC_BUTTON, BS_CHECKBOX, 10, 40, 120, 20, 12);
  ClickAt(auto2, 5, 10);
  EXPECT_EQ(Take(), (Log{"C 11 1"}));
  EXPECT_EQ(Send(auto2, BM_QUERYCHECK), 1);
  // The second press toggles as well, so the box goes from 1 back to 0 and sends a notice of each
  // kind.
  ClickAt(auto2, 5, 10, true);  // the second press of a double click
  EXPECT_EQ(Send(auto2, BM_QUERYCHECK), 0);
  EXPECT_EQ(Take(), (Log{"C 11 1", "C 11 2"}));  // BN_CLICKED, then BN_DBLCLICKED
  // A plain check box only reports; its owner decides.
  ClickAt(manual, 5, 10);
  EXPECT_EQ(Take(), (Log{"C 12 1"}));
  EXPECT_EQ(Send(manual, BM_QUERYCHECK), 0);
  // Setting from code answers the previous state and tells nobody.
  EXPECT_EQ(Send(manual, BM_SETCHECK, MPFROMSHORT(1)), 0);
  EXPECT_EQ(Send(manual, BM_SETCHECK, MPFROMSHORT(1)), 1);
  EXPECT_EQ(Send(manual, BM_QUERYCHECK), 1);
  EXPECT_TRUE(Take().empty());
  // Space on a focused check box is a click.
  Focus(auto2);
  Key(VK_SPACE, ' ');
  // The double click left the box at 0, so one press of Space brings it to 1.
  EXPECT_EQ(Send(auto2, BM_QUERYCHECK), 1);
  EXPECT_EQ(Take(), (Log{"C 11 1"}));
}

TEST_F(ButtonTest, ThreeStateCyclesAndClampsItsStates) {
  HWND b = Make(WC_BUTTON, BS_AUTO3STATE, 10, 10, 120, 20, 13);
  HWND two = Make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 40, 120, 20, 14);
  std::vector<LONG> seen;
  for (int i = 0; i < 4; ++i) {
    WinSendMsg(b, BM_CLICK, nullptr, nullptr);
    seen.push_back(Send(b, BM_QUERYCHECK));
  }
  // Each click moves one state on and wraps after 2. The fourth click shows the cycle starting
  // again at 1.
  EXPECT_EQ(seen, (std::vector<LONG>{1, 2, 0, 1}));
  Send(b, BM_SETCHECK, MPFROMSHORT(2));
  EXPECT_EQ(Send(b, BM_QUERYCHECK), 2);
  // A two-state box has no state 2, so the value is held to 1 and not refused.
  Send(two, BM_SETCHECK, MPFROMSHORT(2));
  EXPECT_EQ(Send(two, BM_QUERYCHECK), 1);
}

TEST_F(ButtonTest, AutoRadioButtonsKeepOneCheckedPerGroup) {
  // WS_GROUP opens a group that runs to the next button with that style, so a, b and c belong
  // together and the fourth button starts its own.
  HWND a = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 100, 20, 21);
  HWND b = Make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 80, 100, 20, 22);
  HWND c = Make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 60, 100, 20, 23);
  HWND other = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 10, 30, 100, 20, 24);
  Send(other, BM_SETCHECK, MPFROMSHORT(1));
  // Any member can be asked for the group's checked index, counted from 0 at the group's first
  // button, and -1 means none. The fourth button is checked already, yet it does not count here.
  EXPECT_EQ(Send(a, BM_QUERYCHECKINDEX), -1);
  ClickAt(b, 5, 10);
  EXPECT_EQ(Take(), (Log{"C 22 1"}));
  EXPECT_EQ(Send(a, BM_QUERYCHECKINDEX), 1);
  // Checking one from code unchecks the others of its group, silently, and leaves other groups.
  Send(c, BM_SETCHECK, MPFROMSHORT(1));
  EXPECT_EQ(Send(b, BM_QUERYCHECK), 0);
  EXPECT_EQ(Send(c, BM_QUERYCHECKINDEX), 2);
  EXPECT_EQ(Send(other, BM_QUERYCHECK), 1);
  EXPECT_TRUE(Take().empty());
  // Clicking the checked one again keeps it checked and still reports the click.
  ClickAt(c, 5, 10);
  EXPECT_EQ(Send(c, BM_QUERYCHECK), 1);
  EXPECT_EQ(Take(), (Log{"C 23 1"}));
}

TEST_F(ButtonTest, DialogCodesAndDefaultStyle) {
  HWND push = Make(WC_BUTTON, BS_PUSHBUTTON, 0, 0, 50, 20, 1);
  HWND def = Make(WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT, 0, 30, 50, 20, 2);
  HWND check = Make(WC_BUTTON, BS_CHECKBOX, 0, 60, 50, 20, 3);
  HWND radio = Make(WC_BUTTON, BS_RADIOBUTTON, 0, 90, 50, 20, 4);
  EXPECT_EQ(Send(push, WM_QUERYDLGCODE), DLGC_BUTTON | DLGC_PUSHBUTTON);
  // The default flag in the dialog code comes on top of the push button flag and goes with the
  // BS_DEFAULT style.
  EXPECT_EQ(Send(def, WM_QUERYDLGCODE), DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT);
  EXPECT_EQ(Send(check, WM_QUERYDLGCODE), DLGC_BUTTON | DLGC_CHECKBOX);
  EXPECT_EQ(Send(radio, WM_QUERYDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
  // The default state is kept in the window style itself, so the message sets or clears BS_DEFAULT
  // there. Setting it on one button does not clear it on another; the test does both by hand.
  Send(push, BM_SETDEFAULT, MPFROMSHORT(TRUE));
  Send(def, BM_SETDEFAULT, MPFROMSHORT(FALSE));
  EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
  EXPECT_FALSE(WinQueryWindowULong(def, QWL_STYLE) & BS_DEFAULT);
}

TEST_F(ButtonTest, MnemonicsMatchWithoutRegardToCase) {
  // The tilde marks the letter after it as the mnemonic. Only O matches here, and the same text
  // without a tilde has no mnemonic at all.
  HWND b = Make(WC_BUTTON, BS_PUSHBUTTON, 0, 0, 50, 20, 1, nullptr, "~Open");
  HWND plain = Make(WC_BUTTON, BS_PUSHBUTTON, 0, 30, 50, 20, 2, nullptr, "Open");
  EXPECT_TRUE(Send(b, WM_MATCHMNEMONIC, MPFROMSHORT('o')));
  EXPECT_TRUE(Send(b, WM_MATCHMNEMONIC, MPFROMSHORT('O')));
  EXPECT_FALSE(Send(b, WM_MATCHMNEMONIC, MPFROMSHORT('p')));
  EXPECT_FALSE(Send(plain, WM_MATCHMNEMONIC, MPFROMSHORT('o')));
}

TEST_F(ButtonTest, UserButtonIsAskedToPaintEachStateChange) {
  std::vector<std::pair<ULONG, ULONG>> paints;  // state, old state
  // Installed before the button is created so that its first paint is caught too. The data
  // parameter is a USERBUTTON only for BN_PAINT, so other codes are left before the cast.
  onControl = [&](USHORT, USHORT code, MPARAM mp2) {
    if (code != BN_PAINT) return;
    const auto* ub = static_cast<const USERBUTTON*>(mp2);
    EXPECT_NE(ub->hps, 0u);
    paints.emplace_back(ub->fsState, ub->fsStateOld);
  };
  HWND b = Make(WC_BUTTON, BS_USERBUTTON | BS_NOPOINTERFOCUS, 10, 10, 60, 20, 2);
  pm::test::RunUntilIdle();
  ASSERT_FALSE(paints.empty());
  // Drops the paints caused by creation, so that index 0 below is the first highlight change.
  paints.clear();
  Send(b, BM_SETHILITE, MPFROMSHORT(TRUE));
  Send(b, BM_SETHILITE, MPFROMSHORT(FALSE));
  WinEnableWindow(b, FALSE);
  pm::test::RunUntilIdle();
  ASSERT_GE(paints.size(), 3u);
  // Switching the highlight on and off gives two separate paints, each with the old state beside
  // the new one, although no queue run lies between the two messages.
  EXPECT_EQ(paints[0], (std::pair<ULONG, ULONG>{BDS_HILITED, 0}));
  EXPECT_EQ(paints[1], (std::pair<ULONG, ULONG>{0, BDS_HILITED}));
  // Only the last paint is checked for the disabled state, since the number of paints after the
  // first two is not fixed.
  EXPECT_EQ(paints.back().first, ULONG(BDS_DISABLED));
  // A user button is a push button: a click is a command.
  WinEnableWindow(b, TRUE);
  Take();
  ClickAt(b, 10, 10);
  Log got = Take();
  // "C 2 3" is the paint notice, BN_PAINT. A click can cause a varying number of them, so they are
  // removed before the comparison.
  got.erase(std::remove(got.begin(), got.end(), "C 2 3"), got.end());
  EXPECT_EQ(got, (Log{"CMD 2 1"}));
}

TEST_F(ButtonTest, UserWordIsTheApplications) {
  HWND b = Make(WC_BUTTON, BS_PUSHBUTTON, 0, 0, 50, 20, 1);
  EXPECT_TRUE(WinSetWindowULong(b, QWL_USER, 0xdeadbeef));
  WinSendMsg(b, BM_CLICK, nullptr, nullptr);
  Send(b, BM_SETHILITE, MPFROMSHORT(TRUE));
  // The button's own highlight and click handling must leave this word alone, because it belongs
  // to the application.
  EXPECT_EQ(WinQueryWindowULong(b, QWL_USER), 0xdeadbeefu);
  EXPECT_EQ(Take(), (Log{"CMD 1 1"}));
}

}  // namespace
