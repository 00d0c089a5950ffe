// The open dialog over the bound format modules: the format box and its preselection, the filter
// it applies, and the file named in the record preselected in the file list.
#include <fstream>

#include "modal_script.h"

namespace progtest {
namespace {

// Fills a module's load slot. PositionOf and the format box ask only whether the slot is set, so
// what this returns does not matter to the box tests.
int AnyLoad(TovProgress*, TovImage**, FILE*, const char*) { return 1; }

// Each test hands Run a function that works the dialog and must also end it, since Run returns
// only after the dialog has closed. The name buffer and the format go in as the starting choice
// and come back as the user's choice.
class OpenDlgTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    folder = dir / "open";
    fs::create_directories(folder);
    // One TIFF file and two bitmaps give the filters something to separate. The mixed case of
    // "Photo.BMP" is what the preselection test relies on.
    for (const char* f : {"a.tif", "b.bmp", "Photo.BMP"}) std::ofstream(folder / f) << "x";
  }
  void TearDown() override {
    // A script step left over means that an expected dialog did not come up, which the test's own
    // checks might not notice.
    EXPECT_EQ(Unplayed(), 0u);
    ProgramTest::TearDown();
  }
  // Runs the dialog from this file with this format; fn works it once it is up and has handled
  // what it posted itself.
  bool Run(const std::string& file, USHORT* format, std::function<void(HWND)> fn) {
    // The first step does nothing. It only lets a turn of the message loop pass, so that fn sees
    // the dialog after its own posted messages.
    Play({When(IDD_OPEN, [](HWND) {}), When(IDD_OPEN, std::move(fn))});
    std::snprintf(name, sizeof name, "%s", file.c_str());
    return RunOpenDialog(g_mainClient, name, sizeof name, format);
  }
  static void Cancel(HWND dlg) { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr); }
  // The file dialog keeps the caller's record in its window's user pointer. The tests read ulUser
  // there to see the chosen format while the dialog is still open.
  static FILEDLG* Record(HWND dlg) { return static_cast<FILEDLG*>(WinQueryWindowPtr(dlg, QWL_USER)); }
  // The format box position of the first bound loader with this id (0 = how many there are).
  static LONG PositionOf(USHORT formatId) {
    LONG pos = 0;
    for (int i = 0; i < g_modules->count; ++i) {
      const ModuleDescriptor& m = g_modules->modules[i];
      if (m.kind != MODULE_KIND_FORMAT || !m.load) continue;
      // Counting before comparing makes the first loader position 1, because row 0 of the box is
      // the entry for all files. With a loader, a display module and a second loader, the second
      // loader is at 2. An id that is not found gives -1.
      ++pos;
      if (formatId && m.formatId == formatId) return pos;
    }
    return formatId ? -1 : pos;
  }
  fs::path folder;
  char name[CCHMAXPATH] = "";
};

TEST_F(OpenDlgTest, FormatBoxListsTheLoadersAndPreselectsTheRecordsFormat) {
  // The position is used as an index into the items further down, so the test stops here if it is
  // -1.
  ASSERT_GT(PositionOf(FORMAT_TIF), 0) << "the TIFF module is bound";
  struct Case {
    USHORT format;
    LONG position;
  };
  // Format 0 selects the entry for all files. FORMAT_OWNVIEW is expected to fall back to that same
  // row.
  const Case cases[] = {{0, 0}, {FORMAT_TIF, PositionOf(FORMAT_TIF)}, {FORMAT_OWNVIEW, 0}};
  for (const Case& c : cases) {
    USHORT format = c.format;
    std::vector<std::string> items;
    std::string label;
    // A list with nothing selected answers -1, so -2 tells a script that did not run from an empty
    // selection.
    LONG selected = -2;
    EXPECT_FALSE(Run((folder / "*").string(), &format, [&](HWND dlg) {
      items = ListItems(dlg, IDC_OPEN_FORMATS);
      label = ItemText(dlg, IDC_OPEN_ALLLABEL);
      selected = Selection(dlg, IDC_OPEN_FORMATS);
      Cancel(dlg);
    }));
    EXPECT_EQ(selected, c.position) << c.format;
    // One row for each loader plus the entry for all files. This is an assertion because the lines
    // below index into the list.
    ASSERT_EQ(LONG(items.size()), 1 + PositionOf(0));
    EXPECT_EQ(items[0], label);
    EXPECT_NE(items[size_t(PositionOf(FORMAT_TIF))].find("(TIF)"), std::string::npos) << items[size_t(PositionOf(FORMAT_TIF))];
  }
}

