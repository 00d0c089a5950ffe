// The standard file dialog on a temporary folder tree: the fields and lists are filled before the
// custom procedure's WM_INITDLG, wildcards filter, folders change, and the result lands in the
// record; custom templates, the FDM_ messages and bad records.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dlg_fixtures.h"
#include "dlg_testutil.h"
#include "pm/pmstddlg.h"

using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

constexpr USHORT kOpenCustom = IDD_OPENCUSTOM;

std::vector<std::string> ListItems(HWND dlg, ULONG id) {
  HWND list = WinWindowFromID(dlg, id);
  std::vector<std::string> out;
  const LONG n = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
  for (LONG i = 0; i < n; ++i) {
    char buf[CCHMAXPATH] = {};
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    out.emplace_back(buf);
  }
  return out;
}

std::string ItemText(HWND dlg, ULONG id) {
  char buf[CCHMAXPATH] = {};
  WinQueryDlgItemText(dlg, id, sizeof buf, buf);
  return buf;
}

using Strings = std::vector<std::string>;

class FileDlgTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    char tmpl[] = "/tmp/pmfiledlgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* f : {"a.bmp", "b.BMP", "c.txt", ".hidden.bmp", "sub/d.bmp", "sub/deeper/e.bmp"}) {
      fs::create_directories((fs::path(root) / f).parent_path());
      std::ofstream(fs::path(root) / f) << "x";
    }
    fs::create_directories(fs::path(root) / "Another");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
    DlgTest::TearDown();
  }
  FILEDLG Record(ULONG fl, const std::string& full) {
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = fl;
    fd.pfnDlgProc = CustomProc;
    std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", full.c_str());
    return fd;
  }
  // The custom procedure: the hook first, then the standard one.
  static MRESULT EXPENTRY CustomProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT r = nullptr;
    if (CurrentHook() && CurrentHook()(h, msg, mp1, mp2, &r)) return r;
    return WinDefFileDlgProc(h, msg, mp1, mp2);
  }
  std::string root;
};

}  // namespace

TEST_F(FileDlgTest, FilledBeforeInitDlgThenFilterFolderAndResult) {
  FILEDLG fd = Record(FDS_OPEN_DIALOG | FDS_CENTER, root + "/*.BMP");
  std::string fieldAtInit;
  Strings filesAtInit, dirsAtInit, filesTxt, filesSub;
  PVOID userWord = nullptr;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
    if (msg == WM_INITDLG) {
      fieldAtInit = ItemText(h, DID_FILENAME_ED);
      filesAtInit = ListItems(h, DID_FILES_LB);
      dirsAtInit = ListItems(h, DID_DIRECTORY_LB);
      userWord = WinQueryWindowPtr(h, QWL_USER);
      WinPostMsg(h, kScript, nullptr, nullptr);
      *r = nullptr;  // not passed on, as applications do
      return true;
    }
    if (msg == kScript) {
      // A wildcard and OK: the filter applies and the dialog stays.
      WinSetDlgItemText(h, DID_FILENAME_ED, "*.txt");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      filesTxt = ListItems(h, DID_FILES_LB);
      // A folder name and OK: into the folder, keeping the filter.
      WinSetDlgItemText(h, DID_FILENAME_ED, "sub");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      WinSetDlgItemText(h, DID_FILENAME_ED, "*.bmp");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      filesSub = ListItems(h, DID_FILES_LB);
      // Selecting a file puts it into the name field; OK ends the dialog with it.
      WinSendDlgItemMsg(h, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      EXPECT_EQ(ItemText(h, DID_FILENAME_ED), "d.bmp");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      return true;
    }
    return false;
  };
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_EQ(fieldAtInit, "*.BMP");
  EXPECT_EQ(filesAtInit, (Strings{"a.bmp", "b.BMP"}));  // any case; hidden files left out
  EXPECT_EQ(dirsAtInit, (Strings{"..", "Another", "sub"}));
  EXPECT_EQ(userWord, &fd);
  EXPECT_EQ(filesTxt, (Strings{"c.txt"}));
  EXPECT_EQ(filesSub, (Strings{"d.bmp"}));
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(fd.lSRC, FDS_SUCCESSFUL);
  EXPECT_EQ(fd.ulFQFCount, 1u);
  EXPECT_EQ(std::string(fd.szFullFile), root + "/sub/d.bmp");
}

