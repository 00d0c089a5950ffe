// The settings service: the cache, reads and writes through to the user profile, the change
// notices, the listener slots, values too long, a second process reading and writing the same
// profile, and the printer messages without a print system.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../controls/src/cprof_cache.h"
#include "../pm/res_testutil.h"
#include "child_process.h"
#include "ks/cprof.h"
#include "pm/pmtest.h"

namespace {

constexpr const char* kApp = "OrvOS";

std::string Profile(const char* key, const char* app = kApp) {
  char buf[512];
  PrfQueryProfileString(HINI_USERPROFILE, app, key, "<none>", buf, sizeof buf);
  return buf;
}
// Writes past the service, which is neither told nor updated; a null value deletes the key.
void SetProfile(const char* key, const char* value) { PrfWriteProfileString(HINI_USERPROFILE, kApp, key, value); }

LONG Send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
  return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2)));
}
// The buffer is filled with 'x' first, so an empty answer for a missing key has to be written by
// the service and cannot be left over.
std::string Query(HWND prof, const char* key, LONG* result = nullptr) {
  char buf[KS_PROF_VALUE_MAX];
  std::memset(buf, 'x', sizeof buf);
  const LONG r = Send(prof, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(buf));
  if (result) *result = r;
  return buf;
}
LONG Write(HWND prof, const char* key, const char* value) {
  return Send(prof, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(value));
}

// Listeners record each notice with the profile's value at that moment.
std::vector<std::string> g_notices;
// Each entry reads "id:key=value". The value is taken from the profile during the notice, which
// proves that the write was stored before it was announced.
MRESULT EXPENTRY ListenerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_PROF_CHANGED) {
    const char* key = static_cast<const char*>(mp1);
    g_notices.push_back(std::to_string(WinQueryWindowUShort(h, QWS_ID)) + ":" + key + "=" + Profile(key));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class CProfTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Names a socket that does not exist, so the printer messages find no print system, whatever
    // the machine has.
    setenv("CUPS_SERVER", "/nonexistent/ks-cprof/cups.sock", 1);
    ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  }
  void SetUp() override {
    // The directory belongs to the fixture object, which is made anew for each test, so no profile
    // is carried over. Both paths are set before the service is created.
    dir = temp.Path();
    ASSERT_FALSE(dir.empty());
    setenv("PM_USER_PROFILE", (dir + "/user.ini").c_str(), 1);
    setenv("PM_SYSTEM_PROFILE", (dir + "/system.ini").c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "KsTestListener", ListenerProc, 0, 0));
    prof = CreateProfileWindow(hab, kApp);
    ASSERT_NE(prof, 0u);
    g_notices.clear();
  }
  void TearDown() override {
    WinDestroyWindow(prof);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // The id becomes the prefix of the notices, which tells the listeners apart.
  HWND Listener(ULONG id) {
    return WinCreateWindow(HWND_OBJECT, "KsTestListener", "", 0, 0, 0, 0, 0, 0, HWND_TOP, id, nullptr, nullptr);
  }
  void SystemProfile(const std::string& text) { std::ofstream(dir + "/system.ini") << text; }

  pmtest::TempDir temp;
  std::string dir;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND prof = 0;
};

TEST(CProfCache, PutAndFind) {
  ks::prof::Cache c(64);
  EXPECT_EQ(c.Find("Units"), nullptr);
  EXPECT_TRUE(c.Put("Units", "0,0"));
  EXPECT_STREQ(c.Find("UNITS"), "0,0");
  EXPECT_TRUE(c.Put("units", "2,1"));  // the same entry, whatever the case
  EXPECT_STREQ(c.Find("Units"), "2,1");
  // "units=2,1" and its NUL take 10 bytes. Replacing the value added no second entry, and the
  // block's own terminator is not counted.
  EXPECT_EQ(c.Used(), 10u);
  // Keys match whole: neither a shorter nor a longer key finds the entry.
  EXPECT_EQ(c.Find("Unit"), nullptr);
  EXPECT_EQ(c.Find("Units2"), nullptr);
}

