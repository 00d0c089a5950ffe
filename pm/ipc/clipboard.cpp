// The clipboard. Its contents are one file of the session, replaced whole (written aside, then
// renamed) when a process closes the clipboard after changing it, so it outlives the process
// that put something there; opening takes the session's clipboard lock, so one thread of one
// process has it at a time. Pointer items travel as bytes and come out as shared blocks of the
// reading process (the same block for the process that put it there); handle items are
// values, except bitmaps and palettes, which belong to one process unless the graphics engine
// gives them a codec. CF_TEXT is exchanged with the desktop's clipboard when a screen driver
// installs its hooks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop.h"
#include "dos/memory.h"
#include "pm/pmdos.h"
#include "pm/pmipc.h"
#include "session.h"
#include "unique_fd.h"

namespace pm::ipc {
namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'C', 'L', 'I', 'P', '1'};
constexpr uint32_t kMaxItems = 1024;
constexpr size_t kMaxDesktopText = 1u << 20;
// The largest item a reader can be given: a block's size is a ULONG. A bitmap is held to what
// an image record can take (its rows and an 8-bit mask within 31 bits), which its bytes, rows
// and all, are below. Larger items are refused before anything is allocated for them.
constexpr uint64_t kMaxItemBytes = 0xffffffffu;
constexpr uint64_t kMaxBitmapBytes = 0x7fffffffu;

uint64_t MaxItemBytes(ULONG fmt) { return fmt == CF_BITMAP ? kMaxBitmapBytes : kMaxItemBytes; }

enum ItemKind : uint32_t { kBytes = 0, kHandle = 1, kLocalHandle = 2 };

struct Item {
  ULONG fmt = 0, info = 0;
  uint32_t kind = kBytes;
  uint32_t pid = 0;    // kLocalHandle: the process the handle belongs to
  uint64_t value = 0;  // the handle
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // when loaded
  uint64_t off = 0, size = 0;                         // in the file version, when not loaded
};

struct Contents {
  uint64_t seq = 0;
  std::vector<Item> items;
  std::string desktopText;  // what was last exchanged with the desktop's clipboard
  UniqueFd dataFd;
};

struct Clip {
  std::mutex mu;
  std::condition_variable cv;
  std::thread::id opener;
  int depth = 0;
  std::unique_ptr<LockedFile> lock;
  bool shared = false;  // the contents are the session's (else only this process's)
  Contents now;
  bool dirty = false, textSet = false;
  std::map<ULONG, uintptr_t> blocks;   // pointer items made into blocks of this process
  std::map<ULONG, uintptr_t> handles;  // handles decoded in this process
  std::vector<uintptr_t> stale;        // blocks to free at close
  uint64_t blocksSeq = 0;
};
Clip& C() {
  static Clip* c = new Clip;
  return *c;
}

int SessionDir() {
  int dir = -1;
  Session(&dir, nullptr);
  return dir;
}

bool ReadAt(int fd, uint64_t off, void* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, static_cast<uint8_t*>(p) + got, n - got, off_t(off + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += size_t(r);
  }
  return true;
}

