// The endpoint: listening socket, connections, the IPC thread, requests and their answers.
#include "transport.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "dos/memory.h"
#include "session.h"
#include "win/window.h"

namespace pm::ipc {

uintptr_t PlaceSharedBlock(size_t size);  // sharedmem.cpp
void ProcessEnding();                      // switchlist.cpp

namespace {

constexpr size_t kMaxQueuedOut = 64u << 20;  // bytes waiting for one peer
constexpr size_t kMaxWaitingFds = 16;
// Unfinished frames of all peers together: a few whole ones at a time, not one per peer.
constexpr size_t kMaxPartialBytes = 4 * size_t(kMaxPayload);
// What one connection may hand over in one turn, so a fast peer cannot pile up frames.
constexpr int kMaxReadsPerTurn = 16;
// Incoming requests run on a few workers; more wait in line, and beyond that are refused.
constexpr int kMaxWorkers = 8;
constexpr size_t kMaxWaitingJobs = 256;
constexpr uint32_t kWorkerIdleMs = 10000;
// A peer that has not answered in this time (the layer's clock) counts as gone, as a DDE
// post that keeps meeting a full queue gives up after as long.
constexpr uint32_t kRequestTimeoutMs = 5000;
constexpr int kPendingTickMs = 20;  // how often the IPC thread looks at waiting requests

struct OutFrame {
  std::vector<uint8_t> bytes;
  size_t off = 0;
  UniqueFd fd;
};

struct Conn {
  UniqueFd fd;
  pid_t pid = 0;
  FrameParser in;           // IPC thread only
  size_t partial = 0;       // IPC thread only: unfinished bytes counted in State::partialBytes
  std::deque<UniqueFd> inFds;  // IPC thread only
  std::deque<OutFrame> out;  // guarded by State::mu
  size_t outBytes = 0;
};

// A request waiting for its answer; lives on the waiter's stack. Guarded by the system lock,
// which the waiter's wait (a cross-thread send to nobody) releases.
struct Pending {
  win::SentMsg sm;
  pid_t pid = 0;
  uint32_t since = 0;  // on the layer's clock
  Answer answer;
};

struct State {
  std::mutex mu;  // connections and their output; taken after the system lock, never before
  std::map<int, std::unique_ptr<Conn>> conns;  // by descriptor
  std::map<pid_t, Conn*> byPid;                // the connection frames for a peer go out on
  UniqueFd listenFd, wakeFd;
  int dirFd = -1;  // the session's
  std::string socketName;
  std::atomic<bool> started{false}, stopping{false};
  std::thread loop;
  std::atomic<uint64_t> nextId{1};
  std::atomic<uint64_t> droppedFrames{0}, droppedConns{0}, refused{0};
  size_t partialBytes = 0;  // IPC thread only
  // Under the system lock:
  std::map<uint64_t, Pending*> pending;
  win::Queue nobody;  // the target of the waits; never served
  // Workers.
  std::mutex workMu;
  std::condition_variable workCv;
  std::deque<std::function<void()>> jobs;
  int idle = 0, workers = 0;
};

State* g = new State;  // lives for the process: its threads may outlive main()
std::mutex startMu;

void WakeLoop() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(g->wakeFd.get(), &one, sizeof one);
}

bool SameUser(int fd, pid_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == geteuid();
}

// Adds a connection (mu held).
Conn* AddConn(UniqueFd fd, pid_t pid) {
  auto c = std::make_unique<Conn>();
  const int key = fd.get();
  c->fd = std::move(fd);
  c->pid = pid;
  Conn* raw = c.get();
  g->conns[key] = std::move(c);
  if (!g->byPid.count(pid)) g->byPid[pid] = raw;
  return raw;
}

// Connects to pid's socket (mu held); nullptr when it cannot be reached.
Conn* ConnectLocked(pid_t pid) {
  auto it = g->byPid.find(pid);
  if (it != g->byPid.end()) return it->second;
  if (pid == getpid() || !PeerAlive(pid)) return nullptr;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.ok()) return nullptr;
  std::string dir;
  Session(nullptr, &dir);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = dir + "/" + SocketName(pid);
  if (path.size() >= sizeof addr.sun_path) return nullptr;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return nullptr;
  pid_t listener = 0;
  if (!SameUser(fd.get(), &listener) || listener != pid) {
    std::fprintf(stderr, "PM: the socket of process %d is not that process's own; not used\n", int(pid));
    return nullptr;
  }
  Conn* c = AddConn(std::move(fd), pid);
  WakeLoop();
  return c;
}