// An entry takes key, "=", value and NUL, and one byte must stay free for the terminator. Growing
// "k" to nine characters needs 12 bytes: alone in 14 it fits, but behind the 4 bytes of "a=1" it
// would need 4 + 12 + 1 = 17 of 13. The put then fails and drops the old entry, leaving 4 bytes
// used.
TEST(CProfCache, RoomIsCountedAsTheBlocksEntries) {
  struct Case {
    const char* what;
    size_t bytes;
    std::vector<std::pair<std::string, std::string>> puts;  // the last one is judged
    bool stored;
    size_t used;
  };
  const std::string v8(8, 'v');
  const std::vector<Case> cases = {
      // "k=" + 8 + NUL is 11 bytes; the terminator needs the 12th.
      {"new entry with its terminator just fitting", 12, {{"k", v8}}, true, 11},
      {"new entry one byte short", 11, {{"k", v8}}, false, 0},
      {"grown in place", 14, {{"k", "v"}, {"k", v8 + "v"}}, true, 12},
      {"grown past the end: the old entry goes", 13, {{"a", "1"}, {"k", "v"}, {"k", v8 + "v"}}, false, 4},
      {"same value, even when full", 5, {{"k", "v"}, {"k", "v"}}, true, 4},
  };
  for (const Case& c : cases) {
    ks::prof::Cache cache(c.bytes);
    bool last = false;
    // Only the result of the last put is kept; the earlier ones prepare the block.
    for (const auto& [k, v] : c.puts) last = cache.Put(k, v);
    EXPECT_EQ(last, c.stored) << c.what;
    EXPECT_EQ(cache.Used(), c.used) << c.what;
    const char* found = cache.Find(c.puts.back().first);
    // A refused put must leave the key absent, not holding its earlier value, or the cache would
    // go on answering with something the profile no longer has.
    EXPECT_EQ(found ? std::string(found) : "<none>", c.stored ? c.puts.back().second : "<none>") << c.what;
  }
}

TEST_F(CProfTest, ReadsTheProfileOnceAndMissingKeysEachTime) {
  SetProfile("Units", "2,1");
  EXPECT_EQ(Query(prof, "Units"), "2,1");
  SetProfile("Units", "0,0");  // behind the service's back: the cache answers
  EXPECT_EQ(Query(prof, "Units"), "2,1");
  EXPECT_EQ(Query(prof, "units"), "2,1");

  LONG r = 9;
  EXPECT_EQ(Query(prof, "Scanner", &r), "");
  EXPECT_EQ(r, 0);
  SetProfile("Scanner", "TWAIN");  // a key not found is not cached
  EXPECT_EQ(Query(prof, "Scanner", &r), "TWAIN");
  EXPECT_EQ(r, 1);
  // XMM_PROF_FIND returns the cached value itself. It is there because the successful query just
  // before put it in the cache.
  EXPECT_STREQ(static_cast<const char*>(WinSendMsg(prof, XMM_PROF_FIND, MPFROMP("SCANNER"), nullptr)), "TWAIN");
}

TEST_F(CProfTest, IntegersAndTheDefaultApplication) {
  EXPECT_EQ(Send(prof, XMM_PROF_WRITEINT, MPFROMP("DlgMosaic"), MPFROMLONG(-8)), 1);
  EXPECT_EQ(Profile("DlgMosaic"), "-8");
  EXPECT_EQ(LONG(Send(prof, XMM_PROF_QUERYINT, MPFROMP("DlgMosaic"))), -8);
  Write(prof, "PosMain", "1,10,20,600,400");
  // The number ends at the first comma, so the leading field of a list can be read as an integer.
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYINT, MPFROMP("PosMain")), 1);
  Write(prof, "Scanner", "none");
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYINT, MPFROMP("Scanner")), 0);
  // A missing key and text without a number both give 0, so a caller cannot tell them from a
  // stored 0.
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYINT, MPFROMP("Missing")), 0);

  // Without an application name the service uses "PROFILE", and its writes do not touch the other
  // section.
  const HWND unnamed = CreateProfileWindow(hab, nullptr);
  ASSERT_NE(unnamed, 0u);
  Write(unnamed, "Units", "1,1");
  EXPECT_EQ(Profile("Units", "PROFILE"), "1,1");
  EXPECT_EQ(Profile("Units"), "<none>");
  WinDestroyWindow(unnamed);
}

