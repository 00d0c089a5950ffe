// The help manager and help libraries: creation and its failures, panels by id and name, F1 help
// through the help table, message-box help, keys help, HM_ERROR, and the library's checked form.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hlp/hlplib.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"
#include "pm/pmtest.h"

namespace {

// Each test sends messages to a help instance or to application windows, then judges the result by
// the title and text of the instance's cover window. What the help instance sends back to the
// application lands in ClientProc, which records it in the Seen that g_seen points to and answers
// from takeSubitem. The suite builds one help library on disk and shares it; the queue, frame,
// help instance and Seen are new for each test. A help instance must exist and be associated with
// the frame before the frame's windows can reach it.
struct Seen {
  std::vector<ULONG> errors;
  std::vector<std::pair<ULONG, ULONG>> subitemNotFound;
  int extUndefined = 0;
  bool takeSubitem = false;
};
Seen* g_seen = nullptr;

// Plays the application's side. It uses g_seen without a null check, so SetUp points that at the
// fixture's record before it creates a window of this class.
MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_ERROR: g_seen->errors.push_back(LONGFROMMP(mp1)); return nullptr;
    case HM_HELPSUBITEM_NOT_FOUND:
      // The low half of mp2 goes first and the high half second: item 121 under the frame with id
      // 1 is recorded as {1, 121}.
      g_seen->subitemNotFound.emplace_back(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      // A nonzero answer tells the help manager that the application dealt with the item; zero
      // lets it go on to the extended help.
      return MRFROMLONG(g_seen->takeSubitem);
    case HM_EXT_HELP_UNDEFINED: ++g_seen->extUndefined; return nullptr;
    // The answer is a panel id: HM_KEYS_HELP leads here, and panel 998 is the one titled "Keys".
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(998);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

class HlpTest : public ::testing::Test {
 protected:
  // Runs once, before the first test: starts the headless screen, then runs the help compiler on
  // the fixture source. The single quotes keep paths with blanks whole in the shell, and a nonzero
  // exit status stops the suite here.
  static void SetUpTestSuite() {
    ASSERT_TRUE(pm::test::Start("headless:800x600x24"));
    char tmpl[] = "/tmp/pmsvc-hlp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    library = dir + "/OrvOS.HLP";
    const std::string cmd = std::string("'") + ORVHLP_PATH + "' -o '" + library + "' '" + HLP_FIXTURE + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir + "'").c_str()); }
  void SetUp() override {
    g_seen = &seen;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "HlpTestClient", ClientProc, 0, 0));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "HlpTestClient", "App", 0, 0, 1, &client);
    ASSERT_NE(frame, 0u);
    // Activation matters as well as size: the help manager picks its table entry by the active
    // window, so the frame has to be active for its entry to apply.
    WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
  }
  // Undoes SetUp in reverse, with the help instance going while its frame and queue still exist. A
  // test that destroys its instance itself must set help to 0.
  void TearDown() override {
    if (help) WinDestroyHelpInstance(help);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // Returns the new instance, or 0 on failure, and passes the reason out through rc when that is
  // given. The fixture destroys only what is stored in help, so a caller that expects success has
  // to store the result there.
  HWND Create(const char* lib, PHELPTABLE table = nullptr, ULONG* rc = nullptr) {
    HELPINIT hi{};
    hi.cb = sizeof hi;
    hi.phtHelpTable = table;
    hi.pszHelpWindowTitle = const_cast<PSZ>("Orvane Help");
    hi.pszHelpLibraryName = const_cast<PSZ>(lib);
    HWND h = WinCreateHelpInstance(hab, &hi);
    if (rc) *rc = hi.ulReturnCode;
    return h;
  }
  void CreateWithResourceTable() {
    // A pointer value with 0xFFFF in its upper word is no address but a resource id in the lower
    // word: 0xFFFF0001 names help table 1.
    help = Create(library.c_str(), reinterpret_cast<PHELPTABLE>(uintptr_t(0xFFFF0000u | 1)));
    ASSERT_NE(help, 0u);
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  }
  // An empty string stands for both no cover window and a hidden one, so a dismissed help window
  // reads as "".
  std::string Title() {
    HWND cover = HWNDFROMMP(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(0, HMQW_COVERPAGE), MPVOID));
    if (!cover || !WinIsWindowVisible(cover)) return "";
    char buf[256];
    WinQueryWindowText(cover, sizeof buf, buf);
    return buf;
  }
  // Reads the client child of the cover window, or the cover itself when it has no such child.
  // Visibility is not checked here, so Title is the one to ask whether help is showing. Text
  // beyond the buffer is cut.
  std::string Text() {
    HWND cover = HWNDFROMMP(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(0, HMQW_COVERPAGE), MPVOID));
    HWND text = WinWindowFromID(cover, FID_CLIENT);
    char buf[512] = "";
    WinQueryWindowText(text ? text : cover, sizeof buf, buf);
    return buf;
  }

  static inline std::string dir, library;
  Seen seen;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, client = 0, help = 0;
};

