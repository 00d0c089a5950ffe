// Shared memory given to another process or taken from one. A giveable block is a memory file;
// the receiver maps the same file at the same address, so the address can be passed on as it
// is. New giveable blocks are placed in an address range the session hands out, which no
// process uses for anything else, so that address is free in the receiver too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "dos/memory.h"
#include "marshal.h"
#include "pm/pmdos.h"
#include "pm/pmipc.h"
#include "session.h"
#include "transport.h"

namespace pm::ipc {
namespace {

constexpr uintptr_t kArenaBase = 0x7e9000000000;
constexpr uintptr_t kArenaSize = 0x4000000000;  // 256 GiB of addresses
constexpr uintptr_t kGap = 0x10000;

// Blocks given to other processes, and those other processes gave this one: (base, pid) -> the
// memory file's inode then.
struct Given {
  std::mutex mu;
  std::map<std::pair<uintptr_t, pid_t>, ino_t> blocks;
  std::map<std::pair<uintptr_t, pid_t>, ino_t> received;
};
Given& G() {
  static Given* g = new Given;
  return *g;
}

ino_t Inode(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

namespace {

bool Recorded(const std::map<std::pair<uintptr_t, pid_t>, ino_t>& m, const void* base, pid_t pid) {
  dos::BlockInfo b;
  if (!dos::FindBlock(base, &b) || b.base != reinterpret_cast<uintptr_t>(base) || !b.shared) return false;
  auto it = m.find({b.base, pid});
  return it != m.end() && it->second == Inode(b.fd);
}

void Record(std::map<std::pair<uintptr_t, pid_t>, ino_t>& m, uintptr_t base, pid_t pid) {
  dos::BlockInfo b;
  if (dos::FindBlock(reinterpret_cast<void*>(base), &b)) m[{base, pid}] = Inode(b.fd);
  // Blocks freed since are forgotten now and then, so the record does not grow with a busy peer.
  if (m.size() % 1024 == 0)
    std::erase_if(m, [](const auto& e) {
      dos::BlockInfo now;
      const uintptr_t at = e.first.first;
      return !dos::FindBlock(reinterpret_cast<void*>(at), &now) || now.base != at || Inode(now.fd) != e.second;
    });
}

}  // namespace

bool GivenTo(const void* base, pid_t pid) {
  std::lock_guard lk(G().mu);
  return Recorded(G().blocks, base, pid);
}

bool GivenBy(const void* base, pid_t pid) {
  std::lock_guard lk(G().mu);
  return Recorded(G().received, base, pid);
}

uintptr_t PlaceSharedBlock(size_t size) {
  if (size == 0 || size > kArenaSize / 4) return 0;
  LockedFile f("arena", true);
  if (!f.ok()) return 0;
  uint64_t next = 0;
  auto data = f.ReadAll();
  if (data.size() == sizeof next) std::memcpy(&next, data.data(), sizeof next);
  if (next % kGap || next + size + kGap > kArenaSize) next = 0;  // round again from the start
  const uintptr_t at = kArenaBase + next;
  next += (size + kGap + kGap - 1) / kGap * kGap;
  std::vector<uint8_t> out(sizeof next);
  std::memcpy(out.data(), &next, sizeof next);
  f.WriteAll(out);
  return at;
}

void HandleGiveMem(pid_t peer, uint64_t id, Reader& r, UniqueFd fd) {
  const uint64_t addr = r.Get<uint64_t>(), size = r.Get<uint64_t>();
  const uint32_t flag = r.Get<uint32_t>();
  if (!r.done() || !addr || !size || size > (uint64_t(1) << 40) || (flag & ~fPERM)) {
    Drop(peer, "memory");
    Reply(peer, id, ERROR_INVALID_PARAMETER, 0);
    return;
  }
  dos::BlockInfo b;
  APIRET rc;
  if (dos::FindBlock(reinterpret_cast<void*>(addr), &b)) {
    // Given again: one more use of the same block; anything else there is a clash.
    const bool same = b.base == addr && b.shared && b.size == size && SameFile(b.fd, fd.get());
    rc = same ? dos::AddBlockUse(reinterpret_cast<void*>(addr)) : ERROR_NOT_ENOUGH_MEMORY;
  } else {
    void* p = nullptr;
    rc = dos::AdoptSharedBlock(std::move(fd), size_t(size), flag, addr, &p);
  }
  if (rc == NO_ERROR) {
    std::lock_guard lk(G().mu);
    Record(G().received, addr, peer);
  }
  Reply(peer, id, rc, 0);
}

void HandleGetMem(pid_t peer, uint64_t id, Reader& r) {
  const uint64_t addr = r.Get<uint64_t>();
  if (!r.done()) {
    Drop(peer, "memory request");
    Reply(peer, id, ERROR_INVALID_PARAMETER, 0);
    return;
  }
  dos::BlockInfo b;
  if (!dos::FindBlock(reinterpret_cast<void*>(addr), &b) || b.base != addr || !b.shared || !(b.flag & OBJ_GETTABLE)) {
    Reply(peer, id, ERROR_INVALID_ADDRESS, 0);
    return;
  }
  UniqueFd copy(fcntl(b.fd, F_DUPFD_CLOEXEC, 0));
  if (!copy.ok()) {
    Reply(peer, id, ERROR_NOT_ENOUGH_MEMORY, 0);
    return;
  }
  Reply(peer, id, NO_ERROR, b.size, {}, std::move(copy));
}

}  // namespace pm::ipc

using namespace pm::ipc;

PM_EXTERN_C APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag) {
  if ((flag & ~fPERM) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  pm::dos::BlockInfo b;
  if (!pm::dos::FindBlock(pb, &b) || b.base != reinterpret_cast<uintptr_t>(pb) || !b.shared ||
      !(b.flag & OBJ_GIVEABLE))
    return ERROR_INVALID_ADDRESS;
  if (pid == PID(getpid())) return NO_ERROR;
  if (pid == 0 || pid > 0x7fffffff || !Start() || !PeerAlive(pid_t(pid))) return ERROR_INVALID_PROCID;
  UniqueFd copy(fcntl(b.fd, F_DUPFD_CLOEXEC, 0));
  if (!copy.ok()) return ERROR_NOT_ENOUGH_MEMORY;
  Writer w;
  w.Put(uint64_t(b.base)).Put(uint64_t(b.size)).Put(uint32_t(flag));
  Answer a = Request(pid_t(pid), FrameKind::GiveMem, w, std::move(copy));
  if (!a.ok) return ERROR_INVALID_PROCID;
  if (a.status == NO_ERROR) {
    std::lock_guard lk(G().mu);
    Record(G().blocks, b.base, pid_t(pid));
  }
  return a.status;
}

PM_EXTERN_C APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag) {
  if ((flag & ~fPERM) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  pm::dos::BlockInfo b;
  if (pm::dos::FindBlock(pb, &b)) {
    if (b.base != reinterpret_cast<uintptr_t>(pb) || !b.shared) return ERROR_INVALID_ADDRESS;
    return pm::dos::AddBlockUse(pb);
  }
  if (!Start()) return ERROR_INVALID_ADDRESS;
  // Whoever made the block answers with its memory file.
  for (pid_t pid : ListPeers()) {
    Writer w;
    w.Put(uint64_t(reinterpret_cast<uintptr_t>(pb)));
    Answer a = Request(pid, FrameKind::GetMem, w);
    if (!a.ok || a.status != NO_ERROR || !a.fd.ok()) continue;
    void* p = nullptr;
    return pm::dos::AdoptSharedBlock(std::move(a.fd), size_t(a.value), flag, reinterpret_cast<uintptr_t>(pb), &p);
  }
  return ERROR_INVALID_ADDRESS;
}
