// Combination boxes: list and entry messages passed through, the notices of a selection and of
// typing, showing and hiding the list, and the size the box keeps for its list.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

class ComboTest : public CtlTest {
 protected:
  // The height of 120 includes the dropped list. With y counted from the bottom, the box's top
  // edge lies at 100 + 120 = 220.
  HWND Combo(ULONG kind, ULONG id = 50) { return Make(WC_COMBOBOX, kind, 10, 100, 150, 120, id); }
  static LONG Height(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    return swp.cy;
  }
  // Inserts at the end, so the items keep the order given and have indexes from 0.
  static void Add(HWND cb, std::initializer_list<const char*> texts) {
    for (const char* t : texts) WinSendMsg(cb, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(t));
  }
};

TEST_F(ComboTest, IsMadeOfAnEntryFieldAndAListBox) {
  HWND cb = Combo(CBS_DROPDOWN);
  HWND entry = WinWindowFromID(cb, CBID_EDIT), list = WinWindowFromID(cb, CBID_LIST);
  ASSERT_NE(entry, 0u);
  ASSERT_NE(list, 0u);
  char cls[8];
  WinQueryClassName(entry, sizeof cls, cls);
  // Public window classes report their names as a number sign and a number; 6 is the entry field
  // and 7 the list box.
  EXPECT_STREQ(cls, "#6");
  WinQueryClassName(list, sizeof cls, cls);
  EXPECT_STREQ(cls, "#7");
  Add(cb, {"red", "green"});
  EXPECT_EQ(Send(list, LM_QUERYITEMCOUNT), 2);
  EXPECT_EQ(Send(cb, LM_QUERYITEMCOUNT), 2);
  // The limit is sent to the box but takes effect in its entry field: text set through the box is
  // cut to four characters.
  Send(cb, EM_SETTEXTLIMIT, MPFROMSHORT(4));
  WinSetWindowText(cb, "abcdefg");
  EXPECT_EQ(Text(entry), "abcd");
  EXPECT_EQ(Text(cb), "abcd");
}

TEST_F(ComboTest, SelectingFromCodeSetsTheTextAndNotifies) {
  HWND cb = Combo(CBS_DROPDOWN);
  Add(cb, {"red", "green", "blue"});
  Take();
  std::string textInNotice;
  // Reads the text from inside the notice, which shows that the entry field already holds the new
  // choice when the owner hears of it.
  onControl = [&](USHORT, USHORT code, MPARAM) {
    if (code == CBN_LBSELECT) textInNotice = Text(cb);
  };
  Send(cb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  // The queue is not run here, so these notices arrive as direct sends during LM_SELECTITEM.
  EXPECT_EQ(TakeNow(), (Log{"C 50 1", "C 50 4"}));  // CBN_EFCHANGE, then CBN_LBSELECT
  EXPECT_EQ(textInNotice, "green");
  EXPECT_EQ(data.back(), MPFROMHWND(cb));
  EXPECT_EQ(SHORT(Send(cb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)))), 1);
}

TEST_F(ComboTest, TypingInTheEntryFieldNotifiesEachChange) {
  HWND cb = Combo(CBS_DROPDOWN);
  Focus(WinWindowFromID(cb, CBID_EDIT));
  Type("ab");
  // One change notice comes for each character typed, not one for the whole input.
  EXPECT_EQ(Take(), (Log{"C 50 1", "C 50 1"}));
  EXPECT_EQ(Text(cb), "ab");
}

