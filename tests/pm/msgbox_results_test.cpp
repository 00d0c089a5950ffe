// Message boxes: the result of every button of every button set by keyboard and by mouse, the
// default button, Esc, the box's window id, the help button and the alarm.
#include <algorithm>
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

namespace {

// What the box shows of its text, read back from the screen.
struct Shown {
  RECTL box{}, text{};  // desktop coordinates: the box and its text static
  std::string lines;    // the static's text
  int bands = 0;        // runs of screen rows with text pels in them
  bool outside = false;  // a text pel inside the box but outside the text static
};

Shown ReadBox(HWND box) {
  Shown s;
  WinUpdateWindow(box);
  WinQueryWindowRect(box, &s.box);
  WinMapWindowPoints(box, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&s.box), 2);
  HENUM e = WinBeginEnumWindows(box);
  while (HWND h = WinGetNextWindow(e)) {
    char cls[16] = {};
    WinQueryClassName(h, sizeof cls, cls);
    if (std::string(cls) != "#5" || (WinQueryWindowULong(h, QWL_STYLE) & 0x7f) != SS_TEXT) continue;
    WinQueryWindowRect(h, &s.text);
    WinMapWindowPoints(h, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&s.text), 2);
    s.lines.resize(size_t(WinQueryWindowTextLength(h)) + 1);
    s.lines.resize(size_t(WinQueryWindowText(h, LONG(s.lines.size()), s.lines.data())));
  }
  WinEndEnumWindows(e);
  // The body between the frame's borders, from above the text down to the buttons' top.
  const LONG inset = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME) + 1;
  const uint32_t bg = pm::test::ReadPixel(s.box.xLeft + inset, s.text.yBottom);
  bool inBand = false;
  for (LONG y = s.text.yTop + 2; y >= s.text.yBottom - 2; --y) {
    bool any = false;
    for (LONG x = s.box.xLeft + inset; x < s.box.xRight - inset; ++x) {
      if (pm::test::ReadPixel(x, y) == bg) continue;
      any = true;
      if (x < s.text.xLeft || x >= s.text.xRight || y < s.text.yBottom || y >= s.text.yTop) s.outside = true;
    }
    if (any && !inBand) ++s.bands;
    inBand = any;
  }
  return s;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

}  // namespace

TEST_F(MsgBoxTest, TextWrapsInsideTheBox) {
  const std::string sentences =
      "The file was saved in a format this version does not fully support. Pictures cannot be shown "
      "until the missing module is installed. Choose OK to open the rest of the document, or Cancel "
      "to close it and keep the file unchanged.";
  struct Case {
    std::string text;
    int minLines, maxLines;
  } cases[] = {
      {sentences, 2, 8},
      {"Short text.", 1, 1},
      {"First line\nSecond line", 2, 2},
      {"Before\n\nafter an empty line", 3, 3},
      {std::string(300, 'W'), 2, 30},  // one word wider than the screen
      {"Go " + std::string(300, 'M') + " on", 3, 30},
  };
  const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  for (const Case& c : cases) {
    Shown s;
    WhenShown([&](HWND box) {
      s = ReadBox(box);
      pm::test::PressKey(VK_ENTER);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hHelper, c.text.c_str(), "Caption", 1, MB_OK | MB_NOICON), ULONG(MBID_OK));
    pm::test::RunUntilIdle();
    const std::string what = c.text.substr(0, 20);
    // Every character is in the box's text, and every line of it drawn on its own band of rows.
    EXPECT_EQ(WithoutBlanks(s.lines), WithoutBlanks(c.text)) << what;
    const int lines = int(std::count(s.lines.begin(), s.lines.end(), '\n')) + 1;
    EXPECT_GE(lines, c.minLines) << what;
    EXPECT_LE(lines, c.maxLines) << what;
    const int emptyLines = int(c.text.find("\n\n") != std::string::npos);
    EXPECT_EQ(s.bands, lines - emptyLines) << what;
    EXPECT_FALSE(s.outside) << what;
    // The text static lies inside the box, and the box inside the screen's width limit.
    EXPECT_GE(s.text.xLeft, s.box.xLeft) << what;
    EXPECT_LE(s.text.xRight, s.box.xRight) << what;
    EXPECT_GE(s.text.yBottom, s.box.yBottom) << what;
    EXPECT_LE(s.text.yTop, s.box.yTop) << what;
    EXPECT_LE(s.box.xRight - s.box.xLeft, screenCx * 3 / 4) << what;
  }
}
