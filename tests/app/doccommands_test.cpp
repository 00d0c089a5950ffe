// The document commands with the program in-process: already open files, the open dialog for
// patterns, saving untitled and titled documents, "LastIO", the save-before-close request,
// acquisition and the refusals.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <thread>

#include "modal_script.h"
#include "orv/io.h"

namespace progtest {
namespace {

int32_t Attr(TovImage* image, int code) {
  int32_t v = -1;
  TovQueryAttr(image, code, &v);
  return v;
}

bool Logged(const StandInDocument& d, const std::string& entry) {
  return std::find(d.log.begin(), d.log.end(), entry) != d.log.end();
}

std::string Title(HWND frame) {
  char text[CCHMAXPATH] = "";
  WinQueryWindowText(frame, sizeof text, text);
  return text;
}

class DocCommandsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    folder = dir / "docs";
    fs::create_directories(folder);
    SetSetting("LastIO", "9,before");
  }
  void TearDown() override {
    EXPECT_EQ(Unplayed(), 0u);
    Finish();
  }
  // The worker waits for its next batch outside the window system, which idling would wait for.
  void Finish() {
    StopIoWorker();
    ProgramTest::TearDown();
  }
  HWND Document(const std::string& title, TovImage* image = nullptr, USHORT id = ID_DOCFRAME) {
    docs.emplace_back();
    docs.back().image = image;
    return AddStandIn(frames, docs.back(), id, title);
  }
  std::string In(const char* name) const { return (folder / name).string(); }
  // Waits for the I/O worker to tell the document its save is done.
  void WaitForSave(StandInDocument& d) {
    PumpUntil([&] { return Logged(d, "state 0"); });
    d.log.clear();
  }

  fs::path folder;
  std::list<StandInDocument> docs;  // outlive their frames' procedures' use of them
};

