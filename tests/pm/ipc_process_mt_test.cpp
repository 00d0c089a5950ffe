// Two processes of one session: atoms, giveable memory, the clipboard, the switch list and DDE
// between this test and a peer program, a peer that dies in the middle, and frames that lie.
// The session is a private directory, so nothing else of the user's is reached; every wait is
// for an event (a line from the peer, a message, the end of a process).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "ipc/frame.h"
#include "ipc/hooks.h"
#include "ipc/session.h"
#include "ipc/transport.h"
#include "clip_pictures.h"
#include "pm/pmtest.h"

namespace {

constexpr ULONG kLine = WM_USER + 40;      // a line from a peer arrived (posted to the test's queue)
constexpr ULONG kDieInSend = WM_USER + 2;  // as the peer knows them
constexpr ULONG kEcho = WM_USER + 3;

std::string sessionRoot;

class PrivateSession : public ::testing::Environment {
 public:
  void SetUp() override {
    char t[] = "/tmp/pmipc-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    sessionRoot = t;
    setenv("XDG_RUNTIME_DIR", t, 1);
    setenv("PM_SCREEN", "headless:320x240x24", 1);  // for the peers
    signal(SIGPIPE, SIG_IGN);                       // a peer that died is seen as one, not as a signal
  }
  void TearDown() override { std::filesystem::remove_all(sessionRoot); }
};
::testing::Environment* const privateSession = ::testing::AddGlobalTestEnvironment(new PrivateSession);

std::string SessionDir() { return sessionRoot + "/orvane"; }
bool SocketExists(pid_t pid) {
  struct stat st;
  return stat((SessionDir() + "/" + std::to_string(pid) + ".sock").c_str(), &st) == 0;
}

HAB hab = 0;
HMQ hmq = 0;

// Runs the test's queue until done() holds; each message (a line, a DDE message) is an event.
template <class F>
void PumpUntil(F done) {
  QMSG q;
  while (!done()) {
    WinGetMsg(hab, &q, 0, 0, 0);
    WinDispatchMsg(hab, &q);
  }
}

// The peer program, talked to over its standard input and output. Its lines are read on a
// thread of their own, so the test's queue keeps running while it waits for one.
class Peer {
 public:
  explicit Peer(const char* title) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(IPC_PEER, IPC_PEER, title, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    reader_ = std::thread([this, fd = out[0]] {
      FILE* f = fdopen(fd, "r");
      char buf[4096];
      while (fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        {
          std::lock_guard lk(mu_);
          lines_.push_back(line);
        }
        WinPostQueueMsg(hmq, kLine, nullptr, nullptr);
      }
      fclose(f);
      std::lock_guard lk(mu_);
      eof_ = true;
      WinPostQueueMsg(hmq, kLine, nullptr, nullptr);
    });
    std::istringstream ready(Next());
    std::string word;
    ready >> word >> peerPid_ >> hwnd_ >> hswitch_;
    EXPECT_EQ(word, "ready");
    EXPECT_EQ(peerPid_, pid_);
  }
  ~Peer() {
    if (toPeer_ >= 0) close(toPeer_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    reader_.join();
  }

  pid_t pid() const { return pid_; }
  HWND serverRaw() const { return HWND(hwnd_); }
  HSWITCH hswitch() const { return HSWITCH(hswitch_); }

  // The next line that is not an event; events are kept for WaitEvent.
  std::string Ask(const std::string& command) {
    std::string c = command + "\n";
    EXPECT_EQ(write(toPeer_, c.data(), c.size()), ssize_t(c.size()));
    for (;;) {
      std::string l = Next();
      if (!IsEvent(l)) return l;
      events_.push_back(l);
    }
  }
  // Waits for an event line ("initiate ...", "execute ...", "terminate").
  std::string WaitEvent(const std::string& prefix) {
    for (;;) {
      for (auto it = events_.begin(); it != events_.end(); ++it)
        if (it->rfind(prefix, 0) == 0) {
          std::string l = *it;
          events_.erase(it);
          return l;
        }
      std::string l = Next();
      if (l.empty() && eof()) return "";
      events_.push_back(l);
    }
  }
  // Closes its input, which ends it; returns its exit status.
  void ClearEvents() { events_.clear(); }
  int Finish() {
    close(toPeer_);
    toPeer_ = -1;
    return Reap();
  }
  // Waits for it to end by itself.
  int Reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static bool IsEvent(const std::string& l) {
    return l.rfind("initiate", 0) == 0 || l.rfind("execute", 0) == 0 || l.rfind("terminate", 0) == 0 ||
           l.rfind("activated", 0) == 0;
  }
  bool eof() {
    std::lock_guard lk(mu_);
    return eof_ && lines_.empty();
  }
  std::string Next() {
    std::string line;
    PumpUntil([&] {
      std::lock_guard lk(mu_);
      if (lines_.empty()) return eof_;
      line = lines_.front();
      lines_.pop_front();
      return true;
    });
    return line;
  }

  pid_t pid_ = 0;
  long peerPid_ = 0;
  unsigned long hwnd_ = 0, hswitch_ = 0;
  int toPeer_ = -1;
  bool reaped_ = false;
  std::thread reader_;
  std::mutex mu_;
  std::deque<std::string> lines_;
  bool eof_ = false;
  std::vector<std::string> events_;
};

PVOID Giveable(const char* text, ULONG size = 0) {
  PVOID p = nullptr;
  const ULONG n = size ? size : ULONG(std::strlen(text) + 1);
  EXPECT_EQ(DosAllocSharedMem(&p, nullptr, n, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  std::strcpy(static_cast<char*>(p), text);
  return p;
}

PDDESTRUCT DdeBlock(USHORT status, const char* data) {
  const size_t n = data ? std::strlen(data) + 1 : 0;
  const size_t size = sizeof(DDESTRUCT) + 1 + n;
  PVOID p = nullptr;
  EXPECT_EQ(DosAllocSharedMem(&p, nullptr, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  auto* d = static_cast<PDDESTRUCT>(p);
  *d = DDESTRUCT{ULONG(size), status, DDEFMT_TEXT, USHORT(sizeof(DDESTRUCT)), USHORT(sizeof(DDESTRUCT) + 1)};
  static_cast<char*>(p)[sizeof(DDESTRUCT)] = 0;
  if (n) std::memcpy(DDES_PABDATA(d), data, n);
  return d;
}

// The test's DDE client: an object window that records what its partners tell it.
struct Client {
  std::vector<std::string> log;
  HWND server = 0;
};
Client* client = nullptr;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_DDE_INITIATEACK: {
      auto* init = static_cast<PDDEINIT>(PVOIDFROMMP(mp2));
      client->log.push_back(std::string("initiateack ") + init->pszAppName + " " + init->pszTopic);
      if (!client->server) client->server = HWNDFROMMP(mp1);
      return MRFROMLONG(1);
    }
    case WM_DDE_ACK: {
      auto* d = static_cast<PDDESTRUCT>(PVOIDFROMMP(mp2));
      client->log.push_back("ack " + std::to_string(d->fsStatus));
      EXPECT_EQ(DosFreeMem(d), NO_ERROR);  // the receiver's to free
      return 0;
    }
    case WM_DDE_TERMINATE:
      client->log.push_back("terminate");
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

class IpcProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(pm::test::Start("headless:640x480x24", true));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(hmq);
    ASSERT_TRUE(pm::ipc::Start());
    WinRegisterClass(hab, "IpcTestClient", ClientProc, 0, 0);
  }
  void SetUp() override {
    client = &client_;
    hwndClient_ = WinCreateWindow(HWND_OBJECT, "IpcTestClient", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(hwndClient_);
  }
  void TearDown() override {
    WinDestroyWindow(hwndClient_);
    client = nullptr;
  }
  // The peer's top-level window as this process reaches it: through the switch list.
  static HWND PeerWindow(const Peer& p) {
    SWCNTRL c{};
    EXPECT_EQ(WinQuerySwitchEntry(WinQuerySwitchHandle(0, PID(p.pid())), &c), 0u);
    return c.hwnd;
  }
  void Initiate() {
    CONVCONTEXT ctx{sizeof(CONVCONTEXT), 0, 0, 0, 0, 0};
    ASSERT_TRUE(WinDdeInitiate(hwndClient_, "ORVTEST", "system", &ctx));
  }

  Client client_;
  HWND hwndClient_ = 0;
};

TEST_F(IpcProcess, AtomsAreTheSessions) {
  Peer p("Atoms");
  HATOMTBL tbl = WinQuerySystemAtomTable();
  ATOM image = WinAddAtom(tbl, "Orvane/2-Image");
  EXPECT_GE(image, 0xC000u);
  EXPECT_EQ(p.Ask("atom-find Orvane/2-Image"), std::to_string(image));
  EXPECT_EQ(p.Ask("atom-add Orvane/2-Image"), std::to_string(image));
  EXPECT_EQ(WinQueryAtomUsage(tbl, image), 2u);
  ATOM theirs = ATOM(std::stoul(p.Ask("atom-add Peer/Format")));
  EXPECT_NE(theirs, image);
  EXPECT_EQ(WinFindAtom(tbl, "Peer/Format"), theirs);
  EXPECT_EQ(WinFindAtom(tbl, "peer/format"), 0u);  // names are compared exactly
  char name[64];
  EXPECT_EQ(WinQueryAtomName(tbl, theirs, name, sizeof name), 11u);
  EXPECT_STREQ(name, "Peer/Format");
  EXPECT_EQ(WinQueryAtomLength(tbl, theirs), 11u);
  // Each use is given back on its own; the atom goes with the last.
  EXPECT_EQ(WinDeleteAtom(tbl, image), 0u);
  EXPECT_EQ(p.Ask("atom-name " + std::to_string(image)), "name Orvane/2-Image usage 1");
  EXPECT_EQ(p.Ask("atom-del " + std::to_string(image)), "0");
  EXPECT_EQ(WinFindAtom(tbl, "Orvane/2-Image"), 0u);
  EXPECT_EQ(WinDeleteAtom(tbl, image), image);  // no longer there
  EXPECT_EQ(WinDeleteAtom(tbl, theirs), 0u);
  EXPECT_EQ(p.Finish(), 0);
}

TEST_F(IpcProcess, IntegerAtomsAndBadNames) {
  HATOMTBL tbl = WinQuerySystemAtomTable();
  struct Case {
    PCSZ name;
    ATOM atom;
  } cases[] = {
      {"#123", 123}, {"#1", 1}, {"#49151", 0xBFFF}, {MAKEINTATOM(7), 7},
      {"#0", 0}, {"#49152", 0}, {"", 0}, {nullptr, 0}, {MAKEINTATOM(0xC000), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinAddAtom(tbl, c.name), c.atom) << (c.name && uintptr_t(c.name) >> 16 != 0xffff ? c.name : "int");
    EXPECT_EQ(WinFindAtom(tbl, c.name), c.atom);
  }
  char buf[16];
  EXPECT_EQ(WinQueryAtomName(tbl, 123, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "#123");
  EXPECT_EQ(WinDeleteAtom(tbl, 123), 0u);
  EXPECT_EQ(WinFindAtom(tbl, "#123"), 123u);  // integer atoms are always there
  std::string longest(255, 'n'), tooLong(256, 'n');
  ATOM a = WinAddAtom(tbl, longest.c_str());
  EXPECT_NE(a, 0u);
  EXPECT_EQ(WinQueryAtomLength(tbl, a), 255u);
  EXPECT_EQ(WinAddAtom(tbl, tooLong.c_str()), 0u);
  EXPECT_EQ(WinDeleteAtom(tbl, a), 0u);
  EXPECT_EQ(WinAddAtom(0, "x"), 0u);  // no such table
}

TEST_F(IpcProcess, GiveableMemoryKeepsItsAddressInTheReceiver) {
  Peer p("Memory");
  PVOID mine = Giveable("hello there");
  EXPECT_EQ(DosGiveSharedMem(mine, PID(p.pid()), PAG_READ | PAG_WRITE), NO_ERROR);
  char addr[32];
  std::snprintf(addr, sizeof addr, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mine)));
  EXPECT_EQ(p.Ask(std::string("mem-read ") + addr + " given"), "size 4096 shared 1 text hello there");
  EXPECT_STREQ(static_cast<char*>(mine), "written by the peer");  // the same memory
  ULONG cb = 100000, fl = 0;
  ASSERT_EQ(DosQueryMem(mine, &cb, &fl), NO_ERROR);
  EXPECT_EQ(cb, 4096u);
  EXPECT_EQ(fl & (PAG_SHARED | PAG_BASE | PAG_COMMIT), ULONG(PAG_SHARED | PAG_BASE | PAG_COMMIT));
  cb = 100;
  ASSERT_EQ(DosQueryMem(static_cast<char*>(mine) + 4000, &cb, &fl), NO_ERROR);
  EXPECT_EQ(cb, 96u);
  EXPECT_FALSE(fl & PAG_BASE);
  EXPECT_EQ(DosFreeMem(mine), NO_ERROR);

  // The other way round: the peer gives, this process reads at the address it is told.
  std::istringstream given(p.Ask("mem-give " + std::to_string(getpid()) + " from-the-peer"));
  uintptr_t theirs = 0;
  unsigned rc = 99;
  given >> std::hex >> theirs >> std::dec >> rc;
  ASSERT_EQ(rc, 0u);
  cb = 1u << 20;
  ASSERT_EQ(DosQueryMem(reinterpret_cast<PVOID>(theirs), &cb, &fl), NO_ERROR);  // as a receiver checks first
  EXPECT_EQ(cb, 8192u);  // 5000 bytes asked for
  EXPECT_STREQ(reinterpret_cast<char*>(theirs), "from-the-peer");
  EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(theirs)), NO_ERROR);

  // A gettable block is fetched by its address.
  std::istringstream gettable(p.Ask("mem-gettable gotten"));
  gettable >> std::hex >> theirs;
  EXPECT_EQ(DosGetSharedMem(reinterpret_cast<PVOID>(theirs), PAG_READ), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(theirs), "gotten");
  EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(theirs)), NO_ERROR);
  EXPECT_EQ(p.Finish(), 0);
}

