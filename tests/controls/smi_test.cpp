// The tool bar: templates read into buttons, layout in rows, clicks and the radio group, the menu
// attribute messages, and the larger template and buttons of a wide screen.
#include <gtest/gtest.h>

#include <string>

#include "../pm/ctl_testutil.h"
#include "ks/smi.h"

namespace {

// Drives the tool bar through its messages and through simulated mouse input, on templates taken
// from the resources. MakeBar creates the bar under test and keeps it in the fixture, where the
// helpers and TearDown find it. What the bar sends to its owner ends up in a log, which the tests
// fetch with Take and compare as a whole, so the order of the messages is checked too. The
// wide-screen suite repeats the setup on a larger desktop.
constexpr ULONG kFull = 100, kText = 200, kMixed = 300, kWide = 400, kBarId = 60;

class SmiTest : public ctltest::CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    ASSERT_TRUE(RegisterToolbarClasses(hab));
    answer = [this](ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
      if (msg == WM_MENUSELECT) log.push_back("SEL " + std::to_string(SHORT1FROMMP(mp1)));
      if (msg == XMM_SMI_CLICK2) log.push_back("CLICK2 " + std::to_string(SHORT1FROMMP(mp1)));
      if (msg == WM_COMMAND) {
        // Extends the entry already logged for this same command, so the log must not be empty
        // here.
        log.back() += " " + std::to_string(LONGFROMMP(mp2));
        // The group is read while the command is being handled, which shows whether the check mark
        // had moved before the owner was told.
        if (bar) log.back() += " checked " + Checked();
      }
      return false;
    };
  }
  void TearDown() override {
    if (bar) WinDestroyWindow(bar);
    CtlTest::TearDown();
  }
  HWND MakeBar(ULONG templ, ULONG style = 0, LONG cx = 400, LONG cy = 60) {
    SMICDATA cd{0, USHORT(templ)};
    bar = Make(KS_SMI_CLASS, style, 0, 0, cx, cy, kBarId, &cd);
    // Drops whatever was logged during creation, so a test sees just the messages it causes
    // itself.
    Take();
    return bar;
  }
  ULONG Count() { return ULONG(Send(bar, XMM_SMI_QUERYCOUNT)); }
  USHORT Attr(USHORT id, USHORT mask = 0xFFFF) { return USHORT(Send(bar, MM_QUERYITEMATTR, MPFROMSHORT(id), MPFROMSHORT(mask))); }
  // Joins the ids without a separator: with a working radio group one id comes out, while two
  // checked buttons would give something like "301305".
  std::string Checked() {
    std::string s;
    for (HWND b = WinQueryWindow(bar, QW_TOP); b; b = WinQueryWindow(b, QW_NEXT))
      if (Attr(WinQueryWindowUShort(b, QWS_ID), MIA_CHECKED)) s += std::to_string(WinQueryWindowUShort(b, QWS_ID));
    return s;
  }
  void Click(USHORT id, int button = 1) {
    HWND b = WinWindowFromID(bar, id);
    SWP swp;
    WinQueryWindowPos(b, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    // The simulated mouse works in desktop coordinates, so the centre of the button has to be
    // mapped first.
    WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
    // Time moves on before each click, so that two in a row are not taken for a double click.
    pm::test::StepClock(1000);
    pm::test::Click(p.x, p.y, button);
    pm::test::RunUntilIdle();
  }
  HWND bar = 0;
};

