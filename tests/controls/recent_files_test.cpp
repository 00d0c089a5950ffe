// The recent-files list: loading, adding, moving to the top, overflow, removing, saving, and the
// paths "LastFiles" cannot hold.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../pm/res_testutil.h"
#include "ks/recent.h"
#include "pm/pmtest.h"

namespace {

// Runs the recent-files functions on a real frame whose menu bar holds a Window and a File menu.
// The fixture builds these menus anew for each test and gives it a user profile of its own. The
// tests load, add, remove and save through the client window, then read the result back in two
// places: the File menu through Items or Between, and the profile string through Stored. Store
// plants a list that a later load has to parse.
constexpr const char* kApp = "OrvOS";
// Entries take ids from kFirst upward, 170 to 174 for a full list of five, so the ids of the fixed
// items have to stay out of that range.
constexpr USHORT kFile = 100, kOpen = 101, kFirst = 170, kExit = 199, kWindow = 800, kTile = 810;

std::string Stored() {
  char buf[2048];
  // The default tells a key that was never written from one that holds a value.
  PrfQueryProfileString(HINI_USERPROFILE, kApp, KS_RECENT_KEY, "<none>", buf, sizeof buf);
  return buf;
}
void Store(const std::string& v) { PrfWriteProfileString(HINI_USERPROFILE, kApp, KS_RECENT_KEY, v.c_str()); }

class RecentFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:640x480x24")); }
  void SetUp() override {
    temp = std::make_unique<pmtest::TempDir>();
    // Each test gets a profile file in its own temporary directory, so a list saved by one test is
    // not loaded by the next.
    setenv("PM_USER_PROFILE", temp->File("user.ini").c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr, nullptr);
    // The functions under test are handed this client window, not the frame or the menu; they have
    // to find the menu bar from it.
    client = WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE, 0, 0, 400, 250, frame, HWND_TOP, FID_CLIENT, nullptr,
                             nullptr);
    const HWND bar = Menu(frame, FID_MENU, MS_ACTIONBAR | WS_VISIBLE);
    file = Menu(HWND_OBJECT, kFile);
    const HWND window = Menu(HWND_OBJECT, kWindow);
    Add(file, kOpen, "~Open...");
    // The disabled item with the id kFirst is the placeholder. It marks the place of the list, and
    // the first file added takes it over.
    Add(file, kFirst, "(no files)", MIA_DISABLED);
    Add(file, kExit, "E~xit");
    Add(window, kTile, "~Tile");
    // The Window menu stands before the File menu, so a search for kFirst has to pass a submenu
    // that does not contain it.
    Add(bar, kWindow, "~Window", 0, window);
    Add(bar, kFile, "~File", 0, file);
  }
  // Also called by hand between the cases of a table, so it has to leave the fixture ready for
  // another SetUp.
  void TearDown() override {
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    temp.reset();
  }
  static HWND Menu(HWND parent, ULONG id, ULONG style = 0) {
    return WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, parent, HWND_TOP, id, nullptr, nullptr);
  }
  static void Add(HWND menu, USHORT id, const char* text, USHORT attr = 0, HWND sub = 0) {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = MIS_TEXT | (sub ? MIS_SUBMENU : 0);
    mi.afAttribute = attr;
    mi.id = id;
    mi.hwndSubMenu = sub;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
  }
  // The File menu as "id text" lines, disabled items marked with "-".
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    const SHORT n = SHORT1FROMMR(WinSendMsg(file, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT i = 0; i < n; ++i) {
      const USHORT id = SHORT1FROMMR(WinSendMsg(file, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr));
      char text[300] = "";
      WinSendMsg(file, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
      const bool off = SHORT1FROMMR(WinSendMsg(file, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED)));
      // An enabled entry reads "170 ~1 /a" and a disabled one "170 -~1 /a". Open and Exit are left
      // out, so the result holds list entries alone.
      if (id != kOpen && id != kExit) out.push_back(std::to_string(id) + (off ? " -" : " ") + text);
    }
    return out;
  }
  std::vector<std::string> Between() {  // the recent entries must lie between Open and Exit
    std::vector<std::string> all = Items();
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(kOpen, FALSE), nullptr)), 0);
    // Open has position 0 and the entries follow it, so five entries put Exit at position 6.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(kExit, FALSE), nullptr)), all.size() + 1);
    return all;
  }
  // Gives 0 when the path was listed and 0xFFFF when it was refused.
  ULONG Open(const std::string& path) { return AddRecentFile(client, kFirst, path.c_str(), KS_RECENT_MAX); }

  std::unique_ptr<pmtest::TempDir> temp;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, client = 0, file = 0;
};

