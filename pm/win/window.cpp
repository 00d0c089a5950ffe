// Classes, window creation and destruction, window words, the window tree and window text.
#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "ipc/hooks.h"
#include "paint.h"

namespace pm::win {
namespace {

// Keeps the window tree and the calls that create, destroy, query and rearrange windows. Records
// live in a handle table and are linked by parent and child pointers, all under the system lock,
// which is released before messages are sent and followed by a fresh lookup of the handle.
// Destruction runs in stages: focus and capture move away, the window is hidden, WM_DESTROY goes
// down the tree, and then the records are freed. Window text travels as parameter messages, so a
// window procedure can answer for itself, with a default handler that stores the text in the
// record.
std::string ClassKey(PCSZ name) {
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  if (v < 0x10000 || (v >> 16) == 0xffff) return "#" + std::to_string(v & 0xffff);
  return std::string(name);
}

// Declared byte k of the window words lives in byte k % 4 of slot k / 4.
uint8_t* WordByte(Window* w, ULONG k) { return reinterpret_cast<uint8_t*>(&w->words[k / 4]) + (k % 4); }

// Sets the error itself, so callers just return. With 10 declared bytes, a 4-byte access fits at
// index 6 but not at 7.
bool WordsFit(const Window* w, LONG index, ULONG n) {
  if (index < 0 || ULONG(index) + n > w->cbWords) {
    core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  return true;
}

// Builds the value with the lowest byte first, one byte at a time, because an access may cross
// slots: 4 bytes at index 2 take the last two declared bytes of slot 0 and the first two of slot
// 1.
uint64_t ReadWordBytes(Window* w, ULONG k, ULONG n) {
  uint64_t v = 0;
  for (ULONG i = 0; i < n; ++i) v |= uint64_t(*WordByte(w, k + i)) << (8 * i);
  return v;
}

void WriteWordBytes(Window* w, ULONG k, ULONG n, uint64_t v) {
  for (ULONG i = 0; i < n; ++i) *WordByte(w, k + i) = uint8_t(v >> (8 * i));
}

// The front of the list is the top of the Z-order, so "behind" means the next position after that
// sibling. A handle that isn't a child of this parent puts the window on top.
void InsertChild(Window* parent, Window* w, HWND behind) {
  auto& c = parent->children;
  if (behind == HWND_BOTTOM) {
    c.push_back(w);
    return;
  }
  if (behind != HWND_TOP) {
    Window* b = Find(behind);
    auto it = std::find(c.begin(), c.end(), b);
    if (b && it != c.end()) {
      c.insert(it + 1, w);
      return;
    }
  }
  c.insert(c.begin(), w);
}

void ParsePresParams(Window* w, const PRESPARAMS* pp) {
  if (!pp) return;
  const BYTE* p = reinterpret_cast<const BYTE*>(pp->aparam);
  ULONG left = pp->cb;
  // Each entry is an 8-byte header, id and length, followed by its data without padding, so 5
  // bytes of data take 13 in all. The next header may then be unaligned, which is why the fields
  // are copied out with memcpy.
  while (left >= 8) {
    ULONG id, cb;
    std::memcpy(&id, p, 4);
    std::memcpy(&cb, p + 4, 4);
    // An entry that claims more data than remains ends the parsing; the entries before it are
    // kept. The subtraction can't wrap because left is at least 8 here.
    if (cb > left - 8) break;
    w->presParams.push_back(PresParam{id, std::vector<BYTE>(p + 8, p + 8 + cb)});
    ULONG step = 8 + cb;
    p += step;
    left -= step;
  }
}

void SendDestroy(HWND hwnd);
BOOL DestroyLocal(HWND hwnd);

// Frees a window record and its remaining children (lock held).
void FreeSubtree(Window* w) {
  System& s = Sys();
  // Iterates over a copy, because each recursive call erases the child from w->children.
  for (Window* c : std::vector<Window*>(w->children)) FreeSubtree(c);
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
  RemoveWindowFromQueue(w);
  if (s.focus == w->hwnd) s.focus = 0;
  if (s.active == w->hwnd) s.active = 0;
  if (s.capture == w->hwnd) s.capture = 0;
  // Must come last: the steps above still use the record and its handle.
  s.windows.Remove(w->hwnd);
}

// The WM_DESTROY cascade: the parent first, then each child on its own thread.
void SendDestroy(HWND hwnd) {
  // Sent without the lock, since the window procedure may call back into these functions. It may
  // also destroy things, hence the new lookup below.
  WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
  std::vector<std::pair<HWND, bool>> kids;
  {
    Lock lk(Sys().lock);
    Window* w = Find(hwnd);
    if (!w) return;
    for (Window* c : w->children) {
      // Marked before any child hears of it, so a WinDestroyWindow on a child from a handler
      // returns FALSE instead of starting a second cascade.
      c->destroying = true;
      c->destroyStarted = true;
      kids.emplace_back(c->hwnd, c->queue == CurrentQueue());
    }
  }
  for (const auto& [child, local] : kids) {
    const HWND target = child;
    // A child of this thread gets only the message here; its record goes later with the ancestor's
    // FreeSubtree. A child of another thread runs the full DestroyLocal on its owner, so it is
    // usually gone by then.
    if (local) SendDestroy(target);
    else RunOnOwner(target, [target] { DestroyLocal(target); });
  }
}

// Moves focus, activation and capture out of a window about to vanish (lock NOT held).
void LeaveWindow(HWND hwnd) {
  HWND newFocus = 0;
  bool moveFocus = false, activateNext = false;
  {
    Lock lk(Sys().lock);
    System& s = Sys();
    Window* w = Find(hwnd);
    if (!w) return;
    // Capture is dropped if any window in the subtree holds it, not just the window itself.
    if (Window* cap = Find(s.capture); cap && s.capture && IsDescendant(cap, w)) s.capture = 0;
    Window* f = s.focus ? Find(s.focus) : nullptr;
    if (f && IsDescendant(f, w)) {
      moveFocus = true;
      // A child window hands the focus to its parent. A window directly under a root has no such
      // parent, so the topmost other window that is visible, enabled and not being destroyed is
      // activated instead.
      if (w->parent && !IsRoot(w->parent)) newFocus = w->parent->hwnd;
      else activateNext = true;
    }
    if (activateNext) {
      newFocus = 0;
      for (Window* c : s.desktop.children)
        if (c != w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->destroying) {
          newFocus = c->hwnd;
          break;
        }
    }
  }
  if (!moveFocus) return;
  // Called after the lock is released, because both functions are entry points that may send
  // messages. With no candidate, the focus is set to 0.
  if (activateNext && newFocus) WinSetActiveWindow(HWND_DESKTOP, newFocus);
  else WinSetFocus(HWND_DESKTOP, newFocus);
}

BOOL DestroyLocal(HWND hwnd) {
  // Comes first, while the window is still in the tree and its parent can be found.
  LeaveWindow(hwnd);
  {
    Lock lk(Sys().lock);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->destroying = true;
    w->destroyStarted = true;
    if (IsVisible(w) && OnScreen(w)) {
      // The area must be taken before WS_VISIBLE is cleared, while the window still counts as
      // visible; the parent then repaints what was uncovered.
      gpi::Region exposed(ClipRect(w));
      w->style &= ~WS_VISIBLE;
      GeometryChanged();
      InvalidateScreen(w->parent, exposed, true);
    }
  }
  SendDestroy(hwnd);
  {
    Lock lk(Sys().lock);
    // Looked up again because handlers ran without the lock and the old pointer may be stale.
    if (Window* w = Find(hwnd)) FreeSubtree(w);
  }
  ipc::WindowDestroyed(hwnd);
  FlushSyncPaint();
  return TRUE;
}

}  // namespace

// Destroys one window at a time and searches again, since each destruction can remove more
// records. It picks windows whose parent belongs to another queue or to none, so children of the
// same queue go with their parent. Windows already being destroyed are skipped, which lets the
// loop end.
void DestroyQueueWindows(Queue* q) {
  for (;;) {
    HWND victim = 0;
    {
      Lock lk(Sys().lock);
      Sys().windows.ForEach([&](const Window& w) {
        if (!victim && w.queue == q && !w.destroyStarted && (!w.parent || w.parent->queue != q)) victim = w.hwnd;
      });
    }
    if (!victim) return;
    WinDestroyWindow(victim);
  }
}

}  // namespace pm::win

using namespace pm::win;
namespace gpi = pm::gpi;
using pm::core::SetError;

// ---- Classes ------------------------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (!pszClassName) {
    SetError(PMERR_INVALID_STRING_PARM);
    return FALSE;
  }
  System& s = Sys();
  Lock lk(s.lock);
  std::string key = ClassKey(pszClassName);
  auto& slot = s.classes[key];
  // An existing record is reused, not replaced, because windows hold pointers to it. They copied
  // the procedure and the word size when created, so those don't change for them.
  if (!slot) slot = std::make_unique<WindowClass>();
  // Registering again replaces the class for windows created from now on.
  slot->name = key;
  slot->proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
  slot->style = flStyle;
  slot->cbData = cbWindowData;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pClassInfo) {
  if (!pszClassName || !pClassInfo) return FALSE;
  Lock lk(Sys().lock);
  auto it = Sys().classes.find(ClassKey(pszClassName));
  if (it == Sys().classes.end()) {
    SetError(PMERR_INVALID_STRING_PARM);
    return FALSE;
  }
  pClassInfo->flClassStyle = it->second->style;
  pClassInfo->pfnWindowProc = it->second->proc;
  pClassInfo->cbWindowData = it->second->cbData;
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w || cchMax <= 0 || !pch) return 0;
  const std::string& n = w->cls->name;
  // Leaves room for the terminator: with cchMax 5, an 8-letter name returns 4 letters and the
  // length 4. A class registered by number comes back as "#" and the number.
  LONG len = std::min<LONG>(LONG(n.size()), cchMax - 1);
  std::memcpy(pch, n.data(), size_t(len));
  pch[len] = 0;
  return len;
}