TEST_F(IpcProcess, SharedMemoryErrors) {
  PVOID priv = nullptr, unshared = nullptr;
  ASSERT_EQ(DosAllocMem(&priv, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  ASSERT_EQ(DosAllocSharedMem(&unshared, "\\SHAREMEM\\IPCTEST", 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  PVOID block = Giveable("x");
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  EXPECT_EQ(DosGiveSharedMem(priv, PID(getppid()), PAG_READ), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosGiveSharedMem(unshared, PID(getppid()), PAG_READ), ERROR_INVALID_ADDRESS);  // neither giveable
  EXPECT_EQ(DosGiveSharedMem(static_cast<char*>(block) + 8, PID(getppid()), PAG_READ), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosGiveSharedMem(block, PID(gone), PAG_READ), ERROR_INVALID_PROCID);
  EXPECT_EQ(DosGiveSharedMem(block, PID(getpid()), PAG_READ), NO_ERROR);  // to itself: nothing to do
  EXPECT_EQ(DosGiveSharedMem(block, PID(getpid()), 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosGetSharedMem(reinterpret_cast<PVOID>(0x7e9f00000000), PAG_READ), ERROR_INVALID_ADDRESS);
  ULONG cb = 10, fl;
  EXPECT_EQ(DosQueryMem(reinterpret_cast<PVOID>(0x10), &cb, &fl), ERROR_INVALID_ADDRESS);
  for (PVOID p : {priv, unshared, block}) EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

TEST_F(IpcProcess, ClipboardCarriesTextAndRegisteredFormats) {
  Peer p("Clipboard");
  ASSERT_EQ(p.Ask("clip-put hello Orvane/2-Image image-bytes"), "ok");
  ATOM fmt = WinFindAtom(WinQuerySystemAtomTable(), "Orvane/2-Image");
  ASSERT_NE(fmt, 0u);
  ULONG info = 0;
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
  EXPECT_EQ(info, ULONG(CFI_POINTER));
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_BITMAP, &info));
  EXPECT_EQ(info, ULONG(CFI_HANDLE));
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_PALETTE, &info));
  std::vector<ULONG> fmts;
  for (ULONG f = WinEnumClipbrdFmts(hab, 0); f; f = WinEnumClipbrdFmts(hab, f)) fmts.push_back(f);
  EXPECT_EQ(fmts, (std::vector<ULONG>{CF_TEXT, fmt, CF_BITMAP}));

  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);  // not open
  ASSERT_TRUE(WinOpenClipbrd(hab));
  auto text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
  ASSERT_TRUE(text);
  EXPECT_STREQ(text, "hello");
  auto data = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, fmt));
  ASSERT_TRUE(data);
  EXPECT_STREQ(data, "image-bytes");
  ULONG cb = 1u << 20, fl;
  ASSERT_EQ(DosQueryMem(const_cast<char*>(data), &cb, &fl), NO_ERROR);
  EXPECT_GE(cb, 12u);  // the reader can tell how much there is
  EXPECT_EQ(WinQueryClipbrdData(hab, fmt), uintptr_t(data));  // asked again: the same block
  // A bitmap is a handle of the process that put it there.
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
  // Setting one format keeps the others.
  PVOID mask = Giveable("mask-bytes");
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(mask), fmt, CFI_POINTER));
  EXPECT_EQ(WinQueryClipbrdData(hab, fmt), uintptr_t(mask));  // taken over, not copied, for its own process
  EXPECT_FALSE(WinSetClipbrdData(hab, 0, fmt, CFI_POINTER));
  EXPECT_FALSE(WinSetClipbrdData(hab, uintptr_t(&cb), fmt, CFI_POINTER));  // not shared memory
  EXPECT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(p.Ask("clip-get Orvane/2-Image"), "text hello data mask-bytes");

  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_TRUE(WinEmptyClipbrd(hab));
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(Giveable("from the test")), CF_TEXT, CFI_POINTER));
  EXPECT_TRUE(WinSetClipbrdData(hab, 0x4321, CF_BITMAP, CFI_HANDLE));
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0x4321u);
  EXPECT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(p.Ask("clip-get Orvane/2-Image"), "text from the test data -");
  EXPECT_EQ(p.Finish(), 0);
  // What was put there outlives the process that put it.
  Peer q("Clipboard Two");
  EXPECT_EQ(q.Ask("clip-get Orvane/2-Image"), "text from the test data -");
  EXPECT_EQ(q.Finish(), 0);
}

