// Notebooks: pages in order, the top page's window shown and sized to the page area, turning
// pages by code and by clicks with BKN_PAGESELECTED, queries, texts and deletion.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

class NotebookTest : public CtlTest {
 protected:
  void SetUp() override {
    // The base class sets up what Make needs, so it has to run before the notebook is created.
    CtlTest::SetUp();
    book = Make(WC_NOTEBOOK, BKS_SPIRALBIND | BKS_STATUSTEXTRIGHT, 10, 10, 400, 300, 90);
    // Major tabs are made 60 wide and 20 high. The click positions in the last notebook test are
    // worked out from these numbers, so change both together.
    Send(book, BKM_SETDIMENSIONS, MPFROM2SHORT(60, 20), MPFROMSHORT(BKA_MAJORTAB));
  }
  // The result is the new page's id, or 0 if the page could not be inserted. The reference page
  // counts for BKA_NEXT and BKA_PREV; with the default BKA_LAST it can stay 0.
  ULONG Insert(USHORT style, ULONG ref = 0, USHORT order = BKA_LAST) {
    return ULONG(Send(book, BKM_INSERTPAGE, MPFROMLONG(ref), MPFROM2SHORT(style, order)));
  }
  HWND PageWindow(ULONG page) {
    // The window starts at 50 by 50, which is not the size of the page area, so a test can tell
    // whether the notebook has resized it.
    HWND w = WinCreateWindow(book, WC_STATIC, "page", SS_TEXT, 0, 0, 50, 50, book, HWND_TOP, 100 + page, nullptr, nullptr);
    Send(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(w));
    return w;
  }
  ULONG Query(ULONG page, USHORT order, USHORT kind = 0) {
    return ULONG(Send(book, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(order, kind)));
  }
  RECTL PageArea() {
    RECTL r;
    WinQueryWindowRect(book, &r);
    // TRUE turns the notebook's rectangle into that of the page area inside it; FALSE goes the
    // other way.
    Send(book, BKM_CALCPAGERECT, &r, MPFROMSHORT(TRUE));
    return r;
  }
  HWND book = 0;
};

TEST_F(NotebookTest, TopPageWindowIsShownInThePageArea) {
  ULONG p1 = Insert(BKA_MAJOR | BKA_AUTOPAGESIZE), p2 = Insert(BKA_MAJOR | BKA_AUTOPAGESIZE);
  HWND w1 = PageWindow(p1), w2 = PageWindow(p2);
  EXPECT_TRUE(Take().empty());  // the first page comes to the top without a selection notice
  EXPECT_EQ(Query(0, BKA_TOP), p1);
  EXPECT_TRUE(WinIsWindowVisible(w1));
  EXPECT_FALSE(WinIsWindowVisible(w2));
  SWP swp;
  WinQueryWindowPos(w1, &swp);
  // Both the window's position and this rectangle are relative to the notebook, so they compare
  // without mapping.
  RECTL area = PageArea();
  EXPECT_EQ(swp.x, area.xLeft);
  EXPECT_EQ(swp.y, area.yBottom);
  EXPECT_EQ(swp.cx, area.xRight - area.xLeft);
  EXPECT_EQ(swp.cy, area.yTop - area.yBottom);
  EXPECT_EQ(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(p2), nullptr), MPFROMHWND(w2));
}