// ---- Creation and destruction -------------------------------------------------------------------

PM_EXTERN_C HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                                          LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                                          PVOID pCtlData, PVOID pPresParams) {
  // The record is filled and linked under the lock first, so that it can be found by its handle
  // when WM_CREATE arrives. WM_SIZE and the first invalidation follow only if the window survives
  // that message.
  System& s = Sys();
  HWND hwnd;
  Window* w;
  {
    Lock lk(s.lock);
    EnsureReady(lk);
    Window* parent = FindChecked(hwndParent ? hwndParent : HWND_DESKTOP);
    if (!parent) return 0;
    if (!pszClass) {
      SetError(PMERR_INVALID_STRING_PARM);
      return 0;
    }
    auto it = s.classes.find(ClassKey(pszClass));
    if (it == s.classes.end()) {
      SetError(PMERR_INVALID_STRING_PARM);
      return 0;
    }
    // A window belongs to the thread that creates it, so that thread needs a message queue first.
    Queue* q = CurrentQueue();
    if (!q) {
      SetError(PMERR_NO_MSG_QUEUE);
      return 0;
    }
    auto rec = std::make_unique<Window>();
    w = rec.get();
    WindowClass* cls = it->second.get();
    w->cls = cls;
    w->proc = cls->proc;
    // Only these class style bits pass into the window's style; the rest stay with the class.
    w->style = flStyle | (cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT));
    w->id = USHORT(id);
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    w->cbWords = cls->cbData;
    // Rounded up to whole slots: 10 declared bytes give 3 slots, all zero at first.
    w->words.assign((cls->cbData + 3) / 4, 0);
    w->queue = q;
    w->hab = q->hab;
    if (pszName) w->text = pszName;
    Window* owner = hwndOwner ? Find(hwndOwner) : nullptr;
    // The desktop and the object root don't count as owners; the window is then stored as having
    // none.
    w->owner = owner && !IsRoot(owner) ? hwndOwner : 0;
    ParsePresParams(w, static_cast<const PRESPARAMS*>(pPresParams));
    hwnd = s.windows.Add(std::move(rec));
    if (!hwnd) {
      SetError(PMERR_HEAP_OUT_OF_MEMORY);
      return 0;
    }
    w->hwnd = hwnd;
    w->parent = parent;
    InsertChild(parent, w, hwndInsertBehind);
    GeometryChanged();
  }
  CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, hwndOwner, cy, cx, y, x, flStyle,
                  const_cast<PSZ>(pszName), const_cast<PSZ>(pszClass), hwndParent};
  // A nonzero answer to WM_CREATE refuses the creation: the window is destroyed again and the
  // caller gets 0.
  if (WinSendMsg(hwnd, WM_CREATE, pCtlData, &cs)) {
    WinDestroyWindow(hwnd);
    return 0;
  }
  // The procedure may have destroyed its own window during WM_CREATE and still returned 0.
  if (!WinIsWindow(0, hwnd)) return 0;
  if (cx > 0 || cy > 0) WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)));
  {
    Lock lk(s.lock);
    w = Find(hwnd);
    if (w && IsVisible(w)) InvalidateScreen(w, gpi::Region(ClipRect(w)), true);
  }
  FlushSyncPaint();
  return hwnd;
}