TEST_F(CProfTest, EveryWriteReachesTheProfileAndEveryListenerBeforeItReturns) {
  const HWND a = Listener(1), b = Listener(2);
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(a)), 1);
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(b)), 1);
  // Reports success without taking a second slot: the notices below hold one entry for this
  // listener per write.
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(a)), 1);  // once only
  EXPECT_EQ(Write(prof, "DlgMosaic", "8"), 1);
  // Changes the profile past the service, so the "8" in the later notices proves that the repeated
  // write was really stored, not skipped because the cache already held it.
  SetProfile("DlgMosaic", "7");
  EXPECT_EQ(Write(prof, "DlgMosaic", "8"), 1);  // unchanged in the cache, written and told all the same
  // Slots are filled from the last free one, and told in slot order.
  EXPECT_EQ(g_notices, (std::vector<std::string>{"2:DlgMosaic=8", "1:DlgMosaic=8", "2:DlgMosaic=8", "1:DlgMosaic=8"}));
  WinDestroyWindow(a);
  WinDestroyWindow(b);
}

TEST_F(CProfTest, FiftyListenersThenRefusalUntilADestroyedOneIsDropped) {
  std::vector<HWND> listeners;
  for (ULONG i = 0; i < KS_PROF_LISTENERS; ++i) {
    listeners.push_back(Listener(100 + i));
    ASSERT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(listeners.back())), 1);
  }
  const HWND late = Listener(999);
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(late)), 0);
  // Destroying a window does not free its slot by itself, so registration is still refused
  // straight afterwards.
  WinDestroyWindow(listeners[7]);
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(late)), 0);  // its slot is cleared at the next write
  Write(prof, "Units", "0,0");
  // The write finds the destroyed listener, passes over it and frees its slot, so there is one
  // notice fewer and the next registration succeeds.
  EXPECT_EQ(g_notices.size(), KS_PROF_LISTENERS - 1);
  EXPECT_EQ(Send(prof, XMM_PROF_REGISTER, MPFROMHWND(late)), 1);
  g_notices.clear();
  Write(prof, "Units", "1,0");
  EXPECT_EQ(g_notices.size(), KS_PROF_LISTENERS);
  EXPECT_NE(std::find(g_notices.begin(), g_notices.end(), "999:Units=1,0"), g_notices.end());
  for (HWND h : listeners) WinDestroyWindow(h);
  WinDestroyWindow(late);
}

TEST_F(CProfTest, AValueTooLongIsRefusedWhole) {
  // With its NUL this value fills a buffer of KS_PROF_VALUE_MAX exactly.
  const std::string longest(KS_PROF_VALUE_MAX - 1, 'd');
  EXPECT_EQ(Write(prof, "LastIO", longest.c_str()), 1);
  EXPECT_EQ(Query(prof, "LastIO"), longest);
  // Registered after the accepted write, so that any notice could only come from the refused one.
  const HWND l = Listener(1);
  Send(prof, XMM_PROF_REGISTER, MPFROMHWND(l));
  // One character too many is refused, not cut: the profile and the cache keep the old value, and
  // nobody is told.
  EXPECT_EQ(Write(prof, "LastIO", (longest + "e").c_str()), 0);
  EXPECT_EQ(Profile("LastIO"), longest);
  EXPECT_EQ(Query(prof, "LastIO"), longest);
  EXPECT_TRUE(g_notices.empty());
  WinDestroyWindow(l);
}