using Lines = std::vector<std::string>;

TEST_F(RecentFiles, NoStoredListKeepsThePlaceholderUntilTheFirstFile) {
  EXPECT_EQ(FindSubmenuOfItem(client, kFirst), file);
  const HWND window = FindSubmenuOfItem(client, kTile);
  EXPECT_NE(window, 0u);
  EXPECT_NE(window, file);
  EXPECT_EQ(FindSubmenuOfItem(client, 4711), 0u);
  EXPECT_EQ(LoadRecentFiles(client, kFirst, kApp), 0xFFFFu);
  EXPECT_EQ(Between(), (Lines{"170 -(no files)"}));
  EXPECT_EQ(SaveRecentFiles(client, kFirst, kApp), 0u);
  EXPECT_EQ(Stored(), "");
  Store("");
  EXPECT_EQ(LoadRecentFiles(client, kFirst, kApp), 0xFFFFu);
  // The first file reuses the placeholder's id 170 and enables the item, so the list does not grow
  // by an extra line.
  EXPECT_EQ(Open("/img/a.bmp"), 0u);
  EXPECT_EQ(Between(), (Lines{"170 ~1 /img/a.bmp"}));
}

TEST_F(RecentFiles, SixFilesLeaveTheFiveNewestAndAReopenedOneMovesToTheTop) {
  // The newest file is put on top; /f, as the sixth, pushes out /a.
  for (const char* p : {"/a", "/b", "/c", "/d", "/e", "/f"}) EXPECT_EQ(Open(p), 0u);
  EXPECT_EQ(Between(), (Lines{"170 ~1 /f", "171 ~2 /e", "172 ~3 /d", "173 ~4 /c", "174 ~5 /b"}));
  // /d moves from third place to the top. Only /f and /e, which stood above it, shift down, and
  // nothing is dropped.
  Open("/d");
  EXPECT_EQ(Between(), (Lines{"170 ~1 /d", "171 ~2 /f", "172 ~3 /e", "173 ~4 /c", "174 ~5 /b"}));
  Open("/d");
  EXPECT_EQ(Items()[0], "170 ~1 /d");
  Open("/D");  // paths are case-sensitive
  EXPECT_EQ(Between(), (Lines{"170 ~1 /D", "171 ~2 /d", "172 ~3 /f", "173 ~4 /e", "174 ~5 /c"}));
  SaveRecentFiles(client, kFirst, kApp);
  // The stored form is newest first, without the "~n " prefix, and each path ends with its own
  // ";".
  EXPECT_EQ(Stored(), "/D;/d;/f;/e;/c;");
}

TEST_F(RecentFiles, LoadTakesAtMostFiveWholeEntries) {
  struct Case {
    const char* stored;
    ULONG result;
    Lines items;
  };
  const std::string tooLong(KS_RECENT_TEXT_MAX - 2, 'x');  // 263 characters do not fit "~n " + path
  const std::vector<Case> cases = {
      {"/a;/b;", 0, {"170 ~1 /a", "171 ~2 /b"}},
      {"/1;/2;/3;/4;/5;/6;/7;", 0, {"170 ~1 /1", "171 ~2 /2", "172 ~3 /3", "173 ~4 /4", "174 ~5 /5"}},
      {"/a;/b", 0, {"170 ~1 /a"}},  // an entry without its ";" is not whole
      {";;/a;", 0, {"170 ~1 /a"}},
      {"/unterminated", 0xFFFF, {"170 -(no files)"}},
      {"", 0xFFFF, {"170 -(no files)"}},
  };
  for (const Case& c : cases) {
    // Each case needs an untouched placeholder, as a load changes the menu, so the fixture is
    // rebuilt by hand.
    TearDown();
    SetUp();
    Store(c.stored);
    EXPECT_EQ(LoadRecentFiles(client, kFirst, kApp), c.result) << c.stored;
    EXPECT_EQ(Between(), c.items) << c.stored;
  }
  TearDown();
  SetUp();
  Store(tooLong + ";/b;");
  LoadRecentFiles(client, kFirst, kApp);
  // The entry that is too long is skipped without using up a number, so /b becomes the first.
  EXPECT_EQ(Between(), (Lines{"170 ~1 /b"}));
}

