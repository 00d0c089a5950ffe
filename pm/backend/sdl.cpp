// The sdl screen driver: one SDL window is the desktop. A display thread owns everything SDL: it
// presents the changed part of the framebuffer on the window's surface, follows resizes (the
// desktop takes the new size), turns SDL's mouse, wheel, key and text events into the layer's
// injected input, sets pointer shapes and keeps the window title on the active frame's text.
#ifdef PM_HAVE_SDL

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "gpi/codepage.h"
#include "ipc/hooks.h"
#include "pm/pmdrag.h"
#include "pm/pmframe.h"
#include "screen.h"
#include "win/desktop.h"
#include "win/input.h"
#include "win/window.h"

namespace pm::backend {
namespace {

enum Request : Sint32 { kPresent = 1, kWake, kCursor, kQuit, kTask };

class SdlDriver;
// The open driver, for the desktop hooks of the clipboard and the switch list.
std::atomic<SdlDriver*> gActive{nullptr};
bool HookGetClipboardText(std::string* text);
void HookSetClipboardText(const char* text);
void HookRaiseScreen();
const pm::ipc::DesktopHooks kDesktopHooks{HookGetClipboardText, HookSetClipboardText, HookRaiseScreen};

// PC scan codes (set 1) of the keys that have one, by SDL scancode. No table object: the
// display thread may still see a key while the process's static objects are destroyed.
UCHAR ScanCode(SDL_Scancode sc) {
  constexpr UCHAR kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetters[sc - SDL_SCANCODE_A];
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return UCHAR(0x02 + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return UCHAR(0x3B + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    default: return 0;
  }
}

// The virtual key of a key that has one, and the character it carries.
USHORT VirtualKey(SDL_Keycode k, bool shift, USHORT* ch) {
  *ch = 0;
  switch (k) {
    case SDLK_RETURN: *ch = 0x0D; return VK_NEWLINE;
    case SDLK_KP_ENTER: *ch = 0x0D; return VK_ENTER;
    case SDLK_ESCAPE: *ch = 0x1B; return VK_ESC;
    case SDLK_BACKSPACE: *ch = 0x08; return VK_BACKSPACE;
    case SDLK_TAB: *ch = 0x09; return shift ? VK_BACKTAB : VK_TAB;
    case SDLK_SPACE: *ch = ' '; return VK_SPACE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CTRL;
    case SDLK_LALT: return VK_ALT;
    case SDLK_RALT: return VK_ALTGRAF;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PAGEUP;
    case SDLK_PAGEDOWN: return VK_PAGEDOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_CAPSLOCK: return VK_CAPSLOCK;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCRLLOCK;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_PRINTSCRN;
    case SDLK_SYSREQ: return VK_SYSRQ;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return USHORT(VK_F1 + (k - SDLK_F1));
  if (k >= SDLK_F13 && k <= SDLK_F24) return USHORT(VK_F13 + (k - SDLK_F13));
  return 0;
}

// The desktop's own cursor for a system pointer; false for those drawn by the layer (icons,
// documents and folders), which become colour cursors.
bool SystemCursor(ULONG sptr, SDL_SystemCursor* out) {
  *out = SDL_SYSTEM_CURSOR_ARROW;
  switch (sptr) {
    case SPTR_ARROW: return true;
    case SPTR_TEXT: *out = SDL_SYSTEM_CURSOR_IBEAM; return true;
    case SPTR_WAIT: *out = SDL_SYSTEM_CURSOR_WAIT; return true;
    case SPTR_SIZE:
    case SPTR_MOVE: *out = SDL_SYSTEM_CURSOR_SIZEALL; return true;
    case SPTR_SIZENWSE: *out = SDL_SYSTEM_CURSOR_SIZENWSE; return true;
    case SPTR_SIZENESW: *out = SDL_SYSTEM_CURSOR_SIZENESW; return true;
    case SPTR_SIZEWE: *out = SDL_SYSTEM_CURSOR_SIZEWE; return true;
    case SPTR_SIZENS: *out = SDL_SYSTEM_CURSOR_SIZENS; return true;
    case SPTR_ILLEGAL: *out = SDL_SYSTEM_CURSOR_NO; return true;
    default: return false;
  }
}

std::string ProgramName() {
  char buf[256] = {};
  FILE* f = std::fopen("/proc/self/comm", "r");
  if (f) {
    if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
    std::fclose(f);
  }
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s.empty() ? "PM" : s;
}

class SdlDriver : public ScreenDriver {
 public:
  bool Start(const ScreenSpec& spec, std::string* error) {
    bits_ = spec.bits == 8 ? 8 : 32;
    fb_.Create(spec.cx, spec.cy, bits_);
    thread_ = std::thread([this, spec] { Run(spec); });
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return started_; });
    if (!error_.empty()) {
      lk.unlock();
      thread_.join();
      *error = error_;
      return false;
    }
    return true;
  }

  ~SdlDriver() override { Close(); }

  // Ends the display thread, which takes SDL down with it; the framebuffer stays for whoever
  // still draws.
  void Close() override {
    std::lock_guard closing(closeLock_);
    if (!thread_.joinable()) return;
    if (gActive.load() == this) {
      pm::ipc::SetDesktopHooks(nullptr);
      gActive = nullptr;
    }
    {
      std::lock_guard g(pushLock_);
      PushLocked(kQuit);
      eventType_ = 0;  // nothing more reaches the queue SDL_Quit takes away
    }
    thread_.join();
  }

  // Runs f on the display thread, which owns everything SDL, and waits for it; at most two
  // seconds, so that a busy display never hangs the clipboard or the switch list.
  bool RunOnDisplay(std::function<void()> f) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      f();
      return true;
    }
    auto task = std::make_shared<Task>();
    task->run = std::move(f);
    {
      std::lock_guard g(tasksLock_);
      tasks_.push_back(task);
    }
    if (!Push(kTask)) return false;
    std::unique_lock lk(task->m);
    return task->cv.wait_for(lk, std::chrono::seconds(2), [&] { return task->done; });
  }

