// Screen drivers. The layer draws into the driver's framebuffer and tells the driver which area
// changed; a driver with a real display presents it and feeds its input to the layer through the
// input functions of pm/win/input.h. PM_SCREEN chooses the driver: "headless:WxHxB" (B is 24 or
// 8), or "sdl" / "sdl:WxH" (a window of that size; the default when PM_SCREEN is not set).
#pragma once

#include <memory>
#include <string>

#include "gpi/surface.h"

namespace pm::backend {

struct ScreenSpec {
  std::string driver = "headless";
  int cx = 1024, cy = 768, bits = 24;
};

// Parses a PM_SCREEN value; false (with a message) when it is not understood.
bool ParseScreenSpec(const std::string& text, ScreenSpec* spec, std::string* error);

class ScreenDriver {
 public:
  virtual ~ScreenDriver() = default;
  virtual const char* Name() const = 0;
  virtual gpi::Surface& Framebuffer() = 0;
  virtual bool HasPaletteManager() { return Framebuffer().Bits() == 8; }
  // Shows what changed since the last call. Called after painting; a driver without a display
  // does nothing.
  virtual void Present() {}
  // Gives a driver with its own event source the chance to deliver input; returns true when it
  // delivered something. timeoutMs bounds how long it may wait.
  virtual bool PumpEvents(uint32_t timeoutMs) { (void)timeoutMs; return false; }
  // Wakes a PumpEvents wait from another thread.
  virtual void Wake() {}
  virtual void SetPointerShape(uintptr_t hptr) { (void)hptr; }
  // WinShowPointer's level reached 0 (shown) or left it (hidden). Called with the system lock
  // held: the driver takes no lock of the layer here.
  virtual void ShowPointer(bool shown) { (void)shown; }
  // What the driver was last told about the pointer (the test API reads it).
  struct PointerState {
    uintptr_t shape = 0;
    bool shown = true;
  };
  virtual PointerState Pointer() const { return {}; }
  // Takes the display down for good (the process ends); the framebuffer stays for whoever still
  // draws. Safe to call more than once.
  virtual void Close() {}
};

std::unique_ptr<ScreenDriver> CreateHeadless(const ScreenSpec& spec);
// The SDL window as the screen; nullptr (with a message) when no display can be opened.
std::unique_ptr<ScreenDriver> CreateSdl(const ScreenSpec& spec, std::string* error);

// The process's screen: opened on first use from PM_SCREEN, or replaced by the test API.
ScreenDriver& Screen();
bool OpenScreen(const std::string& text, std::string* error);

}  // namespace pm::backend