TEST_F(RecentFiles, SavedListKeepsToItsBytesAndLeavesOutWhatWouldNotReadBack) {
  // The prefix "~n " takes 3 characters, so 262 + 3 = 265 just reaches KS_RECENT_TEXT_MAX.
  const std::string longest(KS_RECENT_TEXT_MAX - 3, 'p');  // 262 characters: listed
  EXPECT_EQ(Open(longest + "!"), 0xFFFFu);                 // 263: refused, not cut
  EXPECT_EQ(Between(), (Lines{"170 -(no files)"}));
  const std::string p(250, 'q');
  // Each path has 1 + 1 + 250 = 252 characters, 253 with its ";". Four take 1012 bytes, and a
  // fifth would make 1265.
  for (int i = 1; i <= 5; ++i) Open("/" + std::to_string(i) + p);
  SaveRecentFiles(client, kFirst, kApp);
  // Five entries of 253 bytes would pass 1024: the oldest is left out.
  EXPECT_EQ(Stored(), "/5" + p + ";/4" + p + ";/3" + p + ";/2" + p + ";");
  EXPECT_LT(Stored().size(), size_t(KS_RECENT_KEY_MAX));

  // A ";" in a name is fine in the menu, but the saved list would read back as two entries, so
  // saving skips this one.
  Open("/odd;name.bmp");
  Open(longest);
  EXPECT_EQ(Items()[0], "170 ~1 " + longest);
  EXPECT_EQ(Items()[1], "171 ~2 /odd;name.bmp");
  SaveRecentFiles(client, kFirst, kApp);
  // The menu now holds five entries, /2 having dropped out. Without the odd name, 263 + 3 x 253 =
  // 1022 bytes are written, which still fits.
  EXPECT_EQ(Stored(), longest + ";/5" + p + ";/4" + p + ";/3" + p + ";");
}

TEST_F(RecentFiles, RemovingRenumbersAndTheLastEntryBecomesThePlaceholder) {
  for (const char* p : {"/a", "/b", "/c"}) Open(p);
  EXPECT_EQ(RemoveRecentFile(client, kFirst, "/x"), 0xFFFFu);
  // Removing the middle entry closes the gap: /a goes from id 172 and number 3 to id 171 and
  // number 2.
  EXPECT_EQ(RemoveRecentFile(client, kFirst, "/b"), 0u);
  EXPECT_EQ(Between(), (Lines{"170 ~1 /c", "171 ~2 /a"}));
  EXPECT_EQ(RemoveRecentFile(client, kFirst, "/c"), 0u);
  EXPECT_EQ(Between(), (Lines{"170 ~1 /a"}));
  // The last entry is disabled rather than deleted, so an item with the id kFirst remains for a
  // later add to find.
  EXPECT_EQ(RemoveRecentFile(client, kFirst, "/a"), 0u);
  EXPECT_EQ(Between(), (Lines{"170 -~1 /a"}));
  // A disabled entry no longer counts as a file, though its text still shows the path.
  EXPECT_EQ(RemoveRecentFile(client, kFirst, "/a"), 0xFFFFu);
  SaveRecentFiles(client, kFirst, kApp);
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Open("/n"), 0u);  // the list still grows
  EXPECT_EQ(Between(), (Lines{"170 ~1 /n"}));
}

TEST_F(RecentFiles, WithoutTheMenuNothingIsDone) {
  const HWND other = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 10, 10, 0, HWND_TOP, 2, nullptr, nullptr);
  const HWND lone = WinCreateWindow(other, WC_STATIC, "", 0, 0, 0, 10, 10, other, HWND_TOP, FID_CLIENT, nullptr, nullptr);
  // The stored list is a good one, so the failed load below comes from the missing menu and not
  // from the data.
  Store("/a;");
  EXPECT_EQ(LoadRecentFiles(lone, kFirst, kApp), 0xFFFFu);
  EXPECT_EQ(AddRecentFile(lone, kFirst, "/a", 5), 0xFFFFu);
  EXPECT_EQ(RemoveRecentFile(lone, kFirst, "/a"), 0xFFFFu);
  // Saving answers 0 here as well, so its result does not show that there was no menu.
  EXPECT_EQ(SaveRecentFiles(lone, kFirst, kApp), 0u);
  WinDestroyWindow(other);
}

}  // namespace