TEST_F(HlpTest, AMissingOrDamagedLibraryFailsCreationWithItsReason) {
  ULONG rc = 0;
  EXPECT_EQ(Create((dir + "/none.HLP").c_str(), nullptr, &rc), 0u);
  EXPECT_EQ(rc, ULONG(HMERR_OPEN_LIB_FILE));
  const std::string bad = dir + "/bad.HLP";
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the library is opened.
  std::ofstream(bad) << "ORVHLP garbage";
  EXPECT_EQ(Create(bad.c_str(), nullptr, &rc), 0u);
  EXPECT_EQ(rc, ULONG(HMERR_INVALID_LIB_FILE));
  // A help table that is not in the module.
  EXPECT_EQ(Create(library.c_str(), reinterpret_cast<PHELPTABLE>(uintptr_t(0xFFFF0000u | 77)), &rc), 0u);
  EXPECT_EQ(rc, ULONG(HMERR_HELPTABLE_UNDEFINE));
  HELPINIT small{};
  // A size too small for the structure is refused. Only the handle is checked here, not a return
  // code.
  small.cb = 8;
  EXPECT_EQ(WinCreateHelpInstance(hab, &small), 0u);
}

TEST_F(HlpTest, PanelsShowByIdAndNameAndMissingOnesAreReportedToTheApplication) {
  CreateWithResourceTable();
  EXPECT_EQ(WinQueryHelpInstance(client), help);  // through the parents
  EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(1120), MPFROMSHORT(HM_RESOURCEID))), 0u);
  EXPECT_EQ(Title(), "Orvane Help - Open");
  EXPECT_EQ(Text(), "Opens a file.");
  WinSendMsg(help, HM_DISPLAY_HELP, MPFROMP("keys"), MPFROMSHORT(HM_PANELNAME));
  EXPECT_EQ(Title(), "Orvane Help - Keys");
  WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(910), MPFROMSHORT(HM_RESOURCEID));
  EXPECT_EQ(Text(), "This is the general help.\n\nSecond paragraph : with a colon.");
  // A missing panel is reported twice: as the result of the message and as HM_ERROR to the
  // application.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(4242), MPFROMSHORT(HM_RESOURCEID))),
            ULONG(HMERR_PANEL_NOT_FOUND));
  EXPECT_EQ(seen.errors, (std::vector<ULONG>{HMERR_PANEL_NOT_FOUND}));
  // General help is the active window's extended help panel.
  WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(998), MPFROMSHORT(HM_RESOURCEID));
  // With no panel named, the general help is asked for. The Keys panel was put up just before, so
  // the title has to change for the check to pass.
  WinSendMsg(help, HM_DISPLAY_HELP, MPVOID, MPVOID);
  EXPECT_EQ(Title(), "Orvane Help - General help");
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(help, HM_DISMISS_WINDOW, MPVOID, MPVOID)));
  EXPECT_EQ(Title(), "");
}