  SDL_Window* DisplayWindow() const { return window_; }  // display thread only

  const char* Name() const override { return "sdl"; }
  gpi::Surface& Framebuffer() override { return fb_; }

  void Present() override {
    if (!presentPending_.exchange(true)) Push(kPresent);
  }
  void Wake() override { Push(kWake); }

  void SetPointerShape(uintptr_t hptr) override {
    Cursor c;
    c.hptr = hptr;
    if (const win::PointerImage* img = hptr ? win::FindPointer(hptr) : nullptr) c.image = *img;
    {
      std::lock_guard g(cursorLock_);
      c.shown = cursor_.shown;
      cursor_ = std::move(c);
    }
    Push(kCursor);
  }
  void ShowPointer(bool shown) override {
    {
      std::lock_guard g(cursorLock_);
      cursor_.shown = shown;
    }
    Push(kCursor);
  }
  PointerState Pointer() const override {
    std::lock_guard g(cursorLock_);
    return PointerState{cursor_.hptr, cursor_.shown};
  }

 private:
  struct Cursor {
    uintptr_t hptr = 0;
    win::PointerImage image;
    bool shown = true;
  };

  struct Task {
    std::function<void()> run;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };

  void RunTasks() {
    std::deque<std::shared_ptr<Task>> batch;
    {
      std::lock_guard g(tasksLock_);
      batch.swap(tasks_);
    }
    for (auto& t : batch) {
      t->run();
      std::lock_guard g(t->m);
      t->done = true;
      t->cv.notify_all();
    }
  }

  // False once the display is closed.
  bool Push(Request r) {
    std::lock_guard g(pushLock_);
    return PushLocked(r);
  }
  bool PushLocked(Request r) {
    if (!eventType_) return false;
    SDL_Event e{};
    e.type = eventType_;
    e.user.code = r;
    return SDL_PushEvent(&e) == 1;
  }

  void Started(const std::string& error) {
    std::lock_guard g(m_);
    error_ = error;
    started_ = true;
    cv_.notify_all();
  }