TEST_F(DocCommandsTest, AlreadyOpenFileAsksKeepsOrLoadsAgain) {
  const std::string path = In("a.bmp");
  WriteBitmap(path);
  WriteBitmap(In("A.bmp"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);  // the names below are relative: the full path is compared
  FakeDisplay display;
  struct Case {
    const char* name;
    ULONG mode;
    ULONG answer;  // 0: no question expected
    ULONG result;
    bool reloaded, activated;
  };
  const Case cases[] = {
      {"a.bmp", OPEN_ASK, MBID_NO, DOC_CANCELLED, false, true},
      {"a.bmp", OPEN_ASK, MBID_YES, DOC_OK, true, false},
      {"./a.bmp", OPEN_AGAIN, 0, DOC_OK, true, false},
      {"a.bmp", OPEN_KEEP, 0, DOC_CANCELLED, false, false},
      {"A.bmp", OPEN_ASK, 0, DOC_OK, false, false},  // another file here, though it differs only in case
  };
  for (const Case& c : cases) {
    HWND frame = Document(path);
    StandInDocument& doc = docs.back();
    Document(In("other.bmp"));  // on top
    SetSetting("LastIO", "9,before");
    Play({Press(IDS_ASK_REOPEN, c.answer ? USHORT(c.answer) : USHORT(MBID_NO))});
    const ULONG result = OpenImageFile(c.name, 0, c.mode);
    const bool asked = Unplayed() == 0;
    EXPECT_EQ(result, c.result) << c.name << " mode " << c.mode;
    EXPECT_EQ(asked, c.answer != 0) << c.name << " mode " << c.mode;
    EXPECT_EQ(FindActiveImageFrame(g_mainClient) == frame, c.activated) << c.name << " mode " << c.mode;
    if (c.reloaded) {
      PumpUntil([&] { return Logged(doc, "replace"); });
      EXPECT_EQ(Setting("LastIO"), "0," + path);
    } else if (c.result == DOC_OK) {
      PumpUntil([] { return !g_displayed.empty(); });
      EXPECT_EQ(g_displayed, std::vector<std::string>{In("A.bmp")});
    } else {
      EXPECT_EQ(Setting("LastIO"), "9,before") << "nothing queued";
    }
    Finish();
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(DocCommandsTest, PatternOrNoNameShowsTheOpenDialog) {
  WriteBitmap(In("y.bmp"));
  WriteBitmap(In("x.tif"));
  FakeDisplay display;
  std::vector<std::string> files;
  Play({When(IDD_OPEN, [&](HWND dlg) {
    files = ListItems(dlg, DID_FILES_LB);
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
  })});
  EXPECT_EQ(OpenImageFile(In("*.tif").c_str(), 0, OPEN_ASK), DOC_CANCELLED);
  EXPECT_EQ(files, std::vector<std::string>{"x.tif"});
  EXPECT_EQ(Setting("LastIO"), "9,before");

  // The Open command starts at the last file, preselected, and OK loads the choice.
  SetSetting("LastIO", ("3," + In("y.bmp")).c_str());
  std::string preselected;
  Play({When(IDD_OPEN, [](HWND) {}), When(IDD_OPEN, [&](HWND dlg) {
          const LONG i = Selection(dlg, DID_FILES_LB);
          preselected = i >= 0 ? ListItems(dlg, DID_FILES_LB)[size_t(i)] : "";
          WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        })});
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_OPEN), nullptr);
  EXPECT_EQ(preselected, "y.bmp");
  PumpUntil([] { return !g_displayed.empty(); });
  EXPECT_EQ(g_displayed, std::vector<std::string>{In("y.bmp")});
  EXPECT_EQ(Setting("LastIO"), "0," + In("y.bmp")) << "the format the dialog chose: any";
}

TEST_F(DocCommandsTest, UntitledDocumentSavesThroughTheDialogFromTheLastFile) {
  const std::string last = In("last.jpg");
  WriteBitmap(last);
  SetSetting("LastIO", ("4," + last).c_str());
  HWND frame = Document("- Untitled 1", NewImage(0, 0));
  StandInDocument& doc = docs.back();

  Play({Press(IDD_SAVEAS, DID_CANCEL)});
  EXPECT_EQ(SaveActiveImage(SAVE_NO_DIALOG), DOC_NEEDS_DIALOG);
  EXPECT_EQ(Unplayed(), 1u) << "no dialog in mode 1";

  // OK on the last file, which exists: asked even though it is the dialog's starting name.
  std::string start;
  const auto chooseJpeg = [&](HWND dlg) {
    start = ItemText(dlg, DID_FILENAME_ED);
    Select(dlg, IDC_SAVEAS_FORMATS, ItemWith(dlg, IDC_SAVEAS_FORMATS, "(JPG)"));
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
  };
  Play({When(IDD_SAVEAS, chooseJpeg), Press(IDS_ASK_OVERWRITE, MBID_NO)});
  EXPECT_EQ(SaveActiveImage(SAVE_NORMAL), DOC_CANCELLED);
  EXPECT_EQ(start, "last.jpg");
  EXPECT_EQ(Attr(doc.image, TOV_ATTR_FORMAT), 0) << "a declined save leaves the image's format alone";
  EXPECT_EQ(Setting("LastIO"), "4," + last);

  Play({When(IDD_SAVEAS, chooseJpeg), Press(IDS_ASK_OVERWRITE, MBID_YES)});
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_SAVE), nullptr);
  WaitForSave(doc);
  EXPECT_EQ(Title(frame), last);
  EXPECT_EQ(Setting("LastIO"), "4," + last) << "the number stays, the path is the saved file's";
  std::ifstream in(last, std::ios::binary);
  EXPECT_EQ(in.get(), 0xFF);
  EXPECT_EQ(in.get(), 0xD8);
}

TEST_F(DocCommandsTest, SaveAsAsksOnlyBeforeReplacingAnotherFile) {
  const std::string own = In("own.bmp"), other = In("other.bmp");
  WriteBitmap(own);
  WriteBitmap(other);
  Document(own, NewImage(FORMAT_BMP, COMPRESSION_NONE));
  StandInDocument& doc = docs.back();
  struct Case {
    const char* chosen;  // null: plain Save, no dialog
    ULONG mode;
    bool asked;
    ULONG result;
  };
  const Case cases[] = {
      {nullptr, SAVE_NORMAL, false, DOC_OK},  // the own file, without asking
      {"own.bmp", SAVE_NORMAL, false, DOC_OK},
      {"other.bmp", SAVE_NORMAL, true, DOC_CANCELLED},
      {"other.bmp", SAVE_NO_QUESTION, false, DOC_OK},
  };
  for (const Case& c : cases) {
    bool asked = false;
    Play({When(IDD_SAVEAS,
               [&](HWND dlg) {
                 WinSetDlgItemText(dlg, DID_FILENAME_ED, c.chosen ? In(c.chosen).c_str() : "");
                 WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
               }),
          When(IDS_ASK_OVERWRITE, [&](HWND box) {
            asked = true;
            WinSendMsg(box, WM_COMMAND, MPFROMSHORT(MBID_NO), nullptr);
          })});
    const ULONG result = c.chosen ? SaveImage("", 0, 0, c.mode, 0) : SaveActiveImage(c.mode);
    EXPECT_EQ(Unplayed(), c.chosen ? (asked ? 0u : 1u) : 2u) << (c.chosen ? c.chosen : "Save");
    EXPECT_EQ(result, c.result) << (c.chosen ? c.chosen : "Save") << " mode " << c.mode;
    EXPECT_EQ(asked, c.asked) << (c.chosen ? c.chosen : "Save") << " mode " << c.mode;
    if (result == DOC_OK) WaitForSave(doc);
  }
}

