// Message boxes: the result of every button of every button set by keyboard and by mouse, the
// default button, Esc, the box's window id, the help button and the alarm.
#include <string>
#include <vector>

#include "dlg_testutil.h"

using namespace dlgtest;

namespace {

struct ButtonSet {
  ULONG style;
  std::vector<ULONG> results;  // left to right
};

const ButtonSet kSets[] = {
    {MB_OK, {MBID_OK}},
    {MB_OKCANCEL, {MBID_OK, MBID_CANCEL}},
    {MB_RETRYCANCEL, {MBID_RETRY, MBID_CANCEL}},
    {MB_ABORTRETRYIGNORE, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}},
    {MB_YESNO, {MBID_YES, MBID_NO}},
    {MB_YESNOCANCEL, {MBID_YES, MBID_NO, MBID_CANCEL}},
    {MB_ENTER, {MBID_ENTER}},
};

using MsgBoxTest = ModalDlgTest;

}  // namespace

TEST_F(MsgBoxTest, EveryButtonByKeyboard) {
  for (const ButtonSet& set : kSets) {
    for (size_t k = 0; k < set.results.size(); ++k) {
      // Arrows move along the row from the default (first) button; Enter presses the focused one.
      for (size_t i = 0; i < k; ++i) pm::test::PressKey(VK_RIGHT);
      pm::test::PressKey(VK_ENTER);
      EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Text", "Caption", 1, set.style), set.results[k])
          << "style " << set.style << " button " << k;
      pm::test::RunUntilIdle();
    }
  }
}

TEST_F(MsgBoxTest, EveryButtonByMouse) {
  for (const ButtonSet& set : kSets) {
    for (ULONG want : set.results) {
      USHORT boxId = 0;
      WhenShown([&](HWND box) {
        boxId = IdOf(box);
        const POINTL p = CenterOnScreen(WinWindowFromID(box, want));
        pm::test::Click(p.x, p.y);
      });
      EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hHelper, "Text", "Caption", 4711, set.style), want) << "style " << set.style;
      // The string id given is the box's window id, for the help manager.
      EXPECT_EQ(boxId, 4711);
      pm::test::RunUntilIdle();
    }
  }
}

TEST_F(MsgBoxTest, DefaultButtonAndEsc) {
  struct Case {
    ULONG style;
    std::vector<USHORT> keys;
    ULONG result;
  } cases[] = {
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_ENTER}, MBID_NO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_ENTER}, MBID_IGNORE},
      {MB_OKCANCEL | MB_DEFBUTTON3, {VK_ENTER}, MBID_CANCEL},  // past the last: the last
      {MB_YESNOCANCEL, {VK_ESC}, MBID_CANCEL},
      {MB_OK, {VK_ESC}, MBID_OK},                  // the only button
      {MB_OK | MB_HELP, {VK_ESC}, MBID_OK},        // the help button does not count
      {MB_YESNO, {VK_ESC, VK_ENTER}, MBID_YES},    // no Cancel: Esc does nothing
      {MB_YESNO, {VK_TAB, VK_ENTER}, MBID_NO},     // Tab goes along the buttons too
  };
  for (const Case& c : cases) {
    for (USHORT k : c.keys) pm::test::PressKey(k);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Text", "Caption", 1, c.style), c.result) << "style " << c.style;
    pm::test::RunUntilIdle();
  }
}

TEST_F(MsgBoxTest, HelpButtonTellsTheOwnerAndStaysOpen) {
  std::vector<MPARAM> helps;
  helper.hook = [&, old = helper.hook](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* r) {
    if (msg == WM_HELP) {
      helps.push_back(mp1);
      return true;
    }
    return old(h, msg, mp1, mp2, r);
  };
  bool enabledInside = true;
  WhenShown([&](HWND box) {
    enabledInside = WinIsWindowEnabled(hHelper);
    const POINTL help = CenterOnScreen(WinWindowFromID(box, MBID_HELP));
    pm::test::Click(help.x, help.y);
    pm::test::PressKey(VK_F1);
    pm::test::PressKey(VK_ENTER);  // the focus stayed on the default button
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hHelper, "Text", "Caption", 321, MB_OKCANCEL | MB_HELP), ULONG(MBID_OK));
  ASSERT_EQ(helps.size(), 2u);
  EXPECT_EQ(SHORT1FROMMP(helps[0]), 321);
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(WinIsWindowEnabled(hHelper));
}

TEST_F(MsgBoxTest, AlarmFollowsTheIcon) {
  struct Case {
    ULONG style;
    ULONG alarm;
  } cases[] = {
      {MB_ERROR, WA_ERROR},          {MB_ICONHAND, WA_ERROR},     {MB_WARNING, WA_WARNING},
      {MB_ICONEXCLAMATION, WA_WARNING}, {MB_INFORMATION, WA_NOTE}, {MB_QUERY, WA_NOTE},
      {MB_NOICON, WA_NOTE},
  };
  for (const Case& c : cases) {
    pm::test::ClearAlarms();
    pm::test::PressKey(VK_ENTER);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Text", "Caption", 1, c.style | MB_OK), ULONG(MBID_OK));
    EXPECT_EQ(pm::test::Alarms(), std::vector<ULONG>{c.alarm}) << "style " << c.style;
    pm::test::RunUntilIdle();
  }
}

TEST_F(MsgBoxTest, LongTextAndBadStyle) {
  // A long text makes a taller box that still fits the screen.
  const std::string text(2000, 'x');
  SWP swp{};
  WhenShown([&](HWND box) {
    WinQueryWindowPos(box, &swp);
    pm::test::PressKey(VK_ENTER);
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hHelper, text.c_str(), nullptr, 1, MB_OK | MB_MOVEABLE), ULONG(MBID_OK));
  EXPECT_GT(swp.cy, swp.cx / 4);
  EXPECT_GE(swp.x, 0);
  EXPECT_GE(swp.y, 0);
  // A button set the platform does not have.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Text", "Caption", 1, 0x000f), ULONG(MBID_ERROR));
}