void CloseConn(Conn* c) {
  // mu held; the connection's descriptors, and those waiting in it, go with it
  g->partialBytes -= c->partial;
  const pid_t pid = c->pid;
  const int fd = c->fd.get();
  if (g->byPid.count(pid) && g->byPid[pid] == c) {
    g->byPid.erase(pid);
    for (auto& [k, other] : g->conns)
      if (other.get() != c && other->pid == pid) {
        g->byPid[pid] = other.get();
        break;
      }
  }
  g->conns.erase(fd);
}

// Fails the requests waiting on a peer that has no connection left.
void FailPending(pid_t pid) {
  {
    std::lock_guard lk(g->mu);
    if (g->byPid.count(pid)) return;
  }
  win::Lock lk(win::Sys().lock);
  for (auto& [id, p] : g->pending)
    if (p->pid == pid && !p->sm.done) {
      p->sm.done = true;
      p->sm.wake->notify_all();
    }
}

// Fails the requests that have waited too long; true while any request waits.
bool ExpireRequests() {
  win::Lock lk(win::Sys().lock);
  const uint32_t now = core::ClockMs();
  for (auto& [id, p] : g->pending)
    if (!p->sm.done && now - p->since >= kRequestTimeoutMs) {
      std::fprintf(stderr, "PM: process %d did not answer in time; taken as gone\n", int(p->pid));
      p->sm.done = true;
      p->sm.wake->notify_all();
    }
  return !g->pending.empty();
}

void CompletePending(pid_t from, uint64_t id, Answer&& a) {
  win::Lock lk(win::Sys().lock);
  auto it = g->pending.find(id);
  const bool asked = it != g->pending.end() && it->second->pid == from;
  if (!asked || it->second->sm.done) {
    if (!asked) {
      std::fprintf(stderr, "PM: an answer from process %d to nothing it was asked was dropped\n", int(from));
      ++g->droppedFrames;
    }
    return;
  }
  it->second->answer = std::move(a);
  it->second->sm.done = true;
  it->second->sm.wake->notify_all();
}

UniqueFd TakeFd(Conn* c) {
  if (c->inFds.empty()) return {};
  UniqueFd f = std::move(c->inFds.front());
  c->inFds.pop_front();
  return f;
}

// One frame from c (IPC thread, mu not held).
void Dispatch(Conn* c, const FrameHeader& h, const std::vector<uint8_t>& payload) {
  Reader r(payload.data(), payload.size());
  const pid_t peer = c->pid;
  switch (FrameKind(h.kind)) {
    case FrameKind::Post: HandlePost(peer, r); return;
    case FrameKind::SwitchTo: HandleSwitchTo(peer, r); return;
    case FrameKind::Reply: {
      uint64_t id = r.Get<uint64_t>();
      Answer a;
      a.status = r.Get<uint32_t>();
      a.value = r.Get<uint64_t>();
      uint8_t hasFd = r.Get<uint8_t>();
      a.payload = r.Bytes();
      if (!r.done() || hasFd > 1) return Drop(peer, "answer");
      if (hasFd) {
        a.fd = TakeFd(c);
        if (!a.fd.ok()) return Drop(peer, "answer without its memory file");
      }
      a.ok = true;
      CompletePending(peer, id, std::move(a));
      return;
    }
    default: break;
  }
  uint64_t id = r.Get<uint64_t>();
  if (!r.ok()) return Drop(peer, "request");
  switch (FrameKind(h.kind)) {
    case FrameKind::Send: HandleSend(peer, id, r); return;
    case FrameKind::Initiate: HandleInitiate(peer, id, r); return;
    case FrameKind::GiveMem: {
      UniqueFd fd = TakeFd(c);
      if (!fd.ok()) return Drop(peer, "memory without its file");
      HandleGiveMem(peer, id, r, std::move(fd));
      return;
    }
    case FrameKind::GetMem: HandleGetMem(peer, id, r); return;
    case FrameKind::Ping:
      if (!r.done()) return Drop(peer, "ping");
      Reply(peer, id, 0, 0);
      return;
    default: return Drop(peer, "frame");
  }
}