TEST_F(CProfTest, AValueThatNoLongerFitsTheCacheIsReadBackFromTheProfile) {
  const std::string big(100, 'b');
  int n = 0;
  while (n < 100 && Write(prof, ("Fill" + std::to_string(n)).c_str(), big.c_str()) == 1) ++n;
  // The lower bound rules out a write that failed for some other reason at the start; the upper
  // one shows that the loop ended on a refusal and not on its limit. From here n is the number of
  // the first key that was not cached.
  ASSERT_GT(n, 30);
  ASSERT_LT(n, 100);
  EXPECT_NE(WinSendMsg(prof, XMM_PROF_FIND, MPFROMP(("Fill" + std::to_string(n - 1)).c_str()), nullptr), nullptr);
  EXPECT_EQ(WinSendMsg(prof, XMM_PROF_FIND, MPFROMP(("Fill" + std::to_string(n)).c_str()), nullptr), nullptr);
  // Written and announced though not cached; read from the profile afterwards.
  EXPECT_EQ(Profile(("Fill" + std::to_string(n)).c_str()), big);
  EXPECT_EQ(Query(prof, ("Fill" + std::to_string(n)).c_str()), big);
  // Filled to the last few bytes with short entries, an existing key growing past the end must
  // not leave its old value to be read again.
  while (n < 1000 && Write(prof, ("Fill" + std::to_string(n)).c_str(), "s") == 1) ++n;
  // Longer than the 100 characters "Fill0" holds, so the entry has to grow in a block with almost
  // no room left.
  const std::string longer(KS_PROF_VALUE_MAX - 1, 'g');
  // Here 0 means stored but not cached, as the last check shows. For a value that is too long, 0
  // means that nothing was stored, so the result alone does not tell a caller which happened.
  EXPECT_EQ(Write(prof, "Fill0", longer.c_str()), 0);
  EXPECT_EQ(WinSendMsg(prof, XMM_PROF_FIND, MPFROMP("Fill0"), nullptr), nullptr);
  EXPECT_EQ(Query(prof, "Fill0"), longer);
}

TEST_F(CProfTest, NoPrintSystemMeansEveryPrinterMessageFails) {
  // The marks show that a failed listing leaves the caller's array untouched.
  PCSZ names[4] = {"?", "?", "?", "?"};
  EXPECT_EQ(Send(prof, XMM_PROF_LISTPRINTERS, MPFROMLONG(4), MPFROMP(names)), 0);
  EXPECT_STREQ(names[0], "?");
  // 0xFFFF is the answer when there is no current printer.
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYPRINTER), 0xFFFF);
  EXPECT_EQ(Send(prof, XMM_PROF_SELECTPRINTER, MPFROMLONG(0)), 0);
  char caps[KS_PROF_VALUE_MAX] = "junk";
  EXPECT_EQ(QueryPrinterCaps(prof, -1, caps), 0u);
  EXPECT_STREQ(caps, "");
  EXPECT_EQ(ShowJobProperties(prof, -1), 0u);
  EXPECT_EQ(WinSendMsg(prof, XMM_PROF_QUERYQUEUE, MPFROMLONG(0xFFFF), nullptr), nullptr);
  EXPECT_EQ(Profile("Printer"), "<none>");
}

// A printer already stored wins over the system's default: "Laser;" with "Inkjet" stored leaves
// "Inkjet" and still returns 1. A lone ";" leaves an empty name once cut, which counts as no
// default, so nothing is written and the result is 0.
TEST_F(CProfTest, DefaultQueueOfTheSystemBecomesThePrinter) {
  struct Case {
    const char* spooler;  // "PM_SPOOLER" / "PRINTER"; null: none
    const char* printer;  // "Printer" before; null: none
    LONG result;
    const char* after;
  };
  const Case cases[] = {
      {"Laser;", nullptr, 1, "Laser"},
      {"Laser", nullptr, 1, "Laser"},  // only a closing ";" is cut
      {";", nullptr, 0, "<none>"},
      {nullptr, nullptr, 0, "<none>"},
      {"Laser;", "Inkjet", 1, "Inkjet"},
  };
  for (const Case& c : cases) {
    // Removes the whole section, so "Printer" from the case before does not decide this one.
    PrfWriteProfileString(HINI_USERPROFILE, kApp, nullptr, nullptr);
    SystemProfile(c.spooler ? std::string("[PM_SPOOLER]\nPRINTER=") + c.spooler + "\n" : "");
    if (c.printer) SetProfile("Printer", c.printer);
    // A new service for each case starts with an empty cache and cannot answer from the earlier
    // one.
    const HWND p = CreateProfileWindow(hab, kApp);
    char scratch[KS_PROF_VALUE_MAX];
    EXPECT_EQ(Send(p, XMM_PROF_INITPRINTER, nullptr, MPFROMP(scratch)), c.result) << (c.spooler ? c.spooler : "none");
    EXPECT_EQ(Profile("Printer"), c.after) << (c.spooler ? c.spooler : "none");
    WinDestroyWindow(p);
  }
}