// Bitmaps and palettes travel as their contents; what a reader gets is the clipboard's copy,
// deleted when the contents change.
TEST_F(IpcProcess, ClipboardCarriesBitmapsAndPalettes) {
  Peer p("Pictures");
  BITMAPINFOHEADER2 hdr{};
  hdr.cbFix = sizeof hdr;
  HBITMAP before = 0;
  HPAL hpal = 0;
  for (int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    ASSERT_EQ(p.Ask("clip-pictures " + std::to_string(bits)), "ok");
    if (bits == 8) {
      EXPECT_EQ(p.Finish(), 0);  // they outlive the process that put them there
    }
    ASSERT_TRUE(WinOpenClipbrd(hab));
    if (before) {
      EXPECT_FALSE(GpiQueryBitmapInfoHeader(before, &hdr));
      EXPECT_EQ(GpiQueryPaletteInfo(hpal, 0, 0, 0, 0, nullptr), PAL_ERROR);
    }
    const HBITMAP hbm = HBITMAP(WinQueryClipbrdData(hab, CF_BITMAP));
    ASSERT_NE(hbm, 0u);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), hbm);  // asked again: the same copy
    const clippic::Picture want = bits == 24 ? clippic::Make(5, 3, 24) : clippic::Make(7, 3, 8, 200);
    clippic::Picture got;
    ASSERT_TRUE(clippic::Read(hab, hbm, want.table.size(), &got));
    EXPECT_EQ(got, want);
    hpal = HPAL(WinQueryClipbrdData(hab, CF_PALETTE));
    ASSERT_NE(hpal, 0u);
    std::vector<ULONG> entries(8);
    ASSERT_EQ(GpiQueryPaletteInfo(hpal, 0, 0, 0, ULONG(entries.size()), entries.data()), 4);
    entries.resize(4);
    EXPECT_EQ(entries, clippic::PaletteEntries());
    EXPECT_TRUE(WinCloseClipbrd(hab));
    before = hbm;
  }
  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_TRUE(GpiQueryBitmapInfoHeader(before, &hdr));
  EXPECT_TRUE(WinEmptyClipbrd(hab));
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(before, &hdr));
  EXPECT_EQ(GpiQueryPaletteInfo(hpal, 0, 0, 0, 0, nullptr), PAL_ERROR);
  EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(IpcProcess, ClipboardIsOneThreadsAtATime) {
  ASSERT_TRUE(WinOpenClipbrd(hab));
  ASSERT_TRUE(WinOpenClipbrd(hab));  // the same thread again
  std::mutex mu;
  std::condition_variable cv;
  bool opened = false;
  std::thread other([&] {
    WinOpenClipbrd(0);  // waits for this thread to close it
    {
      std::lock_guard lk(mu);
      opened = true;
    }
    cv.notify_all();
    WinCloseClipbrd(0);
  });
  EXPECT_TRUE(WinCloseClipbrd(hab));  // still open once here
  {
    std::lock_guard lk(mu);
    EXPECT_FALSE(opened);
  }
  EXPECT_TRUE(WinCloseClipbrd(hab));
  std::unique_lock lk(mu);
  cv.wait(lk, [&] { return opened; });
  lk.unlock();
  other.join();
  EXPECT_FALSE(WinCloseClipbrd(hab));  // not open any more
}

