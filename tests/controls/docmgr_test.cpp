// The document-window manager: the list after creations, destructions and activations, the
// notices to the main client, tiling of 1 to 10 documents, the Window menu and the window list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ks/docmgr.h"
#include "pm/pmtest.h"

namespace {

// The main frame takes its menu from resource kMain. Window items use ids from kFirstDoc on: 820
// to 829 for nine titles and the list item. kWindowList is the id of both the dialog and the list
// box in it.
constexpr ULONG kMain = 1, kFirstDoc = 820, kWindowList = 3;

// A window procedure has no access to the fixture, so SetUp points these at the log and the titles
// of the running test.
std::vector<std::string>* notices = nullptr;
std::map<HWND, std::string>* names = nullptr;

// The main client and the documents' own clients share this procedure. A notice is logged as its
// name and the document's title, such as "UPDATEUI a", or "UPDATEUI 0" when it carries no window.
MRESULT EXPENTRY ClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const char* what = msg == XMM_UPDATEUI ? "UPDATEUI" : msg == XMM_DOCMINIMIZED ? "MINIMIZED"
                     : msg == XMM_DOCRESTORED ? "RESTORED" : nullptr;
  if (what && notices) {
    HWND f = HWNDFROMMP(mp1);
    notices->push_back(std::string(what) + " " + (f ? (*names)[f] : "0"));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class DocMgrTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:800x600x24")); }
  void SetUp() override {
    notices = &log;
    names = &name;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "DocTestClient", ClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
    mainFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "DocTestClient", "Main", 0, 0, kMain, &client);
    ASSERT_NE(mainFrame, 0u);
    WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 700, 500, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE | SWP_SHOW);
    pm::test::RunUntilIdle();
  }
  // The log is detached last, because destroying the frame and running the queue can still bring
  // notices to ClientProc.
  void TearDown() override {
    WinDestroyWindow(mainFrame);
    pm::test::RunUntilIdle();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    notices = nullptr;
  }
  HWND NewDoc(const std::string& title) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND body = 0;
    HWND f = WinCreateStdWindow(client, WS_VISIBLE, &fcf, "DocTestClient", title.c_str(), 0, 0, 0, &body);
    WinSetWindowPos(f, HWND_TOP, 10, 10, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // The title is stored before the registration, so that notices about the new document can
    // already be logged by name.
    name[f] = title;
    RegisterDocWindow(f);
    pm::test::RunUntilIdle();
    return f;
  }
  // Walks the manager's list, which runs from the newest document to the oldest and is separate
  // from the z-order that Top reads.
  std::vector<std::string> List() {
    std::vector<std::string> out;
    for (HWND f = FirstDocWindow(client); f; f = NextDocWindow(f)) out.push_back(name[f]);
    return out;
  }
  // What arrived while the last call ran (sent), without running the queue (posted ones wait).
  std::vector<std::string> TakeNow() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  // Runs the queue first, so posted notices are included. Calling TakeNow and then Take tells sent
  // notices from posted ones.
  std::vector<std::string> Take() {
    pm::test::RunUntilIdle();
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  HWND Top() { return WinQueryWindow(client, QW_TOP); }
  bool Minimized(HWND w) { return WinQueryWindowULong(w, QWL_STYLE) & WS_MINIMIZED; }

  HAB hab = 0;
  HMQ hmq = 0;
  HWND mainFrame = 0, client = 0;
  std::vector<std::string> log;
  std::map<HWND, std::string> name;
};

using Names = std::vector<std::string>;

// Activation changes the z-order only; the list keeps its order of creation.
TEST_F(DocMgrTest, ListFollowsCreationsDestructionsAndActivations) {
  std::vector<HWND> d;
  for (const char* t : {"a", "b", "c", "d"}) d.push_back(NewDoc(t));
  EXPECT_EQ(List(), (Names{"d", "c", "b", "a"}));
  EXPECT_EQ(Take(), (Names{"UPDATEUI a", "UPDATEUI b", "UPDATEUI c", "UPDATEUI d"}));
  WinDestroyWindow(d[3]);  // the newest
  EXPECT_EQ(List(), (Names{"c", "b", "a"}));
  EXPECT_EQ(TakeNow(), Names{});  // posted
  EXPECT_EQ(Take(), (Names{"UPDATEUI 0"}));
  WinDestroyWindow(d[1]);  // one in the middle
  EXPECT_EQ(List(), (Names{"c", "a"}));
  Take();
  // Indexes follow the list: with "c" and "a" left, 1 is "a" (d[0]) and 0 is "c" (d[2]).
  ActivateDocWindowByIndex(client, 1);
  EXPECT_EQ(Top(), d[0]);
  ActivateDocWindowByIndex(client, 0);
  EXPECT_EQ(Top(), d[2]);
  ActivateDocWindowByIndex(client, 2);  // past the end: nothing
  EXPECT_EQ(Top(), d[2]);
  EXPECT_EQ(List(), (Names{"c", "a"}));
}