TEST_F(DocCommandsTest, SaveBeforeCloseQueuesAndClosesAfterTheSave) {
  HWND titled = Document(In("keep.bmp"), NewImage(FORMAT_BMP, COMPRESSION_NONE));
  StandInDocument& doc = docs.back();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(g_mainClient, XMM_SAVEFRAME, MPFROMHWND(titled), MPFROMSHORT(1))), 1);
  PumpUntil([&] { return Logged(doc, "close"); });
  EXPECT_FALSE(WinIsWindow(hab, titled));
  EXPECT_TRUE(fs::exists(In("keep.bmp")));

  // An untitled document whose dialog is cancelled goes on closing.
  HWND untitled = Document("- Untitled 2", NewImage(0, 0));
  Document("- Untitled 3", NewImage(0, 0));  // on top: the frame asked about is activated
  Play({Press(IDD_SAVEAS, DID_CANCEL)});
  EXPECT_EQ(LONGFROMMR(WinSendMsg(g_mainClient, XMM_SAVEFRAME, MPFROMHWND(untitled), MPFROMSHORT(1))), 0);
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), untitled);
}

// With the display module bound beside the program: a file opens in a real document, whose image
// Save As writes in another format and whose title then follows the saved file.
TEST_F(DocCommandsTest, RealDocumentOpensAndSavesAs) {
  if (!FirstModule(MODULE_KIND_DISPLAY)) GTEST_SKIP() << "no display module bound";
  const std::string path = In("real.bmp"), saved = In("real.TIF");
  WriteBitmap(path);
  EXPECT_EQ(OpenImageFile(path.c_str(), 0, OPEN_ASK), DOC_OK);
  HWND frame = NULLHANDLE;
  PumpUntil([&] { return (frame = FrameWithTitle(g_mainClient, path.c_str())) != NULLHANDLE; });
  frames.push_back(frame);
  Play({When(IDD_SAVEAS, [&](HWND dlg) {
    Select(dlg, IDC_SAVEAS_FORMATS, ItemWith(dlg, IDC_SAVEAS_FORMATS, "(TIF)"));
    Select(dlg, IDC_SAVEAS_COMPRESSION, ItemWith(dlg, IDC_SAVEAS_COMPRESSION, String(IDS_COMPRESSION_LZW)));
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
  })});
  EXPECT_EQ(SaveImage("", 0, 0, SAVE_NORMAL, 0), DOC_OK);
  PumpUntil([&] { return Title(frame) == saved; });
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(in.get(), 'I');
  EXPECT_EQ(in.get(), 'I');
}

