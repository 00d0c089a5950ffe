// Peers that misbehave on purpose: they flood, give memory that would fault its reader, name
// blocks they never gave, stop answering, hold half messages, fill queues and answer what they
// were not asked. Each is a raw connection to this process's own socket (or a process that
// listens and never reads); every wait is for an answer or the end of a connection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "dos/memory.h"
#include "ipc/frame.h"
#include "ipc/marshal.h"
#include "ipc/transport.h"
#include "pm/pmtest.h"

namespace {

using namespace pm::ipc;

constexpr ULONG kHeldEcho = WM_USER + 50;
constexpr uint64_t kPingId = uint64_t(1) << 62;
// How long any wait of these tests may last (real time) before it counts as a hang: far more
// than the slowest loaded machine needs, so it decides nothing but the failure.
constexpr int kBoundSeconds = 120;

std::string sessionRoot;

class PrivateSession : public ::testing::Environment {
 public:
  void SetUp() override {
    char t[] = "/tmp/pmipc-hostile-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    sessionRoot = t;
    setenv("XDG_RUNTIME_DIR", t, 1);
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override { std::filesystem::remove_all(sessionRoot); }
};
::testing::Environment* const privateSession = ::testing::AddGlobalTestEnvironment(new PrivateSession);

std::string SocketPath(pid_t pid) { return sessionRoot + "/orvane/" + std::to_string(pid) + ".sock"; }

// A connection to this process's socket, speaking frames by hand.
class Raw {
 public:
  Raw() {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath(getpid());
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A layer that stops reading or answering fails the test instead of hanging it.
    const timeval bound{kBoundSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  }
  ~Raw() { close(fd_); }
  int fd() const { return fd_; }

  // Writes bytes whole (false when the process hung up); passFd travels with the first byte.
  bool Write(const std::vector<uint8_t>& bytes, int passFd = -1) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = SendWithFd(fd_, bytes.data() + done, bytes.size() - done, done == 0 ? passFd : -1, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  // A request of kind: its id, then the body.
  bool Request(FrameKind kind, uint64_t id, const Writer& body, int passFd = -1) {
    Writer w;
    w.Put(id);
    const auto& b = body.Payload();
    for (uint8_t byte : b) w.Put(byte);
    return Write(w.Frame(kind), passFd);
  }
  bool Ping() { return Request(FrameKind::Ping, kPingId, Writer()); }

  struct Reply {
    uint64_t id = 0;
    uint32_t status = 0;
    uint64_t value = 0;
  };
  // The next answer; false when the process hung up.
  bool Next(Reply* r) {
    uint8_t h[kHeaderSize];
    if (!ReadAll(h, sizeof h)) return false;
    FrameHeader hdr;
    EXPECT_TRUE(DecodeHeader(h, &hdr, nullptr));
    std::vector<uint8_t> payload(hdr.length);
    if (!ReadAll(payload.data(), payload.size())) return false;
    Reader rd(payload.data(), payload.size());
    r->id = rd.Get<uint64_t>();
    r->status = rd.Get<uint32_t>();
    r->value = rd.Get<uint64_t>();
    return rd.ok();
  }
  // Answers up to and including the ping's; the others' statuses are counted.
  std::map<uint32_t, int> UntilPing() {
    std::map<uint32_t, int> statuses;
    Reply r;
    while (Next(&r) && r.id != kPingId) ++statuses[r.status];
    return statuses;
  }

 private:
  bool ReadAll(uint8_t* p, size_t n) {
    size_t got = 0;
    while (got < n) {
      ssize_t k = read(fd_, p + got, n - got);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return false;
      got += size_t(k);
    }
    return true;
  }
  int fd_ = -1;
};

// A window on a thread of its own that does not run its queue until released, as a busy
// program would not. It answers kHeldEcho with 7 and counts (and frees) the DDE data it gets.
class HeldWindow {
 public:
  explicit HeldWindow(LONG queueSize) {
    thread_ = std::thread([this, queueSize] {
      HAB h = WinInitialize(0);
      HMQ q = WinCreateMsgQueue(h, queueSize);
      WinRegisterClass(h, "IpcHeld", Proc, 0, 0);
      HWND w = WinCreateWindow(HWND_OBJECT, "IpcHeld", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
      {
        std::unique_lock lk(mu_);
        hwnd_ = w;
        cv_.notify_all();
        cv_.wait(lk, [&] { return released_; });
      }
      QMSG m;
      while (WinGetMsg(h, &m, 0, 0, 0)) WinDispatchMsg(h, &m);
      WinDestroyWindow(w);
      WinDestroyMsgQueue(q);
      WinTerminate(h);
    });
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return hwnd_ != 0; });
  }
  ~HeldWindow() {
    Release();
    WinPostMsg(hwnd_, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  void Release() {
    std::lock_guard lk(mu_);
    released_ = true;
    cv_.notify_all();
  }
  bool WaitForData(int n) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::seconds(kBoundSeconds), [&] { return data >= n; });
  }

  static inline std::mutex mu_;
  static inline std::condition_variable cv_;
  static inline int data = 0;

 private:
  static MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kHeldEcho) return MRFROMLONG(7);
    if (msg == WM_DDE_DATA) {
      DosFreeMem(mp2);
      std::lock_guard lk(mu_);
      ++data;
      cv_.notify_all();
      return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }

