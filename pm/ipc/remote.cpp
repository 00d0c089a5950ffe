// Windows of other processes: proxy handles, what may travel in a message, and the posts and
// sends that arrive from other processes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "core/error.h"
#include "core/handles.h"
#include "dos/memory.h"
#include "hooks.h"
#include "marshal.h"
#include "pm/pmdos.h"
#include "transport.h"

namespace pm::ipc {
namespace {

constexpr size_t kMaxDdeBlock = kMaxPayload - 4096;

struct Proxy {
  uint32_t pid;
  uint32_t raw;
};

struct Proxies {
  std::mutex mu;
  core::HandleTable<Proxy> table{core::Kind::RemoteWindow};
  std::map<std::pair<uint32_t, uint32_t>, HWND> byTarget;
};
Proxies& P() {
  static Proxies* p = new Proxies;
  return *p;
}

enum ParamKind : uint8_t { kValue = 0, kHwnd = 1, kDdeStruct = 2, kDdeInit = 3 };

// What the parameters of msg are when it crosses processes; false when it may not.
bool Classify(ULONG msg, bool post, ParamKind* k1, ParamKind* k2) {
  *k1 = *k2 = kValue;
  if (msg == WM_DDE_INITIATE || msg == WM_DDE_INITIATEACK) {
    *k1 = kHwnd;
    *k2 = kDdeInit;
    return !post;  // the layer owns the record only for the time of a send
  }
  if (msg >= WM_DDE_REQUEST && msg <= WM_DDE_TERMINATE) {
    *k1 = kHwnd;
    *k2 = kDdeStruct;
    return true;
  }
  if (msg >= WM_USER) return true;
  switch (msg) {
    case WM_NULL: case WM_ENABLE: case WM_SHOW: case WM_COMMAND: case WM_SYSCOMMAND: case WM_HELP:
    case WM_TIMER: case WM_SEM1: case WM_SEM2: case WM_SEM3: case WM_SEM4: case WM_CLOSE: case WM_QUIT:
    case WM_CONTROL: case WM_CHAR:
      return true;
    default:
      return false;
  }
}

bool PutParam(Writer& w, ParamKind k, MPARAM mp, pid_t to) {
  switch (k) {
    case kValue: w.Put(uint64_t(reinterpret_cast<uintptr_t>(mp))); return true;
    case kHwnd: PutHwnd(w, HWNDFROMMP(mp)); return true;
    case kDdeStruct: {
      if (!mp) {
        w.Put(uint8_t(0));
        return true;
      }
      // A block already given to the receiver is passed as its address, which it has too.
      if (GivenTo(mp, to)) {
        w.Put(uint8_t(2)).Put(uint64_t(reinterpret_cast<uintptr_t>(mp)));
        return true;
      }
      std::vector<uint8_t> bytes;
      if (!DdeBlockBytes(mp, &bytes)) return false;
      w.Put(uint8_t(1)).Bytes(bytes.data(), bytes.size());
      return true;
    }
    case kDdeInit:
      if (!mp) return false;
      PutDdeInit(w, static_cast<const DDEINIT*>(mp));
      return true;
  }
  return false;
}

// A message as it arrived: parameters made local (a DDE block is a new block of this process).
struct Incoming {
  pid_t from = 0;
  HWND target = 0;
  ULONG msg = 0;
  MPARAM mp1 = nullptr, mp2 = nullptr;
  void* block = nullptr;                        // to free if the message goes nowhere
  std::shared_ptr<std::vector<uint64_t>> init;  // DDEINIT kept for the time of the send
  bool noRoom = false;                          // sound, but no block could be made for it
};

bool GetParam(Reader& r, ParamKind k, MPARAM* mp, Incoming* in) {
  switch (k) {
    case kValue: *mp = reinterpret_cast<MPARAM>(uintptr_t(r.Get<uint64_t>())); return r.ok();
    case kHwnd: *mp = MPFROMHWND(GetHwnd(r)); return r.ok();
    case kDdeStruct: {
      uint8_t present = r.Get<uint8_t>();
      if (!r.ok() || present > 2) return false;
      if (!present) return true;
      if (present == 2) {
        // The receiver's access to a block the sender gave it (never one it has from anyone
        // else, or made itself): checked like one that came as bytes.
        const uintptr_t addr = uintptr_t(r.Get<uint64_t>());
        dos::BlockInfo b;
        if (!r.ok() || !GivenBy(reinterpret_cast<void*>(addr), in->from) ||
            !dos::FindBlock(reinterpret_cast<void*>(addr), &b) || !DdeBlockFits(reinterpret_cast<const uint8_t*>(addr), b.size))
          return false;
        in->block = reinterpret_cast<void*>(addr);
        *mp = in->block;
        return true;
      }
      auto bytes = r.Bytes(kMaxDdeBlock);
      if (!r.ok() || !DdeBlockFits(bytes.data(), bytes.size())) return false;
      in->block = MakeDdeBlock(bytes);
      *mp = in->block;
      in->noRoom = in->block == nullptr;
      return in->block != nullptr;
    }
    case kDdeInit:
      in->init = GetDdeInit(r);
      *mp = in->init ? DdeInitOf(in->init) : nullptr;
      return in->init != nullptr;
  }
  return false;
}

bool Decode(pid_t peer, Reader& r, bool post, Incoming* in) {
  in->from = peer;
  const uint32_t target = r.Get<uint32_t>();
  in->msg = r.Get<uint32_t>();
  const uint8_t k1 = r.Get<uint8_t>(), k2 = r.Get<uint8_t>();
  ParamKind want1, want2;
  // The kinds must be those of the message: nothing the peer claims is taken on trust.
  if (!r.ok() || !Classify(in->msg, post, &want1, &want2) || k1 != want1 || k2 != want2 ||
      !GetParam(r, want1, &in->mp1, in) || !GetParam(r, want2, &in->mp2, in) || !r.done()) {
    if (in->block) DosFreeMem(in->block);
    if (in->noRoom) Refuse(peer, post ? "posted message" : "sent message");
    else Drop(peer, post ? "posted message" : "sent message");
    return false;
  }
  in->target = HWND(target);
  if (IsRemoteWindow(in->target)) {  // never passed on to a third process
    if (in->block) DosFreeMem(in->block);
    Drop(peer, "message for a window of a third process");
    return false;
  }
  return true;
}

bool Encode(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool post, uint32_t* pid, Writer* w) {
  uint32_t raw;
  ParamKind k1, k2;
  if (!ResolveProxy(hwnd, pid, &raw)) {
    core::SetError(PMERR_INVALID_HWND);
    return false;
  }
  if (!Classify(msg, post, &k1, &k2)) {
    core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  w->Put(raw).Put(uint32_t(msg)).Put(uint8_t(k1)).Put(uint8_t(k2));
  if (!PutParam(*w, k1, mp1, pid_t(*pid)) || !PutParam(*w, k2, mp2, pid_t(*pid))) {
    core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  return true;
}

// DDE messages that met a full queue wait here and are tried again.
struct Retry {
  std::mutex mu;
  std::vector<Incoming> waiting;
};
Retry& R() {
  static Retry* r = new Retry;
  return *r;
}
// Each waiting DDE block holds a memory file and a mapping: few per peer, and few in all.
constexpr size_t kMaxRetriesPerPeer = 64;
constexpr size_t kMaxRetries = 256;

}  // namespace

// ---- Handles ------------------------------------------------------------------------------------

HWND ProxyFor(uint32_t pid, uint32_t raw) {
  if (!raw) return 0;
  if (pid == uint32_t(getpid())) return HWND(raw);
  Proxies& p = P();
  std::lock_guard lk(p.mu);
  auto it = p.byTarget.find({pid, raw});
  if (it != p.byTarget.end()) return it->second;
  HWND h = p.table.Add(std::make_unique<Proxy>(Proxy{pid, raw}));
  if (h) p.byTarget[{pid, raw}] = h;
  return h;
}

bool ResolveProxy(HWND hwnd, uint32_t* pid, uint32_t* raw) {
  Proxies& p = P();
  std::lock_guard lk(p.mu);
  const Proxy* x = p.table.Get(hwnd);
  if (!x) return false;
  *pid = x->pid;
  *raw = x->raw;
  return true;
}

void PutHwnd(Writer& w, HWND hwnd) {
  uint32_t pid = uint32_t(getpid()), raw = uint32_t(hwnd);
  if (hwnd >> 31) raw = 0;  // not a handle of the layer
  if (IsRemoteWindow(hwnd) && !ResolveProxy(hwnd, &pid, &raw)) raw = 0;
  w.Put(pid).Put(raw);
}

HWND GetHwnd(Reader& r) {
  const uint32_t pid = r.Get<uint32_t>(), raw = r.Get<uint32_t>();
  if (!r.ok() || raw >> 31) return 0;
  return ProxyFor(pid, raw);
}

bool IsRemoteWindow(HWND hwnd) { return core::KindOf(hwnd) == core::Kind::RemoteWindow; }

bool RemoteWindowProcess(HWND hwnd, PID* pid) {
  uint32_t p, raw;
  if (!ResolveProxy(hwnd, &p, &raw)) return false;
  if (pid) *pid = PID(p);
  return true;
}

// ---- DDE blocks ---------------------------------------------------------------------------------

bool DdeBlockFits(const uint8_t* p, size_t n) {
  if (n < sizeof(DDESTRUCT)) return false;
  DDESTRUCT h;
  std::memcpy(&h, p, sizeof h);
  if (h.offszItemName < sizeof(DDESTRUCT) || h.offszItemName >= n) return false;
  if (!std::memchr(p + h.offszItemName, 0, n - h.offszItemName)) return false;  // the name ends inside
  if (h.offabData < sizeof(DDESTRUCT) || h.offabData > n) return false;
  return h.cbData <= n;
}

bool DdeBlockBytes(const void* p, std::vector<uint8_t>* bytes) {
  dos::BlockInfo b;
  if (!dos::FindBlock(p, &b) || !b.shared) return false;
  const size_t n = b.base + b.size - reinterpret_cast<uintptr_t>(p);
  if (n > kMaxDdeBlock) return false;
  const uint8_t* src = static_cast<const uint8_t*>(p);
  if (!DdeBlockFits(src, n)) return false;
  bytes->assign(src, src + n);
  return true;
}

void* MakeDdeBlock(const std::vector<uint8_t>& bytes) {
  if (!DdeBlockFits(bytes.data(), bytes.size())) return nullptr;
  DDESTRUCT h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // Room for cbData bytes from offabData too, whichever way the sender counted cbData.
  const size_t size = std::max<size_t>(bytes.size(), size_t(h.offabData) + h.cbData);
  void* p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR) return nullptr;
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

// ---- Sending and posting ------------------------------------------------------------------------

MRESULT SendToRemote(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  uint32_t pid;
  Writer w;
  if (!Encode(hwnd, msg, mp1, mp2, false, &pid, &w)) return nullptr;
  Answer a = Request(pid_t(pid), FrameKind::Send, w);
  if (!a.ok) {
    core::SetError(PMERR_INVALID_HWND);  // the process has gone
    return nullptr;
  }
  return reinterpret_cast<MRESULT>(uintptr_t(a.value));
}

BOOL PostToRemote(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  uint32_t pid;
  Writer w;
  if (!Encode(hwnd, msg, mp1, mp2, true, &pid, &w)) return FALSE;
  if (!SendFrame(pid_t(pid), w.Frame(FrameKind::Post))) {
    core::SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  return TRUE;
}

void HandlePost(pid_t peer, Reader& r) {
  Incoming in;
  if (!Decode(peer, r, true, &in)) return;
  const bool dde = in.msg >= WM_DDE_FIRST && in.msg <= WM_DDE_LAST;
  Retry& rt = R();
  std::lock_guard lk(rt.mu);
  auto& v = rt.waiting;
  // Behind the DDE messages that wait for the same window, so the conversation keeps its order.
  const bool behind = dde && std::any_of(v.begin(), v.end(), [&](const Incoming& w) { return w.target == in.target; });
  if (!behind && WinPostMsg(in.target, in.msg, in.mp1, in.mp2)) return;
  if (WinIsWindow(0, in.target)) {
    // The sender cannot see a full queue here, so DDE messages wait for room (as DDEPM_RETRY).
    const size_t held = size_t(std::count_if(v.begin(), v.end(), [&](const Incoming& w) { return w.from == peer; }));
    if (dde && held < kMaxRetriesPerPeer && v.size() < kMaxRetries) {
      v.push_back(std::move(in));
      return;
    }
    Refuse(peer, dde ? "DDE message" : "posted message");
  }
  if (in.block) DosFreeMem(in.block);
}

bool RetryPosts() {
  Retry& rt = R();
  std::lock_guard lk(rt.mu);
  auto& v = rt.waiting;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [](Incoming& in) {
                           if (WinPostMsg(in.target, in.msg, in.mp1, in.mp2)) return true;
                           if (WinIsWindow(0, in.target)) return false;
                           if (in.block) DosFreeMem(in.block);  // nobody left to take it
                           return true;
                         }),
          v.end());
  return !v.empty();
}

void HandleSend(pid_t peer, uint64_t id, Reader& r) {
  auto in = std::make_shared<Incoming>();
  if (!Decode(peer, r, false, in.get())) {
    Reply(peer, id, 1, 0);
    return;
  }
  const bool queued = RunOnWorker([peer, id, in] {
    if (!WinIsWindow(0, in->target)) {
      if (in->block) DosFreeMem(in->block);
      Reply(peer, id, 0, 0);
      return;
    }
    MRESULT res = WinSendMsg(in->target, in->msg, in->mp1, in->mp2);
    Reply(peer, id, 0, uint64_t(reinterpret_cast<uintptr_t>(res)));
  });
  if (!queued) {
    if (in->block) DosFreeMem(in->block);
    Refuse(peer, "sent message");
    Reply(peer, id, 1, 0);
  }
}

}  // namespace pm::ipc
