// Handles of the layer: opaque values that carry their kind and a generation, so a stale or wrong
// handle is recognised and fails quietly. Values stay below 2^31, so code that carries a handle
// through a ULONG (window words, message halves) keeps working. Freed slots are reused only after
// many other frees, and each reuse bumps the generation, so a handle does not come back soon.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace pm::core {

enum class Kind : uint32_t {
  None = 0, Window, Queue, Anchor, Enum, PresSpace, DevContext, Region, Bitmap, Palette, Pointer, Accel,
  Module, Font, Atom, Semaphore, Menu, Help, Other,
  RemoteWindow = 30  // a window of another process of the session (ipc/)
};

constexpr uint32_t kKindShift = 26, kGenShift = 16;
constexpr uint32_t kGenMask = 0x3ff, kIndexMask = 0xffff;

inline uintptr_t MakeHandle(Kind kind, uint32_t gen, uint32_t index) {
  return (uintptr_t(kind) << kKindShift) | (uintptr_t(gen & kGenMask) << kGenShift) | (index & kIndexMask);
}
inline Kind KindOf(uintptr_t h) {
  return (h >> 31) ? Kind::None : Kind((h >> kKindShift) & 0x1f);
}

// A table of objects addressed by handles of one kind. Not locked: the owner guards it.
template <class T>
class HandleTable {
 public:
  explicit HandleTable(Kind kind) : kind_(kind) {}

  uintptr_t Add(std::unique_ptr<T> obj) {
    uint32_t index;
    if (free_.size() > kReuseAfter || (slots_.size() >= kIndexMask && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else {
      if (slots_.size() >= kIndexMask) return 0;
      slots_.emplace_back();
      index = uint32_t(slots_.size());  // indexes start at 1
    }
    Slot& s = slots_[index - 1];
    s.gen = (s.gen + 1) & kGenMask;
    if (s.gen == 0) s.gen = 1;
    s.obj = std::move(obj);
    return MakeHandle(kind_, s.gen, index);
  }

  T* Get(uintptr_t h) const {
    if (KindOf(h) != kind_) return nullptr;
    uint32_t index = h & kIndexMask;
    if (index == 0 || index > slots_.size()) return nullptr;
    const Slot& s = slots_[index - 1];
    if (s.gen != ((h >> kGenShift) & kGenMask) || !s.obj) return nullptr;
    return s.obj.get();
  }

  std::unique_ptr<T> Remove(uintptr_t h) {
    if (!Get(h)) return nullptr;
    uint32_t index = h & kIndexMask;
    free_.push_back(index);
    return std::move(slots_[index - 1].obj);
  }

  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.obj) f(*s.obj);
  }

 private:
  static constexpr size_t kReuseAfter = 256;
  struct Slot {
    uint32_t gen = 0;
    std::unique_ptr<T> obj;
  };
  Kind kind_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace pm::core
