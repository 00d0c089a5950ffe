// Per-window state owned by the window's own class, kept in one of its window words.
//
// The record is attached in WM_CREATE (a failed attach should refuse the creation), detached in
// WM_DESTROY by clearing the word first and deleting second, so a late message finds null, never a
// dangling pointer. Every procedure checks Get() before use. Words that belong to someone else
// (another class's, or the application's QWL_USER) are never used for this: keep such state in a
// map from window to record instead.
#ifndef PM_PMSTATE_H
#define PM_PMSTATE_H

#include <memory>
#include <utility>

#include "pm/pmwin.h"

namespace pm {

template <class T, LONG Offset>
struct WindowState {
  static T* Get(HWND hwnd) { return static_cast<T*>(WinQueryWindowPtr(hwnd, Offset)); }

  // Takes ownership; returns the record, or null (and deletes it) when the word cannot be set.
  static T* Attach(HWND hwnd, std::unique_ptr<T> record) {
    T* raw = record.get();
    if (!raw || !WinSetWindowPtr(hwnd, Offset, raw)) return nullptr;
    record.release();
    return raw;
  }
  template <class... Args>
  static T* Make(HWND hwnd, Args&&... args) {
    return Attach(hwnd, std::make_unique<T>(std::forward<Args>(args)...));
  }

  static void Detach(HWND hwnd) {
    std::unique_ptr<T> owned(Get(hwnd));
    WinSetWindowPtr(hwnd, Offset, nullptr);
  }
};

}  // namespace pm

#endif
