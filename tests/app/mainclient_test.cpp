// The main client: menus and tool bar in step with the documents, commands sent on, the status
// line's unit button, images handed over, format names.
#include <cstring>
#include <fstream>
#include <optional>

#include "ks/recent.h"
#include "ks/smi.h"
#include "orv/messages.h"
#include "modal_script.h"

namespace progtest {
namespace {

using MainClientTest = ProgramTest;


// What the File menu and the tool bar allow with no frame, a document frame, and another
// module's window (which cannot be saved).
TEST_F(MainClientTest, FileMenuAndToolbarFollowTheActiveFrame) {
  struct Case {
    int frameId;  // 0: none
    bool close, save;
  };
  // The ids decide the outcome: a frame with a format's id stands for that module's window, so
  // closing is allowed while save and print stay disabled.
  const Case cases[] = {{0, false, false}, {ID_DOCFRAME, true, true}, {FORMAT_BMP, true, false}};
  HWND toolbar = WinWindowFromID(g_mainFrame, ID_TOOLBAR);
  for (const Case& c : cases) {
    if (c.frameId) AddFrame(USHORT(c.frameId));
    // Menu and tool bar are both brought up to date before the checks, since each command's state
    // is read from both.
    WinSendMsg(g_mainClient, WM_INITMENU, MPFROMSHORT(IDM_FILE), MPFROMHWND(MenuBar()));
    WinSendMsg(g_mainClient, XMM_UPDATEUI, nullptr, nullptr);
    for (USHORT id : {IDM_CLOSE, IDM_CLOSEALL, IDM_IMAGEINFO}) {
      EXPECT_EQ(bool(WinIsMenuItemEnabled(MenuBar(), id)), c.close) << c.frameId << " item " << id;
      EXPECT_EQ(bool(WinIsMenuItemEnabled(toolbar, id)), c.close) << c.frameId << " button " << id;
    }
    for (USHORT id : {IDM_SAVE, IDM_SAVEAS, IDM_PRINT}) {
      EXPECT_EQ(bool(WinIsMenuItemEnabled(MenuBar(), id)), c.save) << c.frameId << " item " << id;
      EXPECT_EQ(bool(WinIsMenuItemEnabled(toolbar, id)), c.save) << c.frameId << " button " << id;
    }
    // Removes this round's frame so the next case starts with none. The framework calls TearDown
    // again after the test, so it has to bear being run twice.
    TearDown();
  }
}

TEST_F(MainClientTest, WindowMenuChecksTheOpenToolWindows) {
  // The check marks are read only after WM_INITMENU, which is why it is sent again once the window
  // is open. No frame has been added here, so there is nothing to arrange.
  WinSendMsg(g_mainClient, WM_INITMENU, MPFROMSHORT(IDM_WINDOW), MPFROMHWND(MenuBar()));
  EXPECT_FALSE(WinIsMenuItemChecked(MenuBar(), IDM_TOOLS));
  EXPECT_FALSE(WinIsMenuItemEnabled(MenuBar(), IDM_ARRANGE));
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_TOOLS), nullptr);
  pm::test::RunUntilIdle();
  ASSERT_TRUE(IsOpen(g_toolsFrame));
  WinSendMsg(g_mainClient, WM_INITMENU, MPFROMSHORT(IDM_WINDOW), MPFROMHWND(MenuBar()));
  EXPECT_TRUE(WinIsMenuItemChecked(MenuBar(), IDM_TOOLS));
  // The close goes to the frame's client, and the saved position must then start with field 0. The
  // rest of that setting is not checked.
  WinSendMsg(WinWindowFromID(g_toolsFrame, FID_CLIENT), WM_CLOSE, nullptr, nullptr);
  EXPECT_FALSE(IsOpen(g_toolsFrame));
  EXPECT_EQ(Setting("PosTools").substr(0, 2), "0,") << "closed by the user: not reopened at the next start";
}

// Three sends give only two log entries: with no child the command is dropped, with frame 77 alone
// it goes there, and with 78 on top it still reaches the document frame (4001) below.
TEST_F(MainClientTest, OtherCommandsGoToTheActiveDocumentOnly) {
  constexpr USHORT kDocCommand = IDM_ROTATE;
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(kDocCommand), nullptr);  // dropped
  AddFrame(77);
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(kDocCommand), nullptr);  // the topmost child
  AddFrame(ID_DOCFRAME);
  AddFrame(78);  // over the document, but not one
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(kDocCommand), nullptr);
  const std::string cmd = ":" + std::to_string(WM_COMMAND) + " " + std::to_string(kDocCommand);
  EXPECT_EQ(g_docLog, (std::vector<std::string>{"77" + cmd, "4001" + cmd}));
}

