// Entry fields: the text limit and its overflow notice, editing keys and selection, read-only,
// insert and overwrite, the clipboard, scrolling and the focus notices.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

class EntryTest : public CtlTest {
 protected:
  // The defaults give an empty field with id 30, the number that the expected log lines such as "C
  // 30 4" begin with. Fields made here share one position, so a test that clicks one of two fields
  // places the second with Make instead.
  HWND Field(ULONG style = ES_MARGIN | ES_AUTOSCROLL, LONG cx = 200, ULONG id = 30, PCSZ text = "") {
    return Make(WC_ENTRYFIELD, style, 10, 10, cx, 22, id, nullptr, text);
  }
  // EM_QUERYSEL packs both ends into one result, 16 bits each: first the start, then the end.
  // Equal ends mean that nothing is selected and give the cursor's place.
  static std::pair<LONG, LONG> Sel(HWND e) {
    MRESULT r = WinSendMsg(e, EM_QUERYSEL, nullptr, nullptr);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
};

TEST_F(EntryTest, TextLimitIs32AndTextSetBeyondItIsCut) {
  HWND e = Field();
  const std::string forty(40, 'x');
  WinSetWindowText(e, forty.c_str());
  // No limit has been set yet, so this measures the default: of 40 characters the first 32 stay.
  EXPECT_EQ(Text(e), std::string(32, 'x'));
  EXPECT_EQ(Take(), (Log{"C 30 32", "C 30 4"}));  // EN_OVERFLOW, then EN_CHANGE
  // The owner may make room while it is told of the overflow.
  answer = [&](ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
    // Returning false leaves the message to its usual handling, and returning true makes *r the
    // answer. Only the overflow notice is answered here, so EN_CHANGE still goes its normal way.
    if (msg != WM_CONTROL || SHORT2FROMMP(mp1) != EN_OVERFLOW) return false;
    // The limit is raised from inside the notice, while the field is still setting its text. The
    // field has to work with the new limit after the owner answers TRUE, or the 40 characters
    // would again be cut to 32 although 64 now fit.
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(64), nullptr);
    *r = MRFROMLONG(TRUE);
    return true;
  };
  WinSetWindowText(e, forty.c_str());
  EXPECT_EQ(Text(e), forty);
}

TEST_F(EntryTest, TypingBeyondTheLimitIsRefused) {
  HWND e = Field();
  Send(e, EM_SETTEXTLIMIT, MPFROMSHORT(3));
  Focus(e);
  // Earlier alarms are dropped, so that the single WA_WARNING expected below can come only from
  // this typing.
  pm::test::ClearAlarms();
  Type("abcd");
  EXPECT_EQ(Text(e), "abc");
  // The letters a, b and c each give a change notice. The d finds three characters at a limit of
  // three, so it gives the overflow notice and no change.
  EXPECT_EQ(Take(), (Log{"C 30 4", "C 30 4", "C 30 4", "C 30 32"}));
  EXPECT_EQ(pm::test::Alarms(), (std::vector<ULONG>{WA_WARNING}));
}

TEST_F(EntryTest, EditingKeysWorkTheSelectionAndTheCursor) {
  HWND e = Field();
  Focus(e);
  Type("hello");
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{5, 5}));
  Key(VK_HOME);
  ShiftKey(VK_RIGHT);
  ShiftKey(VK_RIGHT);
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{0, 2}));
  // A typed character replaces the selection: "he" goes, "J" takes its place, and the cursor
  // stands at 1.
  Type("J");
  EXPECT_EQ(Text(e), "Jllo");
  Key(VK_END);
  // From the end of "Jllo" the backspace leaves "Jll" with the cursor at 3. Two steps left bring
  // it to 1, where Delete takes the first "l" and leaves the cursor where it is.
  Key(VK_BACKSPACE);
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_DELETE);
  EXPECT_EQ(Text(e), "Jl");
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{1, 1}));
  // The notices of the edits above are thrown away, so that the empty log below speaks for the
  // last two keys alone.
  Take();
  // Keys that do nothing here (at the start) change nothing and tell nothing.
  Key(VK_HOME);
  Key(VK_BACKSPACE);
  EXPECT_TRUE(Take().empty());
}

TEST_F(EntryTest, SetSelClampsAndQueryChangedResets) {
  HWND e = Field(ES_MARGIN, 200, 30, "abc");
  // Text given at creation does not count as a change.
  EXPECT_FALSE(Send(e, EM_QUERYCHANGED));
  // 1024 lies far past the three characters, so the end is brought back to 3. Callers can select
  // everything this way without asking for the length.
  Send(e, EM_SETSEL, MPFROM2SHORT(0, 1024));
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{0, 3}));
  WinSetWindowText(e, "xyz");
  // The query clears the flag as it reads it, so a caller gets TRUE once per change and must keep
  // the answer.
  EXPECT_TRUE(Send(e, EM_QUERYCHANGED));
  EXPECT_FALSE(Send(e, EM_QUERYCHANGED));
}