PM_EXTERN_C BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    // destroyStarted makes destruction happen once: a second call, even from within the WM_DESTROY
    // cascade, returns FALSE.
    if (!w || IsRoot(w) || w->destroyStarted) return FALSE;
    if (w->queue && w->queue != CurrentQueue()) {
      // Another thread's window goes on its own thread, which answers while it waits in a send.
      lk.unlock();
      BOOL ok = FALSE;
      // The flag isn't set yet, because the call is repeated in full on the owning thread and
      // would otherwise refuse itself. The lock is released first since that thread needs it.
      RunOnOwner(hwnd, [&] { ok = WinDestroyWindow(hwnd); });
      return ok;
    }
    w->destroyStarted = true;
  }
  return DestroyLocal(hwnd);
}

PM_EXTERN_C BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  Lock lk(Sys().lock);
  return Find(hwnd) != nullptr;
}

// Returns the former procedure so that the new one can pass messages on to it.
PM_EXTERN_C PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w || IsRoot(w) || !pfnwp) return nullptr;
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

PM_EXTERN_C HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
PM_EXTERN_C HWND APIENTRY WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

// ---- Window words -------------------------------------------------------------------------------

PM_EXTERN_C ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return 0;
  // The named indexes are handled first; anything else is taken as a byte offset into the window
  // words.
  switch (index) {
    case QWL_STYLE: return w->style;
    case QWL_HMQ: return w->queue ? ULONG(w->queue->hmq) : 0;
    case QWS_ID: return w->id;
    default: break;
  }
  if (!WordsFit(w, index, 4)) return 0;
  return ULONG(ReadWordBytes(w, ULONG(index), 4));
}

