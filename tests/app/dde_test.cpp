// The DDE server and the hand-off with the program in-process: the execute grammar against the
// document commands, the server's answers, the hand-off conversation with a scripted server on the
// virtual clock, and a second OrvOS process handing its files to this one.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <list>

#include "modal_script.h"
#include "orv/dde.h"
#include "orv/io.h"

extern char** environ;

namespace progtest {
namespace {

// A DDE partner window of the test: what it is posted, and how it answers.
struct Partner {
  std::vector<std::string> log;  // "initiateack <topic>", "ack <status>", "execute <text>", "terminate"
  HWND server = NULLHANDLE;
  bool serve = false;          // answers initiates for "OrvOS" itself
  USHORT answer = DDE_FACK;    // to executes; 0 = never answers
};
std::list<Partner> g_partners;

Partner* PartnerOf(HWND h) { return static_cast<Partner*>(WinQueryWindowPtr(h, 0)); }

MRESULT EXPENTRY PartnerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Partner* p = PartnerOf(h);
  if (!p) return WinDefWindowProc(h, msg, mp1, mp2);
  auto* block = static_cast<PDDESTRUCT>(PVOIDFROMMP(mp2));
  switch (msg) {
    case WM_DDE_INITIATE: {
      const auto* init = static_cast<const DDEINIT*>(PVOIDFROMMP(mp2));
      if (!p->serve || std::strcmp(init->pszAppName, ORV_APPNAME) != 0) return nullptr;
      const CONVCONTEXT ctx{};
      WinDdeRespond(HWNDFROMMP(mp1), h, ORV_APPNAME, SZDDESYS_TOPIC, &ctx);
      return MRFROMLONG(1);
    }
    case WM_DDE_INITIATEACK:
      p->log.push_back(std::string("initiateack ") + static_cast<const DDEINIT*>(PVOIDFROMMP(mp2))->pszTopic);
      if (!p->server) p->server = HWNDFROMMP(mp1);
      return MRFROMLONG(1);
    case WM_DDE_ACK:
      p->log.push_back("ack " + std::to_string(block ? block->fsStatus : -1));
      if (block) DosFreeMem(block);
      return nullptr;
    case WM_DDE_EXECUTE: {
      std::string text;
      DdeBlockText(block, &text);
      p->log.push_back("execute " + text);
      DosFreeMem(block);
      if (p->answer) PostDdeData(HWNDFROMMP(mp1), h, WM_DDE_ACK, "", p->answer, DDEFMT_TEXT, nullptr, 0);
      return nullptr;
    }
    case WM_DDE_TERMINATE:
      p->log.push_back("terminate");
      if (p->serve) WinDdePostMsg(HWNDFROMMP(mp1), h, WM_DDE_TERMINATE, nullptr, 0);
      return nullptr;
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

class DdeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    static bool registered = WinRegisterClass(hab, "DdeTestPartner", PartnerProc, 0, 4);
    ASSERT_TRUE(registered);
    folder = dir / "dde";
    fs::create_directories(folder);
    pm::test::ClearAlarms();
  }
  void TearDown() override {
    EXPECT_EQ(Unplayed(), 0u);
    StopIoWorker();
    for (HWND w : partners)
      if (WinIsWindow(hab, w)) WinDestroyWindow(w);
    ProgramTest::TearDown();
    g_partners.clear();
  }
  HWND AddPartner(Partner** out, bool server = false) {
    Partner& p = g_partners.emplace_back();
    p.serve = server;
    // A server is a top-level window (on top, so it is asked first), a client an object window.
    HWND w = WinCreateWindow(server ? HWND_DESKTOP : HWND_OBJECT, "DdeTestPartner", nullptr, server ? WS_VISIBLE : 0,
                             0, 0, 10, 10, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowPtr(w, 0, &p);
    partners.push_back(w);
    *out = &p;
    return w;
  }
  HWND Document(const std::string& title) {
    docs.emplace_back();
    return AddStandIn(frames, docs.back(), ID_DOCFRAME, title);
  }
  std::string In(const char* name) const { return (folder / name).string(); }
  static HWND Active() { return FindActiveImageFrame(g_mainClient); }
  static HWND HandOffWindow() { return WinWindowFromID(WinQueryObjectWindow(HWND_DESKTOP), 1); }

  fs::path folder;
  std::list<StandInDocument> docs;
  std::vector<HWND> partners;
};

TEST_F(DdeTest, ExecuteGrammarRunsWellFormedCommandsOnly) {
  const std::string a = In("a.bmp"), b = In("b.bmp"), quoted = In("it's.bmp");
  const std::string longName = "'" + std::string(DOC_PATH_MAX, 'x') + "'";
  struct Case {
    std::string text;
    ULONG result;
    char active;  // the document active afterwards: 'a', 'b', 'q' (it's.bmp)
    int closed;   // documents closed
  };
  const Case cases[] = {
      {"ImgActivate('" + a + "')", 0, 'a', 0},
      {"  imgACTIVATE( \"" + a + "\" )  ", 0, 'a', 0},   // case, double quotes, spaces
      {"ImgActivate(\"" + quoted + "\")", 0, 'q', 0},      // the other quote inside a text
      {"ImgActivate('" + a + "'", 0, 'a', 0},              // a missing ")" is accepted
      {"ImgActivate ('" + a + "')", 3, 'b', 0},            // a space before "(" is in the name
      {"ImgOpenX('" + a + "')", 3, 'b', 0},
      {"ImgActivate('" + a + "') x", 3, 'b', 0},           // trailing text: nothing runs
      {"ImgActivate('" + a, 3, 'b', 0},                    // an unclosed quote
      {"ImgActivate('" + a + "'):", 3, 'a', 0},            // the first ran; nothing follows
      {"ImgActivate('" + a + "'):ImgActivate('" + In("none.bmp") + "')", DOC_NOT_FOUND, 'a', 0},
      {"ImgActivate()", DOC_NOT_FOUND, 'b', 0},            // no name: no document
      {"ImgActivate(5)", DOC_NOT_FOUND, 'b', 0},
      {"ImgActivate(" + longName + ")", 3, 'b', 0},        // longer than any path: refused, not cut
      {"", 3, 'b', 0},
      {"   ", 3, 'b', 0},
      {"ImgClose(65536)", 3, 'b', 0},                      // beyond 16 bits: refused, not wrapped
      {"ImgClose(0):ImgClose(0)", 0, 'a', 2},
      {"ImgClose(1,2,3,4,5,6,7,8,9,10,11,12)", 0, 'q', 1},  // arguments past the tenth are ignored
      {"ImgClose(0) , ImgClose(0)", 3, 'b', 0},
  };
  for (const Case& c : cases) {
    const std::vector<HWND> docFrames{Document(a), Document(quoted), Document(b)};
    std::string text = c.text;
    EXPECT_EQ(ExecuteDdeCommands(text.data()), c.result) << c.text;
    int closed = 0;
    for (HWND f : docFrames) closed += WinIsWindow(hab, f) ? 0 : 1;
    EXPECT_EQ(closed, c.closed) << c.text;
    const HWND expected = c.active == 'a' ? docFrames[0] : c.active == 'q' ? docFrames[1] : docFrames[2];
    EXPECT_EQ(Active(), expected) << c.text;
    ProgramTest::TearDown();
    docs.clear();
  }
}

TEST_F(DdeTest, ServerAnswersItsTopicsAcksExecutesAndRefusesTheRest) {
  const HWND doc = Document(In("a.bmp"));
  Partner* p = nullptr;
  const HWND client = AddPartner(&p);
  const CONVCONTEXT ctx{};
  for (const char* app : {"other", "OrvOS2"}) ASSERT_TRUE(WinDdeInitiate(client, app, "System", &ctx));
  ASSERT_TRUE(WinDdeInitiate(client, "OrvOS", "no such document", &ctx));
  EXPECT_TRUE(p->log.empty());
  ASSERT_TRUE(WinDdeInitiate(client, "orvos", In("a.bmp").c_str(), &ctx));
  EXPECT_EQ(p->server, WinWindowFromID(doc, FID_CLIENT)) << "a document's title is its topic";
  p->server = NULLHANDLE;
  p->log.clear();
  ASSERT_TRUE(WinDdeInitiate(client, "ORVOS", "system", &ctx));
  EXPECT_EQ(p->log, std::vector<std::string>{"initiateack system"});
  ASSERT_EQ(p->server, g_mainClient);

  // Each transaction and its answer; a block without its terminator or with its data offset
  // outside it is read within the block only.
  const std::string activate = "ImgActivate('" + In("a.bmp") + "')";
  struct Case {
    ULONG msg;
    std::string data;
    std::vector<std::string> answer;
  };
  const Case cases[] = {
      {WM_DDE_EXECUTE, activate, {"ack 1"}},
      {WM_DDE_EXECUTE, "ImgSave(1", {"ack 32"}},  // a document without an image: 6
      {WM_DDE_EXECUTE, "bogus()", {"ack 32"}},
      {WM_DDE_REQUEST, "", {"ack 32"}},
      {WM_DDE_ADVISE, "", {"ack 32"}},
      {WM_DDE_POKE, "", {}},
      {WM_DDE_TERMINATE, "", {"terminate"}},
  };
  for (const Case& c : cases) {
    p->log.clear();
    if (c.msg == WM_DDE_TERMINATE) {
      ASSERT_TRUE(WinDdePostMsg(g_mainClient, client, c.msg, nullptr, 0));
    } else {
      ASSERT_EQ(PostDdeData(g_mainClient, client, c.msg, "", DDE_FACKREQ, DDEFMT_TEXT, c.data.c_str(),
                            ULONG(c.data.size() + 1)), 1u);
    }
    pm::test::RunUntilIdle();
    EXPECT_EQ(p->log, c.answer) << c.data;
  }
  // The text fills its block to the last byte: its end is the block's.
  Document(In("a.bmp"));
  Document(In("b.bmp"));
  PVOID mem = nullptr;
  const ULONG size = 4096;
  ASSERT_EQ(DosAllocSharedMem(&mem, nullptr, size, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  auto* block = static_cast<PDDESTRUCT>(mem);
  *block = DDESTRUCT{size, DDE_FACKREQ, DDEFMT_TEXT, sizeof(DDESTRUCT), USHORT(size - activate.size())};
  std::memcpy(DDES_PABDATA(block), activate.data(), activate.size());
  p->log.clear();
  ASSERT_TRUE(WinDdePostMsg(g_mainClient, client, WM_DDE_EXECUTE, block, 0));
  pm::test::RunUntilIdle();
  EXPECT_EQ(p->log, std::vector<std::string>{"ack 1"});
  EXPECT_EQ(Active(), frames[frames.size() - 2]);
  // Offsets outside the block: refused.
  ASSERT_EQ(DosAllocSharedMem(&mem, nullptr, 64, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  block = static_cast<PDDESTRUCT>(mem);
  *block = DDESTRUCT{64, DDE_FACKREQ, DDEFMT_TEXT, sizeof(DDESTRUCT), 0xFFF0};
  p->log.clear();
  ASSERT_TRUE(WinDdePostMsg(g_mainClient, client, WM_DDE_EXECUTE, block, 0));
  pm::test::RunUntilIdle();
  EXPECT_EQ(p->log, std::vector<std::string>{"ack 32"});
}

TEST_F(DdeTest, HandOffExecuteStringsQuoteWholePathsOrNone) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const std::string f = folder.string();
  struct Case {
    std::string arg;
    bool sent;
    std::string execute;
  };
  const Case cases[] = {
      {"/c  ImgSave(1)", true, "ImgSave(1)"},
      {"   -CImgClose(0)", true, "ImgClose(0)"},
      {"a.bmp", true, "ImgOpen(\"" + f + "/a.bmp\")"},
      {"../dde/./b c.bmp", true, "ImgOpen(\"" + f + "/b c.bmp\")"},
      {"x\"):ImgSave(3):ImgOpen(\"y", true, "ImgOpen('" + f + "/x\"):ImgSave(3):ImgOpen(\"y')"},
      {"it's \"both\"", false, ""},
      {std::string(DDE_HANDOFF_PATH_MAX, 'n'), false, ""},
  };
  for (const Case& c : cases) {
    std::string execute;
    EXPECT_EQ(HandOffExecuteString(c.arg.c_str(), &execute), c.sent) << c.arg;
    EXPECT_EQ(execute, c.execute) << c.arg;
  }
  ASSERT_EQ(chdir(cwd), 0);
}

// The first instance's own command line: one execute per argument, each after the previous
// answer (a negative one too), the terminate after the last; the conversation ends once.
TEST_F(DdeTest, HandOffSendsOneExecutePerAnswerToTheFirstServerOnly) {
  Partner* p = nullptr;
  const HWND server = AddPartner(&p, true);
  p->answer = DDE_NOTPROCESSED;
  const char* argv[] = {"OrvOS", "/c ImgSave(1)", "/c ImgClose(0)", "-cImgActivate()"};
  EXPECT_EQ(HandOffToRunningInstance(4, argv, hab, g_mainFrame), 1u);
  pm::test::RunUntilIdle();
  EXPECT_EQ(p->log, (std::vector<std::string>{"execute ImgSave(1)", "execute ImgClose(0)", "execute ImgActivate()",
                                              "terminate"}));
  EXPECT_FALSE(HandOffWindow()) << "the window is gone after the conversation";
  EXPECT_TRUE(pm::test::Alarms().empty());
  (void)server;

  // The program's own server answered too (after the partner) and was let go at once.
  const HWND doc = Document(In("a.bmp"));
  Document(In("b.bmp"));
  p->serve = false;
  p->log.clear();
  const std::string activate = "-c ImgActivate('" + In("a.bmp") + "')";
  const char* own[] = {"OrvOS", activate.c_str()};
  EXPECT_EQ(HandOffToRunningInstance(2, own, hab, g_mainFrame), 1u);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Active(), doc);
  EXPECT_FALSE(HandOffWindow());
  EXPECT_TRUE(p->log.empty());
}

TEST_F(DdeTest, SilentServerEndsTheConversationAfterSixSecondsWithAnAlarm) {
  Partner* p = nullptr;
  AddPartner(&p, true);
  p->answer = 0;
  const char* argv[] = {"OrvOS", "/c ImgSave(1)", "/c ImgSave(1)"};
  ASSERT_EQ(HandOffToRunningInstance(3, argv, hab, g_mainFrame), 1u);
  pm::test::RunUntilIdle();
  EXPECT_EQ(p->log, std::vector<std::string>{"execute ImgSave(1)"});
  pm::test::AdvanceClock(DDE_HANDOFF_TIMEOUT_MS - 100, 100);
  EXPECT_TRUE(pm::test::Alarms().empty());
  EXPECT_TRUE(HandOffWindow());
  pm::test::AdvanceClock(200, 100);
  EXPECT_EQ(pm::test::Alarms(), std::vector<ULONG>{WA_ERROR});
  EXPECT_EQ(p->log, (std::vector<std::string>{"execute ImgSave(1)", "terminate"}));
  EXPECT_FALSE(HandOffWindow());
}

// A second OrvOS finds this instance by its title, hands it its files, one execute each, and ends
// with 0 before it makes a window of its own.
TEST_F(DdeTest, SecondProcessHandsItsFilesToThisInstance) {
  FakeDisplay display;
  WriteBitmap(In("c.bmp"));
  WriteBitmap(In("d e.bmp"));
  const std::string program = std::string(std::getenv("ORV_BIN_DIR")) + "/OrvOS";
  const std::string c = In("c.bmp"), d = In("d e.bmp");
  const char* argv[] = {program.c_str(), c.c_str(), d.c_str(), nullptr};
  setenv("PM_SCREEN", "headless:640x480x24", 1);
  const HSWITCH entry = WinQuerySwitchHandle(g_mainFrame, 0);
  SWCNTRL sw{};
  ASSERT_TRUE(entry);
  ASSERT_EQ(WinQuerySwitchEntry(entry, &sw), 0u);
  ASSERT_EQ(std::string(sw.szSwtitle), String(IDS_TITLE)) << "the title the second start looks for";
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = -1;
  PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  PumpUntil([] { return g_displayed.size() >= 2; });
  EXPECT_EQ(g_displayed, (std::vector<std::string>{c, d}));
}

}  // namespace
}  // namespace progtest
