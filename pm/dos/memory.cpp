// Memory objects: private ones are anonymous mappings; shared ones are backed by a memory file
// so that the giveable form can later pass the descriptor to another process.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "memory.h"
#include "pm/pmdos.h"
#include "pm/pmipc.h"

namespace {

constexpr ULONG kAllocFlags = fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE | OBJ_PROTECTED;
constexpr ULONG kSharedFlags = kAllocFlags | fSHARE;
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

struct MemObject {
  size_t size = 0;
  bool shared = false;
  pm::ipc::UniqueFd fd;  // the memory file of a shared block
  std::string name;  // upper-cased, shared named blocks only
  int uses = 1;
  ULONG flag = 0;  // as allocated
};

struct MemState {
  std::mutex lock;
  std::map<uintptr_t, MemObject> objects;  // by base address
  uintptr_t (*place)(size_t) = nullptr;    // placement of unnamed giveable or gettable blocks
};

MemState& S() {
  static MemState* s = new MemState;  // lives for the process: other threads may use it during exit
  return *s;
}

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t n) { return (n + PageSize() - 1) / PageSize() * PageSize(); }

int Protection(ULONG flag) {
  int prot = PROT_NONE;
  if (flag & PAG_READ) prot |= PROT_READ;
  if (flag & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
  if (flag & PAG_EXECUTE) prot |= PROT_READ | PROT_EXEC;
  return prot;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ValidSharedName(const std::string& upper) {
  static const std::string prefix = "\\SHAREMEM\\";
  return upper.size() > prefix.size() && upper.compare(0, prefix.size(), prefix) == 0;
}

// The object holding the address range [p, p + cb), for DosSetMem.
MemObject* Containing(MemState& s, uintptr_t p, size_t cb, uintptr_t* base) {
  auto it = s.objects.upper_bound(p);
  if (it == s.objects.begin()) return nullptr;
  --it;
  if (p + cb > it->first + it->second.size) return nullptr;
  *base = it->first;
  return &it->second;
}

}  // namespace

PM_EXTERN_C APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0 || (flag & ~kAllocFlags) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  const size_t size = RoundUp(cb);
  const int prot = (flag & PAG_COMMIT) ? Protection(flag) : PROT_NONE;  // uncommitted pages are reserved only
  void* p = mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  MemState& s = S();
  std::lock_guard guard(s.lock);
  s.objects[reinterpret_cast<uintptr_t>(p)] = MemObject{size, false, {}, {}, 1, flag};
  *ppb = p;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0 || (flag & ~kSharedFlags) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  std::string name;
  if (pszName) {
    name = Upper(pszName);
    if (!ValidSharedName(name)) return ERROR_INVALID_NAME;
  } else if (!(flag & fSHARE)) {
    return ERROR_INVALID_PARAMETER;  // an unnamed block must be giveable or gettable
  }
  MemState& s = S();
  std::lock_guard guard(s.lock);
  if (!name.empty() && std::any_of(s.objects.begin(), s.objects.end(), [&](auto& o) { return o.second.name == name; }))
    return ERROR_ALREADY_EXISTS;
  const size_t size = RoundUp(cb);
  pm::ipc::UniqueFd fd(memfd_create("pm-shared", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.ok()) return ERROR_NOT_ENOUGH_MEMORY;
  // Sealed at its size, so no process it goes to can cut it short under the others' mappings.
  if (ftruncate(fd.get(), static_cast<off_t>(size)) != 0 || fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0)
    return ERROR_NOT_ENOUGH_MEMORY;
  const int prot = (flag & PAG_COMMIT) ? Protection(flag) : PROT_NONE;
  // Blocks that may go to another process sit where that process has nothing, so they keep
  // their address there.
  void* want = nullptr;
  if (name.empty() && s.place) want = reinterpret_cast<void*>(s.place(size));
  void* p = want ? mmap(want, size, prot, MAP_SHARED | MAP_FIXED_NOREPLACE, fd.get(), 0) : MAP_FAILED;
  if (p == MAP_FAILED) p = mmap(nullptr, size, prot, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  s.objects[reinterpret_cast<uintptr_t>(p)] = MemObject{size, true, std::move(fd), name, 1, flag};
  *ppb = p;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag) {
  if (!ppb || !pszName || (flag & ~fPERM)) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  const std::string name = Upper(pszName);
  if (!ValidSharedName(name)) return ERROR_INVALID_NAME;
  MemState& s = S();
  std::lock_guard guard(s.lock);
  for (auto& [base, obj] : s.objects) {
    if (obj.name == name) {
      ++obj.uses;  // one process maps a block once; each access is counted for DosFreeMem
      *ppb = reinterpret_cast<PVOID>(base);
      return NO_ERROR;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

PM_EXTERN_C APIRET DosFreeMem(PVOID pb) {
  MemState& s = S();
  std::lock_guard guard(s.lock);
  auto it = s.objects.find(reinterpret_cast<uintptr_t>(pb));
  if (it == s.objects.end()) return ERROR_INVALID_ADDRESS;
  if (--it->second.uses > 0) return NO_ERROR;
  munmap(pb, it->second.size);
  s.objects.erase(it);
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag) {
  if (cb == 0 || (flag & ~(fPERM | PAG_GUARD | PAG_COMMIT | PAG_DECOMMIT | PAG_DEFAULT))) return ERROR_INVALID_PARAMETER;
  if ((flag & PAG_COMMIT) && (flag & PAG_DECOMMIT)) return ERROR_INVALID_PARAMETER;
  const uintptr_t p = reinterpret_cast<uintptr_t>(pb) & ~(PageSize() - 1);
  const size_t len = RoundUp(reinterpret_cast<uintptr_t>(pb) + cb - p);
  MemState& s = S();
  std::lock_guard guard(s.lock);
  uintptr_t base = 0;
  MemObject* obj = Containing(s, p, len, &base);
  if (!obj) return ERROR_INVALID_ADDRESS;
  void* addr = reinterpret_cast<void*>(p);
  if (flag & PAG_DECOMMIT) {
    // Decommitted pages lose their contents and become inaccessible again.
    if (obj->shared) {
      if (fallocate(obj->fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(p - base), static_cast<off_t>(len)) != 0)
        return ERROR_INVALID_PARAMETER;
    } else {
      madvise(addr, len, MADV_DONTNEED);
    }
    return mprotect(addr, len, PROT_NONE) == 0 ? NO_ERROR : ERROR_INVALID_ADDRESS;
  }
  if (!(flag & (fPERM | PAG_DEFAULT))) return ERROR_INVALID_PARAMETER;
  const int prot = (flag & PAG_DEFAULT) ? PROT_READ | PROT_WRITE : Protection(flag);
  return mprotect(addr, len, prot) == 0 ? NO_ERROR : ERROR_INVALID_ADDRESS;
}

// ---- For the parts of the layer that hand blocks to other processes --------------------------

namespace pm::dos {

bool FindBlock(const void* p, BlockInfo* out) {
  MemState& s = S();
  std::lock_guard guard(s.lock);
  uintptr_t base = 0;
  MemObject* obj = Containing(s, reinterpret_cast<uintptr_t>(p), 1, &base);
  if (!obj) return false;
  *out = BlockInfo{base, obj->size, obj->shared, obj->fd.get(), obj->flag};
  return true;
}

APIRET AddBlockUse(const void* base) {
  MemState& s = S();
  std::lock_guard guard(s.lock);
  auto it = s.objects.find(reinterpret_cast<uintptr_t>(base));
  if (it == s.objects.end()) return ERROR_INVALID_ADDRESS;
  ++it->second.uses;
  return NO_ERROR;
}

APIRET AdoptSharedBlock(ipc::UniqueFd fd, size_t size, ULONG flag, uintptr_t want, void** out) {
  *out = nullptr;
  // A file that could shrink, or is shorter than claimed, would fault its readers.
  struct stat st;
  const int seals = fd.ok() ? fcntl(fd.get(), F_GET_SEALS) : -1;
  if (!fd.ok() || size == 0 || size % PageSize() != 0 || seals < 0 || (seals & kSeals) != kSeals ||
      fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < size)
    return ERROR_INVALID_PARAMETER;
  const int prot = Protection(flag & fPERM) != PROT_NONE ? Protection(flag & fPERM) : PROT_READ;
  void* p = want ? mmap(reinterpret_cast<void*>(want), size, prot, MAP_SHARED | MAP_FIXED_NOREPLACE, fd.get(), 0)
                 : mmap(nullptr, size, prot, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED || (want && reinterpret_cast<uintptr_t>(p) != want)) {
    if (p != MAP_FAILED) munmap(p, size);  // an old kernel that took the address as a hint
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  MemState& s = S();
  std::lock_guard guard(s.lock);
  s.objects[reinterpret_cast<uintptr_t>(p)] =
      MemObject{size, true, std::move(fd), {}, 1, (flag & fPERM) | PAG_COMMIT | OBJ_GIVEABLE};
  *out = p;
  return NO_ERROR;
}

void SetSharedPlacement(uintptr_t (*place)(size_t)) {
  MemState& s = S();
  std::lock_guard guard(s.lock);
  s.place = place;
}

}  // namespace pm::dos

PM_EXTERN_C APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
  if (!pcb || !pFlag) return ERROR_INVALID_PARAMETER;
  MemState& s = S();
  std::lock_guard guard(s.lock);
  uintptr_t base = 0;
  const uintptr_t p = reinterpret_cast<uintptr_t>(pb);
  MemObject* obj = Containing(s, p, 1, &base);
  if (!obj) return ERROR_INVALID_ADDRESS;
  const size_t left = base + obj->size - p;
  *pcb = static_cast<ULONG>(std::min<size_t>(*pcb, left));
  ULONG f = obj->flag & (fPERM | PAG_COMMIT);
  if (obj->shared) f |= PAG_SHARED;
  if (p == base) f |= PAG_BASE;
  *pFlag = f;
  return NO_ERROR;
}