TEST_F(FileDlgTest, SaveAsReturnsTheTypedName) {
  FILEDLG fd = Record(FDS_SAVEAS_DIALOG | FDS_CENTER, root + "/");
  bool filesEnabled = true;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) filesEnabled = WinIsWindowEnabled(WinWindowFromID(h, DID_FILES_LB));
    return false;
  };
  pm::test::TypeText("new.bmp");
  pm::test::PressKey(VK_ENTER);
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_FALSE(filesEnabled);  // a save-as dialog without FDS_ENABLEFILELB
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(fd.szFullFile), root + "/new.bmp");

  // With the file list enabled, and cancelled: the record keeps its name.
  fd = Record(FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB, root + "/a.bmp");
  pm::test::PressKey(VK_ESC);
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_TRUE(filesEnabled);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  EXPECT_EQ(fd.ulFQFCount, 0u);
  EXPECT_EQ(std::string(fd.szFullFile), root + "/a.bmp");
}

// Typing replaces the name the dialog starts with, also one a custom procedure set in WM_INITDLG
// without passing it on.
TEST_F(FileDlgTest, TypedNameReplacesTheStartingName) {
  FILEDLG fd = Record(FDS_OPEN_DIALOG | FDS_CUSTOM, root + "/a.bmp");
  fd.usDlgId = kOpenCustom;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
    if (msg != WM_INITDLG) return false;
    WinSetDlgItemText(h, DID_FILENAME_ED, "*.bmp");
    *r = nullptr;
    return true;
  };
  pm::test::TypeText("b.BMP");
  pm::test::PressKey(VK_ENTER);
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(fd.szFullFile), root + "/b.BMP");
}

TEST_F(FileDlgTest, CustomTemplateFilterAndValidate) {
  FILEDLG fd = Record(FDS_OPEN_DIALOG | FDS_CUSTOM, root + "/b.bmp");
  fd.usDlgId = kOpenCustom;
  fd.hMod = 0;  // the program's own resources
  std::string label, field;
  Strings files;
  int validations = 0;
  USHORT dlgId = 0;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
    switch (msg) {
      case WM_INITDLG:
        dlgId = IdOf(h);
        label = ItemText(h, IDC_OPEN_FORMATS);
        field = ItemText(h, DID_FILENAME_ED);
        files = ListItems(h, DID_FILES_LB);
        WinPostMsg(h, kScript, nullptr, nullptr);
        return false;
      case FDM_FILTER:  // the custom procedure hides the text file
        *r = MRFROMLONG(std::string(static_cast<const char*>(mp1)) != "c.txt");
        return true;
      case FDM_VALIDATE:  // the first name is refused, the dialog stays
        *r = MRFROMLONG(validations++ > 0);
        return true;
      case kScript:
        WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        return true;
      default:
        return false;
    }
  };
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_EQ(dlgId, kOpenCustom);
  EXPECT_EQ(label, "All formats");
  EXPECT_EQ(field, "b.bmp");
  EXPECT_EQ(files, (Strings{"a.bmp", "b.BMP"}));
  EXPECT_EQ(validations, 2);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(fd.szFullFile), root + "/b.bmp");
}