// A child of the main client that belongs to a thread busy elsewhere (as the I/O worker's bar is
// while the worker waits for its next batch): looking for a document by title never asks it.
TEST_F(DocCommandsTest, LookingForADocumentLeavesOtherThreadsWindowsAlone) {
  std::atomic<bool> made{false}, found{false}, hadToAnswer{false};
  std::thread other([&] {
    HAB h = WinInitialize(0);
    HMQ q = WinCreateMsgQueue(h, 0);
    HWND w = WinCreateWindow(g_mainClient, WC_STATIC, "busy", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
    made = true;
    // Busy, outside the window system, until the search is over; a search that asked this window
    // is answered after a while, so a fault fails the test instead of hanging it.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QMSG m;
    while (!found) {
      hadToAnswer = true;
      WinPeekMsg(h, &m, 0, 0, 0, PM_NOREMOVE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WinDestroyWindow(w);
    WinDestroyMsgQueue(q);
    WinTerminate(h);
  });
  while (!made) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  HWND frame = Document(In("mine.bmp"));
  EXPECT_EQ(FrameWithTitle(g_mainClient, In("mine.bmp").c_str()), frame);
  EXPECT_EQ(FrameWithTitle(g_mainClient, "busy"), NULLHANDLE);
  found = true;
  other.join();
  EXPECT_FALSE(hadToAnswer);
}

int g_acquireOpened = 0;
std::string g_acquireText;
int RecordAcquireOpen(TovImage*, OrvWindow, OrvWindow, const char* text) {
  ++g_acquireOpened;
  g_acquireText = text ? text : "(none)";
  return 0;
}

TEST_F(DocCommandsTest, AcquisitionUsesTheModuleOfTheCheckedItem) {
  ModuleDescriptor scanners[2] = {};
  for (int i = 0; i < 2; ++i) {
    scanners[i].kind = MODULE_KIND_ACQUIRE;
    scanners[i].formatId = uint16_t(70 + i);
    std::snprintf(scanners[i].description, sizeof scanners[i].description, "Scanner %d", i + 1);
    scanners[i].open = RecordAcquireOpen;
    g_modules->modules[g_modules->count++] = scanners[i];
  }
  MENUITEM edit{};
  WinSendMsg(MenuBar(), MM_QUERYITEM, MPFROM2SHORT(IDM_EDIT, TRUE), MPFROMP(&edit));
  for (USHORT id = IDM_ACQUIRE_FIRST; id <= IDM_ACQUIRE_FIRST + 1; ++id) {
    MENUITEM item{MIT_END, MIS_TEXT, 0, id, NULLHANDLE, 0};
    const std::string text = "Scanner " + std::to_string(id - IDM_ACQUIRE_FIRST + 1) + "...";
    WinSendMsg(edit.hwndSubMenu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text.c_str()));
  }
  WinCheckMenuItem(MenuBar(), IDM_ACQUIRE_FIRST + 1, TRUE);
  g_acquireOpened = 0;
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_ACQUIRE), nullptr);  // the checked one
  EXPECT_EQ(g_acquireOpened, 1);
  EXPECT_EQ(g_acquireText, "(none)");
  EXPECT_EQ(Setting("Scanner"), "Scanner 2");

  // The second module's window exists: it is activated and told the file.
  Document("scanning", nullptr, 71);
  StandInDocument& window = docs.back();
  Document(In("on top.bmp"));
  EXPECT_EQ(AcquireImage("into.bmp"), DOC_OK);
  EXPECT_EQ(g_acquireOpened, 1);
  EXPECT_EQ(window.log, std::vector<std::string>{"acquire into.bmp"});

  for (USHORT id = IDM_ACQUIRE_FIRST; id <= IDM_ACQUIRE_FIRST + 1; ++id)
    WinSendMsg(edit.hwndSubMenu, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), nullptr);
  g_modules->count -= 2;
}

TEST_F(DocCommandsTest, RefusalsAndMissingDocuments) {
  // A path too long for a request is refused with the notice, never cut.
  Play({Press(IDS_IO_LOADFAILED, MBID_OK)});
  EXPECT_EQ(OpenImageFile(In(std::string(300, 'n').c_str()).c_str(), 0, OPEN_ASK), ULONG(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(Unplayed(), 0u) << "the notice was shown";
  EXPECT_EQ(Setting("LastIO"), "9,before");

  EXPECT_EQ(SaveActiveImage(SAVE_NORMAL), DOC_NO_DOCUMENT);
  EXPECT_EQ(CloseActiveImage(0), DOC_OK);
  EXPECT_EQ(ActivateImageByTitle(nullptr), DOC_NOT_FOUND);
  EXPECT_EQ(ActivateImageByTitle(In("none.bmp").c_str()), DOC_NOT_FOUND);

  HWND frame = Document(In("here.bmp"));
  StandInDocument& doc = docs.back();
  Document(In("there.bmp"));
  EXPECT_EQ(ActivateImageByTitle(In("here.bmp").c_str()), DOC_OK);
  EXPECT_EQ(FindActiveImageFrame(g_mainClient), frame);
  doc.refuseClose = true;
  EXPECT_EQ(CloseActiveImage(0), DOC_CANCELLED);
  doc.refuseClose = false;
  EXPECT_EQ(CloseActiveImage(0), DOC_OK);
  EXPECT_FALSE(WinIsWindow(hab, frame));

  // A title too long for a request: refused with the notice, and a closing document is not kept
  // waiting for a save that was never queued.
  HWND longTitle = Document(In(std::string(300, 't').c_str()), NewImage(FORMAT_BMP, COMPRESSION_NONE));
  Play({Press(IDS_IO_SAVEFAILED, MBID_OK)});
  EXPECT_EQ(LONGFROMMR(WinSendMsg(g_mainClient, XMM_SAVEFRAME, MPFROMHWND(longTitle), MPFROMSHORT(1))), 0);
  EXPECT_EQ(Unplayed(), 0u) << "the notice was shown";
  Play({Press(IDS_IO_SAVEFAILED, MBID_OK)});
  EXPECT_EQ(SaveActiveImage(SAVE_NO_DIALOG), DOC_NOT_QUEUED);
  EXPECT_EQ(Unplayed(), 0u);
}

}  // namespace
}  // namespace progtest