TEST_F(SmiTest, TemplatesGiveOneButtonPerPicture) {
  struct Case { ULONG templ; std::vector<USHORT> ids; };
  std::vector<USHORT> full;
  for (USHORT i = 0; i < KS_SMI_MAX; ++i) full.push_back(USHORT(1001 + i));
  // Text items get no button, which is why 302 is absent from the mixed template. A template that
  // does not exist still gives a window, with no buttons in it.
  const Case cases[] = {{kFull, full}, {kText, {}}, {kMixed, {301, 303, 304, 305}}, {999, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    MakeBar(c.templ);
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(Count(), c.ids.size());
    std::vector<USHORT> ids;
    for (HWND b = WinQueryWindow(bar, QW_TOP); b; b = WinQueryWindow(b, QW_NEXT)) ids.push_back(WinQueryWindowUShort(b, QWS_ID));
    // The windows are listed in z-order, which need not be the order of the template.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
    WinDestroyWindow(bar);
    // TearDown destroys any bar that is still set, so the handle is cleared once its window is
    // gone.
    bar = 0;
  }
  // The record as read: pictures as bitmaps or, with 0x0100, as a pointer; "picture" names none.
  SMIRECORD rec{};
  ASSERT_EQ(LoadToolbarTemplate(0, 0, kMixed, &rec), 0u);
  ASSERT_EQ(rec.count, 4);
  EXPECT_EQ(rec.entries[0].attribute, MIA_CHECKED);
  EXPECT_NE(rec.entries[0].image, 0u);
  EXPECT_EQ(rec.entries[1].style & SMIS_POINTER, SMIS_POINTER);
  EXPECT_NE(rec.entries[1].image, 0u);
  // An entry without a picture keeps its place in the record and is counted like the others.
  EXPECT_EQ(rec.entries[2].image, 0u);
  EXPECT_EQ(rec.entries[3].index, 3);
  // The images belong to the caller once the record has been loaded.
  FreeToolbarImages(&rec);
  EXPECT_NE(LoadToolbarTemplate(0, 0, 999, &rec), 0u);
  EXPECT_EQ(rec.count, 0);
}

TEST_F(SmiTest, ButtonsWrapIntoRowsFromTheTopLeft) {
  MakeBar(kFull, 0, 400, 100);
  ULONG size[2] = {};
  Send(bar, XMM_SMI_QUERYSIZE, MPFROMP(size));
  EXPECT_EQ(size[0], 26u);  // a screen of 640: small buttons
  EXPECT_EQ(size[1], 20u);
  struct Case { LONG cx; LONG perRow; };
  // Buttons are 26 wide and 28 apart after a margin of 2. In 400 pixels 14 fit, since 2 + 14 x 28
  // = 394; in 120 pixels 4 fit, since 2 + 4 x 28 = 114. A bar of 10 is too narrow for even one and
  // still gets one per row.
  for (Case c : {Case{400, 14}, Case{120, 4}, Case{10, 1}}) {
    SCOPED_TRACE(c.cx);
    WinSetWindowPos(bar, 0, 0, 0, c.cx, 100, SWP_SIZE);
    pm::test::RunUntilIdle();
    // Checks both sides of the first row break and a button far down the list.
    for (LONG i : {LONG(0), c.perRow - 1, c.perRow, LONG(39)}) {
      SWP swp;
      WinQueryWindowPos(WinWindowFromID(bar, USHORT(1001 + i)), &swp);
      EXPECT_EQ(swp.x, 2 + (i % c.perRow) * 28) << i;
      // The origin is at the bottom left, so rows count down from the top edge. With one button
      // per row, number 39 lies at 100 - 22 - 858 = -780, below the bar, and is still not hidden.
      EXPECT_EQ(swp.y, 100 - 20 - 2 - (i / c.perRow) * 22) << i;
      EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(bar, USHORT(1001 + i))));
    }
  }
  // The new size moves the buttons during the send itself; no idle run is needed before they are
  // queried.
  Send(bar, XMM_SMI_SETSIZE, MPFROM2SHORT(30, 24));
  SWP swp;
  WinQueryWindowPos(WinWindowFromID(bar, 1001), &swp);
  EXPECT_EQ(swp.cx, 30);
  EXPECT_EQ(swp.y, 100 - 24 - 2);
}

TEST_F(SmiTest, ClicksAndTheRadioGroup) {
  MakeBar(kMixed, SMS_RADIO);
  // The owner's command comes after the group is checked.
  Click(305);
  // 65535 reports that nothing is selected any more. 65538 is 0x10002: the low word 2 names a menu
  // as the source, the high word 1 says that the mouse was used.
  EXPECT_EQ(Take(), (ctltest::Log{"SEL 305", "SEL 65535", "CMD 305 2 65538 checked 305"}));
  // The second button sends its own message in place of a command and leaves the radio group
  // alone.
  Click(303, 2);
  EXPECT_EQ(Take(), (ctltest::Log{"SEL 303", "SEL 65535", "CLICK2 303"}));
  EXPECT_EQ(Checked(), "305");
  // A disabled button beeps at the press and at the release, and sends nothing.
  pm::test::ClearAlarms();
  Click(304);
  EXPECT_EQ(Take(), ctltest::Log{});
  EXPECT_EQ(pm::test::Alarms(), (std::vector<ULONG>{WA_NOTE}));
  // Pressed, dragged off and released outside: released, no command.
  HWND b = WinWindowFromID(bar, 301);
  POINTL p{5, 5};
  WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
  pm::test::StepClock(1000);
  pm::test::MouseMove(p.x, p.y);
  pm::test::MouseDown(1);
  // The button is only 26 by 20, so this point is well outside it.
  pm::test::MouseMove(p.x + 300, p.y + 200);
  pm::test::MouseUp(1);
  EXPECT_EQ(Take(), (ctltest::Log{"SEL 301", "SEL 65535"}));
  EXPECT_EQ(Attr(301, MIA_HILITED), 0);
}