  void Run(ScreenSpec spec) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own pixels take the framebuffer as it is; a GL texture in between costs a GL
    // driver in the process (and its start) for nothing. SDL_FRAMEBUFFER_ACCELERATION overrides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Started(std::string("cannot open the display: ") + SDL_GetError());
      return;
    }
    // Without a display SDL may settle for a driver that shows nothing; that is no screen
    // unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !(asked && *asked)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      Started("cannot open the display: no X11 or Wayland display found");
      return;
    }
    userEvent_ = SDL_RegisterEvents(1);
    title_ = ProgramName();
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, spec.cx, spec.cy,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_ || userEvent_ == Uint32(-1)) {
      Started(std::string("cannot open a window on the display: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return;
    }
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != fb_.Width() || h != fb_.Height()) {
      std::lock_guard g(fb_.Lock());
      fb_.Create(w, h, bits_);
    }
    height_ = fb_.Height();
    SDL_StartTextInput();
    // The first frame loads and starts what SDL draws with (a GL driver, say) before the caller
    // goes on: what those libraries register for the end of the process is then registered
    // before the caller's own teardown, which so runs first (see CloseScreenAtExit).
    Show(true);
    {
      std::lock_guard g(pushLock_);
      eventType_ = userEvent_;
    }
    gActive = this;
    pm::ipc::SetDesktopHooks(&kDesktopHooks);
    Started("");
    bool quit = false;
    Uint32 lastTitle = 0;
    while (!quit) {
      SDL_Event e;
      // An 8-bit screen also looks for palette changes, so animation shows at once.
      if (SDL_WaitEventTimeout(&e, bits_ == 8 ? 20 : 250)) {
        do quit = !Handle(e) || quit;
        while (!quit && SDL_PollEvent(&e));
      }
      if (SDL_GetTicks() - lastTitle >= 250) {
        lastTitle = SDL_GetTicks();
        FollowTitle();
      }
      if (bits_ == 8 && PaletteChanged()) Show(true);
    }
    RunTasks();  // nobody waits for more: the hooks are gone
    for (auto& [id, c] : systemCursors_) SDL_FreeCursor(c);
    if (imageCursor_) SDL_FreeCursor(imageCursor_);
    SDL_DestroyWindow(window_);
    SDL_Quit();  // only the screen uses SDL
  }

  // Returns false when the thread is to end.
  bool Handle(const SDL_Event& e) {
    if (e.type == userEvent_) {
      switch (e.user.code) {
        case kPresent:
          presentPending_ = false;
          Show(false);
          break;
        case kCursor: ApplyCursor(); break;
        case kTask: RunTasks(); break;
        case kQuit: return false;
        default: break;
      }
      return true;
    }
    switch (e.type) {
      case SDL_MOUSEMOTION:
        MovePointer(e.motion.x, e.motion.y, true);
        win::InjectMouseMove(e.motion.x, height_ - 1 - e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                : e.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
        if (!b) break;
        win::InjectMouseMove(e.button.x, height_ - 1 - e.button.y);
        win::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: Wheel(e.wheel); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: Key(e.key); break;
      case SDL_TEXTINPUT: Text(e.text.text); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resize(e.window.data1, e.window.data2);
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseKeys();
        else if (e.window.event == SDL_WINDOWEVENT_ENTER) FollowMouse();
        else if (e.window.event == SDL_WINDOWEVENT_LEAVE) MovePointer(mouseX_, mouseY_, false);
        break;
      case SDL_QUIT: CloseActiveFrame(); break;
      case SDL_DROPBEGIN: dropping_ = true, drops_.clear(); break;
      case SDL_DROPFILE:
        if (e.drop.file) drops_.emplace_back(e.drop.file), SDL_free(e.drop.file);
        if (!dropping_) DeliverDrop();  // a drop without its bracket is one file
        break;
      case SDL_DROPCOMPLETE: DeliverDrop(); break;
      default: break;
    }
    return true;
  }

  // Files dropped from the desktop go to the window under the pointer. The drag messages are
  // sent from a thread of their own, so this one keeps serving the screen meanwhile.
  void DeliverDrop() {
    dropping_ = false;
    if (drops_.empty()) return;
    int mx = 0, my = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    SDL_GetWindowPosition(window_, &wx, &wy);
    const LONG x = mx - wx, y = height_ - 1 - (my - wy);
    std::thread([x, y, paths = std::move(drops_)] { pm::drg::DropFiles(x, y, paths); }).detach();
    drops_.clear();
  }

  // Copies the changed part of the framebuffer (or all of it, or the given area) to the window
  // and shows it, with a pointer drawn by the driver over it.
  void Show(bool all, const RECTL* area = nullptr) {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return;
    RECTL r;
    {
      std::lock_guard g(fb_.Lock());
      bool any = area ? (r = *area, true) : fb_.TakeDirty(&r);
      if (all) r = RECTL{0, 0, fb_.Width(), fb_.Height()}, any = true;
      if (!any) return;
      const int H = fb_.Height();
      r.xLeft = std::max<LONG>(r.xLeft, 0), r.yBottom = std::max<LONG>(r.yBottom, 0);
      r.xRight = std::min<LONG>({r.xRight, fb_.Width(), ws->w});
      r.yTop = std::min<LONG>(r.yTop, H);
      r.yBottom = std::max<LONG>(r.yBottom, H - ws->h);
      if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
      if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
      const SDL_PixelFormat* fmt = ws->format;
      const bool direct =
          fmt->BytesPerPixel == 4 && fmt->Rmask == 0xFF0000 && fmt->Gmask == 0xFF00 && fmt->Bmask == 0xFF;
      const auto& pal = fb_.Palette();
      if (all) shownPalette_ = pal;
      const RECTL sp = SoftPointerRect();
      const LONG hx = mouseX_, hy = height_ - 1 - mouseY_;
      for (LONG y = r.yBottom; y < r.yTop; ++y) {
        const uint8_t* src = fb_.Row(int(y));
        uint8_t* dst = static_cast<uint8_t*>(ws->pixels) + size_t(H - 1 - y) * size_t(ws->pitch);
        const bool pointerRow = y >= sp.yBottom && y < sp.yTop;
        for (LONG x = r.xLeft; x < r.xRight; ++x) {
          uint32_t rgb = bits_ == 8 ? pal[src[x]] : reinterpret_cast<const uint32_t*>(src)[x] & 0xFFFFFF;
          if (pointerRow && x >= sp.xLeft && x < sp.xRight) {
            uint32_t c = 0;
            switch (win::PointerPelAt(softPointer_, hx, hy, x, y, &c)) {
              case win::PointerPel::Screen: break;
              case win::PointerPel::Colour: rgb = c; break;
              case win::PointerPel::Invert:
                rgb = bits_ == 8 ? pal[(src[x] ^ fb_.PixelMask()) & 0xFF] : rgb ^ 0xFFFFFF;
                break;
            }
          }
          if (direct) {
            reinterpret_cast<uint32_t*>(dst)[x] = rgb | 0xFF000000u;
            continue;
          }
          Uint32 v = SDL_MapRGB(fmt, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
          uint8_t* p = dst + size_t(x) * fmt->BytesPerPixel;
          if (fmt->BytesPerPixel == 4) std::memcpy(p, &v, 4);
          else if (fmt->BytesPerPixel == 2) std::memcpy(p, &v, 2);
          else if (fmt->BytesPerPixel == 3) std::memcpy(p, &v, 3);
          else *p = Uint8(v);
        }
      }
      if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
      r = RECTL{r.xLeft, H - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom};  // x, y from the top, w, h
    }
    SDL_Rect sr{int(r.xLeft), int(r.yBottom), int(r.xRight), int(r.yTop)};
    SDL_UpdateWindowSurfaceRects(window_, &sr, 1);
  }

  // An animated hardware palette changes the colour of pixels no one drew again.
  bool PaletteChanged() {
    std::lock_guard g(fb_.Lock());
    if (fb_.Palette() == shownPalette_) return false;
    shownPalette_ = fb_.Palette();
    return true;
  }

  void Resize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (w != fb_.Width() || h != fb_.Height()) {
      std::lock_guard g(fb_.Lock());
      fb_.Create(w, h, bits_);
    }
    height_ = h;
    win::ResizeDesktop(w, h);
    Show(true);
  }

  void Wheel(const SDL_MouseWheelEvent& w) {
    int mx, my;
    SDL_GetMouseState(&mx, &my);
    POINTL pt{mx, height_ - 1 - my};
    HWND hwnd = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
    if (!hwnd || hwnd == HWND_DESKTOP) return;
    int dy = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
    int dx = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.x : w.x;
    // As a scroll bar of the frame would: a line per notch.
    for (int i = 0; i < std::abs(dy); ++i)
      WinPostMsg(hwnd, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, dy > 0 ? SB_LINEUP : SB_LINEDOWN));
    for (int i = 0; i < std::abs(dx); ++i)
      WinPostMsg(hwnd, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), MPFROM2SHORT(0, dx > 0 ? SB_LINERIGHT : SB_LINELEFT));
  }

  void Key(const SDL_KeyboardEvent& k) {
    const bool down = k.type == SDL_KEYDOWN;
    const UCHAR scan = ScanCode(k.keysym.scancode);
    const bool shift = k.keysym.mod & KMOD_SHIFT, ctrl = k.keysym.mod & KMOD_CTRL;
    USHORT ch = 0;
    USHORT vk = VirtualKey(k.keysym.sym, shift, &ch);
    if (vk) {
      if (down) vkDown_[vk] = true;
      else vkDown_.erase(vk);
      win::InjectKey(down, vk, ch, scan);
      if (down && ch >= ' ') skipText_ = std::string(1, char(ch));  // the text event repeats it
      return;
    }
    if (!down) {
      auto it = charDown_.find(k.keysym.scancode);
      if (it != charDown_.end()) {
        win::InjectKey(false, 0, it->second, scan);
        charDown_.erase(it);
      }
      return;
    }
    // With Ctrl no text event comes: the character is the key's own, upper case with Shift.
    if (ctrl && !(k.keysym.mod & KMOD_MODE) && k.keysym.sym >= 0x20 && k.keysym.sym < 0x7F) {
      ch = USHORT(k.keysym.sym);
      if (shift && ch >= 'a' && ch <= 'z') ch = USHORT(ch - 'a' + 'A');
      charDown_[k.keysym.scancode] = ch;
      win::InjectKey(true, 0, ch, scan);
      return;
    }
    lastScancode_ = k.keysym.scancode;  // its character comes with the text event
  }

  void Text(const char* utf8) {
    if (!skipText_.empty() && skipText_ == utf8) {
      skipText_.clear();
      return;
    }
    skipText_.clear();
    std::vector<USHORT> chars;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
      char32_t u = *p++;
      int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
      if (extra) u &= 0x3F >> extra;
      for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) u = (u << 6) | (*p++ & 0x3F);
      int b = gpi::UnicodeToCodePage(850, u);
      if (b > 0) chars.push_back(USHORT(b));
    }
    const UCHAR scan = ScanCode(lastScancode_);
    for (size_t i = 0; i < chars.size(); ++i) {
      win::InjectKey(true, 0, chars[i], scan);
      if (i + 1 < chars.size() || lastScancode_ == SDL_SCANCODE_UNKNOWN) win::InjectKey(false, 0, chars[i], scan);
      else charDown_[lastScancode_] = chars[i];
    }
    lastScancode_ = SDL_SCANCODE_UNKNOWN;
  }

  // Keys held when the window lost the keyboard would otherwise stay down for the layer.
  void ReleaseKeys() {
    for (auto& [vk, d] : vkDown_) win::InjectKey(false, vk, 0, 0);
    vkDown_.clear();
    for (auto& [sc, ch] : charDown_) win::InjectKey(false, 0, ch, ScanCode(sc));
    charDown_.clear();
  }

  // Closing the window closes the active frame (or the topmost one), which may ask to save.
  void CloseActiveFrame() {
    HWND target = WinQueryActiveWindow(HWND_DESKTOP);
    if (!target) target = WinQueryWindow(HWND_DESKTOP, QW_TOP);
    if (target) WinPostMsg(target, WM_CLOSE, nullptr, nullptr);
  }

  // The desktop rectangle of the pointer the driver draws itself; empty when there is none.
  RECTL SoftPointerRect() const {
    if (!softShown_ || !mouseIn_) return RECTL{0, 0, 0, 0};
    const LONG left = mouseX_ - softPointer_.xHotspot, bottom = height_ - 1 - mouseY_ - softPointer_.yHotspot;
    return RECTL{left, bottom, left + softPointer_.cx, bottom + softPointer_.cy};
  }

  void ShowArea(const RECTL& r) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) Show(false, &r);
  }

  // Follows the mouse over the window (x, y from its top left); a pointer the driver draws moves
  // with it.
  void MovePointer(int x, int y, bool inside) {
    const RECTL before = SoftPointerRect();
    mouseX_ = x, mouseY_ = y, mouseIn_ = inside;
    if (!softShown_) return;
    ShowArea(before);
    ShowArea(SoftPointerRect());
  }

  void FollowMouse() {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    MovePointer(x, y, SDL_GetMouseFocus() == window_);
  }

  void ApplyCursor() {
    Cursor c;
    {
      std::lock_guard g(cursorLock_);
      c = cursor_;
    }
    const RECTL before = SoftPointerRect();
    softShown_ = false;
    ShowArea(before);
    if (!c.hptr || !c.shown) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    const win::PointerImage& img = c.image;
    const bool bad = img.cx <= 0 || img.cy <= 0 || img.argb.size() < size_t(img.cx) * size_t(img.cy);
    if (!bad && win::HasInvertingPels(img)) {
      // The desktop's cursors cannot invert what lies under them: the driver draws this one
      // into the window's pixels instead.
      SDL_ShowCursor(SDL_DISABLE);
      softPointer_ = img;
      softShown_ = true;
      FollowMouse();
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SystemCursor native = SDL_SYSTEM_CURSOR_ARROW;
    if ((img.systemId && SystemCursor(img.systemId, &native)) || bad) {
      SDL_Cursor*& sc = systemCursors_[img.systemId];
      if (!sc) sc = SDL_CreateSystemCursor(native);
      if (sc) SDL_SetCursor(sc);
      return;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.cx, img.cy, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < img.cy; ++y)  // the image's rows are bottom first
      std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                  img.argb.data() + size_t(img.cy - 1 - y) * size_t(img.cx), size_t(img.cx) * 4);
    SDL_Cursor* cur = SDL_CreateColorCursor(s, int(img.xHotspot), int(img.cy - 1 - img.yHotspot));
    SDL_FreeSurface(s);
    if (!cur) return;
    SDL_SetCursor(cur);
    if (imageCursor_) SDL_FreeCursor(imageCursor_);
    imageCursor_ = cur;
  }

  // The window's title follows the text of the active top-level window.
  void FollowTitle() {
    std::string title;
    {
      win::Lock lk(win::Sys().lock);
      if (win::Window* w = win::Sys().active ? win::Find(win::Sys().active) : nullptr) title = w->text;
    }
    std::string utf8;
    for (unsigned char c : title) {
      char32_t u = gpi::CodePageToUnicode(850, c);
      if (u < 0x80) utf8 += char(u);
      else if (u < 0x800) utf8 += char(0xC0 | (u >> 6)), utf8 += char(0x80 | (u & 0x3F));
      else utf8 += char(0xE0 | (u >> 12)), utf8 += char(0x80 | ((u >> 6) & 0x3F)), utf8 += char(0x80 | (u & 0x3F));
    }
    if (utf8.empty()) utf8 = ProgramName();
    if (utf8 != title_) {
      title_ = utf8;
      SDL_SetWindowTitle(window_, title_.c_str());
    }
  }

  gpi::Surface fb_;
  int bits_ = 32;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false;
  std::string error_;
  std::mutex closeLock_;
  std::mutex pushLock_;     // guards eventType_ against SDL_Quit
  Uint32 eventType_ = 0;    // 0: no queue to push to
  std::atomic<bool> presentPending_{false};
  mutable std::mutex cursorLock_;
  Cursor cursor_;
  std::mutex tasksLock_;
  std::deque<std::shared_ptr<Task>> tasks_;

  // Display thread only.
  Uint32 userEvent_ = 0;
  SDL_Window* window_ = nullptr;
  int height_ = 0;
  bool dropping_ = false;            // between SDL_DROPBEGIN and SDL_DROPCOMPLETE
  std::vector<std::string> drops_;  // the paths of the drop so far
  std::string title_;
  std::map<ULONG, SDL_Cursor*> systemCursors_;
  SDL_Cursor* imageCursor_ = nullptr;
  win::PointerImage softPointer_;  // drawn by the driver while softShown_
  bool softShown_ = false;
  int mouseX_ = 0, mouseY_ = 0;  // from the window's top left
  bool mouseIn_ = false;
  std::map<USHORT, bool> vkDown_;
  std::map<SDL_Scancode, USHORT> charDown_;
  SDL_Scancode lastScancode_ = SDL_SCANCODE_UNKNOWN;
  std::string skipText_;
  std::array<uint32_t, 256> shownPalette_{};
};

