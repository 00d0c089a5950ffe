// The progress bar. Bars are created and destroyed on worker threads while their parents' messages
// run on the main thread, so the parent table is guarded by one lock, a slot is complete before the
// parent is subclassed, and a parent whose slot has gone still reaches its own class procedure.
#include "ks/process.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "bevel.h"

namespace {

// One slot belongs to one bar, so two bars on a parent take two slots with the same `previous`. A
// zero `parent` marks a free slot.
struct ParentSlot {
  HWND parent = 0;
  HWND bar = 0;         // 0: the bar has gone but a later subclass keeps this procedure in the chain
  PFNWP previous = nullptr;
};

std::mutex tableLock;
std::array<ParentSlot, KS_PROCESS_SLOTS> slots;

// The procedure messages of the parent go on to: its first slot's, else its class's.
PFNWP PreviousOf(HWND parent) {
  {
    // The lock covers only the lookup. The caller runs the procedure after it is released, because
    // that procedure may create or destroy bars, and Follow and Unfollow take this same
    // non-recursive lock.
    std::lock_guard lk(tableLock);
    for (const ParentSlot& s : slots)
      if (s.parent == parent) return s.previous;
  }
  // Without a slot the parent's class is asked for its procedure. Null is returned only when that
  // fails too, and the message then ends with a zero result.
  char cls[64] = "";
  CLASSINFO ci{};
  if (WinQueryClassName(parent, sizeof cls, cls) > 0 && WinQueryClassInfo(0, cls, &ci)) return ci.pfnWindowProc;
  return nullptr;
}

void Follow(HWND parent, HWND bar) {
  std::lock_guard lk(tableLock);
  ParentSlot* free = nullptr;
  const ParentSlot* same = nullptr;
  for (ParentSlot& s : slots) {
    if (!s.parent && !free) free = &s;
    if (s.parent == parent && !same) same = &s;
  }
  if (!free) return;  // the bar stays where it is created
  free->parent = parent;
  free->bar = bar;
  if (same) {  // the parent already runs through us: one subclass serves every bar on it
    // Reading the parent's current procedure here could give our own, and forwarding to it would
    // never end.
    free->previous = same->previous;
    return;
  }
  // The old procedure is saved before ours is installed, since a message can arrive on another
  // thread right after the switch. Such a message waits in PreviousOf until the lock is free.
  free->previous = reinterpret_cast<PFNWP>(WinQueryWindowPtr(parent, QWP_PFNWP));
  WinSubclassWindow(parent, ProgressParentSubclassProc);
}

void Unfollow(HWND parent, HWND bar) {
  std::lock_guard lk(tableLock);
  ParentSlot* mine = nullptr;
  int others = 0;
  for (ParentSlot& s : slots) {
    if (s.parent != parent) continue;
    if (s.bar == bar && !mine) mine = &s;
    else ++others;
  }
  // A bar that found the table full in Follow has no slot to give back.
  if (!mine) return;
  // A slot kept with bar 0 also counts as another one. While others remain, only this bar's slot
  // is cleared and the subclass stays, because each of them holds the same previous procedure.
  if (others == 0) {
    // Give the parent its procedure back only while ours is the one installed; otherwise a later
    // subclass chains to us, and the slot stays to keep forwarding.
    if (reinterpret_cast<PFNWP>(WinQueryWindowPtr(parent, QWP_PFNWP)) != ProgressParentSubclassProc) {
      mine->bar = 0;
      return;
    }
    WinSubclassWindow(parent, mine->previous);
  }
  *mine = ParentSlot{};
}

LONG BarHeight() { return WinQuerySysValue(HWND_DESKTOP, SV_CYMENU); }

struct Layout {
  LONG w, h;
  RECTL percent, caption, stop, bar;
  LONG span;  // the bar's full length; never negative on a narrow parent
};

// Splits the bar into a percent box two heights wide, a caption box and a square stop button. At
// 300 by 20 the percent box covers x 0 to 40, the caption 40 to 280 and the button 280 to 300; the
// fill has a span of 236, from 42 to 278.
Layout LayoutOf(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  Layout l{};
  l.w = r.xRight;
  l.h = r.yTop;
  l.percent = {0, 0, 2 * l.h, l.h};
  l.caption = {2 * l.h, 0, l.w - l.h, l.h};
  l.stop = {l.w - l.h, 0, l.w, l.h};
  l.span = std::max<LONG>(0, l.w - 3 * l.h - 4);
  l.bar = {2 * l.h + 2, 2, 2 * l.h + 2 + l.span, l.h - 2};
  return l;
}

// With that bar, 50 percent gives 42 + 118 = 160. The division rounds down, and 100 percent lands
// exactly on the right end.
LONG Filled(const Layout& l, ULONG percent) { return l.bar.xLeft + LONG(percent) * l.span / 100; }

void DrawPercent(HPS hps, const Layout& l, ULONG percent) {
  ks::Draw3DBox(hps, l.percent, false);
  char text[16];
  std::snprintf(text, sizeof text, "%lu%%", static_cast<unsigned long>(percent));
  RECTL t{l.percent.xLeft, l.percent.yBottom, l.percent.xRight - 8, l.percent.yTop};
  WinDrawText(hps, -1, text, &t, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE, DT_RIGHT | DT_VCENTER);
}

// Inverting twice restores the pixels, so one routine both lengthens and shortens the fill. The
// ends may come in either order, and an empty strip is skipped.
void InvertBar(HPS hps, const Layout& l, LONG from, LONG to) {
  if (from > to) std::swap(from, to);
  RECTL r{from, l.bar.yBottom, to, l.bar.yTop};
  if (r.xRight > r.xLeft && r.yTop > r.yBottom) WinInvertRect(hps, &r);
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  const Layout l = LayoutOf(hwnd);
  const ULONG percent = WinQueryWindowUShort(hwnd, QWS_PROCESS_PERCENT);
  DrawPercent(hps, l, percent);
  ks::Draw3DBox(hps, l.caption, false);
  char caption[128] = "";
  // The caption is kept as the window text of the stop button, where Create and SetCaption put it.
  WinQueryWindowText(WinWindowFromID(hwnd, KS_PROCESS_STOP), sizeof caption, caption);
  RECTL t{l.caption.xLeft + 8, l.caption.yBottom, l.caption.xRight, l.caption.yTop};
  WinDrawText(hps, -1, caption, &t, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE, DT_LEFT | DT_VCENTER);
  // The fill comes last because it inverts what is already there, caption included, which keeps
  // the text readable across its edge.
  InvertBar(hps, l, l.bar.xLeft, Filled(l, percent));
  WinEndPaint(hps);
}

// Redraws just the difference between the old and the new value: from 30 to 50 percent on a bar
// 300 by 20, the strip from 112 to 160 is inverted. This relies on the screen showing the stored
// percentage, so that word must not be changed elsewhere without a repaint. Values above 100
// become 100.
void SetPercent(HWND hwnd, ULONG percent) {
  percent = std::min<ULONG>(percent, 100);
  const ULONG old = WinQueryWindowUShort(hwnd, QWS_PROCESS_PERCENT);
  if (percent == old) return;
  WinSetWindowUShort(hwnd, QWS_PROCESS_PERCENT, USHORT(percent));
  // The time is stored only when the percentage really changes; an equal value has already
  // returned.
  WinSetWindowULong(hwnd, QWL_PROCESS_TIME, WinGetCurrentTime(0));
  HPS hps = WinGetPS(hwnd);
  const Layout l = LayoutOf(hwnd);
  DrawPercent(hps, l, percent);
  InvertBar(hps, l, Filled(l, old), Filled(l, percent));
  WinReleasePS(hps);
}

// The stop symbol: a square a third of the height in from every side.
void PaintStop(const USERBUTTON& ub) {
  RECTL r;
  WinQueryWindowRect(ub.hwnd, &r);
  const bool down = (ub.fsState & BDS_HILITED) != 0;
  ks::Draw3DBox(ub.hps, r, down);
  const LONG in = r.yTop / 3;
  RECTL sq{r.xLeft + in, r.yBottom + in, r.xRight - in, r.yTop - in};
  // The pressed symbol moves one pixel right and down; y grows upwards, so down is a subtraction.
  if (down) sq = {sq.xLeft + 1, sq.yBottom - 1, sq.xRight + 1, sq.yTop - 1};
  if (sq.xRight > sq.xLeft && sq.yTop > sq.yBottom) WinFillRect(ub.hps, &sq, SYSCLR_WINDOWTEXT);
}

MRESULT Create(HWND hwnd, const CREATESTRUCT* cs) {
  const LONG h = cs ? cs->cy : 0, w = cs ? cs->cx : 0;
  HWND stop = WinCreateWindow(hwnd, WC_BUTTON, cs ? cs->pszText : nullptr,
                              WS_VISIBLE | BS_PUSHBUTTON | BS_USERBUTTON | BS_NOPOINTERFOCUS, w - h, 0, h, h, hwnd,
                              HWND_BOTTOM, KS_PROCESS_STOP, nullptr, nullptr);
  // A nonzero result from WM_CREATE makes the creation of the bar fail.
  if (!stop) return MRFROMLONG(TRUE);
  ks::SetSmallFont(hwnd);
  WinSetWindowUShort(hwnd, QWS_PROCESS_PERCENT, 0);
  WinSetWindowULong(hwnd, QWL_PROCESS_TIME, 0);
  return nullptr;
}

void Resize(HWND hwnd, LONG cx, LONG cy) {
  WinSetWindowPos(WinWindowFromID(hwnd, KS_PROCESS_STOP), 0, cx - cy, 0, cy, cy, SWP_MOVE | SWP_SIZE);
}

void SetCaption(HWND hwnd, const WNDPARAMS* wp) {
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return;
  // The given length is limited to the real string length, and a null text clears the caption.
  std::string text(wp->pszText ? wp->pszText : "", wp->pszText ? std::min<size_t>(wp->cchText, std::strlen(wp->pszText)) : 0);
  WinSetWindowText(WinWindowFromID(hwnd, KS_PROCESS_STOP), text.c_str());
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

// Slots kept for forwarding after their bar has gone are counted too.
ULONG ProgressSlotsInUse() {
  std::lock_guard lk(tableLock);
  ULONG n = 0;
  for (const ParentSlot& s : slots) n += s.parent != 0;
  return n;
}

BOOL RegisterProgressBarClass(HAB hab) {
  return WinRegisterClass(hab, KS_PROCESS_CLASS, ProgressBarWndProc, CS_SYNCPAINT | CS_SIZEREDRAW, KS_PROCESS_WORDS);
}

HWND CreateProgressBar(HWND parent, ULONG id, PCSZ caption) {
  RECTL r{};
  WinQueryWindowRect(parent, &r);
  HWND bar = WinCreateWindow(parent, KS_PROCESS_CLASS, caption, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, r.xRight,
                             BarHeight(), parent, HWND_TOP, id, nullptr, nullptr);
  // Follow runs after the bar has handled WM_CREATE, so a bar that failed to create takes no slot.
  if (bar) Follow(parent, bar);
  return bar;
}

MRESULT EXPENTRY ProgressParentSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) {
    const LONG cx = SHORT1FROMMP(mp2), h = BarHeight();
    HENUM e = WinBeginEnumWindows(hwnd);
    for (HWND child; (child = WinGetNextWindow(e)) != 0;) {
      char cls[16] = "";
      WinQueryClassName(child, sizeof cls, cls);
      // Bars are found by class name and not through the table, so this needs no lock and also
      // reaches a bar that got no slot. The new size makes each bar move its stop button in
      // Resize.
      if (!std::strcmp(cls, KS_PROCESS_CLASS)) WinSetWindowPos(child, 0, 0, 0, cx, h, SWP_MOVE | SWP_SIZE);
    }
    WinEndEnumWindows(e);
  }
  PFNWP previous = PreviousOf(hwnd);
  return previous ? previous(hwnd, msg, mp1, mp2) : nullptr;
}

MRESULT EXPENTRY ProgressBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return Create(hwnd, static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)));
    case WM_DESTROY:
      Unfollow(WinQueryWindow(hwnd, QW_PARENT), hwnd);
      break;
    case WM_SIZE: Resize(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); break;
    case WM_SETWINDOWPARAMS: SetCaption(hwnd, static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1))); break;
    case WM_COMMAND:
      // The stop button's command is passed on unchanged to the bar's owner, which is the parent
      // for bars made by CreateProgressBar. Other commands end here.
      if (SHORT1FROMMP(mp1) == KS_PROCESS_STOP) return WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, mp1, mp2);
      return nullptr;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == KS_PROCESS_STOP && SHORT2FROMMP(mp1) == BN_PAINT) {
        if (auto* ub = static_cast<const USERBUTTON*>(PVOIDFROMMP(mp2))) PaintStop(*ub);
        return nullptr;
      }
      break;
    case WM_PAINT: Paint(hwnd); return nullptr;
    case XMM_PROCESS_SETPERCENT:
      SetPercent(hwnd, SHORT1FROMMP(mp1));
      break;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
