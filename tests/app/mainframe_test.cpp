// The main frame: positions stored and restored, menu help on the status line, the frame
// controls' layout, the active document, Close All and Exit.
#include "program_fixture.h"

namespace progtest {
namespace {

using MainFrameTest = ProgramTest;

// Window positions count from the lower left corner with y growing upwards, so a window's y is its
// bottom edge and y + cy its top edge. From the top the order is tool bar, client, status line.
TEST_F(MainFrameTest, StartedWithToolbarStatusLineAndClientInTheFrame) {
  HWND toolbar = WinWindowFromID(g_mainFrame, ID_TOOLBAR), status = WinWindowFromID(g_mainFrame, ID_STATUSLINE);
  ASSERT_TRUE(toolbar && status && g_mainClient);
  SWP t{}, s{}, c{};
  WinQueryWindowPos(toolbar, &t);
  WinQueryWindowPos(status, &s);
  WinQueryWindowPos(g_mainClient, &c);
  EXPECT_EQ(t.y, c.y + c.cy) << "tool bar right over the client";
  EXPECT_EQ(s.y + s.cy, c.y) << "status line right under it";
  EXPECT_EQ(s.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) + 1);
  EXPECT_EQ(t.cx, c.cx);
  char title[64] = "";
  WinQueryWindowText(g_mainFrame, sizeof title, title);
  EXPECT_EQ(std::string(title), String(IDS_TITLE));
  EXPECT_EQ(StatusMessage(), String(IDS_READY));
  EXPECT_NE(g_helpInstance, 0u);
  EXPECT_TRUE(WinIsMenuItemEnabled(MenuBar(), IDM_MODULEWINDOW)) << "the display module bound";
  EXPECT_TRUE(WinIsMenuItemEnabled(MenuBar(), IDM_OPEN)) << "format modules bound";
}

TEST_F(MainFrameTest, PositionsRestoredAndStored) {
  struct Case {
    const char* stored;
    BOOL honour;
    // What RestoreWindowPos returns: 1 when the stored placement was used, 0 when the text is
    // empty, incomplete or without a size and the frame stays put.
    ULONG applied;
    bool maximised;
    const char* saved;  // SaveWindowPos(frame, key, 2) afterwards
  };
  const Case cases[] = {
      {"0,30,40,500,300", TRUE, 1, false, "0,30,40,500,300"},
      {"1,10,10,600,400", TRUE, 1, true, "1,10,10,600,400"},  // restores to the stored size
      {"1,10,10,600,400", FALSE, 1, false, "0,10,10,600,400"},
      {"0,30,40,0,300", TRUE, 0, false, nullptr},  // no size: placed where it was
      {"", TRUE, 0, false, nullptr},
      {"0,5", TRUE, 0, false, nullptr},
  };
  // The setting is shared by the cases, so each one first puts the frame back to 50,60 with 700 x
  // 500. The state is restored before the move because the case before may have left the frame
  // maximised. A case whose text is not applied must then save "0,50,60,700,500".
  for (const Case& c : cases) {
    WinSetWindowPos(g_mainFrame, 0, 0, 0, 0, 0, SWP_RESTORE);
    WinSetWindowPos(g_mainFrame, HWND_TOP, 50, 60, 700, 500, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    SetSetting("PosTest", c.stored);
    EXPECT_EQ(RestoreWindowPos(g_mainFrame, "PosTest", c.honour), c.applied) << c.stored;
    EXPECT_EQ(bool(WinQueryWindowULong(g_mainFrame, QWL_STYLE) & WS_MAXIMIZED), c.maximised) << c.stored;
    EXPECT_TRUE(WinIsWindowVisible(g_mainFrame));
    // With 2 the saved state is taken from the frame itself. "1,10,10,600,400" comes back with a
    // leading 1 when the maximised state was honoured and with a leading 0 when it was not, the
    // rectangle being the same both times.
    SaveWindowPos(g_mainFrame, "PosTest", 2);
    EXPECT_EQ(Setting("PosTest"), c.saved ? c.saved : "0,50,60,700,500") << c.stored;
  }
  WinSetWindowPos(g_mainFrame, 0, 0, 0, 0, 0, SWP_RESTORE);
  SaveWindowPos(g_mainFrame, "PosTest", 1);  // 0 and 1 stored as they are
  EXPECT_EQ(Setting("PosTest").substr(0, 2), "1,");
}

TEST_F(MainFrameTest, MenuItemsShowTheirHelpOnTheStatusLine) {
  const std::pair<USHORT, ULONG> cases[] = {
      {IDM_OPEN, IDM_OPEN},           {0xFFFF, IDS_READY},
      {IDM_WINDOW_FIRST, IDS_WINDOW_HELP}, {IDM_WINDOW_LAST, IDS_WINDOW_HELP},
      {IDM_WINDOWLIST, IDM_WINDOWLIST}, {IDM_RECENT_FIRST, IDS_RECENT_HELP},
      {IDM_RECENT_LAST, IDS_RECENT_HELP}, {IDM_RECENT_LAST + 1, IDM_RECENT_LAST + 1},
  };
  // The cases take both ends of the window and recent-file ranges, which share one help string
  // each. One past IDM_RECENT_LAST is outside the range and stands for itself again.
  for (auto [item, string] : cases) {
    EXPECT_EQ(MenuHelpString(item), string) << item;
    WinSendMsg(g_mainFrame, WM_MENUSELECT, MPFROM2SHORT(item, FALSE), MPFROMHWND(MenuBar()));
    // An item without a string in the resources shows "MSG_" and its number.
    const std::string expected = String(string).empty() ? "MSG_" + std::to_string(string) : String(string);
    EXPECT_EQ(StatusMessage(), expected) << item;
  }
}

TEST_F(MainFrameTest, ActiveDocumentIsTheTopmostDocumentFrame) {
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), 0u);
  HWND doc = AddFrame(ID_DOCFRAME);
  // This frame lies above the document, so the search has to pass over it and go on downwards.
  AddFrame(77);  // neither a document nor a module's window
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), doc);
  HWND module = AddFrame(FORMAT_BMP);  // a bound module's window
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), module);
}