TEST_F(FileDlgTest, BadRecordsAndBadNames) {
  FILEDLG fd = Record(FDS_OPEN_DIALOG, root + "/");
  fd.cbSize = 328;  // the 32-bit layout's size is not this record
  if (sizeof(FILEDLG) != 328) {
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
    EXPECT_EQ(fd.lSRC, FDS_ERR_INVALID_VERSION);
  }
  fd = Record(FDS_OPEN_DIALOG | FDS_CUSTOM, root + "/");
  fd.usDlgId = 4444;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_EQ(fd.lSRC, FDS_ERR_DIALOG_LOAD_ERROR);
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, nullptr), 0u);

  // A name in a folder that does not exist, and a pattern in one: errors, the dialog stays.
  fd = Record(FDS_OPEN_DIALOG, root + "/");
  std::vector<USHORT> errors;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
    if (msg == WM_INITDLG) WinPostMsg(h, kScript, nullptr, nullptr);
    if (msg == FDM_ERROR) {
      errors.push_back(SHORT1FROMMP(mp1));
      *r = MRFROMLONG(MBID_OK);  // shown by the procedure itself
      return true;
    }
    if (msg == kScript) {
      WinSetDlgItemText(h, DID_FILENAME_ED, "nowhere/x.bmp");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      WinSetDlgItemText(h, DID_FILENAME_ED, "nowhere/*.bmp");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      WinSetDlgItemText(h, DID_FILENAME_ED, (std::string(300, 'n') + ".bmp").c_str());
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
      return true;
    }
    return false;
  };
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_EQ(errors, (std::vector<USHORT>{FDS_ERR_INVALID_PATHFILE, FDS_ERR_INVALID_FILTER, FDS_ERR_PATH_TOO_LONG}));
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
}

TEST_F(FileDlgTest, DrivesAreTheRootAndHome) {
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", root.c_str(), 1);
  FILEDLG fd = Record(FDS_OPEN_DIALOG, root + "/sub/*");
  Strings drives, dirsAfter;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) WinPostMsg(h, kScript, nullptr, nullptr);
    if (msg == kScript) {
      drives = ListItems(h, DID_DRIVE_CB);
      // Choosing the root drive goes to "/".
      WinSendDlgItemMsg(h, DID_DRIVE_CB, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      dirsAfter = ListItems(h, DID_DIRECTORY_LB);
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
      return true;
    }
    return false;
  };
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  if (oldHome.empty()) unsetenv("HOME");
  else setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(drives, (Strings{"/", fs::path(root).lexically_normal().string()}));
  ASSERT_FALSE(dirsAfter.empty());
  EXPECT_NE(dirsAfter.front(), "..");  // the root has no parent entry
  EXPECT_TRUE(std::find(dirsAfter.begin(), dirsAfter.end(), "tmp") != dirsAfter.end());
}

// A procedure that changes the folder while the lists are being filled (from FDM_FILTER): the
// outer fill still ignores its own notices (the drive box does not move the folder back), and
// once both fills are over, notices count again.
TEST_F(FileDlgTest, AFolderChangeInsideAFillKeepsTheFillMark) {
  FILEDLG fd = Record(FDS_OPEN_DIALOG, root + "/*.bmp");
  bool nested = false, armed = false;
  std::string dirText, field;
  Strings files;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) {
      armed = true;
      WinPostMsg(h, kScript, nullptr, nullptr);
    }
    if (msg == FDM_FILTER && armed && !nested) {
      nested = true;
      WinSetDlgItemText(h, DID_FILENAME_ED, "sub");
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
    }
    if (msg == kScript) {
      // Back to the top folder, which refills and so meets the hook's nested change.
      WinSetDlgItemText(h, DID_FILENAME_ED, root.c_str());
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
      dirText = ItemText(h, DID_DIRECTORY_TXT);
      files = ListItems(h, DID_FILES_LB);
      WinSendDlgItemMsg(h, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      field = ItemText(h, DID_FILENAME_ED);
      WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
      return true;
    }
    return false;
  };
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
  EXPECT_TRUE(nested);
  EXPECT_EQ(dirText, "Directory: " + root + "/sub");
  EXPECT_FALSE(files.empty());
  EXPECT_EQ(field, files.empty() ? "" : files.front());
}