bool WriteAll(int fd, const void* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = write(fd, static_cast<const uint8_t*>(p) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

struct DiskItem {
  uint32_t fmt, info, kind, pid;
  uint64_t value, size;
};

// The session's contents (empty when there are none or they are damaged).
Contents Load() {
  Contents c;
  int dir = SessionDir();
  if (dir < 0) return c;
  UniqueFd file(openat(dir, "clipboard", O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok()) return c;
  const int fd = file.get();
  struct stat st;
  char magic[8];
  uint32_t count = 0, textLen = 0;
  uint64_t seq = 0;
  bool good = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && ReadAt(fd, 0, magic, 8) &&
              std::memcmp(magic, kMagic, 8) == 0 && ReadAt(fd, 8, &seq, 8) && ReadAt(fd, 16, &count, 4) &&
              ReadAt(fd, 20, &textLen, 4) && count <= kMaxItems && textLen <= kMaxDesktopText;
  uint64_t at = 24;
  if (good) {
    c.desktopText.resize(textLen);
    good = ReadAt(fd, at, c.desktopText.data(), textLen);
    at += textLen;
  }
  std::vector<DiskItem> disk(good ? count : 0);
  if (good) {
    good = ReadAt(fd, at, disk.data(), disk.size() * sizeof(DiskItem));
    at += disk.size() * sizeof(DiskItem);
  }
  // Every item's bytes must lie inside the file.
  for (size_t i = 0; good && i < disk.size(); ++i) {
    const DiskItem& d = disk[i];
    if (d.kind > kLocalHandle || d.size > uint64_t(st.st_size) || at > uint64_t(st.st_size) - d.size) {
      good = false;
      break;
    }
    if (d.size > MaxItemBytes(d.fmt)) {
      std::fprintf(stderr, "PM: a clipboard item of %llu bytes is too large to be read; left out\n",
                   static_cast<unsigned long long>(d.size));
      at += d.size;
      continue;
    }
    Item it;
    it.fmt = d.fmt;
    it.info = d.info;
    it.kind = d.kind;
    it.pid = d.pid;
    it.value = d.value;
    it.off = at;
    it.size = d.size;
    at += d.size;
    c.items.push_back(std::move(it));
  }
  if (!good) {
    std::fprintf(stderr, "PM: the clipboard file of the session is damaged; the clipboard is empty\n");
    return Contents{seq, {}, {}, {}};
  }
  c.seq = seq;
  c.dataFd = std::move(file);
  return c;
}

bool ItemBytes(const Contents& c, const Item& it, std::vector<uint8_t>* out) {
  if (it.bytes) {
    *out = *it.bytes;
    return true;
  }
  out->resize(size_t(it.size));
  return it.size == 0 || (c.dataFd.ok() && ReadAt(c.dataFd.get(), it.off, out->data(), out->size()));
}

// Writes c as the session's new contents (lock held); false when it could not.
bool Save(Contents& c) {
  int dir = SessionDir();
  if (dir < 0) return false;
  unlinkat(dir, "clipboard.new", 0);
  UniqueFd file(openat(dir, "clipboard.new", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.ok()) return false;
  const int fd = file.get();
  const uint32_t count = uint32_t(c.items.size()), textLen = uint32_t(c.desktopText.size());
  bool good = WriteAll(fd, kMagic, 8) && WriteAll(fd, &c.seq, 8) && WriteAll(fd, &count, 4) &&
              WriteAll(fd, &textLen, 4) && WriteAll(fd, c.desktopText.data(), textLen);
  std::vector<std::vector<uint8_t>> data(c.items.size());
  for (size_t i = 0; good && i < c.items.size(); ++i) {
    const Item& it = c.items[i];
    good = ItemBytes(c, it, &data[i]);
    DiskItem d{it.fmt, it.info, it.kind, it.pid, it.value, data[i].size()};
    good = good && WriteAll(fd, &d, sizeof d);
  }
  uint64_t at = 24 + textLen + uint64_t(count) * sizeof(DiskItem);
  for (size_t i = 0; good && i < c.items.size(); ++i) {
    good = WriteAll(fd, data[i].data(), data[i].size());
    c.items[i].bytes.reset();
    c.items[i].off = at;
    c.items[i].size = data[i].size();
    at += data[i].size();
  }
  if (!good || renameat(dir, "clipboard.new", dir, "clipboard") != 0) {
    unlinkat(dir, "clipboard.new", 0);
    return false;
  }
  c.dataFd = std::move(file);
  return true;
}

Item* Find(Contents& c, ULONG fmt) {
  for (Item& it : c.items)
    if (it.fmt == fmt) return &it;
  return nullptr;
}

bool OpenedHere(Clip& c) { return c.depth > 0 && c.opener == std::this_thread::get_id(); }

void FreeBlocks(Clip& c) {
  for (auto& [fmt, p] : c.blocks) c.stale.push_back(p);
  c.blocks.clear();
  // Handles decoded here are the clipboard's: readers made their own copies.
  if (auto destroy = HandleCodec().destroy)
    for (auto& [fmt, h] : c.handles) destroy(fmt, h);
  c.handles.clear();
}

// Lets go of what an item held in this process (mu held).
void Release(Clip& c, const Item& it) {
  if (auto b = c.blocks.find(it.fmt); b != c.blocks.end()) {
    c.stale.push_back(b->second);
    c.blocks.erase(b);
  }
  if (auto h = c.handles.find(it.fmt); h != c.handles.end()) {
    if (auto destroy = HandleCodec().destroy) destroy(it.fmt, h->second);
    c.handles.erase(h);
  }
  if (it.kind == kLocalHandle && it.pid == uint32_t(getpid()))
    if (auto destroy = HandleCodec().destroy) destroy(it.fmt, uintptr_t(it.value));
}

std::string TextOf(const Contents& c, const Item* it) {
  std::vector<uint8_t> b;
  if (!it || !ItemBytes(c, *it, &b)) return {};
  return std::string(reinterpret_cast<const char*>(b.data()), strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
}

Item TextItem(const std::string& text) {
  Item it;
  it.fmt = CF_TEXT;
  it.info = CFI_POINTER;
  auto b = std::make_shared<std::vector<uint8_t>>(text.begin(), text.end());
  b->push_back(0);
  it.bytes = b;
  return it;
}

// The formats as the caller sees them: its own open view, else the session's contents.
template <class F>
auto WithView(F f) {
  Clip& c = C();
  std::unique_lock lk(c.mu);
  if (OpenedHere(c) || SessionDir() < 0) return f(c.now);
  lk.unlock();
  Contents fresh = Load();
  return f(fresh);
}

}  // namespace
}  // namespace pm::ipc

using namespace pm::ipc;

PM_EXTERN_C BOOL APIENTRY WinOpenClipbrd(HAB) {
  Clip& c = C();
  std::unique_lock lk(c.mu);
  if (OpenedHere(c)) {
    ++c.depth;
    return TRUE;
  }
  c.cv.wait(lk, [&] { return c.depth == 0; });
  c.opener = std::this_thread::get_id();
  c.depth = 1;
  lk.unlock();
  auto lock = std::make_unique<LockedFile>("clipboard.lock", true);  // waits for another process
  Contents fresh;
  if (lock->ok()) fresh = Load();
  lk.lock();
  c.shared = lock->ok();
  c.lock = std::move(lock);
  if (c.shared) {
    c.now = std::move(fresh);
  }
  if (c.now.seq != c.blocksSeq) {  // another process changed it: what this one made is stale
    FreeBlocks(c);
    c.blocksSeq = c.now.seq;
  }
  c.dirty = c.textSet = false;
  // Text copied on the desktop since the clipboards last agreed replaces the contents.
  if (auto get = Desktop().getClipboardText) {
    std::string text;
    if (get(&text) && !text.empty() && text.size() < kMaxDesktopText && text != c.now.desktopText &&
        text != TextOf(c.now, Find(c.now, CF_TEXT))) {
      for (const Item& it : c.now.items) Release(c, it);
      c.now.items.clear();
      c.now.items.push_back(TextItem(text));
      c.now.desktopText = text;
      c.dirty = true;
    }
  }
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinEmptyClipbrd(HAB) {
  Clip& c = C();
  std::lock_guard lk(c.mu);
  if (!OpenedHere(c)) return FALSE;
  for (const Item& it : c.now.items) Release(c, it);
  c.now.items.clear();
  c.dirty = true;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetClipbrdData(HAB, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo) {
  const ULONG storage = rgfFmtInfo & (CFI_POINTER | CFI_HANDLE);
  if (!fmt || !ulData || (storage != CFI_POINTER && storage != CFI_HANDLE)) return FALSE;
  Item it;
  it.fmt = fmt;
  it.info = rgfFmtInfo;
  if (storage == CFI_POINTER) {
    // A giveable block: its bytes (text up to its end) are what goes on the clipboard.
    pm::dos::BlockInfo b;
    if (!pm::dos::FindBlock(reinterpret_cast<void*>(ulData), &b) || b.base != ulData || !b.shared) return FALSE;
    const auto* p = reinterpret_cast<const uint8_t*>(ulData);
    size_t n = b.size;
    if (fmt == CF_TEXT) n = strnlen(reinterpret_cast<const char*>(p), b.size - 1) + 1;
    auto bytes = std::make_shared<std::vector<uint8_t>>(p, p + n);
    if (fmt == CF_TEXT) bytes->back() = 0;
    it.bytes = bytes;
  } else if (fmt == CF_BITMAP || fmt == CF_PALETTE) {
    it.kind = kLocalHandle;
    it.pid = uint32_t(getpid());
    it.value = ulData;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (auto encode = HandleCodec().encode; encode && encode(fmt, ulData, bytes.get())) it.bytes = bytes;
    else it.bytes = std::make_shared<std::vector<uint8_t>>();
  } else {
    it.kind = kHandle;
    it.value = ulData;
    it.bytes = std::make_shared<std::vector<uint8_t>>();
  }
  Clip& c = C();
  std::lock_guard lk(c.mu);
  if (!OpenedHere(c)) return FALSE;
  if (Item* old = Find(c.now, fmt)) {
    const bool sameHandle = old->kind == kLocalHandle && it.kind == kLocalHandle && old->value == it.value;
    const bool sameBlock = c.blocks.count(fmt) && c.blocks[fmt] == ulData;
    if (sameBlock) c.blocks.erase(fmt);  // set again: the block stays
    if (c.handles.count(fmt) && c.handles[fmt] == ulData) c.handles.erase(fmt);  // a decoded handle set again
    if (sameHandle) old->pid = 0;        // keeps the handle from being destroyed
    Release(c, *old);
    *old = std::move(it);
  } else {
    c.now.items.push_back(std::move(it));
  }
  // The clipboard takes the block over: this process's readers get it back as it is.
  if (storage == CFI_POINTER) c.blocks[fmt] = ulData;
  c.dirty = true;
  if (fmt == CF_TEXT) c.textSet = true;
  return TRUE;
}

PM_EXTERN_C uintptr_t APIENTRY WinQueryClipbrdData(HAB, ULONG fmt) {
  Clip& c = C();
  std::lock_guard lk(c.mu);
  if (!OpenedHere(c)) return 0;
  Item* it = Find(c.now, fmt);
  if (!it) return 0;
  switch (it->kind) {
    case kHandle: return uintptr_t(it->value);
    case kLocalHandle: {
      if (it->pid == uint32_t(getpid())) return uintptr_t(it->value);
      if (auto h = c.handles.find(fmt); h != c.handles.end()) return h->second;
      auto decode = HandleCodec().decode;
      std::vector<uint8_t> b;
      if (!decode || !ItemBytes(c.now, *it, &b) || b.empty()) return 0;  // only for the process that put it there
      uintptr_t h = decode(fmt, b.data(), b.size());
      if (h) c.handles[fmt] = h;
      return h;
    }
    default: break;
  }
  if (auto b = c.blocks.find(fmt); b != c.blocks.end()) return b->second;
  std::vector<uint8_t> bytes;
  if (!ItemBytes(c.now, *it, &bytes) || bytes.empty()) return 0;
  // Text from another process ends where its reader expects it to.
  if (fmt == CF_TEXT && bytes.back() != 0) bytes.push_back(0);
  if (bytes.size() > kMaxItemBytes) return 0;
  void* p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(bytes.size()), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) !=
      NO_ERROR)
    return 0;
  std::memcpy(p, bytes.data(), bytes.size());
  c.blocks[fmt] = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<uintptr_t>(p);
}

PM_EXTERN_C BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo) {
  ULONG info = 0;
  bool found = WithView([&](Contents& v) {
    Item* it = Find(v, fmt);
    if (it) info = it->info;
    return it != nullptr;
  });
  if (prgfFmtInfo) *prgfFmtInfo = found ? info : 0;
  return found ? TRUE : FALSE;
}

PM_EXTERN_C ULONG APIENTRY WinEnumClipbrdFmts(HAB, ULONG fmt) {
  return WithView([&](Contents& v) -> ULONG {
    bool next = fmt == 0;
    for (const Item& it : v.items) {
      if (next) return it.fmt;
      if (it.fmt == fmt) next = true;
    }
    return 0;
  });
}

PM_EXTERN_C BOOL APIENTRY WinCloseClipbrd(HAB) {
  Clip& c = C();
  std::unique_lock lk(c.mu);
  if (!OpenedHere(c)) return FALSE;
  if (--c.depth > 0) return TRUE;
  auto set = Desktop().setClipboardText;
  if (c.textSet && set) c.now.desktopText = TextOf(c.now, Find(c.now, CF_TEXT));
  if (c.dirty) {
    ++c.now.seq;
    if (c.shared && !Save(c.now))
      std::fprintf(stderr, "PM: the clipboard could not be written to the session; other programs do not see it\n");
    c.blocksSeq = c.now.seq;
  }
  // Blocks the clipboard let go of; those still on it stay for this process's readers.
  for (uintptr_t p : c.stale)
    if (std::none_of(c.blocks.begin(), c.blocks.end(), [&](auto& b) { return b.second == p; }))
      DosFreeMem(reinterpret_cast<void*>(p));
  c.stale.clear();
  std::string exported = c.textSet && set ? c.now.desktopText : std::string();
  const bool exportText = c.textSet && set;
  c.lock.reset();
  c.opener = {};
  c.cv.notify_all();
  lk.unlock();
  if (exportText) set(exported.c_str());
  return TRUE;
}
