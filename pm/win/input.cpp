// Mouse and keyboard input: routing raw events to windows, hit testing, capture, double clicks,
// motion start/end and clicks, WM_CHAR with its KC_ flags, key state and the pointer.
#include <algorithm>
#include <cstdlib>

#include "backend/screen.h"
#include "pm/pmbitmap.h"
#include "core/clock.h"
#include "core/error.h"
#include "input.h"
#include "paint.h"

namespace pm::win {

// Turns raw mouse and keyboard events into window messages and manages the pointer's image.
// Injected events join one shared list and wake every queue; a queue looking for input first
// searches its own messages, then routes the event at the head of the list if its target belongs
// to it, or else wakes the owner. Physical key state changes on injection, while the state
// programs see with their messages changes on routing. Shared state is guarded by the system lock,
// which is released while a window answers a hit test.
Window* ChildAtPoint(Window* w, POINTL pt, bool deep, Window* below);

namespace {

// Bit 0x80 of a key's byte means held down; bit 0x01 is the toggle of the lock keys.
bool Down(uint8_t k) { return k & 0x80; }

// Input to a window inside a disabled one is refused, as when a modal dialog disabled its owner.
bool DisabledInTree(const Window* w) {
  for (; w && !IsRoot(w); w = w->parent)
    if (w->style & WS_DISABLED) return true;
  return false;
}

// Reads the state as routed so far, so the flags fit the event being translated even if the user
// has since let go.
USHORT ShiftFlags(const InputState& in) {
  USHORT fs = 0;
  if (Down(in.keys[VK_SHIFT])) fs |= KC_SHIFT;
  if (Down(in.keys[VK_CTRL])) fs |= KC_CTRL;
  if (Down(in.keys[VK_ALT])) fs |= KC_ALT;
  return fs;
}

// The window a mouse event at desktop point pt goes to: the capture, else the deepest visible
// window under it, searching beneath `below` when the one above was transparent.
Window* MouseTarget(POINTL pt, Window* below) {
  System& s = Sys();
  if (s.capture && !below) {
    if (Window* c = Find(s.capture)) return c;
    // The capturing window no longer exists, so the capture is dropped and the normal search goes
    // on.
    s.capture = 0;
  }
  if (!below) {
    Window* w = ChildAtPoint(&s.desktop, pt, true, nullptr);
    return w ? w : &s.desktop;
  }
  // Next window under the point beneath `below`: its lower siblings, then its parent.
  Window* parent = below->parent;
  if (!parent) return nullptr;
  // ChildAtPoint expects the point relative to the window it searches, here the parent.
  POINTL o = ScreenOrigin(parent);
  Window* w = ChildAtPoint(parent, POINTL{pt.x - o.x, pt.y - o.y}, true, below);
  return w ? w : parent;
}

void PushInput(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const RawInput& e) {
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  // Time and position are those of the raw event, not of the moment it is routed.
  m.time = e.time;
  m.ptl = e.pt;
  q->input.push_back(m);
  Wake(q);
}

// Turns a routed mouse event into its messages on the target's queue (lock held).
void GenerateMouse(Window* target, const RawInput& e, SHORT ht) {
  System& s = Sys();
  InputState& in = s.input;
  Queue* q = target->queue;
  POINTL o = ScreenOrigin(target);
  MPARAM mp1 = MPFROM2SHORT(SHORT(e.pt.x - o.x), SHORT(e.pt.y - o.y));
  MPARAM mp2 = MPFROM2SHORT(USHORT(ht), ShiftFlags(in));
  const HWND h = target->hwnd;
  // Buttons are numbered from 1, so entry 0 of these tables is only a filler.
  static const ULONG kDown[4] = {0, WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
  static const ULONG kUp[4] = {0, WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
  static const ULONG kDbl[4] = {0, WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
  static const ULONG kStart[4] = {0, WM_BUTTON1MOTIONSTART, WM_BUTTON2MOTIONSTART, WM_BUTTON3MOTIONSTART};
  static const ULONG kEnd[4] = {0, WM_BUTTON1MOTIONEND, WM_BUTTON2MOTIONEND, WM_BUTTON3MOTIONEND};
  static const ULONG kClick[4] = {0, WM_BUTTON1CLICK, WM_BUTTON2CLICK, WM_BUTTON3CLICK};
  // A discarded event still updates the button state below; only its messages are left out.
  bool discard = ht == HT_DISCARD || ht == HT_ERROR;
  switch (e.type) {
    case RawInput::Move: {
      if (!q || discard) break;
      PushInput(q, h, WM_MOUSEMOVE, mp1, mp2, e);
      for (int b = 1; b <= 3; ++b) {
        auto& st = in.buttons[b];
        // Motion starts once per press, when the pointer is far enough from the press point in
        // either direction. The flag also makes the release a motion end instead of a click.
        if (Down(in.keys[b]) && !st.motion &&
            (std::abs(e.pt.x - st.downPt.x) >= SysValue(SV_CXMOTIONSTART) ||
             std::abs(e.pt.y - st.downPt.y) >= SysValue(SV_CYMOTIONSTART))) {
          st.motion = true;
          PushInput(q, h, kStart[b], mp1, mp2, e);
        }
      }
      break;
    }
    case RawInput::ButtonDown: {
      int b = e.button;
      auto& st = in.buttons[b];
      in.keys[b] |= 0x80;
      // A double click needs the same window, little time and little distance since the last
      // press. With a limit of 500 ms, presses at 0, 200 and 400 ms give down, double click, down.
      bool dbl = st.dblArmed && st.downWindow == h && e.time - st.downTime <= uint32_t(SysValue(SV_DBLCLKTIME)) &&
                 std::abs(e.pt.x - st.downPt.x) <= SysValue(SV_CXDBLCLK) &&
                 std::abs(e.pt.y - st.downPt.y) <= SysValue(SV_CYDBLCLK);
      st.dblArmed = !dbl;  // a third press starts over
      st.downWindow = h;
      st.downTime = e.time;
      st.downPt = e.pt;
      st.motion = false;
      if (!q || discard) break;
      PushInput(q, h, dbl ? kDbl[b] : kDown[b], mp1, mp2, e);
      break;
    }
    case RawInput::ButtonUp: {
      int b = e.button;
      auto& st = in.buttons[b];
      in.keys[b] &= uint8_t(~0x80);
      if (!q || discard) break;
      PushInput(q, h, kUp[b], mp1, mp2, e);
      PushInput(q, h, st.motion ? kEnd[b] : kClick[b], mp1, mp2, e);
      st.motion = false;
      break;
    }
    default: break;
  }
}

void GenerateKey(Window* target, const RawInput& e) {
  InputState& in = Sys().input;
  uint8_t& k = in.keys[e.vk & 0xff];
  USHORT fs = KC_SCANCODE;
  if (e.vk) fs |= KC_VIRTUALKEY;
  if (e.ch) fs |= KC_CHAR;
  if (e.type == RawInput::KeyDown) {
    if (e.vk) {
      // A key already down is repeating. Lock keys toggle only on the first press, or holding one
      // would keep flipping it.
      if (Down(k)) fs |= KC_PREVDOWN;
      else if (e.vk == VK_CAPSLOCK || e.vk == VK_NUMLOCK || e.vk == VK_SCRLLOCK) k ^= 0x01;
      k |= 0x80;
    }
  } else {
    fs |= KC_KEYUP | KC_PREVDOWN;
    if (e.vk) k &= uint8_t(~0x80);
  }
  // Taken after the update, so pressing Shift already carries KC_SHIFT and releasing it no longer
  // does.
  fs |= ShiftFlags(in);
  // The key state has been updated by now, even if no window can receive the message.
  if (!target || !target->queue) return;
  PushInput(target->queue, target->hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, e.scan), MPFROM2SHORT(e.ch, e.vk), e);
}

// Routes the raw event at the head of the system queue when it belongs to q (lock held on entry
// and exit; released while a window answers WM_HITTEST). Returns true if it made progress.
bool RouteHead(Lock& lk, Queue* q) {
  System& s = Sys();
  if (s.input.raw.empty()) return false;
  RawInput e = s.input.raw.front();
  if (e.type == RawInput::KeyDown || e.type == RawInput::KeyUp) {
    // Keys go to the focus window, or to the active one when there is no focus.
    Window* t = s.focus ? Find(s.focus) : nullptr;
    if (!t && s.active) t = Find(s.active);
    if (t && t->queue && t->queue != q) {
      // The event stays at the head, so later events wait until its owner has taken it and the
      // order is kept.
      Wake(t->queue);
      return false;
    }
    s.input.raw.pop_front();
    GenerateKey(t, e);
    return true;
  }
  Window* t = MouseTarget(e.pt, nullptr);
  if (t && t->queue && t->queue != q) {
    Wake(t->queue);
    return false;
  }
  // Removed before the lock is released below; otherwise another thread could route the same event
  // again.
  s.input.raw.pop_front();
  // A window with the capture gets the event without a hit test or a check for being disabled.
  bool captured = s.capture && t && t->hwnd == s.capture;
  SHORT ht = HT_NORMAL;
  while (t && !captured && t != &s.desktop) {
    if (DisabledInTree(t)) {
      // GenerateMouse sends nothing for this code but still records the button.
      ht = HT_ERROR;
      break;
    }
    if (!(t->cls->style & CS_HITTEST)) break;
    if (t->queue != CurrentQueue()) break;  // another thread's window: no hit-test message
    HWND h = t->hwnd;
    POINTL o = ScreenOrigin(t);
    lk.unlock();
    ht = SHORT(LONGFROMMR(WinSendMsg(h, WM_HITTEST, MPFROM2SHORT(SHORT(e.pt.x - o.x), SHORT(e.pt.y - o.y)), nullptr)));
    lk.lock();
    // The window may have been destroyed while the lock was released, so it is looked up again by
    // handle.
    t = Find(h);
    if (ht != HT_TRANSPARENT || !t) break;
    // A transparent window passes the event to the one beneath it, which is then tested in the
    // same way.
    t = MouseTarget(e.pt, t);
    ht = HT_NORMAL;
  }
  // The event is gone with its window, but the list has moved on, so this counts as progress.
  if (!t) return true;
  GenerateMouse(t, e, ht);
  return true;
}

}  // namespace

// Covers only messages already routed to q; raw events still waiting in the shared list do not
// count.
bool InputPendingFor(Queue* q) { return !q->input.empty(); }

bool TakeInput(Lock& lk, Queue* q, const MsgFilter& f, bool remove, QMSG* out) {
  for (;;) {
    for (auto it = q->input.begin(); it != q->input.end(); ++it) {
      // Messages outside the filter stay in place for a later call.
      if (!f.Matches(*it)) continue;
      *out = *it;
      if (remove) q->input.erase(it);
      return true;
    }
    // Each round routes one raw event and searches again, since that event may have gone to
    // another window or not match the filter.
    if (!RouteHead(lk, q)) return false;
    if (!q->sent.empty()) return false;  // answer sends first; the routed input waits in q->input
  }
}

void InjectMouseMove(LONG x, LONG y) {
  Lock lk(Sys().lock);
  EnsureReady(lk);
  InputState& in = Sys().input;
  in.pointer = POINTL{x, y};
  uint32_t now = core::ClockMs();
  // Moves queued behind one another fold into the last, as the platform's system queue does.
  if (!in.raw.empty() && in.raw.back().type == RawInput::Move) {
    // Only the last entry can absorb a move, so a button press between two moves keeps its place:
    // move, move, down, move becomes move, down, move.
    in.raw.back().pt = POINTL{x, y};
    in.raw.back().time = now;
  } else {
    in.raw.push_back(RawInput{RawInput::Move, POINTL{x, y}, 0, 0, 0, 0, now});
  }
  // The target is not known until routing, so every queue has to look.
  for (Queue* q : Sys().allQueues) Wake(q);
}

void InjectMouseButton(int button, bool down) {
  if (button < 1 || button > 3) return;
  Lock lk(Sys().lock);
  EnsureReady(lk);
  InputState& in = Sys().input;
  if (down) in.physKeys[button] |= 0x80;
  else in.physKeys[button] &= uint8_t(~0x80);
  // The position is fixed now, so later moves do not shift the press.
  in.raw.push_back(RawInput{down ? RawInput::ButtonDown : RawInput::ButtonUp, in.pointer, button, 0, 0, 0,
                            core::ClockMs()});
  for (Queue* q : Sys().allQueues) Wake(q);
}

void InjectKey(bool down, USHORT vk, USHORT ch, UCHAR scan) {
  Lock lk(Sys().lock);
  EnsureReady(lk);
  InputState& in = Sys().input;
  // A key without a virtual key code has no state to record and is passed on for its character
  // alone.
  if (vk) {
    if (down) in.physKeys[vk & 0xff] |= 0x80;
    else in.physKeys[vk & 0xff] &= uint8_t(~0x80);
  }
  in.raw.push_back(RawInput{down ? RawInput::KeyDown : RawInput::KeyUp, in.pointer, 0, vk, ch, scan, core::ClockMs()});
  for (Queue* q : Sys().allQueues) Wake(q);
}

// ---- Pointers -----------------------------------------------------------------------------------

namespace {
core::HandleTable<PointerImage>& Pointers() {
  static core::HandleTable<PointerImage> t(core::Kind::Pointer);
  return t;
}
// Indexed directly by the system pointer number, 1 to 22; entry 0 stays unused.
HPOINTER systemPointers[23] = {};
}  // namespace

HPOINTER RegisterPointer(std::unique_ptr<PointerImage> image) {
  Lock lk(Sys().lock);
  return Pointers().Add(std::move(image));
}

const PointerImage* FindPointer(HPOINTER hptr) {
  // The lock covers only the lookup, so the caller must keep the pointer from being destroyed
  // while it uses the image.
  Lock lk(Sys().lock);
  return Pointers().Get(hptr);
}

bool SetPointerBitmaps(HPOINTER hptr, HBITMAP hbmPointer, HBITMAP hbmColor) {
  Lock lk(Sys().lock);
  PointerImage* p = Pointers().Get(hptr);
  // Bitmaps can be attached only once. From then on they belong to the pointer, and
  // WinDestroyPointer deletes them.
  if (!p || p->hbmPointer) return false;
  p->hbmPointer = hbmPointer;
  p->hbmColor = hbmColor;
  return true;
}

}  // namespace pm::win

using namespace pm::win;
using pm::core::SetError;

PM_EXTERN_C BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  Lock lk(Sys().lock);
  // A null handle releases the capture; the root windows cannot take it.
  if (hwnd) {
    Window* w = FindChecked(hwnd);
    if (!w || IsRoot(w)) return FALSE;
  }
  Sys().capture = hwnd;
  return TRUE;
}

PM_EXTERN_C HWND APIENTRY WinQueryCapture(HWND) {
  Lock lk(Sys().lock);
  // A capture left by a destroyed window is reported as none.
  return Sys().capture && Find(Sys().capture) ? Sys().capture : 0;
}

PM_EXTERN_C BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptl) {
  if (!pptl) return FALSE;
  Lock lk(Sys().lock);
  *pptl = Sys().input.pointer;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetPointerPos(HWND, LONG x, LONG y) {
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Uses the same path as real movement, so windows get their mouse messages. On a screen 640
  // wide, an x of 700 becomes 639.
  InjectMouseMove(std::clamp<LONG>(x, 0, cx - 1), std::clamp<LONG>(y, 0, cy - 1));
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY WinGetKeyState(HWND, LONG vkey) {
  if (vkey < 0 || vkey > 255) return 0;
  Lock lk(Sys().lock);
  // Follows the routed events, unlike WinGetPhysKeyState, which follows injection and can run
  // ahead of the messages.
  uint8_t k = Sys().input.keys[vkey];
  return (k & 0x80 ? 0x8000 : 0) | (k & 0x01);
}

PM_EXTERN_C LONG APIENTRY WinGetPhysKeyState(HWND, LONG sc) {
  if (sc < 0 || sc > 255) return 0;
  Lock lk(Sys().lock);
  uint8_t k = Sys().input.physKeys[sc];
  return (k & 0x80 ? 0x8000 : 0) | (k & 0x01);
}

PM_EXTERN_C HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  if (iptr < 1 || iptr > 22) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  Lock lk(Sys().lock);
  // Each system pointer is drawn on first request; later calls return the same handle.
  if (!systemPointers[iptr]) {
    auto img = std::make_unique<PointerImage>();
    DrawSystemPointer(ULONG(iptr), *img);
    systemPointers[iptr] = Pointers().Add(std::move(img));
  }
  return systemPointers[iptr];
}

PM_EXTERN_C BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptrNew) {
  {
    Lock lk(Sys().lock);
    if (hptrNew && !Pointers().Get(hptrNew)) {
      SetError(PMERR_INVALID_HPTR);
      return FALSE;
    }
    if (Sys().pointer == hptrNew) return TRUE;
    Sys().pointer = hptrNew;
  }
  // The screen is told only after the lock is released, and not at all if the pointer is
  // unchanged.
  pm::backend::Screen().SetPointerShape(hptrNew);
  return TRUE;
}