bool HookGetClipboardText(std::string* text) {
  SdlDriver* d = gActive.load();
  if (!d) return false;
  auto out = std::make_shared<std::pair<bool, std::string>>(false, std::string());
  const bool ran = d->RunOnDisplay([out] {
    if (!SDL_HasClipboardText()) return;
    if (char* t = SDL_GetClipboardText()) {
      out->first = true;
      out->second = t;
      SDL_free(t);
    }
  });
  if (!ran || !out->first) return false;
  *text = out->second;
  return true;
}

void HookSetClipboardText(const char* text) {
  if (SdlDriver* d = gActive.load()) d->RunOnDisplay([copy = std::string(text ? text : "")] {
    SDL_SetClipboardText(copy.c_str());
  });
}

void HookRaiseScreen() {
  if (SdlDriver* d = gActive.load()) d->RunOnDisplay([d] {
    if (SDL_Window* w = d->DisplayWindow()) SDL_RaiseWindow(w);
  });
}

}  // namespace

std::unique_ptr<ScreenDriver> CreateSdl(const ScreenSpec& spec, std::string* error) {
  auto d = std::make_unique<SdlDriver>();
  if (!d->Start(spec, error)) return nullptr;
  return d;
}

}  // namespace pm::backend

#endif  // PM_HAVE_SDL