TEST_F(NotebookTest, TurningPagesNotifiesWithBothPages) {
  ULONG p1 = Insert(BKA_MAJOR | BKA_AUTOPAGESIZE), p2 = Insert(BKA_MAJOR | BKA_AUTOPAGESIZE);
  HWND w1 = PageWindow(p1), w2 = PageWindow(p2);
  PAGESELECTNOTIFY seen{};
  bool shownInNotice = false;
  onControl = [&](USHORT, USHORT code, MPARAM mp2) {
    if (code != BKN_PAGESELECTED) return;
    // The structure is copied, so the checks after the send do not depend on how long the sender
    // keeps it.
    seen = *static_cast<PPAGESELECTNOTIFY>(mp2);
    // The new page's window must already be visible when the owner hears of the turn, because the
    // owner may want to work with it at once.
    shownInNotice = WinIsWindowVisible(w2);
  };
  EXPECT_TRUE(Send(book, BKM_TURNTOPAGE, MPFROMLONG(p2)));
  EXPECT_EQ(TakeNow(), (Log{"C 90 130"}));
  EXPECT_EQ(seen.hwndBook, book);
  EXPECT_EQ(seen.ulPageIdCur, p1);
  EXPECT_EQ(seen.ulPageIdNew, p2);
  EXPECT_TRUE(shownInNotice);
  EXPECT_FALSE(WinIsWindowVisible(w1));
  // No page has the id 999, so the turn is refused.
  EXPECT_FALSE(Send(book, BKM_TURNTOPAGE, MPFROMLONG(999)));
}

TEST_F(NotebookTest, PageOrderAndQueries) {
  ULONG a = Insert(BKA_MAJOR);
  ULONG c = Insert(BKA_MAJOR);
  // The reference page makes the difference: BKA_NEXT puts b directly behind a, although c was
  // there already.
  ULONG b = Insert(BKA_MINOR, a, BKA_NEXT);
  ULONG first = Insert(BKA_MAJOR, 0, BKA_FIRST);
  ULONG beforeC = Insert(BKA_MINOR, c, BKA_PREV);
  // Order: first, a, b, beforeC, c
  EXPECT_EQ(Query(0, BKA_FIRST), first);
  EXPECT_EQ(Query(0, BKA_LAST), c);
  EXPECT_EQ(Query(a, BKA_NEXT), b);
  EXPECT_EQ(Query(c, BKA_PREV), beforeC);
  // Asking for a major page skips the minor pages b and beforeC that lie between a and c.
  EXPECT_EQ(Query(a, BKA_NEXT, BKA_MAJOR), c);
  // Behind the last page there is none, which is answered with 0, a value that is no page id.
  EXPECT_EQ(Query(c, BKA_NEXT), 0u);
  EXPECT_EQ(Send(book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(BKA_END)), 5);
  EXPECT_EQ(Send(book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(BKA_MAJOR)), 3);
  // Counting minor pages starts at a and stops at the next major page, c: b and beforeC make two.
  EXPECT_EQ(Send(book, BKM_QUERYPAGECOUNT, MPFROMLONG(a), MPFROMSHORT(BKA_MINOR)), 2);
  EXPECT_EQ(Send(book, BKM_QUERYPAGESTYLE, MPFROMLONG(b)), BKA_MINOR);
  EXPECT_EQ(Send(book, BKM_INSERTPAGE, MPFROMLONG(777), MPFROM2SHORT(BKA_MAJOR, BKA_NEXT)), 0);
}

TEST_F(NotebookTest, TabAndStatusTexts) {
  ULONG p = Insert(BKA_MAJOR | BKA_STATUSTEXTON);
  EXPECT_TRUE(Send(book, BKM_SETTABTEXT, MPFROMLONG(p), MPFROMP("~Capture")));
  EXPECT_TRUE(Send(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(p), MPFROMP("Page 1 of 3 ")));
  // Eight bytes leave room for seven characters and the terminator, so both texts come back cut.
  // The tilde counts as a character of the tab text.
  char buf[8];
  BOOKTEXT bt{buf, sizeof buf};
  EXPECT_EQ(Send(book, BKM_QUERYTABTEXT, MPFROMLONG(p), &bt), 7);
  EXPECT_STREQ(buf, "~Captur");
  EXPECT_EQ(Send(book, BKM_QUERYSTATUSLINETEXT, MPFROMLONG(p), &bt), 7);
  EXPECT_STREQ(buf, "Page 1 ");
  // Page data is a value of the application's own. Any pointer will do here, provided that it
  // comes back unchanged.
  EXPECT_TRUE(Send(book, BKM_SETPAGEDATA, MPFROMLONG(p), MPFROMP(&bt)));
  EXPECT_EQ(WinSendMsg(book, BKM_QUERYPAGEDATA, MPFROMLONG(p), nullptr), &bt);
}