// Modules without a load slot are not listed; the box holds at most 19 modules.
TEST_F(OpenDlgTest, FormatBoxIsBoundedAndSkipsModulesThatCannotLoad) {
  struct Case {
    int loaders;
    USHORT format;   // asked for in ulUser
    LONG items, selected;
  };
  // With 25 loaders the box holds 1 + 19 = 20 rows. Id 105 is the fifth loader and so row 5. Id
  // 122 is the 22nd, past the last row, and the selection falls back to row 0.
  const Case cases[] = {{0, 0, 1, 0}, {25, 105, 20, 5}, {25, 122, 20, 0}};
  for (const Case& c : cases) {
    ModuleTableSwap swap;
    // The two modules that cannot load come first in the table. If either were counted, id 105
    // would no longer be at row 5.
    swap.Add(MODULE_KIND_FORMAT, 100, "No loader", "NOL");
    swap.Add(MODULE_KIND_DISPLAY, 3, "Display", "");
    for (int i = 1; i <= c.loaders; ++i)
      swap.Add(MODULE_KIND_FORMAT, uint16_t(100 + i), ("Loader " + std::to_string(i)).c_str(), "L").load = AnyLoad;
    USHORT format = c.format;
    std::vector<std::string> items;
    LONG selected = -2;
    Run((folder / "*").string(), &format, [&](HWND dlg) {
      items = ListItems(dlg, IDC_OPEN_FORMATS);
      selected = Selection(dlg, IDC_OPEN_FORMATS);
      Cancel(dlg);
    });
    EXPECT_EQ(LONG(items.size()), c.items) << c.loaders;
    EXPECT_EQ(selected, c.selected) << c.format;
    if (c.loaders) {
      EXPECT_EQ(items[1], "Loader 1 (L)");
    }
  }
}

TEST_F(OpenDlgTest, FormatChosenWithTheListClosedAppliesItsFilterAtOnce) {
  USHORT format = 0;
  std::vector<std::string> closedFiles, shownFiles;
  std::string closedField, shownField;
  // 99 is a start value that differs from the formats expected below, so a script that did not run
  // is noticed.
  uintptr_t closedUser = 99, shownUser = 99;
  const bool ok = Run((folder / "*").string(), &format, [&](HWND dlg) {
    Select(dlg, IDC_OPEN_FORMATS, PositionOf(FORMAT_TIF));  // as the arrow keys do with the list closed
    closedUser = Record(dlg)->ulUser;
    closedField = ItemText(dlg, DID_FILENAME_ED);
    closedFiles = ListItems(dlg, DID_FILES_LB);
    // With the list showing, a selection changes the record and the name field but leaves the file
    // list alone. The files therefore still match the TIFF filter from the step before.
    WinSendDlgItemMsg(dlg, IDC_OPEN_FORMATS, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    Select(dlg, IDC_OPEN_FORMATS, PositionOf(FORMAT_BMP));
    shownUser = Record(dlg)->ulUser;
    shownField = ItemText(dlg, DID_FILENAME_ED);
    shownFiles = ListItems(dlg, DID_FILES_LB);
    WinSendDlgItemMsg(dlg, IDC_OPEN_FORMATS, CBM_SHOWLIST, MPFROMSHORT(FALSE), nullptr);
    // A plain file name replaces "*.BMP" in the field, so OK takes it as the file to open and ends
    // the dialog. The name is accepted although the list still shows only a.tif.
    WinSetDlgItemText(dlg, DID_FILENAME_ED, "b.bmp");
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
  });
  EXPECT_EQ(closedUser, FORMAT_TIF);
  EXPECT_EQ(closedField, "*.TIF");
  EXPECT_EQ(closedFiles, std::vector<std::string>{"a.tif"});
  EXPECT_EQ(shownUser, FORMAT_BMP);
  EXPECT_EQ(shownField, "*.BMP");
  EXPECT_EQ(shownFiles, std::vector<std::string>{"a.tif"}) << "with the list showing the filter waits for OK";
  ASSERT_TRUE(ok);
  EXPECT_EQ(format, FORMAT_BMP);
  EXPECT_EQ(std::string(name), (folder / "b.bmp").string());
}

TEST_F(OpenDlgTest, NamedFilePreselectedInAnyCaseButNotByPrefix) {
  struct Case {
    const char* file;
    const char* selected;  // "" = nothing selected
  };
  // "a.t" is the beginning of "a.tif", so a search by prefix would wrongly select that file.
  // "photo.bmp" differs from the file on disk only in case and must be found.
  const Case cases[] = {{"photo.bmp", "Photo.BMP"}, {"missing.bmp", ""}, {"a.t", ""}};
  for (const Case& c : cases) {
    USHORT format = 0;
    std::string selected, field;
    bool focused = false;
    Run((folder / c.file).string(), &format, [&](HWND dlg) {
      const LONG i = Selection(dlg, DID_FILES_LB);
      // Nothing selected gives a negative position, which must not be used as an index.
      selected = i >= 0 ? ListItems(dlg, DID_FILES_LB)[size_t(i)] : "";
      field = ItemText(dlg, DID_FILENAME_ED);
      focused = WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg, DID_FILENAME_ED);
      Cancel(dlg);
    });
    EXPECT_EQ(selected, c.selected) << c.file;
    // A match puts the name into the field as it is spelled on disk, "Photo.BMP" for "photo.bmp".
    // Without a match the field shows "*" and not the name that was asked for.
    EXPECT_EQ(field, *c.selected ? c.selected : "*") << c.file;
    EXPECT_TRUE(focused) << c.file;
  }
}

}  // namespace
}  // namespace progtest