// ---- A second program on the same profile ---------------------------------------------------------

constexpr int kKeysEach = 30;

// Its own service reads what the first wrote, then both write keys at the same time.
int SecondProgram() {
  // Each failure has its own code, 10 to 13, which becomes the exit code the first program sees.
  if (!pm::test::Start("headless:320x240x24")) return 10;
  const HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  const HWND prof = CreateProfileWindow(hab, kApp);
  if (!prof) return 11;
  if (Query(prof, "PosMain") != "0,10,20,600,400" || Query(prof, "Units") != "2,1") return 12;
  const std::string go = std::string(std::getenv("KS_TEST_DIR")) + "/go";
  // The "ready" file tells the first program that the checks are done; waiting for "go" then makes
  // both write loops start at about the same time.
  std::ofstream(std::string(std::getenv("KS_TEST_DIR")) + "/ready").close();
  while (access(go.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int i = 0; i < kKeysEach; ++i)
    if (Write(prof, ("Second" + std::to_string(i)).c_str(), std::to_string(i).c_str()) != 1) return 13;
  return 0;
}
// In a process started for this role, this runs during static initialization and ends the process
// there, before any test. It has to stand below the globals that SecondProgram uses, which are
// initialized in the order they are written.
KS_CHILD_ROLE("cprof-second", SecondProgram);

TEST_F(CProfTest, ASecondProgramReadsTheWritesAndNeitherLosesTheOthersKeys) {
  // Both values must be stored before the second program starts, as it compares them first.
  Write(prof, "PosMain", "0,10,20,600,400");
  Write(prof, "Units", "2,1");
  // The child inherits PM_USER_PROFILE from this process, and so opens the same profile.
  const pid_t child = childproc::Start("cprof-second", {"KS_TEST_DIR=" + dir});
  ASSERT_GT(child, 0);
  // -2 cannot be mistaken for an exit code, nor for the -1 that stands for an abnormal end.
  int early = -2;  // the second program's code when it ended before it was ready
  while (access((dir + "/ready").c_str(), F_OK) != 0 && early == -2) {
    int status = 0;
    // Checks without blocking, so a child that fails before "ready" ends the loop instead of
    // leaving it waiting for ever. This also collects the child, and the assertion below returns
    // before Wait would ask for it again.
    if (waitpid(child, &status, WNOHANG) == child) early = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(early, -2) << "the second program ended early";
  std::ofstream(dir + "/go").close();
  for (int i = 0; i < kKeysEach; ++i) Write(prof, ("First" + std::to_string(i)).c_str(), std::to_string(i).c_str());
  // The child's keys can be checked only after it has ended; code 0 also says that each of its
  // writes returned 1.
  ASSERT_EQ(childproc::Wait(child), 0);
  for (int i = 0; i < kKeysEach; ++i) {
    // Both sets must be complete: a service that wrote back its own old picture of the file would
    // lose keys of the other.
    EXPECT_EQ(Profile(("First" + std::to_string(i)).c_str()), std::to_string(i));
    EXPECT_EQ(Profile(("Second" + std::to_string(i)).c_str()), std::to_string(i));
    // This service reads the other program's keys from the profile.
    EXPECT_EQ(Query(prof, ("Second" + std::to_string(i)).c_str()), std::to_string(i));
  }
}

}  // namespace