// Reads what c has; false when the connection is to go.
bool ReadConn(Conn* c, std::vector<std::pair<FrameHeader, std::vector<uint8_t>>>* frames) {
  for (int turn = 0; turn < kMaxReadsPerTurn; ++turn) {
    uint8_t buf[65536];
    alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int) * 4)];
    iovec iov{buf, sizeof buf};
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    ssize_t n = recvmsg(c->fd.get(), &m, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // A failed call (a reset connection) leaves the control buffer as it was: nothing in it
    // is a descriptor of ours.
    if (n < 0) m.msg_controllen = 0;
    for (cmsghdr* cm = CMSG_FIRSTHDR(&m); cm; cm = CMSG_NXTHDR(&m, cm)) {
      if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
      size_t count = (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int f;
        std::memcpy(&f, CMSG_DATA(cm) + i * sizeof(int), sizeof f);
        c->inFds.emplace_back(f);
      }
    }
    if (c->inFds.size() > kMaxWaitingFds) {
      std::fprintf(stderr, "PM: process %d passed files nobody asked for; connection dropped\n", int(c->pid));
      return false;
    }
    if (n <= 0) {
      // The peer is gone; half a frame (it died in the middle of one) is thrown away.
      if (c->in.Partial()) {
        std::fprintf(stderr, "PM: process %d went away in the middle of a message; message dropped\n", int(c->pid));
        ++g->droppedFrames;
      }
      return false;
    }
    if (m.msg_flags & MSG_CTRUNC) {
      std::fprintf(stderr, "PM: process %d passed too many files; connection dropped\n", int(c->pid));
      return false;
    }
    c->in.Feed(buf, size_t(n));
    for (;;) {
      FrameHeader h;
      std::vector<uint8_t> payload;
      std::string why;
      FrameParser::Result res = c->in.Next(&h, &payload, &why);
      if (res == FrameParser::kNeedMore) break;
      if (res == FrameParser::kInvalid) {
        std::fprintf(stderr, "PM: process %d: %s; connection dropped\n", int(c->pid), why.c_str());
        ++g->droppedFrames;
        return false;
      }
      frames->emplace_back(h, std::move(payload));
    }
    g->partialBytes += c->in.Buffered() - c->partial;
    c->partial = c->in.Buffered();
    if (g->partialBytes > kMaxPartialBytes) {
      std::fprintf(stderr, "PM: process %d: too much of unfinished messages waits; connection dropped\n", int(c->pid));
      ++g->droppedFrames;
      return false;
    }
  }
  return true;  // the rest next turn
}

