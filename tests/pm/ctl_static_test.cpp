// Static controls: text, handles, mnemonics, colours from presentation parameters, and group boxes
// that let clicks through to the controls they hold.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

// Adds nothing to the fixture but a suite name; each test still gets a fresh owner window and an
// empty log.
class StaticTest : public CtlTest {};

TEST_F(StaticTest, TextHandleAndDialogCode) {
  HWND s = Make(WC_STATIC, SS_TEXT | DT_CENTER | DT_VCENTER | DT_MNEMONIC, 10, 10, 100, 20, 1, nullptr, "~Size");
  EXPECT_EQ(Text(s), "~Size");
  WinSetWindowText(s, "~Width");
  EXPECT_EQ(Text(s), "~Width");
  EXPECT_EQ(Send(s, WM_QUERYDLGCODE), DLGC_STATIC);
  // Matching follows the current text and ignores case: w finds ~Width, while s from the replaced
  // ~Size no longer matches.
  EXPECT_TRUE(Send(s, WM_MATCHMNEMONIC, MPFROMSHORT('w')));
  EXPECT_FALSE(Send(s, WM_MATCHMNEMONIC, MPFROMSHORT('s')));
  HWND icon = Make(WC_STATIC, SS_ICON, 10, 40, 32, 32, 2);
  EXPECT_TRUE(Send(icon, SM_SETHANDLE, MPFROMLONG(0x1234)));
  EXPECT_EQ(WinSendMsg(icon, SM_QUERYHANDLE, nullptr, nullptr), MPFROMLONG(0x1234));
  EXPECT_TRUE(WinSetWindowULong(s, QWL_USER, 5400));  // a text holder's word is the application's
  EXPECT_EQ(WinQueryWindowULong(s, QWL_USER), 5400u);
}

TEST_F(StaticTest, RectanglesUseThePresentationColours) {
  HWND s = Make(WC_STATIC, SS_FGNDRECT, 10, 10, 40, 20, 1);
  ULONG rgb = 0x00336699;
  WinSetPresParam(s, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
  pm::test::RunUntilIdle();
  POINTL p{20, 10};
  WinMapWindowPoints(s, HWND_DESKTOP, &p, 1);
  EXPECT_EQ(pm::test::ReadPixel(p.x, p.y), 0x336699u);
  LONG index = CLR_RED;
  WinSetPresParam(s, PP_FOREGROUNDCOLORINDEX, sizeof index, &index);
  // With the RGB value gone, the index is the only foreground colour set on the window, so the
  // repaint has to show it.
  WinRemovePresParam(s, PP_FOREGROUNDCOLOR);
  pm::test::RunUntilIdle();
  EXPECT_EQ(pm::test::ReadPixel(p.x, p.y), 0xFF0000u);
}

TEST_F(StaticTest, GroupBoxLetsClicksThroughToItsControls) {
  // The box has to be made first: Make puts each new control at the bottom, so the button ends up
  // beneath it.
  HWND group = Make(WC_STATIC, SS_GROUPBOX, 10, 10, 200, 100, 1, nullptr, "Settings");
  HWND check = Make(WC_BUTTON, BS_AUTOCHECKBOX, 20, 20, 100, 20, 2, nullptr, "Inside");
  ASSERT_EQ(WinQueryWindow(owner, QW_TOP), group);  // the box lies above the button
  // In the owner this is (25, 30), a point inside both windows.
  ClickAt(check, 5, 10);
  EXPECT_EQ(Send(check, BM_QUERYCHECK), 1);
  EXPECT_EQ(Take(), (Log{"C 2 1"}));
}

}  // namespace
