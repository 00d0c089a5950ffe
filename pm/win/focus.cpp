// Activation and focus. The order of the notices follows the platform: the window losing the
// focus hears WM_FOCUSCHANGE first, then its top-level window is deactivated and it gets
// WM_SETFOCUS(FALSE); then the window gaining the focus hears WM_FOCUSCHANGE, its top-level
// window is activated (and brought to the top) and it gets WM_SETFOCUS(TRUE). Frames inside
// another window (documents in a main window's client) take part too: the ones the focus leaves
// are deactivated after the top-level window, innermost first, and the ones it enters are
// activated after it, outermost first.
#include <algorithm>
#include <vector>

#include "core/error.h"
#include "paint.h"

using namespace pm::win;
using pm::core::SetError;

namespace {

bool Alive(HWND h) {
  Lock lk(Sys().lock);
  return h && Find(h);
}

void BringToTop(Window* top) {
  auto& c = top->parent->children;
  if (c.empty() || c.front() == top) return;
  c.erase(std::find(c.begin(), c.end(), top));
  c.insert(c.begin(), top);
  GeometryChanged();
  InvalidateScreen(top, pm::gpi::Region(ClipRect(top)), true);
}

// The frames inside other windows that hold w, innermost first.
std::vector<HWND> InnerFrames(Window* w) {
  std::vector<HWND> out;
  for (; w && w->parent && !IsRoot(w->parent); w = w->parent)
    if (w->cls && (w->cls->style & CS_FRAME)) out.push_back(w->hwnd);
  return out;
}

bool Holds(const std::vector<HWND>& v, HWND h) { return std::find(v.begin(), v.end(), h) != v.end(); }

BOOL ChangeFocus(HWND hwndNew, ULONG fl) {
  HWND old, topOld, topNew = 0;
  std::vector<HWND> framesOld, framesNew;
  {
    Lock lk(Sys().lock);
    System& s = Sys();
    Window* nw = nullptr;
    if (hwndNew && hwndNew != HWND_DESKTOP) {
      nw = FindChecked(hwndNew);
      if (!nw) return FALSE;
      if (!OnScreen(nw) || IsRoot(nw)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
      }
      Window* t = TopLevel(nw);
      topNew = t ? t->hwnd : 0;
      framesNew = InnerFrames(nw);
    } else {
      hwndNew = 0;
    }
    old = s.focus && Find(s.focus) ? s.focus : 0;
    topOld = s.active && Find(s.active) ? s.active : 0;
    if (old == hwndNew && topOld == topNew) return TRUE;
    if (Window* to = topOld ? Find(topOld) : nullptr; to && old) to->focusSave = old;
    if (old) framesOld = InnerFrames(Find(old));
    for (HWND h : framesOld)
      if (!Holds(framesNew, h)) Find(h)->focusSave = old;
    s.focus = hwndNew;
    if (!(fl & FC_NOSETACTIVE) || !topOld) s.active = topNew;
    if (topNew != topOld && topNew && !(fl & FC_NOBRINGTOTOP)) BringToTop(Find(topNew));
  }
  const bool activation = topOld != topNew;
  if (old) WinSendMsg(old, WM_FOCUSCHANGE, MPFROMHWND(hwndNew), MPFROM2SHORT(FALSE, fl));
  if (!(fl & FC_NOLOSEACTIVE))
    for (HWND h : framesOld)
      if (!Holds(framesNew, h) && Alive(h)) WinSendMsg(h, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(h));
  if (activation && Alive(topOld) && !(fl & FC_NOLOSEACTIVE))
    WinSendMsg(topOld, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(topOld));
  if (Alive(old) && !(fl & FC_NOLOSEFOCUS)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMSHORT(FALSE));
  if (hwndNew && Alive(hwndNew)) WinSendMsg(hwndNew, WM_FOCUSCHANGE, MPFROMHWND(old), MPFROM2SHORT(TRUE, fl));
  if (activation && Alive(topNew) && !(fl & FC_NOSETACTIVE))
    WinSendMsg(topNew, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(topNew));
  if (!(fl & FC_NOSETACTIVE))
    for (auto it = framesNew.rbegin(); it != framesNew.rend(); ++it)
      if (!Holds(framesOld, *it) && Alive(*it)) WinSendMsg(*it, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(*it));
  if (hwndNew && Alive(hwndNew) && !(fl & FC_NOSETFOCUS))
    WinSendMsg(hwndNew, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  FlushSyncPaint();
  return TRUE;
}

}  // namespace

PM_EXTERN_C BOOL APIENTRY WinSetFocus(HWND, HWND hwndFocus) { return ChangeFocus(hwndFocus, 0); }

PM_EXTERN_C BOOL APIENTRY WinFocusChange(HWND, HWND hwndFocus, ULONG flFocusChange) {
  return ChangeFocus(hwndFocus, flFocusChange);
}

PM_EXTERN_C HWND APIENTRY WinQueryFocus(HWND) {
  Lock lk(Sys().lock);
  return Sys().focus && Find(Sys().focus) ? Sys().focus : 0;
}

PM_EXTERN_C BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  HWND target;
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w) return FALSE;
    if (IsRoot(w)) {
      target = 0;
    } else {
      Window* top = TopLevel(w);
      if (!top) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
      }
      // A frame inside another window is activated itself; anything else through its top-level window.
      Window* act = w != top && w->cls && (w->cls->style & CS_FRAME) ? w : top;
      // The focus goes back where it was when the window was last active.
      Window* f = Sys().focus ? Find(Sys().focus) : nullptr;
      Window* saved = act->focusSave ? Find(act->focusSave) : nullptr;
      if (f && IsDescendant(f, act)) target = f->hwnd;
      else if (saved && IsDescendant(saved, act) && IsVisible(saved)) target = saved->hwnd;
      else target = act->hwnd;
    }
  }
  return ChangeFocus(target, 0);
}

PM_EXTERN_C HWND APIENTRY WinQueryActiveWindow(HWND) {
  Lock lk(Sys().lock);
  return Sys().active && Find(Sys().active) ? Sys().active : 0;
}
