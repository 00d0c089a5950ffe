#include "screen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pm::backend {
namespace {

std::mutex screenLock;
std::unique_ptr<ScreenDriver> current;

// What a display driver loads while it opens (a GL driver and its compiler, say) registers its
// own teardown for the end of the process; a display thread still drawing then runs into freed
// memory. So the display closes at exit before those: exit runs the handler registered last first.
void CloseScreenAtExit() {
  ScreenDriver* d = nullptr;
  {
    std::lock_guard g(screenLock);
    d = current.get();
  }
  if (d) d->Close();  // without the lock: the display thread may ask for the screen meanwhile
}

// Called once a display driver has opened.
void CloseAtExit() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(CloseScreenAtExit); });
}

bool ParseInt(const std::string& s, int lo, int hi, int* out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseScreenSpec(const std::string& text, ScreenSpec* spec, std::string* error) {
  ScreenSpec s;
  std::string driver = text.substr(0, text.find(':'));
  std::string mode = text.find(':') == std::string::npos ? "" : text.substr(text.find(':') + 1);
#ifndef PM_HAVE_SDL
  if (driver == "sdl") {
    if (error) *error = "the sdl screen driver is not part of this build";
    return false;
  }
#endif
  if (driver != "headless" && driver != "sdl") {
    if (error) *error = "unknown screen driver \"" + driver + "\" (use sdl, or headless:WIDTHxHEIGHTxBITS)";
    return false;
  }
  if (!mode.empty()) {
    size_t x1 = mode.find('x'), x2 = x1 == std::string::npos ? x1 : mode.find('x', x1 + 1);
    if (x1 == std::string::npos || !ParseInt(mode.substr(0, x1), 1, 16384, &s.cx) ||
        !ParseInt(mode.substr(x1 + 1, x2 == std::string::npos ? std::string::npos : x2 - x1 - 1), 1, 16384, &s.cy) ||
        (x2 != std::string::npos && !ParseInt(mode.substr(x2 + 1), 1, 32, &s.bits)) ||
        (s.bits != 24 && s.bits != 32 && s.bits != 8)) {
      if (error) *error = "bad screen mode \"" + mode + "\" (want WIDTHxHEIGHTxBITS, bits 24 or 8)";
      return false;
    }
  }
  s.driver = driver;
  *spec = s;
  return true;
}

bool OpenScreen(const std::string& text, std::string* error) {
  ScreenSpec spec;
  if (!ParseScreenSpec(text, &spec, error)) return false;
  std::unique_ptr<ScreenDriver> d;
  if (spec.driver == "sdl") {
    d = CreateSdl(spec, error);
    if (!d) return false;
    CloseAtExit();
  } else {
    d = CreateHeadless(spec);
  }
  std::lock_guard g(screenLock);
  current = std::move(d);
  return true;
}

#ifndef PM_HAVE_SDL
std::unique_ptr<ScreenDriver> CreateSdl(const ScreenSpec&, std::string* error) {
  if (error) *error = "the sdl screen driver is not part of this build";
  return nullptr;
}
#endif

ScreenDriver& Screen() {
  std::lock_guard g(screenLock);
  if (!current) {
    const char* env = std::getenv("PM_SCREEN");
    ScreenSpec spec;
    std::string error;
    if (env && *env) {
      if (!ParseScreenSpec(env, &spec, &error)) {
        std::fprintf(stderr, "PM: PM_SCREEN=\"%s\": %s; using headless:1024x768x24\n", env, error.c_str());
        spec = ScreenSpec{};
      }
    } else {
      // The program's own screen is a window on the Linux desktop.
      spec = ScreenSpec{};
#ifdef PM_HAVE_SDL
      spec.driver = "sdl";
#else
      std::fprintf(stderr, "PM: built without the sdl screen driver; the screen is in memory only\n");
#endif
    }
    if (spec.driver == "sdl") {
      current = CreateSdl(spec, &error);
      if (!current) {
        std::fprintf(stderr, "PM: %s.\nPM: set DISPLAY to an X display, or PM_SCREEN=headless to run without one.\n",
                     error.c_str());
        std::exit(1);
      }
      CloseAtExit();
    } else {
      current = CreateHeadless(spec);
    }
  }
  return *current;
}

}  // namespace pm::backend