PM_EXTERN_C HPOINTER APIENTRY WinQueryPointer(HWND) {
  Lock lk(Sys().lock);
  return Sys().pointer;
}

PM_EXTERN_C BOOL APIENTRY WinShowPointer(HWND, BOOL fShow) {
  bool was, now;
  {
    Lock lk(Sys().lock);
    was = Sys().pointerLevel == 0;
    Sys().pointerLevel += fShow ? -1 : 1;
    // Level 0 means visible, and surplus shows are not saved up. Hide, hide, show, show gives 1,
    // 2, 1, 0, and the screen is called only for the first and last.
    if (Sys().pointerLevel < 0) Sys().pointerLevel = 0;
    now = Sys().pointerLevel == 0;
  }
  if (was != now) pm::backend::Screen().ShowPointer(now);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  HBITMAP bitmaps[2];
  {
    Lock lk(Sys().lock);
    PointerImage* p = Pointers().Get(hptr);
    // System pointers are shared through the table above, so a program may not destroy them.
    if (!p || p->systemId) {
      SetError(PMERR_INVALID_HPTR);
      return FALSE;
    }
    // Copied out first, because the image is removed before its bitmaps are deleted.
    bitmaps[0] = p->hbmPointer, bitmaps[1] = p->hbmColor;
    if (Sys().pointer == hptr) Sys().pointer = 0;
    Pointers().Remove(hptr);
  }
  // The GPI lock comes before the system lock: the bitmaps go after it is released.
  for (HBITMAP hbm : bitmaps)
    if (hbm) GpiDeleteBitmap(hbm);
  return TRUE;
}