TEST_F(DocMgrTest, MinimisedDocumentsAndTheMainFrame) {
  HWND a = NewDoc("a");
  NewDoc("b");
  Take();
  WinSetWindowPos(a, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_TRUE(Minimized(a));
  EXPECT_EQ(TakeNow(), (Names{"MINIMIZED a"}));  // sent
  ActivateDocWindow(a);  // restored and on top
  EXPECT_FALSE(Minimized(a));
  EXPECT_EQ(Top(), a);
  Names got = Take();
  // Activation may bring other notices too, so only the presence of this one is checked.
  EXPECT_NE(std::find(got.begin(), got.end(), "RESTORED a"), got.end());
  // The document's window commands act on the main frame.
  WinSendMsg(a, WM_COMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  pm::test::RunUntilIdle();
  EXPECT_TRUE(Minimized(mainFrame));
  EXPECT_FALSE(Minimized(a));
  // With the main frame minimised, activating a minimised document only clears its flag.
  WinSetWindowBits(a, QWL_STYLE, WS_MINIMIZED, WS_MINIMIZED);
  // Drops what came so far, so that the empty log at the end shows that activation now gives no
  // notice at all, sent or posted.
  Take();
  ActivateDocWindow(a);
  EXPECT_FALSE(Minimized(a));
  EXPECT_EQ(Take(), Names{});
}

TEST_F(DocMgrTest, ActivatingADocumentTellsTheMainClient) {
  NewDoc("a");
  NewDoc("b");
  Take();
  ActivateDocWindowByIndex(client, 1);
  // The queue has not run, so this notice is sent, unlike the posted one after a destruction.
  EXPECT_EQ(TakeNow(), (Names{"UPDATEUI a"}));
}

TEST_F(DocMgrTest, TilingFillsTheClientRowByRow) {
  // Columns per row from the top, for 1 to 10 documents.
  const std::vector<std::vector<LONG>> rows = {{1},       {1, 1},    {1, 2},    {2, 2},    {1, 2, 2},
                                               {2, 2, 2}, {2, 2, 3}, {2, 3, 3}, {3, 3, 3}, {2, 2, 3, 3}};
  RECTL area;
  WinQueryWindowRect(client, &area);
  std::vector<HWND> docs;
  // Each round adds one document to those before it, so n is also the number being tiled.
  for (size_t n = 1; n <= rows.size(); ++n) {
    SCOPED_TRACE(n);
    docs.push_back(NewDoc("d" + std::to_string(n)));
    TileDocWindows(client);
    pm::test::RunUntilIdle();
    std::map<LONG, std::vector<SWP>> byRow;  // top row first
    LONG covered = 0;
    for (HWND f = FirstDocWindow(client); f; f = NextDocWindow(f)) {
      SWP s;
      WinQueryWindowPos(f, &s);
      // Windows with the same bottom edge form a row. The y axis points up, so the negated key
      // makes the map begin with the top row.
      byRow[-s.y].push_back(s);
      covered += s.cx * s.cy;
    }
    // Equal areas alone could hide a gap matched by an overlap. The loop below rules that out:
    // each window starts where its left neighbour ends, and each row's top is the bottom of the
    // row above.
    EXPECT_EQ(covered, area.xRight * area.yTop);  // no gap, no overlap
    std::vector<LONG> got;
    LONG expectY = area.yTop;
    for (auto& [negY, row] : byRow) {
      got.push_back(LONG(row.size()));
      LONG x = 0;
      for (const SWP& s : row) {  // list order is left to right
        EXPECT_EQ(s.x, x);
        EXPECT_EQ(s.y + s.cy, expectY);
        x += s.cx;
      }
      // The last window must end exactly at the edge, even where the width does not divide evenly
      // among the columns.
      EXPECT_EQ(x, area.xRight);
      expectY = -negY;
    }
    EXPECT_EQ(got, rows[n - 1]);
  }
  // The newest document is at the top left.
  SWP s;
  WinQueryWindowPos(FirstDocWindow(client), &s);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y + s.cy, area.yTop);
}

TEST_F(DocMgrTest, TilingNoDocumentDoesNothing) { EXPECT_EQ(TileDocWindows(client), 0u); }

TEST_F(DocMgrTest, WindowMenuHasNineTitlesAndTheListItem) {
  HWND menu = WinWindowFromID(mainFrame, FID_MENU);
  // Reads back the ten possible ids and skips one only if it has no text, is not valid and has no
  // attributes. Check and disabled marks are appended to the text, so one comparison covers all
  // three.
  auto items = [&] {
    Names out;
    for (USHORT id = kFirstDoc; id < kFirstDoc + 10; ++id) {
      char text[128] = "";
      if (!WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), text) &&
          !WinIsMenuItemValid(menu, id) && !WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(0xFFFF)))
        continue;
      std::string s = text;
      const USHORT attr = USHORT(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(0xFFFF))));
      if (attr & MIA_CHECKED) s += " [x]";
      if (attr & MIA_DISABLED) s += " [off]";
      out.push_back(s);
    }
    return out;
  };
  // The return value is the number of items. Without documents that is the list item alone,
  // disabled.
  EXPECT_EQ(BuildWindowMenu(client, kFirstDoc, "More..."), 1u);
  EXPECT_EQ(items(), (Names{"More... [off]"}));
  std::vector<HWND> d;
  for (int i = 1; i <= 12; ++i) d.push_back(NewDoc("Doc " + std::to_string(i)));
  // d[1] is "Doc 2", too old for the nine titles, so the list item carries the check mark instead.
  ActivateDocWindow(d[1]);  // the eleventh newest
  EXPECT_EQ(BuildWindowMenu(client, kFirstDoc, "More..."), 10u);
  Names want;
  // Newest first: i = 1 gives "~1 Doc 12" and i = 9 gives "~9 Doc 4".
  for (int i = 1; i <= 9; ++i) want.push_back("~" + std::to_string(i) + " Doc " + std::to_string(13 - i));
  want.push_back("More... [x]");
  EXPECT_EQ(items(), want);
  ActivateDocWindow(d[10]);  // the second newest
  // Building again replaces the earlier items: there are still ten, and the mark moves from the
  // list item to the second title.
  BuildWindowMenu(client, kFirstDoc, "More...");
  Names got = items();
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[1], "~2 Doc 11 [x]");
  EXPECT_EQ(got[9], "More...");
  EXPECT_EQ(BuildWindowMenu(client, 4242, "x"), 0xFFFFu);
}