// Writes what waits for c (mu held); false when the connection is to go.
bool WriteConn(Conn* c) {
  while (!c->out.empty()) {
    OutFrame& o = c->out.front();
    ssize_t n = SendWithFd(c->fd.get(), o.bytes.data() + o.off, o.bytes.size() - o.off, o.off == 0 ? o.fd.get() : -1,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    o.fd.reset();  // it went with the first byte
    o.off += size_t(n);
    if (o.off == o.bytes.size()) {
      c->outBytes -= o.bytes.size();
      c->out.pop_front();
    }
  }
  return true;
}

void AcceptAll() {
  for (;;) {
    UniqueFd fd(accept4(g->listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.ok()) return;
    pid_t pid = 0;
    if (!SameUser(fd.get(), &pid) || pid <= 0) {
      std::fprintf(stderr, "PM: refused a connection from another user\n");
      ++g->droppedConns;
      continue;
    }
    std::lock_guard lk(g->mu);
    AddConn(std::move(fd), pid);
  }
}

void Loop() {
  std::vector<pollfd> fds;
  std::vector<Conn*> polled;
  bool retry = false;
  for (;;) {
    fds.clear();
    polled.clear();
    fds.push_back(pollfd{g->listenFd.get(), POLLIN, 0});
    fds.push_back(pollfd{g->wakeFd.get(), POLLIN, 0});
    {
      std::lock_guard lk(g->mu);
      for (auto& [fd, c] : g->conns) {
        fds.push_back(pollfd{fd, short(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
        polled.push_back(c.get());
      }
    }
    const bool waiting = ExpireRequests();
    int n = poll(fds.data(), fds.size(), waiting ? kPendingTickMs : retry ? 50 : -1);
    if ((n < 0 && errno != EINTR) || g->stopping) return;
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      [[maybe_unused]] ssize_t r = read(g->wakeFd.get(), &v, sizeof v);
    }
    if (fds[0].revents & POLLIN) AcceptAll();
    for (size_t i = 0; i < polled.size(); ++i) {
      const short ev = fds[i + 2].revents;
      if (!ev) continue;
      Conn* c = polled[i];
      bool keep = true;
      std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
      if (ev & POLLNVAL) {
        // Not a descriptor any more: it is not ours to close, and polling it again would spin.
        std::fprintf(stderr, "PM: the connection to process %d lost its descriptor; dropped\n", int(c->pid));
        c->fd.release();
        keep = false;
      } else if (ev & (POLLIN | POLLHUP | POLLERR)) {
        keep = ReadConn(c, &frames);
      }
      // Frames that arrived whole are handled even when the connection then ends.
      for (auto& [h, payload] : frames) Dispatch(c, h, payload);
      const pid_t pid = c->pid;
      {
        std::lock_guard lk(g->mu);
        if (keep && (ev & POLLOUT)) keep = WriteConn(c);
        if (!keep) {
          ++g->droppedConns;
          CloseConn(c);
        }
      }
      if (!keep) FailPending(pid);
    }
    retry = RetryPosts();
  }
}

void AtExit() {
  if (!g->started) return;
  // Nothing comes in any more while the process's objects go away.
  g->stopping = true;
  WakeLoop();
  if (g->loop.joinable() && g->loop.get_id() != std::this_thread::get_id()) g->loop.join();
  if (g->dirFd >= 0) unlinkat(g->dirFd, g->socketName.c_str(), 0);
  ProcessEnding();
}

// The connection map is held across fork, so the child never copies it half changed by the IPC
// thread (it would close descriptors that are not its own).
void BeforeFork() { g->mu.lock(); }
void ParentAfterFork() { g->mu.unlock(); }

void AfterFork() {
  // The child has none of the parent's threads: it starts an endpoint of its own if it needs one.
  // The old state's lock stays taken: nothing uses that state any more.
  State* old = g;  // its threads are gone; what it holds is not touched, its descriptors closed
  g = new State;
  old->listenFd.reset();
  old->wakeFd.reset();
  for (auto& [fd, c] : old->conns) c->fd.reset();
  new (&startMu) std::mutex;
}

}  // namespace

bool Started() { return g->started; }

ssize_t SendWithFd(int sock, const uint8_t* p, size_t n, int fd, int flags) {
  iovec iov{const_cast<uint8_t*>(p), n};
  msghdr m{};
  m.msg_iov = &iov;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int))];
  if (fd >= 0) {
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    cmsghdr* cm = CMSG_FIRSTHDR(&m);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &fd, sizeof(int));
  }
  return sendmsg(sock, &m, flags);
}

bool Start() {
  if (g->started) return true;
  std::lock_guard guard(startMu);
  if (g->started) return true;
  int dir;
  std::string path;
  if (!Session(&dir, &path)) return false;
  static bool once = [] {
    pthread_atfork(BeforeFork, ParentAfterFork, AfterFork);
    std::atexit(AtExit);
    return true;
  }();
  (void)once;
  const pid_t self = getpid();
  const std::string name = SocketName(self), temp = std::to_string(self) + ".new";
  const std::string tempPath = path + "/" + temp;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (tempPath.size() + 2 >= sizeof addr.sun_path) {
    std::fprintf(stderr, "PM: session directory path too long for a socket; nothing is shared\n");
    return false;
  }
  std::memcpy(addr.sun_path, tempPath.c_str(), tempPath.size() + 1);
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.ok()) return false;
  unlinkat(dir, temp.c_str(), 0);
  // Bound under a temporary name and renamed once listening, so a socket under a pid's name
  // that refuses connections belongs to a process that has ended.
  // Its mode set whatever the umask, so the session's peers can connect.
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      fchmodat(dir, temp.c_str(), 0600, 0) != 0 || listen(fd.get(), 64) != 0 ||
      renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    std::fprintf(stderr, "PM: cannot listen in %s: %s; nothing is shared\n", path.c_str(), std::strerror(errno));
    unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  g->listenFd = std::move(fd);
  g->wakeFd.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  g->dirFd = dir;
  g->socketName = name;
  dos::SetSharedPlacement(PlaceSharedBlock);
  g->loop = std::thread(Loop);
  g->started = true;
  return true;
}