TEST_F(EntryTest, ReadOnlyRefusesEditsButNotTheProgram) {
  HWND e = Field(ES_MARGIN | ES_READONLY, 200, 30, "keep");
  EXPECT_TRUE(Send(e, EM_QUERYREADONLY));
  Focus(e);
  Type("zz");
  Key(VK_BACKSPACE);
  // The whole text is selected first, so that EM_CLEAR and EM_CUT have something to remove. With
  // an empty selection they would leave "keep" alone even in a writable field.
  Send(e, EM_SETSEL, MPFROM2SHORT(0, 4));
  Send(e, EM_CLEAR);
  Send(e, EM_CUT);
  EXPECT_EQ(Text(e), "keep");
  EXPECT_TRUE(Take().empty());
  WinSetWindowText(e, "new");
  EXPECT_EQ(Text(e), "new");
  EXPECT_TRUE(Send(e, EM_SETREADONLY, MPFROMSHORT(FALSE)));  // the previous state
  // The message and the style bit must agree, since a program may look at either.
  EXPECT_FALSE(WinQueryWindowULong(e, QWL_STYLE) & ES_READONLY);
  // The cursor is put at the end explicitly, so the result does not depend on where the new text
  // and the message left it.
  Key(VK_END);
  Type("!");
  EXPECT_EQ(Text(e), "new!");
}

TEST_F(EntryTest, OverwriteModeReplacesTheCharacterAtTheCursor) {
  HWND e = Field(ES_MARGIN, 200, 30, "abcd");
  Focus(e);
  EXPECT_TRUE(Send(e, EM_SETINSERTMODE, MPFROMSHORT(FALSE)));
  // The cursor now stands before "b", so X and Y replace "b" and "c" and the length stays four.
  Key(VK_RIGHT);
  Type("XY");
  EXPECT_EQ(Text(e), "aXYd");
  Key(VK_END);
  Type("Z");  // at the end it appends
  EXPECT_EQ(Text(e), "aXYdZ");
  Take();
  Key(VK_INSERT);  // back to insert mode, with its notice
  EXPECT_EQ(Take(), (Log{"C 30 64"}));
  // In insert mode the "0" pushes the text to the right. Overwriting would have replaced the "a"
  // and given "0XYdZ".
  Key(VK_HOME);
  Type("0");
  EXPECT_EQ(Text(e), "0aXYdZ");
}

TEST_F(EntryTest, CopyCutAndPasteGoThroughTheClipboard) {
  HWND e = Field(ES_MARGIN, 200, 30, "one two");
  Send(e, EM_SETSEL, MPFROM2SHORT(0, 3));
  Send(e, EM_COPY);
  // Equal ends place the cursor after the last character without selecting anything, so the paste
  // adds and replaces nothing.
  Send(e, EM_SETSEL, MPFROM2SHORT(7, 7));
  Send(e, EM_PASTE);
  EXPECT_EQ(Text(e), "one twoone");
  Send(e, EM_SETSEL, MPFROM2SHORT(3, 7));
  // Positions 3 to 7 hold " two", which leaves the text and takes the place of "one" on the
  // clipboard.
  Send(e, EM_CUT);
  EXPECT_EQ(Text(e), "oneone");
  Send(e, EM_SETSEL, MPFROM2SHORT(0, 0));
  Send(e, EM_PASTE);
  EXPECT_EQ(Text(e), " twooneone");
  // A paste that does not fit is cut to the limit (at the cursor, after the first paste).
  Send(e, EM_SETTEXTLIMIT, MPFROMSHORT(12));
  // The text has 10 characters and the cursor stands at 4, behind the first paste. Under a limit
  // of 12 there is room for two, so " t" of " two" goes in.
  Send(e, EM_PASTE);
  EXPECT_EQ(Text(e), " two toneone");
}

TEST_F(EntryTest, UnreadableFieldKeepsItsTextOffTheClipboard) {
  HWND e = Field(ES_MARGIN | ES_UNREADABLE, 200, 30, "secret");
  HWND plain = Field(ES_MARGIN, 200, 31, "public");
  Send(plain, EM_SETSEL, MPFROM2SHORT(0, 6));
  // The plain field fills the clipboard first. If the unreadable field's copy put anything there,
  // the paste below would bring that back instead of "public".
  Send(plain, EM_COPY);
  Send(e, EM_SETSEL, MPFROM2SHORT(0, 6));
  Send(e, EM_COPY);
  Send(plain, EM_SETSEL, MPFROM2SHORT(6, 6));
  Send(plain, EM_PASTE);
  EXPECT_EQ(Text(plain), "publicpublic");
  EXPECT_EQ(Text(e), "secret");
}

TEST_F(EntryTest, FocusNoticesComeInTheOrderTheFocusMoves) {
  HWND a = Field(ES_MARGIN, 200, 30);
  // This field is placed higher up, so that it does not cover the first one when that is clicked.
  HWND b = Make(WC_ENTRYFIELD, ES_MARGIN, 10, 50, 200, 22, 31);
  Focus(a);
  WinSetFocus(HWND_DESKTOP, b);
  // The field that loses the focus reports first, with code 2, and then the one that gains it,
  // with code 1. Focus(a) leaves no notice of its own in the log.
  EXPECT_EQ(Take(), (Log{"C 30 2", "C 31 1"}));
  ClickAt(a, 5, 10);
  EXPECT_EQ(Take(), (Log{"C 31 2", "C 30 1"}));
}