TEST_F(IpcProcess, SwitchListFollowsTitlesAndProcesses) {
  Peer p("Peer One");
  HWND local = WinCreateWindow(HWND_DESKTOP, "IpcTestClient", "Local Frame", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 2,
                               nullptr, nullptr);
  SWCNTRL mine{};
  mine.hwnd = local;
  mine.uchVisibility = SWL_VISIBLE;
  mine.fbJump = SWL_JUMPABLE;
  HSWITCH h = WinAddSwitchEntry(&mine);  // no title given: the window's
  ASSERT_NE(h, 0u);
  EXPECT_EQ(WinQuerySwitchHandle(local, 0), h);

  auto entries = [] {
    ULONG n = WinQuerySwitchList(hab, nullptr, 0);
    std::vector<uint8_t> buf(sizeof(SWBLOCK) + n * sizeof(SWENTRY));
    auto* blk = reinterpret_cast<PSWBLOCK>(buf.data());
    EXPECT_EQ(WinQuerySwitchList(hab, blk, ULONG(buf.size())), n);
    std::vector<SWENTRY> v(blk->aswentry, blk->aswentry + blk->cswentry);
    return v;
  };
  auto find = [&](const char* title) -> const SWENTRY* {
    static std::vector<SWENTRY> v;
    v = entries();
    for (const SWENTRY& e : v)
      if (std::strcmp(e.swctl.szSwtitle, title) == 0) return &e;
    return nullptr;
  };
  const SWENTRY* theirs = find("Peer One");
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->hswitch, p.hswitch());
  EXPECT_EQ(theirs->swctl.idProcess, PID(p.pid()));
  PID pid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(theirs->swctl.hwnd, &pid, nullptr));
  EXPECT_EQ(pid, PID(p.pid()));
  EXPECT_EQ(WinQuerySwitchHandle(theirs->swctl.hwnd, 0), p.hswitch());
  ASSERT_TRUE(find("Local Frame"));
  EXPECT_EQ(find("Local Frame")->swctl.hwnd, local);
  // A second instance walks the desktop's windows and finds the first by its switch entry.
  std::vector<HSWITCH> walked;
  HENUM en = WinBeginEnumWindows(HWND_DESKTOP);
  while (HWND w = WinGetNextWindow(en))
    if (HSWITCH sw = WinQuerySwitchHandle(w, 0)) walked.push_back(sw);
  WinEndEnumWindows(en);
  EXPECT_EQ(walked, (std::vector<HSWITCH>{h, p.hswitch()}));  // this process's own first

  // Titles follow the windows, in either process.
  EXPECT_EQ(p.Ask("title Peer Renamed"), "ok");
  EXPECT_TRUE(find("Peer Renamed"));
  WinSetWindowText(local, "Local Renamed");
  EXPECT_TRUE(find("Local Renamed"));
  SWCNTRL c{};
  EXPECT_EQ(WinQuerySwitchEntry(h, &c), 0u);
  std::strcpy(c.szSwtitle, "Changed");
  EXPECT_EQ(WinChangeSwitchEntry(h, &c), 0u);
  EXPECT_TRUE(find("Changed"));

  // Switching to this process's own entry activates its window.
  EXPECT_EQ(WinSwitchToProgram(h), 0u);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), local);
  p.ClearEvents();  // whatever activations came before
  EXPECT_EQ(WinSwitchToProgram(p.hswitch()), 0u);
  EXPECT_EQ(p.WaitEvent("activated"), "activated");  // brought to the front in its own process

  // Entries go with their window and with their process.
  WinDestroyWindow(local);
  EXPECT_FALSE(find("Changed"));
  EXPECT_NE(WinQuerySwitchEntry(h, &c), 0u);
  EXPECT_EQ(p.Finish(), 0);
  EXPECT_FALSE(find("Peer Renamed"));
  EXPECT_FALSE(SocketExists(p.pid()));  // removed by the process on its way out

  Peer killed("Killed");
  EXPECT_TRUE(find("Killed"));
  kill(killed.pid(), SIGKILL);
  killed.Reap();
  EXPECT_FALSE(find("Killed"));  // a process that could not clean up is dropped when read
  pm::ipc::ListPeers();
  EXPECT_FALSE(SocketExists(killed.pid()));
  EXPECT_NE(WinRemoveSwitchEntry(h), 0u);
}