  std::thread thread_;
  HWND hwnd_ = 0;
  bool released_ = false;
};

int Threads() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}
int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A message for a window of this process, as a peer encodes it: plain values.
Writer PlainMessage(HWND target, ULONG msg) {
  Writer w;
  w.Put(uint32_t(target)).Put(uint32_t(msg)).Put(uint8_t(0)).Put(uint8_t(0)).Put(uint64_t(0)).Put(uint64_t(0));
  return w;
}

// A DDE post to target whose block is either bytes (a whole block as a peer sends it) or an
// address (a block the peer claims it gave).
std::vector<uint8_t> DdePost(HWND target, const std::vector<uint8_t>* bytes, uintptr_t addr) {
  Writer w;
  w.Put(uint32_t(target)).Put(uint32_t(WM_DDE_DATA)).Put(uint8_t(1)).Put(uint8_t(2));
  w.Put(uint32_t(getpid())).Put(uint32_t(0));  // from no window
  if (bytes) w.Put(uint8_t(1)).Bytes(bytes->data(), bytes->size());
  else w.Put(uint8_t(2)).Put(uint64_t(addr));
  return w.Frame(FrameKind::Post);
}

std::vector<uint8_t> DdeBytes(const char* data) {
  std::vector<uint8_t> b(sizeof(DDESTRUCT) + 1 + std::strlen(data) + 1, 0);
  DDESTRUCT d{ULONG(b.size()), 0, DDEFMT_TEXT, USHORT(sizeof(DDESTRUCT)), USHORT(sizeof(DDESTRUCT) + 1)};
  std::memcpy(b.data(), &d, sizeof d);
  std::memcpy(b.data() + sizeof d + 1, data, std::strlen(data));
  return b;
}

// A process of the session that listens and never reads: a peer that stopped answering.
class MutePeer {
 public:
  MutePeer() {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      const std::string path = SocketPath(getpid());
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      char ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 8) == 0 ? 1 : 0;
      [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 1);
    close(ready[0]);
  }
  ~MutePeer() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    unlink(SocketPath(pid_).c_str());
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

// Moves the virtual clock on, from a thread of its own, until the call it was made for
// returns; before each step, step() runs (a forger's chance to act).
class ClockStepper {
 public:
  explicit ClockStepper(std::function<void()> step = {}) {
    thread_ = std::thread([this, step] {
      while (!done_) {
        if (step) step();
        pm::test::StepClock(250);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~ClockStepper() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class IpcHostile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (hab_) return;  // once per process, however often the tests are repeated
    ASSERT_TRUE(pm::test::Start("headless:320x240x24", true));
    hab_ = WinInitialize(0);
    ASSERT_TRUE(WinCreateMsgQueue(hab_, 0));
    ASSERT_TRUE(Start());
  }
  static inline HAB hab_ = 0;
};

TEST_F(IpcHostile, FloodOfSendsIsServedByAFewWorkers) {
  HeldWindow held(0);
  const int before = Threads();
  Raw raw;
  constexpr int kSends = 5000;
  for (int i = 0; i < kSends; ++i) ASSERT_TRUE(raw.Request(FrameKind::Send, uint64_t(i + 1), PlainMessage(held.hwnd(), kHeldEcho)));
  ASSERT_TRUE(raw.Ping());
  // The refusals come at once; the workers are stuck on the held window meanwhile.
  std::map<uint32_t, int> statuses = raw.UntilPing();
  const int accepted = kSends - statuses[1];
  EXPECT_GT(statuses[1], 0);
  EXPECT_LE(Threads(), before + 8);
  EXPECT_LE(Workers(), 8);
  EXPECT_GT(accepted, 0);
  held.Release();
  int answered = 0;
  Raw::Reply r;
  while (answered < accepted && raw.Next(&r)) {
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.value, 7u);
    ++answered;
  }
  EXPECT_EQ(answered, accepted);
  // Idle long enough on the layer's clock, the workers end (the clock moves on until they have,
  // as one may only now be back from its last answer).
  for (int step = 0; Workers() > 0; ++step) {
    ASSERT_LT(step, kBoundSeconds * 50) << Workers() << " workers still there after the clock moved on "
                                        << step * 15 << " s; they never end";
    pm::test::StepClock(15000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(IpcHostile, GivenMemoryMustBeSealedAndWhole) {
  constexpr size_t kSize = 8192;
  const uintptr_t at = 0x7e9000000000 + 0x3f00000000;  // far into the session's range, unused
  struct Case {
    const char* what;
    bool memfd;
    off_t length;
    int seals;
    APIRET want;
  } cases[] = {
      {"unsealed", true, kSize, 0, ERROR_INVALID_PARAMETER},
      {"may shrink", true, kSize, F_SEAL_GROW | F_SEAL_SEAL, ERROR_INVALID_PARAMETER},
      {"short", true, kSize / 2, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL, ERROR_INVALID_PARAMETER},
      {"not a memory file", false, kSize, 0, ERROR_INVALID_PARAMETER},
      {"sealed and whole", true, kSize, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL, NO_ERROR},
  };
  Raw raw;
  uint64_t id = 1;
  for (const Case& c : cases) {
    int fd = -1;
    if (c.memfd) {
      fd = memfd_create("hostile", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    } else {
      const std::string path = sessionRoot + "/plain";
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      unlink(path.c_str());
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.length), 0);
    if (c.seals) {
      ASSERT_EQ(fcntl(fd, F_ADD_SEALS, c.seals), 0);
    }
    Writer w;
    w.Put(uint64_t(at)).Put(uint64_t(kSize)).Put(uint32_t(PAG_READ | PAG_WRITE));
    ASSERT_TRUE(raw.Request(FrameKind::GiveMem, id++, w, fd));
    close(fd);
    Raw::Reply r;
    ASSERT_TRUE(raw.Next(&r));
    EXPECT_EQ(r.status, c.want) << c.what;
    ULONG cb = kSize, fl = 0;
    EXPECT_EQ(DosQueryMem(reinterpret_cast<PVOID>(at), &cb, &fl) == NO_ERROR, c.want == NO_ERROR) << c.what;
    if (c.want == NO_ERROR) {
      static_cast<char*>(reinterpret_cast<PVOID>(at))[kSize - 1] = 1;  // all of it is there
      EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(at)), NO_ERROR);
    }
  }
  // What this process gives is sealed as a receiver wants it.
  PVOID mine = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&mine, nullptr, 100, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  pm::dos::BlockInfo b;
  ASSERT_TRUE(pm::dos::FindBlock(mine, &b));
  EXPECT_EQ(fcntl(b.fd, F_GET_SEALS) & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  EXPECT_EQ(DosFreeMem(mine), NO_ERROR);
}

TEST_F(IpcHostile, BlocksArePassedByAddressOnlyByWhoGaveThem) {
  // A block of this process's own, named by a peer as if it had given it: nobody frees it.
  PVOID own = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&own, nullptr, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  const std::vector<uint8_t> bytes = DdeBytes("x");
  std::memcpy(own, bytes.data(), bytes.size());
  const uint64_t dropped = DroppedFrames();
  Raw raw;
  ASSERT_TRUE(raw.Write(DdePost(HWND(0x7ffff0), nullptr, uintptr_t(own))));  // for no window: the layer frees what came
  ASSERT_TRUE(raw.Ping());
  raw.UntilPing();
  ULONG cb = 4096, fl = 0;
  EXPECT_EQ(DosQueryMem(own, &cb, &fl), NO_ERROR);
  EXPECT_EQ(DroppedFrames(), dropped + 1);
  EXPECT_EQ(DosFreeMem(own), NO_ERROR);
}

TEST_F(IpcHostile, PeerThatStopsAnsweringCountsAsGone) {
  MutePeer mute;
  const HWND window = ProxyFor(uint32_t(mute.pid()), 5);
  PVOID block = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  HWND client = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when it failed as to a process that has gone
  } cases[] = {
      {"send", [&] { return WinSendMsg(window, kHeldEcho, nullptr, nullptr) == nullptr; }},
      {"give memory", [&] { return DosGiveSharedMem(block, PID(mute.pid()), PAG_READ) == ERROR_INVALID_PROCID; }},
      {"initiate", [&] { return WinDdeInitiate(client, "Any", "Topic", nullptr) == TRUE; }},
  };
  for (const Case& c : cases) {
    ClockStepper stepper;
    EXPECT_TRUE(c.call()) << c.what;
  }
  WinDestroyWindow(client);
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

TEST_F(IpcHostile, AnswersAreTakenOnlyFromThePeerAsked) {
  MutePeer mute;
  const HWND window = ProxyFor(uint32_t(mute.pid()), 5);
  Raw forger;
  // Another process answers the requests this one makes of the mute peer, whatever their ids.
  ClockStepper stepper([&] {
    const uint64_t last = RequestsMade();
    for (uint64_t id = last; id <= last + 1; ++id) {
      Writer w;
      w.Put(id).Put(uint32_t(0)).Put(uint64_t(777)).Put(uint8_t(0)).Bytes(nullptr, 0);
      forger.Write(w.Frame(FrameKind::Reply));
    }
  });
  EXPECT_EQ(WinSendMsg(window, kHeldEcho, nullptr, nullptr), nullptr);
}

// A peer that hangs up with an answer unread resets its connection: the failed read closes
// nothing of this process's, though a file passed earlier went through the same buffer.
TEST_F(IpcHostile, ResetConnectionClosesNothingElse) {
  // Answers go out on one connection of this process's: each step here is the only one open.
  {
    Raw giver;
    const int mem = memfd_create("hostile", MFD_CLOEXEC);  // unsealed: refused, and closed by the layer
    ASSERT_GE(mem, 0);
    Writer w;
    w.Put(uint64_t(0x7e9000000000 + 0x3f00000000)).Put(uint64_t(4096)).Put(uint32_t(PAG_READ));
    ASSERT_TRUE(giver.Request(FrameKind::GiveMem, 1, w, mem));
    close(mem);
    Raw::Reply r;
    ASSERT_TRUE(giver.Next(&r));
  }
  // The numbers just freed are this process's files now.
  int mine[2][2];
  ASSERT_EQ(pipe(mine[0]), 0);
  ASSERT_EQ(pipe(mine[1]), 0);
  for (int round = 0; round < 4; ++round) {
    {
      Raw reset;
      ASSERT_TRUE(reset.Ping());
      pollfd p{reset.fd(), POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, kBoundSeconds * 1000), 1) << "no answer to a ping";
    }
    Raw check;  // answered once the reset was seen
    ASSERT_TRUE(check.Ping());
    check.UntilPing();
  }
  for (auto& p : mine)
    for (int fd : p) {
      EXPECT_NE(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was closed by the layer";
      close(fd);
    }
}

TEST_F(IpcHostile, UnfinishedFramesAreCappedOverAllPeers) {
  // Each holds almost a whole frame of the largest size; four fit in all, a fifth does not.
  std::vector<uint8_t> partial(kHeaderSize + kMaxPayload - 64, 0);
  EncodeHeader(FrameHeader{kMaxPayload, uint16_t(FrameKind::Post), 0}, partial.data());
  // Connections of earlier tests have ended before anything is counted: a round trip is
  // answered only after what the layer saw before it.
  Raw after;
  ASSERT_TRUE(after.Ping());
  after.UntilPing();
  const uint64_t dropped = DroppedConnections();
  std::vector<std::unique_ptr<Raw>> conns;
  for (int i = 0; i < 5; ++i) {
    conns.push_back(std::make_unique<Raw>());
    conns.back()->Write(partial);  // may fail: the one dropped
  }
  std::vector<pollfd> fds;
  for (auto& c : conns) fds.push_back(pollfd{c->fd(), POLLIN, 0});
  ASSERT_GT(poll(fds.data(), fds.size(), kBoundSeconds * 1000), 0) << "no connection was dropped";
  int hungUp = 0;
  for (const pollfd& p : fds) hungUp += p.revents ? 1 : 0;
  EXPECT_EQ(hungUp, 1);
  EXPECT_EQ(DroppedConnections(), dropped + 1);
  // The others go too, before the next test counts anything.
  conns.clear();
  for (int step = 0; DroppedConnections() < dropped + 5; ++step) {
    ASSERT_LT(step, kBoundSeconds * 100) << "the layer never saw all the connections end";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(IpcHostile, DdeHoldingsAreBoundedAndRefusalsAreSaid) {
  constexpr LONG kQueue = 4;
  constexpr int kPosts = 300;
  HeldWindow held(kQueue);
  HeldWindow::data = 0;
  const std::vector<uint8_t> bytes = DdeBytes("data");
  const uint64_t dropped = DroppedFrames(), refused = Refused();
  const int files = OpenFiles();
  Raw raw;
  for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(raw.Write(DdePost(held.hwnd(), &bytes, 0)));
  ASSERT_TRUE(raw.Ping());
  raw.UntilPing();
  const int refusedNow = int(Refused() - refused);
  EXPECT_GT(refusedNow, 0);
  EXPECT_EQ(DroppedFrames(), dropped);  // nothing was called malformed
  EXPECT_LE(OpenFiles(), files + kQueue + 64 + 2);  // the blocks held, and both ends of the connection
  // What was not refused arrives, all of it.
  held.Release();
  EXPECT_TRUE(held.WaitForData(kPosts - refusedNow)) << "the posts taken never all arrived";
  EXPECT_EQ(HeldWindow::data, kPosts - refusedNow);
}

// Out of descriptors, a DDE block cannot be made for a message that is sound: it is refused as
// such, not called malformed.
TEST_F(IpcHostile, DdeBlocksWithoutRoomAreRefusedNotCalledMalformed) {
  constexpr int kPosts = 10, kRoom = 2;
  HeldWindow held(kPosts);
  HeldWindow::data = 0;
  Raw raw;
  const std::vector<uint8_t> bytes = DdeBytes("data");
  ASSERT_TRUE(raw.Ping());  // answered: the connection has its descriptor in this process too
  raw.UntilPing();
  const uint64_t dropped = DroppedFrames(), refused = Refused();
  // Every descriptor number taken but kRoom.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = rlim_t(OpenFiles() + 16);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<UniqueFd> filler;
  for (int fd; (fd = dup(0)) >= 0;) filler.emplace_back(fd);
  filler.resize(filler.size() - kRoom);
  for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(raw.Write(DdePost(held.hwnd(), &bytes, 0)));
  ASSERT_TRUE(raw.Ping());
  raw.UntilPing();
  filler.clear();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_EQ(Refused() - refused, uint64_t(kPosts - kRoom));
  EXPECT_EQ(DroppedFrames(), dropped);
  held.Release();
  EXPECT_TRUE(held.WaitForData(kRoom)) << "the posts taken never arrived";
}

// A clipboard file another process could have left: each item as its bytes' size, and the
// bytes themselves (nullptr: a hole that long, as a sparse file has).
struct ClipItem {
  ULONG fmt, info, kind, pid;
  uint64_t size;
  const std::string* bytes;
};
void WriteClipboard(uint64_t seq, const std::vector<ClipItem>& items) {
  const std::string path = sessionRoot + "/orvane/clipboard";
  unlink(path.c_str());
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> head;
  auto put = [&](const void* p, size_t n) { head.insert(head.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
  const uint32_t count = uint32_t(items.size()), textLen = 0;
  put("ORVCLIP1", 8);
  put(&seq, 8);
  put(&count, 4);
  put(&textLen, 4);
  for (const ClipItem& it : items) {
    const uint32_t fields[4] = {it.fmt, it.info, it.kind, it.pid};
    const uint64_t value = 0;
    put(fields, sizeof fields);
    put(&value, 8);
    put(&it.size, 8);
  }
  ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
  off_t at = off_t(head.size());
  for (const ClipItem& it : items) {
    if (it.bytes) {
      ASSERT_EQ(pwrite(fd, it.bytes->data(), it.bytes->size(), at), ssize_t(it.bytes->size()));
    }
    at += off_t(it.size);
  }
  ASSERT_EQ(ftruncate(fd, at), 0);
  close(fd);
}

TEST_F(IpcHostile, ClipboardItemsFromAnotherProcessAreBoundedAndTerminated) {
  const ATOM huge = WinAddAtom(WinQuerySystemAtomTable(), "Hostile/Huge");
  const ATOM small = WinAddAtom(WinQuerySystemAtomTable(), "Hostile/Small");
  const std::string fine("fine", 5);
  const std::string page(4096, 'a');  // a block's whole page, without a NUL
  const uint64_t bitmapRows = uint64_t(90000) * 30000;  // 30000 x 30000 at 24 bits
  std::string bitmapHead(20, '\0');
  const uint32_t head[5] = {0x314d424f, 30000, 30000, 24, 0};  // "OBM1"
  std::memcpy(bitmapHead.data(), head, sizeof head);
  struct Case {
    const char* what;
    ClipItem item;
    bool readable;
  } cases[] = {
      {"text without NUL", {CF_TEXT, CFI_POINTER, 0, 0, page.size(), &page}, true},
      {"64 GiB item", {huge, CFI_POINTER, 0, 0, uint64_t(64) << 30, nullptr}, false},
      {"bitmap past an image's limit", {CF_BITMAP, CFI_HANDLE, 2, 1, 20 + bitmapRows, &bitmapHead}, false},
  };
  uint64_t seq = 1000;
  for (const Case& c : cases) {
    WriteClipboard(++seq, {c.item, ClipItem{small, CFI_POINTER, 0, 0, fine.size(), &fine}});
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    const uintptr_t data = WinQueryClipbrdData(hab_, c.item.fmt);
    ULONG info = 0;
    EXPECT_EQ(WinQueryClipbrdFmtInfo(hab_, c.item.fmt, &info), c.readable) << c.what;
    EXPECT_EQ(data != 0, c.readable) << c.what;
    if (data && c.item.fmt == CF_TEXT) {
      ULONG cb = 0xffffffff, fl = 0;
      ASSERT_EQ(DosQueryMem(reinterpret_cast<PVOID>(data), &cb, &fl), NO_ERROR);
      const char* text = reinterpret_cast<const char*>(data);
      ASSERT_TRUE(std::memchr(text, 0, cb)) << c.what;
      EXPECT_EQ(std::string(text), page);
    }
    // The rest of the file is read as ever.
    const auto other = reinterpret_cast<const char*>(WinQueryClipbrdData(hab_, small));
    ASSERT_TRUE(other) << c.what;
    EXPECT_STREQ(other, "fine");
    EXPECT_TRUE(WinCloseClipbrd(hab_));
  }
  WinDeleteAtom(WinQuerySystemAtomTable(), huge);
  WinDeleteAtom(WinQuerySystemAtomTable(), small);
}

}  // namespace
