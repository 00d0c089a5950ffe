// The hooks a screen driver and the graphics engine install.
#include <mutex>

#include "desktop.h"

namespace pm::ipc {
namespace {
std::mutex mu;
DesktopHooks desktop;
ClipboardHandleCodec codec;
}  // namespace

void SetDesktopHooks(const DesktopHooks* hooks) {
  std::lock_guard lk(mu);
  desktop = hooks ? *hooks : DesktopHooks{};
}

DesktopHooks Desktop() {
  std::lock_guard lk(mu);
  return desktop;
}

void SetClipboardHandleCodec(const ClipboardHandleCodec* c) {
  std::lock_guard lk(mu);
  codec = c ? *c : ClipboardHandleCodec{};
}

ClipboardHandleCodec HandleCodec() {
  std::lock_guard lk(mu);
  return codec;
}

}  // namespace pm::ipc