TEST_F(IpcProcess, DdeConversationWithAcknowledgements) {
  Peer p("Server");
  Initiate();
  // The answer came while the initiate was under way.
  ASSERT_EQ(client_.log, (std::vector<std::string>{"initiateack OrvTest System"}));
  EXPECT_EQ(p.WaitEvent("initiate"), "initiate ORVTEST");
  ASSERT_TRUE(client_.server);
  PID pid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(client_.server, &pid, nullptr));
  EXPECT_EQ(pid, PID(p.pid()));

  // An execute given to the server as the system does it, and one posted without giving.
  for (bool give : {true, false}) {
    client_.log.clear();
    PDDESTRUCT exec = DdeBlock(DDE_FACKREQ, give ? "ImgOpen('a.bmp')" : "ImgClose(0)");
    if (give) {
      EXPECT_EQ(DosGiveSharedMem(exec, pid, PAG_READ), NO_ERROR);
    }
    EXPECT_TRUE(WinDdePostMsg(client_.server, hwndClient_, WM_DDE_EXECUTE, exec, DDEPM_RETRY));
    ULONG cb = 10, fl;
    EXPECT_EQ(DosQueryMem(exec, &cb, &fl), ERROR_INVALID_ADDRESS);  // the sender's access ended
    EXPECT_EQ(p.WaitEvent("execute"), give ? "execute ImgOpen('a.bmp')" : "execute ImgClose(0)");
    PumpUntil([&] { return !client_.log.empty(); });
    EXPECT_EQ(client_.log, (std::vector<std::string>{"ack 1"}));
  }
  client_.log.clear();
  EXPECT_TRUE(WinDdePostMsg(client_.server, hwndClient_, WM_DDE_TERMINATE, nullptr, 0));
  EXPECT_EQ(p.WaitEvent("terminate"), "terminate");
  PumpUntil([&] { return !client_.log.empty(); });
  EXPECT_EQ(client_.log, (std::vector<std::string>{"terminate"}));
  EXPECT_EQ(p.Finish(), 0);
}