TEST_F(MainClientTest, UnitButtonKeepsTheResolutionUnit) {
  // The first number is the size unit, the second the resolution unit. With three size units, 2 is
  // the last, so one click wraps it to 0 while the 1 stays.
  SetSetting("Units", "2,1");
  WinSendMsg(g_mainClient, WM_CONTROL, MPFROM2SHORT(ID_STATUSLINE, INFN_SELECT), MPFROM2SHORT(INFO_UNITS, 0));
  EXPECT_EQ(Setting("Units"), "0,1");
}

TEST_F(MainClientTest, ImageOfAnOpenPathReplacesThatDocumentsImage) {
  const char* path = "/tmp/some picture.bmp";
  AddFrame(ID_DOCFRAME, path);
  char before[KS_RECENT_KEY_MAX] = "";
  // Writes the recent list to the settings, where it can be read. The same call after the message
  // shows whether the replacement added an entry.
  SaveRecentFiles(g_mainClient, IDM_RECENT_FIRST, ORV_APPNAME);
  std::snprintf(before, sizeof before, "%s", Setting(KS_RECENT_KEY).c_str());
  const std::string status = StatusMessage();
  // The log shows the pointer as a decimal number: 0x1234 is 4660.
  auto* image = reinterpret_cast<TovImage*>(uintptr_t(0x1234));  // only handed on, never read
  WinSendMsg(g_mainClient, XMM_OPENIMAGE, MPFROMP(image), MPFROMP(path));
  // The order counts too: the document receives the new image first and is then marked as saved.
  EXPECT_EQ(g_docLog, (std::vector<std::string>{"4001:" + std::to_string(XMM_REPLACEIMAGE) + " 4660",
                                                "4001:" + std::to_string(XMM_SETSTATE) + " " +
                                                    std::to_string(DOCSTATE_SAVED)}));
  SaveRecentFiles(g_mainClient, IDM_RECENT_FIRST, ORV_APPNAME);
  EXPECT_EQ(Setting(KS_RECENT_KEY), before);
  EXPECT_EQ(StatusMessage(), status);
}

TEST_F(MainClientTest, FormatAndCompressionNames) {
  struct Case {
    USHORT id, selector;
    std::string expected;  // "" = buffer left as it was
  };
  // Selector 0 asks for a format's name, 1 for a compression's. The last two cases have no name to
  // give, so the buffer must stay untouched.
  const Case cases[] = {
      {FORMAT_BMP, 0, "?"},  // filled below from the bound module
      {COMPRESSION_LZW, 1, String(IDS_COMPRESSION_LZW)},
      {1024, 1, String(IDS_COMPRESSION_RLE)},
      {FORMAT_TOOLWINDOW, 0, ""},
      {3, 1, ""},
  };
  std::string bmp;
  for (int i = 0; i < g_modules->count; ++i)
    if (g_modules->modules[i].formatId == FORMAT_BMP) bmp = g_modules->modules[i].description;
  ASSERT_FALSE(bmp.empty());
  for (const Case& c : cases) {
    // Filled beforehand so that a buffer left alone can be told from one that was emptied.
    char buffer[128] = "unchanged";
    WinSendMsg(g_mainClient, XMM_QUERYFORMATNAME, MPFROM2SHORT(c.selector, c.id), MPFROMP(buffer));
    const std::string expected = c.expected == "?" ? bmp : c.expected.empty() ? "unchanged" : c.expected;
    EXPECT_EQ(std::string(buffer), expected) << c.id << "/" << c.selector;
  }
}

TEST_F(MainClientTest, CommandsOfLaterPartsSayTheyAreNotAvailable) {
  for (USHORT id : {IDM_PRODUCTINFO, IDM_SETTINGS, IDM_PALETTE}) {
    pm::test::ClearAlarms();
    // Queued before the command because the notice runs its own message loop inside WinSendMsg,
    // which returns only once the notice is dismissed.
    pm::test::PressKey(VK_ENTER);  // the notice's OK
    WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(id), nullptr);
    EXPECT_EQ(pm::test::Alarms(), std::vector<ULONG>{WA_WARNING}) << id;
    pm::test::RunUntilIdle();
  }
}

