// List boxes: insertion orders, queries and their error answers, search, item handles, the three
// selection modes by code, clicks and keys, with the LN_ notices they send.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

class ListTest : public CtlTest {
 protected:
  // Items of a known height, so that clicks can aim at them.
  HWND List(ULONG style = 0, ULONG id = 40) {
    HWND lb = Make(WC_LISTBOX, style, 10, 10, 150, 120, id);
    // An owner-drawn list gets its item height from the owner's answer to WM_MEASUREITEM, so it
    // must not be overridden here.
    if (!(style & LS_OWNERDRAW)) WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMLONG(itemHeight), nullptr);
    return lb;
  }
  static LONG Insert(HWND lb, LONG where, const char* text) {
    // The special places such as LIT_END are negative and travel as 16-bit values, hence the cast.
    // The result is the new item's index or LIT_ERROR.
    return LONG(LONGFROMMR(WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(USHORT(where)), MPFROMP(text))));
  }
  static std::string ItemText(HWND lb, LONG i) {
    char buf[64];
    // The item and the buffer size share the first parameter. Texts of 64 characters or more would
    // come back cut, so the tests keep them shorter.
    WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    return buf;
  }
  static std::vector<std::string> Items(HWND lb) {
    std::vector<std::string> out;
    for (LONG i = 0; i < Send(lb, LM_QUERYITEMCOUNT); ++i) out.push_back(ItemText(lb, i));
    return out;
  }
  static std::vector<LONG> Selected(HWND lb) {
    std::vector<LONG> out;
    // Each query continues behind the item found last, until LIT_NONE ends the loop. The result is
    // cut to SHORT because LIT_NONE is negative and would not compare equal as an unsigned 16-bit
    // value.
    for (LONG i = SHORT(Send(lb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)))); i != LIT_NONE;
         i = SHORT(Send(lb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(i)))))
      out.push_back(i);
    return out;
  }
  // Clicks item i (items are itemHeight pixels high below a border of one pixel).
  void ClickItem(HWND lb, LONG i, USHORT held = 0, bool twice = false) {
    RECTL r;
    WinQueryWindowRect(lb, &r);
    // Window coordinates run upwards from the bottom. In a list 120 high the middle of item 1 is
    // 120 - 1 - 16 - 8 = 95. This counts from the top line, so it aims right only while the list
    // is not scrolled.
    LONG y = r.yTop - 1 - i * itemHeight - itemHeight / 2;
    // The modifier is held around the click alone and released afterwards, so that it does not
    // affect the clicks that follow.
    if (held) pm::test::KeyDown(held);
    ClickAt(lb, 20, y, twice);
    if (held) pm::test::KeyUp(held);
    pm::test::RunUntilIdle();
  }
  void Fill(HWND lb, std::initializer_list<const char*> texts) {
    for (const char* t : texts) Insert(lb, LIT_END, t);
  }
  static constexpr LONG itemHeight = 16;
};

TEST_F(ListTest, InsertOrdersAndQueries) {
  HWND lb = List();
  EXPECT_EQ(Insert(lb, LIT_END, "pear"), 0);
  EXPECT_EQ(Insert(lb, LIT_END, "Apple"), 1);
  EXPECT_EQ(Insert(lb, 1, "fig"), 1);
  // With three items index 9 is refused and not moved to the end, as the unchanged list below
  // shows.
  EXPECT_EQ(Insert(lb, 9, "far"), LIT_ERROR);
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"pear", "fig", "Apple"}));
  HWND sorted = List(0, 41);
  for (const char* t : {"pear", "Apple", "fig", "banana"}) Insert(sorted, LIT_SORTASCENDING, t);
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  // Descending order looks for the place from the other side: "zz" ranks above "Apple", so it goes
  // in front of everything. The list's existing order is not changed by this.
  EXPECT_EQ(Insert(sorted, LIT_SORTDESCENDING, "zz"), 0);
  EXPECT_EQ(Send(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2)), 5);
  // The error value is negative in a 16-bit result, so it is compared as a SHORT.
  EXPECT_EQ(SHORT(Send(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(7))), LIT_ERROR);
  // Three bytes hold two characters and the terminator. The result is the number of characters
  // copied, not the length of "pear".
  char small[3];
  EXPECT_EQ(Send(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof small), small), 2);
  EXPECT_STREQ(small, "pe");
  EXPECT_TRUE(Send(lb, LM_SETITEMTEXT, MPFROMSHORT(1), MPFROMP("kiwi")));
  EXPECT_EQ(ItemText(lb, 1), "kiwi");
  // The answer to a deletion is the number of items left: three less one.
  EXPECT_EQ(Send(lb, LM_DELETEITEM, MPFROMSHORT(0)), 2);
  EXPECT_TRUE(Send(lb, LM_DELETEALL));
  EXPECT_EQ(Send(lb, LM_QUERYITEMCOUNT), 0);
  EXPECT_TRUE(Take().empty());  // none of this notifies
}

