#include "screen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pm::backend {
namespace {

std::mutex screenLock;
std::unique_ptr<ScreenDriver> current;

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
  if (driver == "sdl") {
    if (error) *error = "the sdl screen driver is not part of this build";
    return false;
  }
  if (driver != "headless") {
    if (error) *error = "unknown screen driver \"" + driver + "\" (use headless:WIDTHxHEIGHTxBITS)";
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
  std::lock_guard g(screenLock);
  current = CreateHeadless(spec);
  return true;
}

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
      // No display driver is built in yet, so an unset PM_SCREEN means the headless screen.
      spec = ScreenSpec{};
    }
    current = CreateHeadless(spec);
  }
  return *current;
}

}  // namespace pm::backend