TEST_F(MainFrameTest, KeyboardMenuNavigationRunsThroughTheActiveDocumentsSystemMenu) {
  HWND sys = WinWindowFromID(g_mainFrame, FID_SYSMENU), bar = MenuBar();
  // Asks the frame which menu follows, or with back which one precedes, the given one.
  auto next = [&](HWND from, bool back) {
    return HWND(uintptr_t(WinSendMsg(g_mainFrame, WM_NEXTMENU, MPFROMHWND(from), MPFROMSHORT(back))));
  };
  EXPECT_EQ(next(sys, false), bar) << "no document: the frame's own order";
  HWND doc = AddFrame(ID_DOCFRAME);
  HWND docSys = WinWindowFromID(doc, FID_SYSMENU);
  ASSERT_NE(docSys, 0u);
  // With a document the ring runs from the frame's system menu to the document's, on to the menu
  // bar and round again.
  EXPECT_EQ(next(sys, false), docSys);
  EXPECT_EQ(next(bar, true), docSys);
  EXPECT_EQ(next(bar, false), sys);
  WinSetWindowPos(doc, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_EQ(next(sys, false), bar) << "a minimised document is passed by";
}

TEST_F(MainFrameTest, ExitStopsAtADocumentThatRefusesToClose) {
  HWND a = AddFrame(ID_DOCFRAME), b = AddFrame(ID_DOCFRAME);
  WinSetWindowUShort(a, QWS_ID, 4002);  // told apart in the log: a is the lower one
  (void)b;
  // Both frames would refuse, but b is on top and is asked first, so the log ends with its entry.
  g_refuseClose = true;
  // The result is 1 even though closing was refused; that the program goes on shows only in the
  // missing WM_QUIT, looked for below without removing anything.
  EXPECT_EQ(CmdExit(g_mainClient), 1u);
  EXPECT_EQ(g_docLog, std::vector<std::string>{"4001:CLOSE"}) << "the later one is left alone";
  EXPECT_TRUE(WinIsWindow(hab, a));
  QMSG q;
  EXPECT_FALSE(WinPeekMsg(hab, &q, g_mainClient, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  g_refuseClose = false;
  EXPECT_EQ(CloseAllImageFrames(g_mainClient), 1u);
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), 0u);
}

}  // namespace
}  // namespace progtest