PM_EXTERN_C BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return FALSE;
  if (index == QWL_STYLE) {
    w->style = ul;
    // Visibility bits may have changed, so geometry derived from the style is marked as changed;
    // nothing is repainted here.
    GeometryChanged();
    return TRUE;
  }
  if (index == QWS_ID) {
    w->id = USHORT(ul);
    return TRUE;
  }
  if (!WordsFit(w, index, 4)) return FALSE;
  if (index % 4 == 0) w->words[size_t(index) / 4] = ul;  // a whole slot: what was a pointer is gone
  else WriteWordBytes(w, ULONG(index), 4, ul);
  return TRUE;
}

PM_EXTERN_C USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return 0;
  if (index == QWS_ID) return w->id;
  if (!WordsFit(w, index, 2)) return 0;
  return USHORT(ReadWordBytes(w, ULONG(index), 2));
}

PM_EXTERN_C BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  if (!WordsFit(w, index, 2)) return FALSE;
  WriteWordBytes(w, ULONG(index), 2, us);
  return TRUE;
}

PM_EXTERN_C PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  if (index % 4 != 0 || !WordsFit(w, index, 4)) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return nullptr;
  }
  // A slot is 64 bits wide but stands for 4 declared bytes, so a full pointer fits where the class
  // counted only 4: index 4 is slot 1. Other alignments are refused because a pointer can't span
  // two slots.
  return reinterpret_cast<PVOID>(uintptr_t(w->words[size_t(index) / 4]));
}