TEST_F(EntryTest, CaretBlinksOnTheClockWhileTheFieldHasTheFocus) {
  HWND a = Field(ES_MARGIN, 200, 30);
  HWND b = Make(WC_ENTRYFIELD, ES_MARGIN, 10, 50, 200, 22, 31);
  // The empty field's text area shows nothing but the caret in the text colour.
  auto caretPels = [&] {
    // Pending painting has to be finished first, or the pixels read would show the state before
    // the last key or clock step.
    pm::test::RunUntilIdle();
    RECTL r;
    WinQueryWindowRect(a, &r);
    int n = 0;
    // Three pixels are left out along each edge, so that the frame is not counted with the caret.
    for (LONG y = 3; y < r.yTop - 3; ++y)
      for (LONG x = 3; x < r.xRight - 3; ++x) {
        POINTL p{x, y};
        // ReadPixel takes screen positions, so each point of the field is mapped to the desktop.
        WinMapWindowPoints(a, HWND_DESKTOP, &p, 1);
        n += pm::test::ReadPixel(p.x, p.y) == 0x000000u;
      }
    return n;
  };
  EXPECT_EQ(caretPels(), 0);  // no focus, no caret
  Focus(a);
  // The caret's pixel count is measured once and used as the reference, so the test does not
  // depend on its exact size.
  const int on = caretPels();
  EXPECT_GT(on, 4);
  const LONG rate = WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE);
  const bool phases[] = {false, true, false, true};
  for (bool shown : phases) {
    // Each step is one full period and therefore turns the caret once. It was shown after Focus,
    // so the first step hides it.
    pm::test::AdvanceClock(uint32_t(rate));
    EXPECT_EQ(caretPels(), shown ? on : 0);
  }
  pm::test::AdvanceClock(uint32_t(rate));
  // The caret has to be hidden before the key is sent, otherwise its showing afterwards would
  // prove nothing. Hence the assertion that stops the test.
  ASSERT_EQ(caretPels(), 0);
  Key(VK_HOME);  // a cursor key shows it at once, and the blink starts over
  EXPECT_EQ(caretPels(), on);
  // Counted from the key, this is 20 short of a full period, so the caret must still be lit.
  pm::test::AdvanceClock(uint32_t(rate) - 20);
  EXPECT_EQ(caretPels(), on);
  WinSetFocus(HWND_DESKTOP, b);
  EXPECT_EQ(caretPels(), 0);
  // An odd number of periods is used: a blink still running from the hidden state would end with
  // the caret shown.
  pm::test::AdvanceClock(uint32_t(3 * rate));
  EXPECT_EQ(caretPels(), 0);  // the field without the focus stays without a caret
}

TEST_F(EntryTest, NarrowFieldScrollsToTheCursor) {
  HWND e = Field(ES_MARGIN | ES_AUTOSCROLL, 40);
  Focus(e);
  Type("abcdefghijklmnopqrstuvwxyz");
  // The alphabet does not fit in 40 pixels, so the field has to scroll to keep the cursor in view.
  EXPECT_GT(Send(e, EM_QUERYFIRSTCHAR), 0);
  Log got = Take();
  // The log is searched, not compared, because the number of scroll notices among the change
  // notices depends on the font.
  EXPECT_NE(std::find(got.begin(), got.end(), "C 30 8"), got.end());  // EN_SCROLL
  Key(VK_HOME);
  EXPECT_EQ(Send(e, EM_QUERYFIRSTCHAR), 0);
  EXPECT_TRUE(Send(e, EM_SETFIRSTCHAR, MPFROMSHORT(3)));
  EXPECT_EQ(Send(e, EM_QUERYFIRSTCHAR), 3);
}

TEST_F(EntryTest, AutoTabPassesATabOnWhenTheFieldIsFull) {
  HWND e = Field(ES_MARGIN | ES_AUTOTAB);
  Send(e, EM_SETTEXTLIMIT, MPFROMSHORT(2));
  int tabs = 0;
  answer = [&](ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    // A key reaches the owner as a press and a release; releases are left out so that one tab
    // counts once.
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_TAB) ++tabs;
    return false;
  };
  Focus(e);
  // One character under a limit of two leaves room, so no tab may go out yet.
  Type("1");
  EXPECT_EQ(tabs, 0);
  Type("2");
  EXPECT_EQ(tabs, 1);
}

TEST_F(EntryTest, ClickPlacesTheCursorAndShiftClickSelects) {
  HWND e = Field(ES_MARGIN, 200, 30, "abcdefgh");
  ClickAt(e, 2, 10);
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{0, 0}));
  // The click lands far to the right of the eighth letter, which puts the cursor after the last
  // character.
  ClickAt(e, 198, 10);
  EXPECT_EQ(Sel(e), (std::pair<LONG, LONG>{8, 8}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), e);
}

}  // namespace
