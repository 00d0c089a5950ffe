// The headless driver: a memory framebuffer and no input but what the test API injects.
#include <mutex>

#include "screen.h"

namespace pm::backend {
namespace {

class HeadlessDriver : public ScreenDriver {
 public:
  // Only a depth of 8 is kept; any other becomes 32, so the default 24-bit spec gets 32-bit
  // pixels.
  explicit HeadlessDriver(const ScreenSpec& spec) { fb_.Create(spec.cx, spec.cy, spec.bits == 8 ? 8 : 32); }
  const char* Name() const override { return "headless"; }
  gpi::Surface& Framebuffer() override { return fb_; }
  void Present() override {
    std::lock_guard g(fb_.Lock());
    RECTL r;
    // The rectangle is taken and dropped, since there is no display to copy it to.
    fb_.TakeDirty(&r);
  }
  void SetPointerShape(uintptr_t hptr) override {
    std::lock_guard g(pointerLock_);
    pointer_.shape = hptr;
  }
  void ShowPointer(bool shown) override {
    // The caller holds the system lock here, so only this driver's own mutex is taken.
    std::lock_guard g(pointerLock_);
    pointer_.shown = shown;
  }
  PointerState Pointer() const override {
    // Copies under the lock, so shape and shown come from the same moment.
    std::lock_guard g(pointerLock_);
    return pointer_;
  }

 private:
  gpi::Surface fb_;
  mutable std::mutex pointerLock_;
  PointerState pointer_;
};

}  // namespace

std::unique_ptr<ScreenDriver> CreateHeadless(const ScreenSpec& spec) { return std::make_unique<HeadlessDriver>(spec); }

}  // namespace pm::backend
