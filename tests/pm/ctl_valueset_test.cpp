// Value sets: items and their attributes, selection by code, clicks and keys with the VN_ notices,
// and owner-drawn items.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

// Items are addressed as (row, column), both counted from 1 and packed with the row in the low
// word.
class ValueSetTest : public CtlTest {
 protected:
  // Rows and columns reach the control through its creation data, whose first field is the
  // structure's own size. The default id 80 is the first number in the logged notices.
  HWND Set(ULONG style = VS_COLORINDEX | VS_ITEMBORDER, USHORT rows = 2, USHORT cols = 8, ULONG id = 80) {
    VSCDATA cd{sizeof(VSCDATA), rows, cols};
    return Make(WC_VALUESET, style, 10, 10, 160, 40, id, &cd);
  }
  // Returns {0, 0} while nothing is selected.
  static std::pair<USHORT, USHORT> Selected(HWND v) {
    MRESULT r = WinSendMsg(v, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  // Item (row, col) of the 2 x 8 set above: 20 x 20 cells with a spacing of 2 from the top left.
  void ClickItem(HWND v, LONG row, LONG col, bool twice = false) {
    // Worked for the 160 x 40 window: cw = (160 - 18) / 8 = 17 and ch = (40 - 6) / 2 = 17. Rows
    // count down from the top but y grows upwards, hence the subtraction from yTop: item (2, 8) is
    // clicked at x = 2 + 7 * 19 + 8 = 143, y = 40 - 2 - 19 - 8 = 11.
    RECTL r;
    WinQueryWindowRect(v, &r);
    const LONG cw = (r.xRight - 2 * 9) / 8, ch = (r.yTop - 2 * 3) / 2;
    ClickAt(v, 2 + (col - 1) * (cw + 2) + cw / 2, r.yTop - 2 - (row - 1) * (ch + 2) - ch / 2, twice);
  }
};

TEST_F(ValueSetTest, ItemsHoldTheirValues) {
  HWND v = Set();
  const LONG colors[] = {8, 1, 2, 3, 4, 5, 6, -2, -1, 9, 10, 11, 12, 13, 14, 15};
  // Fills row by row: k = 7 is item (1, 8) with -2, and k = 8 is item (2, 1) with -1, the two
  // negative values read back below.
  for (int k = 0; k < 16; ++k)
    EXPECT_TRUE(Send(v, VM_SETITEM, MPFROM2SHORT(k / 8 + 1, k % 8 + 1), MPFROMLONG(colors[k])));
  EXPECT_EQ(Send(v, VM_QUERYITEM, MPFROM2SHORT(2, 1)), -1);
  EXPECT_EQ(Send(v, VM_QUERYITEM, MPFROM2SHORT(1, 8)), -2);
  // Row 3 is past the last row and column 0 is below the first; both are refused.
  EXPECT_FALSE(Send(v, VM_SETITEM, MPFROM2SHORT(3, 1), MPFROMLONG(0)));
  EXPECT_FALSE(Send(v, VM_SETITEM, MPFROM2SHORT(1, 0), MPFROMLONG(0)));
  EXPECT_EQ(Send(v, VM_QUERYITEMATTR, MPFROM2SHORT(1, 1)), VIA_COLORINDEX);
}

TEST_F(ValueSetTest, TextItemsAreCopied) {
  HWND v = Set(VS_TEXT, 1, 3);
  char text[] = "abc";
  Send(v, VM_SETITEM, MPFROM2SHORT(1, 2), text);
  // Changing the caller's buffer afterwards shows whether the control kept its own text.
  text[0] = 'X';
  char buf[8];
  VSTEXT vt{buf, sizeof buf};
  EXPECT_EQ(Send(v, VM_QUERYITEM, MPFROM2SHORT(1, 2), &vt), 3);
  EXPECT_STREQ(buf, "abc");
}

TEST_F(ValueSetTest, SelectingNotifiesWhenTheSelectionMoves) {
  HWND v = Set();
  EXPECT_EQ(Selected(v), (std::pair<USHORT, USHORT>{0, 0}));
  std::pair<USHORT, USHORT> seen{};
  // Runs while the notice is being sent, so it proves that the selection has already moved by
  // then.
  onControl = [&](USHORT, USHORT code, MPARAM) {
    if (code == VN_SELECT) seen = Selected(v);
  };
  EXPECT_TRUE(Send(v, VM_SELECTITEM, MPFROM2SHORT(2, 3)));
  // TakeNow leaves data alone, where Take would clear it before the check of the notice's mp2
  // below.
  EXPECT_EQ(TakeNow(), (Log{"C 80 120"}));
  EXPECT_EQ(data.back(), MPFROM2SHORT(2, 3));
  EXPECT_EQ(seen, (std::pair<USHORT, USHORT>{2, 3}));
  // Selecting the selected item again says nothing, so a reaction that selects again ends.
  EXPECT_TRUE(Send(v, VM_SELECTITEM, MPFROM2SHORT(2, 3)));
  EXPECT_TRUE(TakeNow().empty());
  // (0, 0) only reports an empty selection; it cannot be used to clear one, and the old selection
  // stays.
  EXPECT_FALSE(Send(v, VM_SELECTITEM, MPFROM2SHORT(0, 0)));
  EXPECT_EQ(Selected(v), (std::pair<USHORT, USHORT>{2, 3}));
  Send(v, VM_SETITEMATTR, MPFROM2SHORT(1, 1), MPFROM2SHORT(VIA_DISABLED, TRUE));
  EXPECT_FALSE(Send(v, VM_SELECTITEM, MPFROM2SHORT(1, 1)));
}

TEST_F(ValueSetTest, ClicksAndKeysSelectAndEnter) {
  HWND v = Set();
  ClickItem(v, 1, 2);
  EXPECT_EQ(Selected(v), (std::pair<USHORT, USHORT>{1, 2}));
  EXPECT_EQ(Take(), (Log{"C 80 127", "C 80 120"}));  // VN_SETFOCUS, VN_SELECT
  // From (1, 2) down to (2, 2), then right to (2, 3): two VN_SELECT notices.
  Key(VK_DOWN);
  Key(VK_RIGHT);
  EXPECT_EQ(Selected(v), (std::pair<USHORT, USHORT>{2, 3}));
  Key(VK_DOWN);  // at the edge: nothing moves
  Key(VK_ENTER);
  EXPECT_EQ(Take(), (Log{"C 80 120", "C 80 120", "C 80 121"}));
  // The control already has the focus, so no VN_SETFOCUS comes before the selection this time.
  ClickItem(v, 2, 8, true);
  EXPECT_EQ(Take(), (Log{"C 80 120", "C 80 121"}));  // VN_ENTER on the double click
}

TEST_F(ValueSetTest, RightToLeftCountsColumnsFromTheRight) {
  HWND v = Set(VS_COLORINDEX | VS_RIGHTTOLEFT);
  // ClickItem works by screen position, so its column 1 is the left edge whatever the style; the
  // control reports that cell as column 8.
  ClickItem(v, 1, 1);  // the leftmost cell
  EXPECT_EQ(Selected(v), (std::pair<USHORT, USHORT>{1, 8}));
}

TEST_F(ValueSetTest, OwnerDrawnItemsAreDrawnByTheOwner) {
  std::vector<std::pair<USHORT, USHORT>> drawn;
  // Returning true makes the owner reply with *r, here TRUE for an item it has drawn; other
  // messages go on to the normal handling.
  answer = [&](ULONG msg, MPARAM, MPARAM mp2, MRESULT* r) {
    if (msg != WM_DRAWITEM) return false;
    const auto* oi = static_cast<POWNERITEM>(mp2);
    EXPECT_EQ(oi->idItem, VDA_ITEM);
    drawn.emplace_back(LOUSHORT(oi->hItem), HIUSHORT(oi->hItem));
    *r = MRFROMLONG(TRUE);
    return true;
  };
  HWND v = Set();
  for (int k = 0; k < 16; ++k) Send(v, VM_SETITEMATTR, MPFROM2SHORT(k / 8 + 1, k % 8 + 1), MPFROM2SHORT(VIA_OWNERDRAW, TRUE));
  EXPECT_EQ(Send(v, VM_QUERYITEMATTR, MPFROM2SHORT(2, 8)), VIA_COLORINDEX | VIA_OWNERDRAW);
  // Drops whatever was drawn during setup, so that the count covers just the one full repaint of 2
  // x 8 items.
  drawn.clear();
  WinInvalidateRect(v, nullptr, FALSE);
  pm::test::RunUntilIdle();
  ASSERT_EQ(drawn.size(), 16u);
  EXPECT_EQ(drawn.front(), (std::pair<USHORT, USHORT>{1, 1}));
  EXPECT_EQ(drawn.back(), (std::pair<USHORT, USHORT>{2, 8}));
}

TEST_F(ValueSetTest, ColourItemsShowTheirColour) {
  HWND v = Set(VS_RGB, 1, 2);
  Send(v, VM_SETITEM, MPFROM2SHORT(1, 1), MPFROMLONG(0x00FF0000));
  Send(v, VM_SETITEM, MPFROM2SHORT(1, 2), MPFROMLONG(0x000000FF));
  pm::test::RunUntilIdle();
  // Two columns share a width of 160, so x = 40 and x = 120 fall well inside the left and right
  // item.
  POINTL left{40, 20}, right{120, 20};
  WinMapWindowPoints(v, HWND_DESKTOP, &left, 1);
  WinMapWindowPoints(v, HWND_DESKTOP, &right, 1);
  EXPECT_EQ(pm::test::ReadPixel(left.x, left.y), 0xFF0000u);
  EXPECT_EQ(pm::test::ReadPixel(right.x, right.y), 0x0000FFu);
}

}  // namespace