TEST_F(IpcProcess, DdeReachesEveryProcessAndThisOne) {
  Peer a("Server A"), b("Server B");
  // A server of this process too.
  static HWND self = 0;
  WinRegisterClass(hab, "IpcTestServer",
                   [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
                     if (msg == WM_DDE_INITIATE) {
                       WinDdeRespond(HWNDFROMMP(mp1), hwnd, "OrvTest", "Local", nullptr);
                       return MRFROMLONG(1);
                     }
                     return WinDefWindowProc(hwnd, msg, mp1, mp2);
                   },
                   0, 0);
  self = WinCreateWindow(HWND_DESKTOP, "IpcTestServer", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 3, nullptr, nullptr);
  Initiate();
  std::vector<std::string> log = client_.log;
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"initiateack OrvTest Local", "initiateack OrvTest System",
                                           "initiateack OrvTest System"}));
  EXPECT_EQ(client_.log.front(), "initiateack OrvTest Local");  // this process first
  WinDestroyWindow(self);
  EXPECT_EQ(a.Finish(), 0);
  EXPECT_EQ(b.Finish(), 0);
}

TEST_F(IpcProcess, PartnerDyingDoesNotHangTheSurvivor) {
  Peer p("Dies");
  Initiate();
  ASSERT_TRUE(client_.server);
  HWND server = client_.server;
  EXPECT_EQ(WinSendMsg(server, kEcho, MPFROMLONG(2), MPFROMLONG(3)), MRFROMLONG(5));
  // Gone in the middle of the conversation: nothing comes back, nothing waits for it.
  EXPECT_TRUE(WinDdePostMsg(server, hwndClient_, WM_DDE_EXECUTE, DdeBlock(DDE_FACKREQ, "die"), 0));
  EXPECT_EQ(p.Reap(), 4);
  EXPECT_FALSE(WinPostMsg(server, WM_DDE_TERMINATE, MPFROMHWND(hwndClient_), nullptr));
  EXPECT_EQ(WinSendMsg(server, kEcho, MPFROMLONG(2), MPFROMLONG(3)), nullptr);

  // Gone while answering a send.
  Peer q("Dies In Send");
  HWND other = PeerWindow(q);
  ASSERT_TRUE(other);
  EXPECT_EQ(WinSendMsg(other, kEcho, MPFROMLONG(20), MPFROMLONG(1)), MRFROMLONG(21));
  EXPECT_EQ(WinSendMsg(other, kDieInSend, nullptr, nullptr), nullptr);
  EXPECT_EQ(q.Reap(), 3);
  // And a conversation after both went still works.
  Peer r("Survivor");
  client_.server = 0;
  client_.log.clear();
  Initiate();
  EXPECT_EQ(client_.log, (std::vector<std::string>{"initiateack OrvTest System"}));
  EXPECT_EQ(r.Finish(), 0);
}