PM_EXTERN_C BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return FALSE;
  if (index == QWP_PFNWP) {
    if (IsRoot(w) || !p) return FALSE;
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  if (index % 4 != 0 || !WordsFit(w, index, 4)) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  w->words[size_t(index) / 4] = uint64_t(reinterpret_cast<uintptr_t>(p));
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  ULONG v = WinQueryWindowULong(hwnd, index);
  // A value of 0 from the query could also mean a bad handle, so the handle is checked before
  // writing.
  if (!WinIsWindow(0, hwnd)) return FALSE;
  // Only bits in the mask change: 0xF0 with data 0x05 and mask 0x0F becomes 0xF5.
  return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

// ---- The tree -----------------------------------------------------------------------------------

PM_EXTERN_C HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return 0;
  // Captures w by reference; the QW_NEXTTOP and QW_PREVTOP cases rely on this when they point w at
  // the top-level window before calling it.
  auto sibling = [&](long delta) -> HWND {
    if (!w->parent) return 0;
    long i = long(ZIndex(w)) + delta;
    const auto& c = w->parent->children;
    return i >= 0 && i < long(c.size()) ? c[size_t(i)]->hwnd : 0;
  };
  switch (cmd) {
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.front()->hwnd;
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back()->hwnd;
    case QW_OWNER:
    // The owner is kept as a handle and may be gone by now, so it is looked up before it is
    // returned.
    case QW_FRAMEOWNER: return w->owner && Find(w->owner) ? w->owner : 0;
    case QW_PARENT: return w->parent ? w->parent->hwnd : 0;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
      Window* top = TopLevel(w);
      if (!top) return 0;
      w = top;
      return sibling(cmd == QW_NEXTTOP ? 1 : -1);
    }
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}

PM_EXTERN_C HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwndParent);
  if (!w) return 0;
  // Searches direct children only, from the top down, so the topmost wins among equal ids. Just
  // the low 16 bits count: 0x10005 finds id 5.
  for (Window* c : w->children)
    if (c->id == USHORT(id)) return c->hwnd;  // still found while being destroyed
  return 0;
}

PM_EXTERN_C BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  Window* p = Find(hwndParent);
  return w && p && IsDescendant(w, p);
}

PM_EXTERN_C BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w || IsRoot(w)) return FALSE;
  Window* o = hwndNewOwner ? Find(hwndNewOwner) : nullptr;
  if (hwndNewOwner && !o) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  w->owner = o && !IsRoot(o) ? hwndNewOwner : 0;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  Window* p = FindChecked(hwndNewParent ? hwndNewParent : HWND_DESKTOP);
  // A window can't move under itself or one of its descendants, as that would form a loop in the
  // tree.
  if (!w || !p || IsRoot(w) || IsDescendant(p, w)) return FALSE;
  bool wasVisible = IsVisible(w) && OnScreen(w);
  // Taken before relinking, since the clip area depends on the place in the tree. x and y are kept
  // and count from the new parent afterwards.
  gpi::Region old = wasVisible ? gpi::Region(ClipRect(w)) : gpi::Region();
  Window* oldParent = w->parent;
  auto& sib = oldParent->children;
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  w->parent = p;
  p->children.insert(p->children.begin(), w);
  GeometryChanged();
  if (fRedraw) {
    if (wasVisible) InvalidateScreen(oldParent, old, true);
    if (IsVisible(w) && OnScreen(w)) InvalidateScreen(w, gpi::Region(ClipRect(w)), true);
  }
  lk.unlock();
  FlushSyncPaint();
  return TRUE;
}

// ---- Enumeration --------------------------------------------------------------------------------