TEST_F(DocMgrTest, WindowListActivatesTheChosenDocument) {
  std::vector<HWND> d;
  for (const char* t : {"one", "two", "three"}) d.push_back(NewDoc(t));
  // The client reaches the dialog as its owner; the create parameter is null.
  HWND dlg = WinLoadDlg(HWND_DESKTOP, client, WindowListDlgProc, 0, kWindowList, nullptr);
  ASSERT_NE(dlg, 0u);
  HWND list = WinWindowFromID(dlg, kWindowList);
  Names titles;
  for (SHORT i = 0; i < 3; ++i) {
    char t[64] = "";
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof t), t);
    titles.push_back(t);
  }
  EXPECT_EQ(titles, (Names{"three", "two", "one"}));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 0);
  // Index 2 is "one", the oldest document, d[0]. The WM_CONTROL message that follows is what a
  // list box sends its owner on Enter or a double click, so no input is needed.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(kWindowList, LN_ENTER), MPFROMHWND(list));
  pm::test::RunUntilIdle();
  EXPECT_EQ(Top(), d[0]);
  // A dialog from WinLoadDlg is destroyed by its caller, even after it has been dismissed.
  WinDestroyWindow(dlg);
}

// A subclass the frame had before it was registered stays in its chain.
PFNWP earlier = nullptr;
int earlierSaw = 0;
// Counts one private message and passes everything on to the procedure that was there before.
MRESULT EXPENTRY EarlierProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 9) ++earlierSaw;
  return earlier(h, msg, mp1, mp2);
}

TEST_F(DocMgrTest, EarlierSubclassOfAFrameIsKept) {
  ULONG fcf = FCF_TITLEBAR;
  HWND body = 0;
  // NewDoc would register the frame at once, so it is made by hand here to put the subclass in
  // first.
  HWND f = WinCreateStdWindow(client, WS_VISIBLE, &fcf, "DocTestClient", "x", 0, 0, 0, &body);
  earlier = WinSubclassWindow(f, EarlierProc);
  RegisterDocWindow(f);
  earlierSaw = 0;
  // The message enters at the newest procedure and must come through to EarlierProc exactly once.
  WinSendMsg(f, WM_USER + 9, nullptr, nullptr);
  EXPECT_EQ(earlierSaw, 1);
  WinDestroyWindow(f);
  // The destruction must still take the frame off the list with the other subclass in the chain.
  EXPECT_EQ(FirstDocWindow(client), 0u);
}

TEST_F(DocMgrTest, TrimmedSystemMenuKeepsMoveAndClose) {
  HWND a = NewDoc("a");
  HWND sys = WinWindowFromID(a, FID_SYSMENU);
  MENUITEM mi{};
  // The system menu has one item, SC_SYSMENU, on its bar; the commands are in that item's submenu,
  // which is what gets trimmed.
  ASSERT_TRUE(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), &mi));
  TrimSystemMenu(mi.hwndSubMenu);
  for (USHORT gone : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_TASKMANAGER})
    EXPECT_FALSE(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEM, MPFROM2SHORT(gone, FALSE), &mi)) << gone;
  // These queries succeed and fill the structure, so a separate one keeps the submenu handle in mi
  // intact for the next round.
  MENUITEM kept{};
  for (USHORT stays : {SC_MOVE, SC_CLOSE}) EXPECT_TRUE(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEM, MPFROM2SHORT(stays, FALSE), &kept)) << stays;
}

}  // namespace
