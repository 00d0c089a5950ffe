// The test interface: screen choice, injected input, running until idle, the virtual clock and
// screen read-back.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "backend/screen.h"
#include "core/clock.h"
#include "pm/pmtest.h"
#include "win/input.h"
#include "win/paint.h"

namespace pm::win {
// Lets a test drive the window system and look at the result. Start resets the screen and picks a
// real or virtual clock; after that, input is injected, RunUntilIdle dispatches the messages it
// causes, and the read functions return the pixels. AdvanceClock joins clock steps with
// RunUntilIdle so that timers run at each step. Pixel reads hold the framebuffer's lock, while
// queue and alarm state is read under the system lock.
bool ResetScreen(const char* spec);
}

namespace pm::test {
namespace {

// Looks at every queue under the system lock, the caller's own included, and reports idle only if
// no input, message, paint or due timer is left.
bool OthersIdle() {
  using namespace pm::win;
  Lock lk(Sys().lock);
  if (!Sys().input.raw.empty()) return false;
  uint32_t now = core::ClockMs();
  Queue* me = CurrentQueue();
  for (Queue* q : Sys().allQueues) {
    if (!q->sent.empty() || q->count || !q->input.empty() || !q->paint.empty()) return false;
    // The signed difference survives the clock wrapping: with due at 0xFFFFFFFB and now at 5 it is
    // 10, so the timer counts as due.
    for (const Timer& t : q->timers)
      if (int32_t(now - t.due) >= 0) return false;
    // A thread that is neither in an idle wait nor waiting may still produce work. The caller's
    // queue is exempt because its thread is running this check.
    if (q != me && !q->idleWait && q->waiting == 0) return false;  // that thread is busy
  }
  return true;
}

}  // namespace

bool Start(const char* screen, bool virtualClock) {
  if (!pm::win::ResetScreen(screen)) return false;
  core::ClockSetVirtual(virtualClock);
  return true;
}

void MouseMove(LONG x, LONG y) { pm::win::InjectMouseMove(x, y); }
void MouseDown(int button) { pm::win::InjectMouseButton(button, true); }
void MouseUp(int button) { pm::win::InjectMouseButton(button, false); }
void Click(LONG x, LONG y, int button) {
  MouseMove(x, y);
  MouseDown(button);
  MouseUp(button);
}
// The second press follows at the same place with no clock step between.
void DoubleClick(LONG x, LONG y, int button) {
  Click(x, y, button);
  MouseDown(button);
  MouseUp(button);
}

void KeyDown(USHORT vk, USHORT ch, UCHAR scan) { pm::win::InjectKey(true, vk, ch, scan); }
void KeyUp(USHORT vk, USHORT ch, UCHAR scan) { pm::win::InjectKey(false, vk, ch, scan); }
void PressKey(USHORT vk, USHORT ch, UCHAR scan) {
  KeyDown(vk, ch, scan);
  KeyUp(vk, ch, scan);
}
void TypeText(const char* text) {
  // Going through UCHAR keeps bytes above 127 from being sign-extended: 0xE9 arrives as 0x00E9,
  // not 0xFFE9. Null text types nothing.
  for (const char* p = text; p && *p; ++p) PressKey(0, USHORT(UCHAR(*p)), 0);
}

bool RunUntilIdle(uint32_t realTimeoutMs) {
  // The limit is measured in real time, so it still runs out when the virtual clock stands still.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  HAB hab = pm::win::CurrentHab();
  // A thread with no message queue dispatches nothing and just waits for the others.
  const bool pump = pm::win::CurrentQueue() != nullptr;
  for (;;) {
    bool any = false;
    QMSG m;
    while (pump && WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
      any = true;
      WinDispatchMsg(hab, &m);
    }
    // Dispatching can create new work, so idleness is accepted only after a pass that found no
    // message.
    if (!any && OthersIdle()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!any) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void AdvanceClock(uint32_t ms, uint32_t stepMs) {
  // A step of 0 means one step for the whole time, and never stays 0, which would keep the loop
  // below from ending.
  if (stepMs == 0) stepMs = ms ? ms : 1;
  RunUntilIdle();
  while (ms > 0) {
    // The last step takes the remainder: 250 ms in steps of 100 runs as 100, 100 and 50.
    uint32_t d = ms < stepMs ? ms : stepMs;
    core::ClockAdvance(d);
    ms -= d;
    RunUntilIdle();
  }
}

// Nothing is dispatched here; timers that fall due wait until the caller pumps messages.
void StepClock(uint32_t ms) { core::ClockAdvance(ms); }

uint32_t Now() { return core::ClockMs(); }

int ScreenWidth() { return backend::Screen().Framebuffer().Width(); }
int ScreenHeight() { return backend::Screen().Framebuffer().Height(); }
std::vector<uint32_t> ReadShownScreen() {
  std::vector<uint32_t> out = ReadScreen();
  bool shown = false;
  const HPOINTER hptr = ScreenPointer(&shown);
  POINTL at{};
  WinQueryPointerPos(HWND_DESKTOP, &at);
  const win::PointerImage* img = shown && hptr ? win::FindPointer(hptr) : nullptr;
  if (!img) return out;
  gpi::Surface& fb = backend::Screen().Framebuffer();
  // ReadScreen takes this same lock itself, so it has to finish before the lock is taken here.
  std::lock_guard g(fb.Lock());
  const int w = fb.Width(), h = fb.Height();
  // The box reaches one image height either way from the pointer position and is clipped to the
  // screen: 32 pels high at y 10 gives rows 0 to 41. PointerPelAt decides which pels inside it
  // belong to the pointer.
  for (LONG y = std::max<LONG>(0, at.y - img->cy); y < std::min<LONG>(h, at.y + img->cy); ++y)
    for (LONG x = std::max<LONG>(0, at.x - img->cx); x < std::min<LONG>(w, at.x + img->cx); ++x) {
      uint32_t rgb = 0;
      switch (win::PointerPelAt(*img, at.x, at.y, x, y, &rgb)) {
        case win::PointerPel::Screen: continue;
        case win::PointerPel::Colour: break;
        // Inversion works on the raw pixel, before conversion to RGB.
        case win::PointerPel::Invert: rgb = fb.ToRGB(fb.RawPixel(int(x), int(y)) ^ fb.PixelMask()); break;
      }
      // y counts from the bottom but the result starts with the top row: for height 480, y 479
      // goes to row 0.
      out[size_t(h - 1 - y) * size_t(w) + size_t(x)] = rgb;
    }
  return out;
}

HPOINTER ScreenPointer(bool* shown) {
  backend::ScreenDriver::PointerState st = backend::Screen().Pointer();
  if (shown) *shown = st.shown;
  return HPOINTER(st.shape);
}

int ScreenBits() { return backend::Screen().Framebuffer().Bits() == 8 ? 8 : 24; }

uint32_t ReadRawPixel(LONG x, LONG y) {
  gpi::Surface& fb = backend::Screen().Framebuffer();
  // Outside the screen the result is 0, which a real pixel can also have.
  if (x < 0 || y < 0 || x >= fb.Width() || y >= fb.Height()) return 0;
  std::lock_guard g(fb.Lock());
  return fb.RawPixel(x, y);
}

uint32_t ReadPixel(LONG x, LONG y) {
  gpi::Surface& fb = backend::Screen().Framebuffer();
  if (x < 0 || y < 0 || x >= fb.Width() || y >= fb.Height()) return 0;
  std::lock_guard g(fb.Lock());
  return fb.ToRGB(fb.RawPixel(x, y));
}

std::vector<uint32_t> ReadScreen() {
  gpi::Surface& fb = backend::Screen().Framebuffer();
  std::lock_guard g(fb.Lock());
  std::vector<uint32_t> out;
  out.reserve(size_t(fb.Width()) * size_t(fb.Height()));
  for (int y = fb.Height() - 1; y >= 0; --y)
    for (int x = 0; x < fb.Width(); ++x) out.push_back(fb.ToRGB(fb.RawPixel(x, y)));
  return out;
}

// Writes a binary PPM, whose rows run from the top like those of ReadScreen, so they are copied in
// order.
bool WriteScreenshot(const std::string& path) {
  std::vector<uint32_t> px = ReadScreen();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  int w = ScreenWidth(), h = ScreenHeight();
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<unsigned char> row(size_t(w) * 3);
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
      row[size_t(x) * 3] = (c >> 16) & 255;
      row[size_t(x) * 3 + 1] = (c >> 8) & 255;
      row[size_t(x) * 3 + 2] = c & 255;
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // fclose is called first so that the file is closed even after a failed write, and an error
  // while flushing counts as failure.
  return std::fclose(f) == 0 && ok;
}

std::vector<ULONG> Alarms() {
  pm::win::Lock lk(pm::win::Sys().lock);
  return pm::win::Sys().alarms;
}

void ClearAlarms() {
  pm::win::Lock lk(pm::win::Sys().lock);
  pm::win::Sys().alarms.clear();
}

}  // namespace pm::test