TEST_F(IpcProcess, OnlyPlainMessagesCrossProcesses) {
  Peer p("Plain");
  HWND other = PeerWindow(p);
  ASSERT_TRUE(other);
  EXPECT_TRUE(WinPostMsg(other, WM_USER + 9, MPFROMLONG(1), MPFROMLONG(2)));
  SWP swp{};
  WinGetLastError(hab);
  EXPECT_FALSE(WinPostMsg(other, WM_ADJUSTWINDOWPOS, &swp, nullptr));  // a pointer of this process
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(WinSendMsg(other, WM_QUERYWINDOWPARAMS, &swp, nullptr), nullptr);
  DDEINIT init{};
  EXPECT_FALSE(WinPostMsg(other, WM_DDE_INITIATE, MPFROMHWND(hwndClient_), &init));  // only ever sent
  int onStack = 0;
  EXPECT_FALSE(WinPostMsg(other, WM_DDE_EXECUTE, MPFROMHWND(hwndClient_), &onStack));  // no DDE block
  EXPECT_EQ(p.Finish(), 0);
}

// The desktop's clipboard (through the hooks a screen driver installs) and raising its window.
std::string desktopText;
int raised = 0;

TEST_F(IpcProcess, DesktopClipboardIsBridgedThroughTheDriversHooks) {
  pm::ipc::DesktopHooks hooks;
  hooks.getClipboardText = [](std::string* t) {
    *t = desktopText;
    return !desktopText.empty();
  };
  hooks.setClipboardText = [](const char* t) { desktopText = t; };
  hooks.raiseScreen = [] { ++raised; };
  pm::ipc::SetDesktopHooks(&hooks);
  ATOM fmt = WinAddAtom(WinQuerySystemAtomTable(), "Bridge/Format");
  ASSERT_TRUE(WinOpenClipbrd(hab));
  WinEmptyClipbrd(hab);
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(Giveable("kept")), fmt, CFI_POINTER));
  EXPECT_TRUE(WinCloseClipbrd(hab));

  // Text copied on the desktop replaces the contents when the clipboard is next opened.
  desktopText = "copied elsewhere";
  ASSERT_TRUE(WinOpenClipbrd(hab));
  auto text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
  ASSERT_TRUE(text);
  EXPECT_STREQ(text, "copied elsewhere");
  EXPECT_EQ(WinQueryClipbrdData(hab, fmt), 0u);
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(Giveable("kept")), fmt, CFI_POINTER));
  EXPECT_TRUE(WinCloseClipbrd(hab));
  // The same desktop text again is no news: what was put here since stays.
  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_NE(WinQueryClipbrdData(hab, fmt), 0u);
  // Text put here goes to the desktop when the clipboard is closed.
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(Giveable("ours")), CF_TEXT, CFI_POINTER));
  EXPECT_EQ(desktopText, "copied elsewhere");
  EXPECT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(desktopText, "ours");
  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_NE(WinQueryClipbrdData(hab, fmt), 0u);
  EXPECT_TRUE(WinCloseClipbrd(hab));

  HWND local = WinCreateWindow(HWND_DESKTOP, "IpcTestClient", "Raised", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 2,
                               nullptr, nullptr);
  SWCNTRL c{};
  c.hwnd = local;
  HSWITCH h = WinAddSwitchEntry(&c);
  EXPECT_EQ(WinSwitchToProgram(h), 0u);
  EXPECT_EQ(raised, 1);
  WinDestroyWindow(local);
  pm::ipc::SetDesktopHooks(nullptr);
  WinDeleteAtom(WinQuerySystemAtomTable(), fmt);
}

