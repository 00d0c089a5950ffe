// What the rest of the layer calls in ipc/, and the hooks it offers a screen driver and the
// graphics engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pm/pmwin.h"

namespace pm::ipc {

// ---- For the window manager ----------------------------------------------------------------------
// A handle that stands for a window of another process.
bool IsRemoteWindow(HWND hwnd);
// Sends or posts to such a window: messages whose parameters are plain values (WM_USER and up,
// and some system messages) and the DDE messages, whose blocks are carried over. Anything
// else fails with PMERR_PARAMETER_OUT_OF_RANGE.
MRESULT SendToRemote(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL PostToRemote(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
bool RemoteWindowProcess(HWND hwnd, PID* pid);
// Switch entries follow their window's text and go with their window.
void WindowTextChanged(HWND hwnd, const char* text);
void WindowDestroyed(HWND hwnd);
// The top-level windows of the other processes that have a switch entry (none before this
// process has used anything shared), for enumerating the desktop.
std::vector<HWND> RemoteTopLevelWindows();

// ---- For a screen driver with a real desktop -----------------------------------------------------
struct DesktopHooks {
  // The desktop clipboard's text (UTF-8 as the desktop gives it), false when there is none.
  bool (*getClipboardText)(std::string* text) = nullptr;
  void (*setClipboardText)(const char* text) = nullptr;
  // Brings the screen's own window to the front (WinSwitchToProgram).
  void (*raiseScreen)() = nullptr;
};
// The driver installs its hooks when it opens and removes them (nullptr) when it closes. They
// are called from the thread using the clipboard or switching.
void SetDesktopHooks(const DesktopHooks* hooks);

// ---- For the graphics engine ---------------------------------------------------------------------
// Bitmaps and palettes (CF_BITMAP, CF_PALETTE) are handles of one process; for another process
// to take them off the clipboard their contents must travel. Without a codec they are
// available only to the process that put them there.
struct ClipboardHandleCodec {
  bool (*encode)(ULONG fmt, uintptr_t handle, std::vector<uint8_t>* bytes) = nullptr;
  uintptr_t (*decode)(ULONG fmt, const uint8_t* bytes, size_t size) = nullptr;  // a new handle
  void (*destroy)(ULONG fmt, uintptr_t handle) = nullptr;  // the clipboard lets go of one
};
void SetClipboardHandleCodec(const ClipboardHandleCodec* codec);

}  // namespace pm::ipc