TEST_F(HlpTest, F1HelpLooksTheFocusUpInTheActiveWindowsSubtable) {
  CreateWithResourceTable();
  HWND item = WinCreateWindow(client, WC_STATIC, "x", WS_VISIBLE, 0, 0, 10, 10, client, HWND_TOP, 120, nullptr, nullptr);
  ASSERT_NE(item, 0u);
  WinSetFocus(HWND_DESKTOP, item);
  // The message goes to the item itself, not to the help instance, so the whole route from the
  // focus window to the subtable is exercised.
  WinSendMsg(item, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_EQ(Title(), "Orvane Help - Open");
  // An item without a subtable entry: the application is asked, then the extended help shows.
  // (The help window took the activation and the focus; the user comes back to the item.)
  WinSetWindowUShort(item, QWS_ID, 121);
  WinSetFocus(HWND_DESKTOP, item);
  WinSendMsg(item, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_EQ(seen.subitemNotFound, (std::vector<std::pair<ULONG, ULONG>>{{1, 121}}));
  EXPECT_EQ(Title(), "Orvane Help - General help");
  // An application that takes care of it keeps the help window as it was.
  WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(1120), MPFROMSHORT(HM_RESOURCEID));
  // Panel 1120 is on show at this point. Had the help manager ignored the TRUE answer, the title
  // would have turned to "General help".
  seen.takeSubitem = true;
  WinSetFocus(HWND_DESKTOP, item);
  WinSendMsg(item, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_EQ(Title(), "Orvane Help - Open");
  // A menu item's help uses the item's id.
  WinSendMsg(client, WM_HELP, MPFROMSHORT(32776), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(0, HMQW_COVERPAGE), MPVOID)) != 0, true);
  EXPECT_TRUE(seen.errors.size() == 1 && seen.errors[0] == HMERR_PANEL_NOT_FOUND);  // 1000 is not in the library
}

TEST_F(HlpTest, AMessageBoxHelpButtonShowsThePanelWithTheBoxsId) {
  CreateWithResourceTable();
  // What the message box does: it is the active window, owned by the client, and sends the
  // owner WM_HELP with its window id from its help push button.
  HWND box = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "box", WS_VISIBLE, 50, 50, 100, 50, client, HWND_TOP, 9403,
                             nullptr, nullptr);
  ASSERT_NE(box, 0u);
  // The lookup goes by the active window, so the box must be active before the owner gets WM_HELP.
  WinSetActiveWindow(HWND_DESKTOP, box);
  WinSendMsg(client, WM_HELP, MPFROMSHORT(9403), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  EXPECT_EQ(Title(), "Orvane Help - Help library missing");
  WinDestroyWindow(box);
  // The same help is asked for directly, with no box on the screen: the client finds the instance
  // through its frame, and 998 is taken as the panel id.
  EXPECT_TRUE(pm::hlp::MessageBoxHelp(client, 998));
  EXPECT_EQ(Title(), "Orvane Help - Keys");
}

TEST_F(HlpTest, KeysHelpAsksTheActiveWindowAndContentsListTheTitles) {
  CreateWithResourceTable();
  WinSendMsg(help, HM_KEYS_HELP, MPVOID, MPVOID);
  EXPECT_EQ(Title(), "Orvane Help - Keys");
  WinSendMsg(help, HM_HELP_CONTENTS, MPVOID, MPVOID);
  EXPECT_EQ(Title(), "Orvane Help - Contents");
  // The 22 characters cover two whole lines and the first blank of a third: "General help" stands
  // at the margin, and "Keys" is indented by three blanks as a lower level.
  EXPECT_EQ(Text().substr(0, 22), "General help\n   Keys\n ");
  WinSendMsg(help, HM_HELP_INDEX, MPVOID, MPVOID);
  EXPECT_EQ(Text().substr(0, 13), "General help\n");
}