TEST_F(SmiTest, AttributesAnsweredLikeAMenu) {
  MakeBar(kMixed);
  EXPECT_EQ(Attr(301), MIA_CHECKED);
  EXPECT_EQ(Attr(301, MIA_DISABLED), 0);
  EXPECT_EQ(Attr(304, MIA_DISABLED), MIA_DISABLED);
  EXPECT_EQ(Attr(300), 0);  // a text item has no button
  // The mask names both attributes but the value sets only one, so the button is disabled and its
  // check mark is cleared in one message.
  EXPECT_EQ(Send(bar, MM_SETITEMATTR, MPFROM2SHORT(305, TRUE), MPFROM2SHORT(MIA_DISABLED | MIA_CHECKED, MIA_DISABLED)), 1);
  EXPECT_EQ(Attr(305), MIA_DISABLED);
  EXPECT_EQ(Send(bar, MM_SETITEMATTR, MPFROM2SHORT(999, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)), 0);
  // The same enabling routine works on a menu and the bar.
  EXPECT_TRUE(WinEnableMenuItem(bar, 305, TRUE));
  EXPECT_TRUE(WinIsMenuItemEnabled(bar, 305));
  // Synchronised with a menu: items found give their attributes, missing ones disable.
  HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  MENUITEM mi{MIT_END, MIS_TEXT, MIA_CHECKED, 303, 0, 0};
  WinSendMsg(menu, MM_INSERTITEM, &mi, MPFROMP("Copy"));
  mi = MENUITEM{MIT_END, MIS_TEXT, 0, 305, 0, 0};
  WinSendMsg(menu, MM_INSERTITEM, &mi, MPFROMP("Save"));
  Send(bar, XMM_SMI_SYNCMENU, MPFROMHWND(menu));
  EXPECT_EQ(Attr(303), MIA_CHECKED);
  EXPECT_EQ(Attr(305), 0);
  // This button was checked by its template. Since the menu lacks its id, it loses the check mark
  // as well as being disabled.
  EXPECT_EQ(Attr(301), MIA_DISABLED);
  WinDestroyWindow(menu);
  // Without a menu no id can be found, so every button is disabled.
  Send(bar, XMM_SMI_SYNCMENU);
  for (USHORT id : {301, 303, 304, 305}) EXPECT_EQ(Attr(id, MIA_DISABLED), MIA_DISABLED) << id;
  // A rebuild resets the attributes to the template's.
  Send(bar, XMM_SMI_LOAD, MPFROMLONG(kMixed), nullptr);
  EXPECT_EQ(Attr(305), 0);
  EXPECT_EQ(Attr(301), MIA_CHECKED);
}

TEST_F(SmiTest, PressedAndCheckedButtonsLookSunken) {
  MakeBar(kMixed);
  HWND b = WinWindowFromID(bar, 305);
  // Takes button coordinates counted from the bottom left, so (1, cy - 2) is the top left corner
  // just inside the frame.
  auto px = [&](LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
    return pm::test::ReadPixel(p.x, p.y);
  };
  SWP swp;
  WinQueryWindowPos(b, &swp);
  const uint32_t light = 0xFFFFFF, dark = 0x808080;
  EXPECT_EQ(px(1, swp.cy - 2), light);  // raised: lit at the top left
  EXPECT_EQ(px(0, 5), dark);            // the frame
  EXPECT_EQ(px(0, 0), 0xCCCCCCu);       // its corners in the face colour
  Send(bar, MM_SETITEMATTR, MPFROM2SHORT(305, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  // The message only changes the attribute; the pixels are read after the repaint has run.
  pm::test::RunUntilIdle();
  EXPECT_EQ(px(1, swp.cy - 2), dark);
  EXPECT_EQ(px(4, 4), light);  // a checked face is light
}

class SmiWideTest : public SmiTest {
 protected:
  // The screen size is chosen when the suite starts, so tests for a wide screen need a suite of
  // their own.
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:1024x768x24")); }
};

TEST_F(SmiWideTest, WideScreenTakesTheNextTemplateAndLargeButtons) {
  MakeBar(kWide, SMS_LARGEIMAGES);
  EXPECT_EQ(Count(), 2u);
  EXPECT_NE(WinWindowFromID(bar, 411), 0u);
  ULONG size[2] = {};
  Send(bar, XMM_SMI_QUERYSIZE, MPFROMP(size));
  EXPECT_EQ(size[0], 36u);
  EXPECT_EQ(size[1], 28u);
  // MakeBar overwrites the handle, so the first bar has to be destroyed before the second is made.
  WinDestroyWindow(bar);
  MakeBar(kWide);  // without the style: the template itself
  EXPECT_EQ(Count(), 1u);
}

}  // namespace