// DDE between windows of one process: the block arrives as it was posted, and a full queue of
// the poster's own thread fails at once instead of waiting for ever.
TEST_F(IpcProcess, DdeWithinTheProcess) {
  static PVOID seen = nullptr;
  WinRegisterClass(hab, "IpcLocalServer",
                   [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
                     if (msg == WM_DDE_EXECUTE) {
                       seen = mp2;
                       WinDdePostMsg(HWNDFROMMP(mp1), hwnd, WM_DDE_ACK, DdeBlock(DDE_FACK, nullptr), 0);
                       DosFreeMem(mp2);
                       return 0;
                     }
                     return WinDefWindowProc(hwnd, msg, mp1, mp2);
                   },
                   0, 0);
  HWND server = WinCreateWindow(HWND_OBJECT, "IpcLocalServer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 4, nullptr, nullptr);
  PDDESTRUCT exec = DdeBlock(DDE_FACKREQ, "ImgClose(0)");
  EXPECT_TRUE(WinDdePostMsg(server, hwndClient_, WM_DDE_EXECUTE, exec, DDEPM_RETRY));
  PumpUntil([&] { return !client_.log.empty(); });
  EXPECT_EQ(seen, exec);
  EXPECT_EQ(client_.log, (std::vector<std::string>{"ack 1"}));

  int posted = 0;
  while (WinPostMsg(server, WM_USER + 9, nullptr, nullptr)) ++posted;
  EXPECT_GT(posted, 0);
  PDDESTRUCT more = DdeBlock(DDE_FACKREQ, "x");
  EXPECT_FALSE(WinDdePostMsg(server, hwndClient_, WM_DDE_EXECUTE, more, DDEPM_RETRY));
  EXPECT_EQ(DosFreeMem(more), NO_ERROR);  // still the sender's
  QMSG q;
  while (WinPeekMsg(hab, &q, server, 0, 0, PM_REMOVE)) {
  }
  WinDestroyWindow(server);
}

// A raw connection to this process's own socket, as a misbehaving peer would make it.
int RawConnection() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SessionDir() + "/" + std::to_string(getpid()) + ".sock";
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

TEST_F(IpcProcess, BadFramesAreDroppedAndTheProcessCarriesOn) {
  using namespace pm::ipc;
  auto header = [](uint32_t length, uint16_t kind, uint16_t reserved = 0) {
    std::vector<uint8_t> h(kHeaderSize);
    EncodeHeader(FrameHeader{length, kind, reserved}, h.data());
    return h;
  };
  std::vector<uint8_t> truncated = header(100, uint16_t(FrameKind::Post));
  truncated.resize(truncated.size() + 10, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"oversized", header(kMaxPayload + 1, uint16_t(FrameKind::Post))},
      {"unknown kind", header(0, 77)},
      {"reserved set", header(0, uint16_t(FrameKind::Ping), 3)},
      {"truncated", truncated},
  };
  for (const Case& c : cases) {
    const uint64_t before = DroppedFrames();
    int fd = RawConnection();
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    shutdown(fd, SHUT_WR);
    char b;
    EXPECT_EQ(read(fd, &b, 1), 0) << c.what;  // the process hung up
    close(fd);
    // The hang-up comes after the count, so it is there now.
    EXPECT_EQ(DroppedFrames(), before + 1) << c.what;
  }
  // A well-framed message that does not parse is dropped; the connection goes on.
  int fd = RawConnection();
  const uint64_t before = DroppedFrames();
  Writer junk;
  junk.Put(uint8_t(1));
  Writer ping;
  ping.Put(uint64_t(42));
  std::vector<uint8_t> out = junk.Frame(FrameKind::Post), p = ping.Frame(FrameKind::Ping);
  out.insert(out.end(), p.begin(), p.end());
  ASSERT_EQ(write(fd, out.data(), out.size()), ssize_t(out.size()));
  uint8_t reply[64];
  size_t got = 0;
  while (got < kHeaderSize + 8) {
    ssize_t n = read(fd, reply + got, sizeof reply - got);
    ASSERT_GT(n, 0);
    got += size_t(n);
  }
  FrameHeader h;
  ASSERT_TRUE(DecodeHeader(reply, &h, nullptr));
  EXPECT_EQ(h.kind, uint16_t(FrameKind::Reply));
  uint64_t id;
  std::memcpy(&id, reply + kHeaderSize, 8);
  EXPECT_EQ(id, 42u);
  EXPECT_EQ(DroppedFrames(), before + 1);
  close(fd);
  // Still reachable by a proper peer.
  Peer q("After");
  EXPECT_EQ(q.Ask("atom-find #5"), "5");
  EXPECT_EQ(q.Finish(), 0);
}

}  // namespace