TEST_F(ListTest, InsertMultipleItemsAtOnce) {
  HWND lb = List();
  Fill(lb, {"x", "y"});
  const char* texts[] = {"a", "b", "c"};
  // Index 1 and a count of 3 put the new items between "x" and "y", in the order of the array.
  LBOXINFO info{1, 3, 0, 0};
  EXPECT_EQ(Send(lb, LM_INSERTMULTITEMS, &info, texts), 3);
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"x", "a", "b", "c", "y"}));
}

TEST_F(ListTest, SearchStringFlagsAndStart) {
  HWND lb = List();
  Fill(lb, {"Readme.txt", "image.BMP", "read", "thread"});
  auto search = [&](USHORT flags, LONG start, const char* key) {
    return SHORT(Send(lb, LM_SEARCHSTRING, MPFROM2SHORT(flags, USHORT(start)), MPFROMP(key)));
  };
  EXPECT_EQ(search(0, LIT_FIRST, "IMAGE.bmp"), 1);  // exact, case ignored
  EXPECT_EQ(search(LSS_CASESENSITIVE, LIT_FIRST, "IMAGE.bmp"), LIT_NONE);
  // A prefix search ignores case too, so "Readme.txt" is found before "read".
  EXPECT_EQ(search(LSS_PREFIX, LIT_FIRST, "read"), 0);
  EXPECT_EQ(search(LSS_PREFIX, 0, "read"), 2);  // starts after the given item
  EXPECT_EQ(search(LSS_PREFIX, 2, "read"), 0);  // and wraps round
  // Without the prefix flag the key may stand anywhere in the text, so "thread" matches.
  EXPECT_EQ(search(LSS_SUBSTRING, 2, "read"), 3);
  // A start outside the four items is an error, which differs from LIT_NONE for a search that
  // finds nothing.
  EXPECT_EQ(search(0, 9, "read"), LIT_ERROR);
}

TEST_F(ListTest, ItemHandlesArePointerSized) {
  HWND lb = List();
  Fill(lb, {"one"});
  int object = 0;
  // The address of a local variable serves as a handle of full pointer width. It is read back as a
  // raw MRESULT and compared as a pointer, so that a handle cut to 32 bits could be noticed.
  EXPECT_TRUE(Send(lb, LM_SETITEMHANDLE, MPFROMSHORT(0), &object));
  EXPECT_EQ(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr), &object);
  EXPECT_FALSE(Send(lb, LM_SETITEMHANDLE, MPFROMSHORT(3), &object));
}

TEST_F(ListTest, SelectingFromCodeNotifiesBeforeReturning) {
  HWND lb = List();
  Fill(lb, {"a", "b", "c"});
  // A value that is neither an item index nor a LIT_ result used here, so a notice that did not
  // come would show.
  LONG seenInNotice = -9;
  onControl = [&](USHORT, USHORT code, MPARAM) {
    // The list is queried from inside the notice: an owner handling LN_SELECT must already see the
    // new selection, not the old one.
    if (code == LN_SELECT) seenInNotice = SHORT(Send(lb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST))));
  };
  EXPECT_TRUE(Send(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)));
  EXPECT_EQ(TakeNow(), (Log{"C 40 1"}));
  EXPECT_EQ(seenInNotice, 1);
  // The second parameter of the notice carries the list's window.
  EXPECT_EQ(data.back(), MPFROMHWND(lb));
  // Single selection: selecting another drops the first.
  Send(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{2}));
  EXPECT_EQ(SHORT(Send(lb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_CURSOR)))), 2);
  // LIT_NONE as the item clears the selection.
  Send(lb, LM_SELECTITEM, MPFROMSHORT(USHORT(LIT_NONE)), MPFROMSHORT(FALSE));
  EXPECT_TRUE(Selected(lb).empty());
  EXPECT_FALSE(Send(lb, LM_SELECTITEM, MPFROMSHORT(5), MPFROMSHORT(TRUE)));
  // One notice is for item 2 and one for the clearing. The attempt to select item 5 fails and
  // tells the owner nothing.
  EXPECT_EQ(Take(), (Log{"C 40 1", "C 40 1"}));
}

TEST_F(ListTest, MultipleSelectionTogglesItems) {
  HWND lb = List(LS_MULTIPLESEL);
  Fill(lb, {"a", "b", "c", "d"});
  Send(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  Send(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{0, 2}));
  // Selecting from code has sent notices as well; they are dropped so that those of the clicks
  // stand alone.
  Take();
  ClickItem(lb, 3);
  // Item 0 is already selected, so this click takes it out again and 2 and 3 remain.
  ClickItem(lb, 0);
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{2, 3}));
  EXPECT_EQ(Take(), (Log{"C 40 2", "C 40 1", "C 40 1"}));  // focus, then a notice per click
  Key(VK_DOWN);  // moves the cursor only
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{2, 3}));
  EXPECT_EQ(SHORT(Send(lb, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_CURSOR)))), 1);
  Key(VK_SPACE, ' ');  // toggles the cursor's item
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{1, 2, 3}));
}

