// The control program's handle tables: the layer's handles (kind, generation, below 2^31), made
// safe for many threads, with shared ownership so that a thread waiting on an object keeps it
// alive while another thread closes its handle.
#pragma once

#include <memory>
#include <mutex>

#include "core/handles.h"

namespace pm::dos {

template <typename T>
class SharedHandleTable {
 public:
  explicit SharedHandleTable(core::Kind kind) : table_(kind) {}

  uintptr_t Add(std::shared_ptr<T> obj) {
    std::lock_guard guard(lock_);
    return table_.Add(std::make_unique<Holder>(Holder{std::move(obj)}));
  }

  std::shared_ptr<T> Get(uintptr_t h) const {
    std::lock_guard guard(lock_);
    const Holder* holder = table_.Get(h);
    return holder ? holder->obj : nullptr;
  }

  std::shared_ptr<T> Remove(uintptr_t h) {
    std::lock_guard guard(lock_);
    auto holder = table_.Remove(h);
    return holder ? std::move(holder->obj) : nullptr;
  }

 private:
  struct Holder {
    std::shared_ptr<T> obj;
  };
  mutable std::mutex lock_;
  core::HandleTable<Holder> table_;
};

}  // namespace pm::dos