// The help items of a frame's menu are system commands that the frame hands to its help instance.
TEST_F(HlpTest, HelpSystemCommandsOfAFrameReachItsHelpInstance) {
  CreateWithResourceTable();
  const struct {
    USHORT cmd;
    const char* title;
  } cases[] = {{SC_HELPKEYS, "Orvane Help - Keys"}, {SC_HELPINDEX, "Orvane Help - Index"}};
  for (const auto& c : cases) {
    // Hiding the window first keeps the title of the previous case from passing for this one.
    WinSendMsg(help, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(c.cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    // Lets posted messages be handled before the title is read.
    pm::test::RunUntilIdle();
    EXPECT_EQ(Title(), c.title) << c.cmd;
  }
}

TEST_F(HlpTest, AHelpTableInMemoryAndAssociationsThatEnd) {
  // The leading 2 is the number of values in each entry; 120, 998 maps item 120 to panel 998, and
  // the zero pair ends the list.
  USHORT sub[] = {2, 120, 998, 0, 0};
  HELPTABLE table[] = {{1, sub, 910}, {0, nullptr, 0}};
  help = Create(library.c_str(), table);
  ASSERT_NE(help, 0u);
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  HWND item = WinCreateWindow(client, WC_STATIC, "x", WS_VISIBLE, 0, 0, 10, 10, client, HWND_TOP, 120, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, item);
  WinSendMsg(item, WM_HELP, MPVOID, MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  // The resource table leads item 120 to "Open", so "Keys" proves that the table in memory was
  // used.
  EXPECT_EQ(Title(), "Orvane Help - Keys");
  // Instance 0 ends the association, after which the client's search through its parents finds
  // nothing.
  EXPECT_TRUE(WinAssociateHelpInstance(0, frame));
  EXPECT_EQ(WinQueryHelpInstance(client), 0u);
  EXPECT_FALSE(WinAssociateHelpInstance(help, 0));
  EXPECT_FALSE(WinAssociateHelpInstance(HWND(12345), frame));
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  EXPECT_FALSE(WinDestroyHelpInstance(help));
  help = 0;
}

// Each source has one fault, and the message must match exactly, with lines counted from 1. A
// repeated id is blamed on its second use, and 70000 is refused because it exceeds 65535.
TEST(HlpLibrary, TheCompilerReportsWhereTheSourceIsWrong) {
  struct Case {
    const char* src;
    const char* error;
  } cases[] = {
      {"text first\n", "line 1: text outside a panel"},
      {":h1.No res\n", "line 1: panel without res="},
      {":h1 res=5.A\n:h1 res=5.B\n", "line 2: res 5 used twice"},
      {":h1 res=70000.A\n", "line 1: res out of range"},
      {":h1 res=1.A\n:b.bold\n", "line 2: unknown tag :b."},
      {":h1 res=1 width=3.A\n", "line 1: unknown attribute width"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(pm::hlp::CompileSource(c.src, &err)) << c.src;
    EXPECT_EQ(err, c.error);
  }
}

TEST(HlpLibrary, TheReaderChecksEveryOffsetAndLength) {
  std::string err;
  auto lib = pm::hlp::CompileSource(":title.T\n:h1 res=7 name=n.Seven\nline one\nline two\n:h3 res=8.Eight\n", &err);
  ASSERT_TRUE(lib) << err;
  std::vector<uint8_t> bytes = pm::hlp::WriteLibrary(*lib);
  auto back = pm::hlp::ParseLibrary(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "T");
  ASSERT_EQ(back->panels.size(), 2u);
  EXPECT_EQ(back->ByRes(7)->text, "line one\nline two");
  // The source gave the name as "n", so finding "N" shows that case does not matter.
  EXPECT_EQ(back->ByName("N")->res, 7);
  EXPECT_EQ(back->ByRes(8)->level, 3);
  // Every shorter file, and every byte of the head and the records changed, is either refused
  // or read within bounds.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(pm::hlp::ParseLibrary(std::span(bytes.data(), n))) << n;
  // Covers bytes 8 to 87: the rest of the 24-byte head and two records of 32 bytes. The XOR
  // changes every byte it touches, whatever its value. A changed file may still parse, and then no
  // panel's text may be longer than the file.
  for (size_t i = 8; i < 24 + 2 * 32; ++i) {
    std::vector<uint8_t> b = bytes;
    b[i] ^= 0xA5;
    if (auto l = pm::hlp::ParseLibrary(b)) {
      for (const auto& p : l->panels) EXPECT_LE(p.text.size(), bytes.size());
    }
  }
  std::vector<uint8_t> dup = bytes;
  // Byte 56 lies just after the head and the first record, where the second record's id 8 begins.
  dup[24 + 32] = 7;  // the second panel takes the first one's id
  EXPECT_FALSE(pm::hlp::ParseLibrary(dup));
}

}  // namespace