bool SendFrame(pid_t pid, std::vector<uint8_t> frame, UniqueFd fd) {
  if (!Start()) return false;
  // A peer that has ended may not have been noticed by the IPC thread yet.
  const bool alive = PeerAlive(pid);
  std::lock_guard lk(g->mu);
  Conn* c = alive ? ConnectLocked(pid) : nullptr;
  if (!c || c->outBytes + frame.size() > kMaxQueuedOut) return false;
  c->outBytes += frame.size();
  c->out.push_back(OutFrame{std::move(frame), 0, std::move(fd)});
  WakeLoop();
  return true;
}

Answer Request(pid_t pid, FrameKind kind, const Writer& body, UniqueFd fd) {
  Answer none;
  if (!Start()) return none;
  const uint64_t id = g->nextId++;
  Writer w;
  w.Put(id);
  std::vector<uint8_t> frame = w.Frame(kind);
  const auto& b = body.Payload();
  frame.insert(frame.end(), b.begin(), b.end());
  const uint32_t length = uint32_t(frame.size() - kHeaderSize);
  std::memcpy(frame.data(), &length, 4);
  {
    // Connect before taking the system lock, so nobody waits on it for a connect.
    std::lock_guard lk(g->mu);
    if (!ConnectLocked(pid)) return none;
  }
  Pending p;
  p.pid = pid;
  p.since = core::ClockMs();
  p.sm.hwnd = 0;
  win::Lock lk(win::Sys().lock);
  g->pending[id] = &p;
  if (!SendFrame(pid, std::move(frame), std::move(fd))) {
    g->pending.erase(id);
    return none;
  }
  win::SendCrossThread(lk, &g->nobody, p.sm);
  g->pending.erase(id);
  auto& q = g->nobody.sent;
  q.erase(std::remove(q.begin(), q.end(), &p.sm), q.end());
  return std::move(p.answer);
}

void Reply(pid_t pid, uint64_t id, uint32_t status, uint64_t value, const std::vector<uint8_t>& payload, UniqueFd fd) {
  Writer w;
  w.Put(id).Put(status).Put(value).Put(uint8_t(fd.ok() ? 1 : 0)).Bytes(payload.data(), payload.size());
  SendFrame(pid, w.Frame(FrameKind::Reply), std::move(fd));
}

bool RunOnWorker(std::function<void()> job) {
  std::unique_lock lk(g->workMu);
  if (g->workers >= kMaxWorkers && g->jobs.size() >= kMaxWaitingJobs + size_t(g->idle)) return false;
  g->jobs.push_back(std::move(job));
  if (size_t(g->idle) >= g->jobs.size() || g->workers >= kMaxWorkers) {
    g->workCv.notify_one();
    return true;
  }
  State* s = g;
  ++s->workers;
  std::thread([s] {
    std::unique_lock wl(s->workMu);
    for (;;) {
      // A worker idle for long (the layer's clock) ends; it is started again when needed.
      const uint32_t since = core::ClockMs();
      while (s->jobs.empty()) {
        if (core::ClockMs() - since >= kWorkerIdleMs) {
          --s->workers;
          return;
        }
        ++s->idle;
        s->workCv.wait_for(wl, std::chrono::seconds(1));
        --s->idle;
      }
      auto job = std::move(s->jobs.front());
      s->jobs.pop_front();
      wl.unlock();
      job();
      wl.lock();
    }
  }).detach();
  return true;
}

int Workers() {
  std::lock_guard lk(g->workMu);
  return g->workers;
}
uint64_t Refused() { return g->refused; }
uint64_t RequestsMade() { return g->nextId - 1; }

void Refuse(pid_t peer, const char* what) {
  std::fprintf(stderr, "PM: queue full: a %s from process %d was refused\n", what, int(peer));
  ++g->refused;
}

uint64_t DroppedFrames() { return g->droppedFrames; }
uint64_t DroppedConnections() { return g->droppedConns; }

void Drop(pid_t peer, const char* what) {
  std::fprintf(stderr, "PM: a malformed %s from process %d was dropped\n", what, int(peer));
  ++g->droppedFrames;
}

}  // namespace pm::ipc