// Command 151 runs the units dialog of the language module over the main client; the status line
// says so while it is open.
USHORT g_dialogSeen = 0;
// Runs inside the dialog's own message loop, when the dialog is the active window. It notes the
// dialog's id, checks its owner, and queues Esc to end the loop.
MRESULT EXPENTRY CancelActiveDialog(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_USER) return WinDefWindowProc(h, msg, mp1, mp2);
  const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
  g_dialogSeen = WinQueryWindowUShort(dlg, QWS_ID);
  EXPECT_EQ(WinQueryWindow(dlg, QW_OWNER), g_mainClient);
  pm::test::PressKey(VK_ESC);
  return nullptr;
}

TEST_F(MainClientTest, UnitsCommandRunsTheUnitsDialog) {
  ASSERT_TRUE(WinRegisterClass(hab, "UnitsTestScript", CancelActiveDialog, 0, 0));
  HWND script = WinCreateWindow(HWND_OBJECT, "UnitsTestScript", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  // Posted rather than sent: it waits in the queue until the dialog's loop fetches it. Sent, it
  // would run before the dialog exists.
  WinPostMsg(script, WM_USER, nullptr, nullptr);
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_UNITS), nullptr);
  EXPECT_EQ(g_dialogSeen, IDD_UNITS);
  WinDestroyWindow(script);
}

TEST_F(MainClientTest, HelpLibraryMissing) {
  // The path is changed in place, the extension NLS becoming HLP, so it must be a writable buffer.
  char path[ORV_PATH_MAX] = "/nonexistent/OrvOS.NLS";
  EXPECT_EQ(CreateHelpInstance(path, g_mainFrame, g_languageModule), 0u);
  EXPECT_STREQ(path, "/nonexistent/OrvOS.HLP") << "the box names the library looked for";
}

TEST_F(MainClientTest, MessageBoxTextFromTheLanguageModule) {
  // An id without a string yields "MSG_" and the number instead of an empty box.
  EXPECT_EQ(MessageBoxText(65000, "x"), "MSG_65000");
  const std::string help = MessageBoxText(IDS_NO_HELP, "/opt/OrvOS.HLP");
  EXPECT_NE(help.find("/opt/OrvOS.HLP"), std::string::npos) << help;
  // A 300-character path is cut so that the whole text stays below 128 characters.
  EXPECT_LT(MessageBoxText(IDS_NO_HELP, std::string(300, 'p').c_str()).size(), 128u);
}

TEST_F(MainClientTest, DroppedFilesOpenEachAndOthersAreRefused) {
  SWP c{};
  WinQueryWindowPos(g_mainClient, &c);
  POINTL centre{c.cx / 2, c.cy / 2};
  // The drop position is given in desktop coordinates, so the centre of the client is mapped
  // first.
  WinMapWindowPoints(g_mainClient, HWND_DESKTOP, &centre, 1);
  const fs::path folder = dir / "a folder";
  fs::create_directories(folder);
  EXPECT_FALSE(pm::test::DropFiles(centre.x, centre.y, {folder.string()})) << "not a file: refused while dragging";

  std::optional<FakeDisplay> display(std::in_place);
  const std::string a = (dir / "one.bmp").string(), b = (dir / "two.bmp").string();
  WriteBitmap(a);
  WriteBitmap(b);
  EXPECT_TRUE(pm::test::DropFiles(centre.x, centre.y, {a, b}));
  PumpUntil([] { return g_displayed.size() >= 2; });  // the loads run on the worker
  display.reset();
  EXPECT_EQ(g_displayed, (std::vector<std::string>{a, b}));
  SaveRecentFiles(g_mainClient, IDM_RECENT_FIRST, ORV_APPNAME);
  // The 2 counts the semicolons after the two paths. Only the head of the list is compared, so
  // older entries do not matter; two.bmp was opened last and leads.
  EXPECT_EQ(Setting(KS_RECENT_KEY).substr(0, b.size() + a.size() + 2), b + ";" + a + ";") << "newest first";
  EXPECT_EQ(StatusMessage(), String(IDS_READY));
}

}  // namespace
}  // namespace progtest