TEST_F(NotebookTest, DeletingTheTopPageBringsTheNextOne) {
  // The minor page p2 follows p1 and so belongs to its tab, while p3 begins a tab of its own.
  ULONG p1 = Insert(BKA_MAJOR), p2 = Insert(BKA_MINOR), p3 = Insert(BKA_MAJOR);
  HWND w1 = PageWindow(p1);
  PageWindow(p2);
  HWND w3 = PageWindow(p3);
  // Deleting by BKA_TAB takes p1 and p2 together, so the top has to pass to p3 and not to p2.
  EXPECT_TRUE(Send(book, BKM_DELETEPAGE, MPFROMLONG(p1), MPFROMSHORT(BKA_TAB)));  // the page and its minor pages
  EXPECT_EQ(Take(), (Log{"C 90 133", "C 90 133"}));  // BKN_PAGEDELETED for each
  EXPECT_EQ(Query(0, BKA_TOP), p3);
  EXPECT_TRUE(WinIsWindowVisible(w3));
  EXPECT_FALSE(WinIsWindowVisible(w1));
  EXPECT_TRUE(WinIsWindow(hab, w1));  // page windows remain the application's
  // BKA_ALL needs no page, so the id is 0.
  Send(book, BKM_DELETEPAGE, MPFROMLONG(0), MPFROMSHORT(BKA_ALL));
  EXPECT_EQ(Send(book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(BKA_END)), 0);
  EXPECT_EQ(Query(0, BKA_TOP), 0u);
}

TEST_F(NotebookTest, PageRectAndNotebookRectAreInverse) {
  RECTL page{0, 0, 200, 150};
  RECTL r = page;
  // This asks how large a notebook must be for a page of 200 by 150, so the result has to be
  // larger both ways.
  Send(book, BKM_CALCPAGERECT, &r, MPFROMSHORT(FALSE));
  EXPECT_GT(r.xRight - r.xLeft, 200);
  EXPECT_GT(r.yTop - r.yBottom, 150);
  // The way back must give exactly the first rectangle, without a pixel lost to rounding.
  Send(book, BKM_CALCPAGERECT, &r, MPFROMSHORT(TRUE));
  EXPECT_EQ(r.xLeft, page.xLeft);
  EXPECT_EQ(r.yBottom, page.yBottom);
  EXPECT_EQ(r.xRight, page.xRight);
  EXPECT_EQ(r.yTop, page.yTop);
}

TEST_F(NotebookTest, ClickingATabOrAPageButtonTurns) {
  ULONG p1 = Insert(BKA_MAJOR), p2 = Insert(BKA_MAJOR), p3 = Insert(BKA_MAJOR);
  // The tab size from SetUp gives the first click: 30 to the right of the page area is the middle
  // of a tab 60 wide, and 50 below its top is the middle of the third tab.
  RECTL area = PageArea();
  // Major tabs stack down the right side from the top of the page area, 20 pixels each.
  ClickAt(book, area.xRight + 30, area.yTop - 2 * 20 - 10);
  EXPECT_EQ(Query(0, BKA_TOP), p3);
  EXPECT_EQ(Take(), (Log{"C 90 130"}));
  // The page buttons sit at the bottom, left of the tab column: back, then forward.
  RECTL r;
  WinQueryWindowRect(book, &r);
  // The sum is 97 from the right edge, or x = 303 in a notebook 400 wide. It passes the tab column
  // and the forward button and ends on the back button, so the top goes from p3 to p2.
  ClickAt(book, r.xRight - 2 - 60 - 4 - 21 - 10, 10);
  EXPECT_EQ(Query(0, BKA_TOP), p2);
  (void)p1;
}

}  // namespace
