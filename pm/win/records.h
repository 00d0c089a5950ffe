// Per-window state for windows whose words belong to someone else (a frame's words are the frame
// class's, a dialog's QWL_USER is the application's): a map from window to record.
//
// Make() in WM_CREATE (or where the layer takes the window on), Drop() in WM_DESTROY. Get() hands
// out a shared pointer, so a record stays valid for the caller even when another thread drops it;
// a stale handle finds nothing. Records are used in place, never copied out and written back.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "pm/pmwin.h"

namespace pm {

template <class T>
class Records {
 public:
  std::shared_ptr<T> Get(HWND h) {
    std::lock_guard g(m_);
    auto it = map_.find(h);
    return it == map_.end() ? nullptr : it->second;
  }
  std::shared_ptr<T> Make(HWND h) {
    std::lock_guard g(m_);
    auto& slot = map_[h];
    slot = std::make_shared<T>();
    return slot;
  }
  void Drop(HWND h) {
    std::lock_guard g(m_);
    map_.erase(h);
  }

 private:
  std::mutex m_;
  std::unordered_map<HWND, std::shared_ptr<T>> map_;
};

}  // namespace pm