TEST_F(ComboTest, DropDownShrinksWhileItsListIsHidden) {
  HWND cb = Combo(CBS_DROPDOWN);
  const LONG collapsed = Height(cb);
  EXPECT_LT(collapsed, 120);
  EXPECT_FALSE(Send(cb, CBM_ISLISTSHOWING));
  SWP swp;
  WinQueryWindowPos(cb, &swp);
  EXPECT_EQ(swp.y + swp.cy, 220);  // the top edge stays where the caller put it
  Send(cb, CBM_SHOWLIST, MPFROMSHORT(TRUE));
  EXPECT_TRUE(Send(cb, CBM_ISLISTSHOWING));
  // Showing the list restores the full height given at creation, and hiding it returns to the
  // collapsed one.
  EXPECT_EQ(Height(cb), 120);
  EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(cb, CBID_LIST)));
  EXPECT_EQ(Take(), (Log{"C 50 6"}));  // CBN_SHOWLIST
  Send(cb, CBM_SHOWLIST, MPFROMSHORT(FALSE));
  EXPECT_EQ(Height(cb), collapsed);
  // A new size from the caller is the full size, used when the list drops next.
  WinSetWindowPos(cb, 0, 10, 50, 150, 160, SWP_MOVE | SWP_SIZE);
  // The size of 160 is remembered but not applied while the list is hidden. Dropping the list then
  // gives exactly the caller's rectangle, with its bottom at 50.
  EXPECT_EQ(Height(cb), collapsed);
  Send(cb, CBM_SHOWLIST, MPFROMSHORT(TRUE));
  WinQueryWindowPos(cb, &swp);
  EXPECT_EQ(swp.cy, 160);
  EXPECT_EQ(swp.y, 50);
}

TEST_F(ComboTest, TheButtonDropsTheListAndAChoiceClosesIt) {
  HWND cb = Combo(CBS_DROPDOWN);
  Add(cb, {"red", "green", "blue"});
  const LONG collapsed = Height(cb);
  // The box is 150 wide, so x = 145 falls on the drop button at its right end, and half the
  // collapsed height is its middle.
  ClickAt(cb, 145, collapsed / 2);
  EXPECT_TRUE(Send(cb, CBM_ISLISTSHOWING));
  HWND list = WinWindowFromID(cb, CBID_LIST);
  // Fixes the row height so that the click below can be worked out: down from the top, 1 for the
  // border, 16 to pass "red", and 8 to reach the middle of "green".
  Send(list, LM_SETITEMHEIGHT, MPFROMLONG(16));
  Take();
  RECTL r;
  WinQueryWindowRect(list, &r);
  ClickAt(list, 20, r.yTop - 1 - 16 - 8, true);  // a double click on "green"
  EXPECT_FALSE(Send(cb, CBM_ISLISTSHOWING));
  EXPECT_EQ(Text(cb), "green");
  EXPECT_EQ(Take(), (Log{"C 50 1", "C 50 4", "C 50 1", "C 50 7"}));  // ..., CBN_ENTER
}

TEST_F(ComboTest, DropDownListTakesNoTypingButArrowsChoose) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Add(cb, {"one", "two", "three"});
  HWND entry = WinWindowFromID(cb, CBID_EDIT);
  EXPECT_TRUE(Send(entry, EM_QUERYREADONLY));
  WinSetFocus(HWND_DESKTOP, cb);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);  // the box passes the focus to its field
  Take();
  Type("x");
  EXPECT_EQ(Text(cb), "");
  // With nothing selected, the first Down picks "one" and the second "two".
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Text(cb), "two");
  Key(VK_UP);
  EXPECT_EQ(Text(cb), "one");
  // With Alt held, Down opens the list instead of moving the choice, and Escape closes it again.
  pm::test::KeyDown(VK_ALT);
  Key(VK_DOWN);
  pm::test::KeyUp(VK_ALT);
  EXPECT_TRUE(Send(cb, CBM_ISLISTSHOWING));
  Key(VK_ESC);
  EXPECT_FALSE(Send(cb, CBM_ISLISTSHOWING));
}

TEST_F(ComboTest, SimpleBoxShowsItsListAlways) {
  HWND cb = Combo(CBS_SIMPLE);
  EXPECT_TRUE(Send(cb, CBM_ISLISTSHOWING));
  EXPECT_EQ(Height(cb), 120);
  EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(cb, CBID_LIST)));
}

TEST_F(ComboTest, ListHidesWhenTheFocusLeavesTheBox) {
  HWND cb = Combo(CBS_DROPDOWN);
  HWND other = Make(WC_ENTRYFIELD, 0, 300, 10, 80, 20, 51);
  Focus(WinWindowFromID(cb, CBID_EDIT));
  Send(cb, CBM_SHOWLIST, MPFROMSHORT(TRUE));
  WinSetFocus(HWND_DESKTOP, other);
  // The list is checked only once the queue has run, so the messages that follow the focus change
  // have been handled.
  pm::test::RunUntilIdle();
  EXPECT_FALSE(Send(cb, CBM_ISLISTSHOWING));
}

}  // namespace