namespace {
// A snapshot of handles, not pointers, so windows can come and go between calls.
struct Enumeration {
  std::vector<HWND> list;
  size_t next = 0;
};
// Created on first use. The enumeration functions reach it with the system lock held.
pm::core::HandleTable<Enumeration>& Enums() {
  static pm::core::HandleTable<Enumeration> t(pm::core::Kind::Enum);
  return t;
}
}  // namespace

PM_EXTERN_C HENUM APIENTRY WinBeginEnumWindows(HWND hwnd) {
  // The desktop is the session's: other processes' switch-listed windows follow this one's.
  std::vector<HWND> remote = hwnd == HWND_DESKTOP ? pm::ipc::RemoteTopLevelWindows() : std::vector<HWND>();
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return 0;
  auto e = std::make_unique<Enumeration>();
  for (Window* c : w->children) e->list.push_back(c->hwnd);
  e->list.insert(e->list.end(), remote.begin(), remote.end());
  return Enums().Add(std::move(e));
}

PM_EXTERN_C HWND APIENTRY WinGetNextWindow(HENUM henum) {
  Lock lk(Sys().lock);
  Enumeration* e = Enums().Get(henum);
  if (!e) {
    SetError(PMERR_INVALID_HENUM);
    return 0;
  }
  // The position moves past skipped handles too, so none is tried twice. A return of 0 at the end
  // sets no error, unlike a bad enumeration handle.
  while (e->next < e->list.size()) {
    HWND h = e->list[e->next++];
    if (Find(h) || pm::ipc::IsRemoteWindow(h)) return h;  // windows destroyed since the snapshot are skipped
  }
  return 0;
}

PM_EXTERN_C BOOL APIENTRY WinEndEnumWindows(HENUM henum) {
  Lock lk(Sys().lock);
  if (!Enums().Remove(henum)) {
    SetError(PMERR_INVALID_HENUM);
    return FALSE;
  }
  return TRUE;
}

// ---- Text ---------------------------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  if (!WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  // Null is sent as an empty string, so the receiver gets a valid pointer.
  wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
  wp.cchText = ULONG(std::strlen(wp.pszText));
  if (!WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr)) return FALSE;
  pm::ipc::WindowTextChanged(hwnd, wp.pszText);  // switch entries follow the title
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  // Set first so that the buffer holds an empty string if the handle is bad or the window gives no
  // answer.
  pchBuffer[0] = 0;
  if (!WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = ULONG(cchBufferMax);
  wp.pszText = pchBuffer;
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  // The window procedure filled the buffer, so the terminator is forced before strlen reads it.
  pchBuffer[cchBufferMax - 1] = 0;
  return LONG(std::strlen(pchBuffer));
}

PM_EXTERN_C LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  WNDPARAMS wp{};
  wp.fsStatus = WPM_CCHTEXT;
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  // The structure starts at zero, so a window that doesn't fill in the length reports 0.
  return LONG(wp.cchText);
}

namespace pm::win {

// Default handling of the window-parameter messages: the text kept by the system.
MRESULT DefWindowParams(HWND hwnd, ULONG msg, PWNDPARAMS wp) {
  if (!wp) return nullptr;
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (msg == WM_SETWINDOWPARAMS) {
    // Takes cchText characters, not up to a terminator; a null pointer clears the text.
    if (wp->fsStatus & WPM_TEXT) w->text.assign(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
    return MRFROMLONG(TRUE);
  }
  if (wp->fsStatus & WPM_TEXT) {
    if (wp->pszText && wp->cchText > 0) {
      // cchText is the buffer size going in and the number of characters coming out: "Hello" with
      // a size of 4 gives "Hel" and 3.
      size_t n = std::min<size_t>(w->text.size(), wp->cchText - 1);
      std::memcpy(wp->pszText, w->text.data(), n);
      wp->pszText[n] = 0;
      wp->cchText = ULONG(n);
    }
  } else if (wp->fsStatus & WPM_CCHTEXT) {
    wp->cchText = ULONG(w->text.size());
  }
  // Neither presentation parameters nor control data are returned here, so their sizes are
  // reported as 0.
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  return MRFROMLONG(TRUE);
}

}  // namespace pm::win