TEST_F(ListTest, ExtendedSelectionWithShiftAndCtrl) {
  HWND lb = List(LS_EXTENDEDSEL);
  Fill(lb, {"a", "b", "c", "d", "e"});
  ClickItem(lb, 1);
  // Shift selects the range from the item clicked before, 1, to this one.
  ClickItem(lb, 3, VK_SHIFT);
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{1, 2, 3}));
  // Ctrl turns over the clicked item alone and leaves its neighbours as they are.
  ClickItem(lb, 2, VK_CTRL);
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{1, 3}));
  // A plain click starts afresh and drops what was selected.
  ClickItem(lb, 4);
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{4}));
}

TEST_F(ListTest, KeysMoveTheSelectionAndEnterTellsTheOwner) {
  HWND lb = List();
  Fill(lb, {"alpha", "beta", "gamma", "delta"});
  ClickItem(lb, 0);
  Take();
  Key(VK_DOWN);
  Key(VK_END);
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{3}));
  // No virtual key is given, just the character. The search starts behind "delta", the last item,
  // and wraps round to "gamma" at 2.
  Key(0, 'g');  // the next item starting with the letter
  EXPECT_EQ(Selected(lb), (std::vector<LONG>{2}));
  Key(VK_ENTER);
  EXPECT_EQ(Take(), (Log{"C 40 1", "C 40 1", "C 40 1", "C 40 5"}));
  ClickItem(lb, 1, 0, true);
  EXPECT_EQ(Take(), (Log{"C 40 1", "C 40 5"}));  // a double click: select, then enter
}

TEST_F(ListTest, TopIndexFollowsTheCursorAndIsClamped) {
  HWND lb = List();
  // Forty items of 16 pixels are far more than the 120 pixels of the list can show, so there is
  // something to scroll.
  for (int i = 0; i < 40; ++i) Insert(lb, LIT_END, ("item " + std::to_string(i)).c_str());
  EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 0);
  Send(lb, LM_SELECTITEM, MPFROMSHORT(30), MPFROMSHORT(TRUE));
  LONG top = Send(lb, LM_QUERYTOPINDEX);
  // Selecting item 30 has to bring it into view: the list must have scrolled, but not so far that
  // the item lies above the top line.
  EXPECT_GT(top, 0);
  EXPECT_LE(top, 30);
  Take();
  EXPECT_TRUE(Send(lb, LM_SETTOPINDEX, MPFROMSHORT(2)));
  EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 2);
  EXPECT_EQ(Take(), (Log{"C 40 4"}));  // LN_SCROLL
  Send(lb, LM_SETTOPINDEX, MPFROMSHORT(39));
  EXPECT_LT(Send(lb, LM_QUERYTOPINDEX), 39);  // never scrolled past a full last page
  // Item 40 does not exist, so the request fails. Item 39 above exists, and the request is
  // accepted but clamped.
  EXPECT_FALSE(Send(lb, LM_SETTOPINDEX, MPFROMSHORT(40)));
}

TEST_F(ListTest, FocusNotices) {
  HWND lb = List();
  HWND other = List(0, 41);
  Focus(other);
  WinSetFocus(HWND_DESKTOP, lb);
  // The list losing the focus reports first with code 3, then the one gaining it with code 2.
  // These numbers differ from those of the entry field.
  EXPECT_EQ(Take(), (Log{"C 41 3", "C 40 2"}));
}

TEST_F(ListTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  std::vector<LONG> drawn;
  // The owner's answers are in place before the list is made, so that no request for the item
  // height can come too early.
  answer = [&](ULONG msg, MPARAM, MPARAM mp2, MRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      *r = MRFROMSHORT(30);
      return true;
    }
    if (msg == WM_DRAWITEM) {
      drawn.push_back(static_cast<POWNERITEM>(mp2)->idItem);
      // The rectangle handed to the owner has to be as high as the owner's own answer of 30.
      EXPECT_EQ(static_cast<POWNERITEM>(mp2)->rclItem.yTop - static_cast<POWNERITEM>(mp2)->rclItem.yBottom, 30);
      *r = MRFROMLONG(TRUE);
      return true;
    }
    return false;
  };
  HWND lb = List(LS_OWNERDRAW);
  Fill(lb, {"a", "b", "c", "d", "e"});
  // Painting is forced, since the drawing requests come with it and not with the insertions.
  WinUpdateWindow(lb);
  pm::test::RunUntilIdle();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 0);
  EXPECT_LE(drawn.back(), 4);  // 120 pixels hold four items of 30
}

}  // namespace
