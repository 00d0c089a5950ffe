// The frame window (WC_FRAME): its controls made from the creation flags, its resources, the
// frame protocol, activation, the system commands, and the messages it passes to its client.
#include "frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "pm/pmhelp.h"
#include "pm/pmipc.h"


namespace pm::frame {

// Runs a frame window from creation to destruction: FrameWndProc answers WM_CREATE by making a
// FrameData record and the child controls, looks the record up for later messages, and frees what
// it owns on WM_DESTROY. The controls are not stored but found by their ids under the frame. The
// rest of the state lives in the window's style bits and window words, which layout, painting and
// hit testing read again each time. WinCreateStdWindow drives this from outside: frame first and
// hidden, then the client, then a layout, and showing last.
Records<FrameData>& Frames() {
  static Records<FrameData> r;
  return r;
}

HWND Control(HWND frame, USHORT id) { return WinWindowFromID(frame, id); }
HWND ClientOf(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

// A window counts as a frame while it has a record, so from the start of Create until Destroy
// drops it. The window class is not looked at.
bool IsFrameWindow(HWND hwnd) { return Frames().Get(hwnd) != nullptr; }

// The styles are tested in order of precedence: a frame with both a sizing and a dialog border
// gets the sizing width. With vertical set, the result is the height of the top and bottom edges,
// otherwise the width of the left and right ones.
LONG FrameBorder(HWND frame, bool vertical) {
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  if (style & FS_SIZEBORDER) return WinQuerySysValue(HWND_DESKTOP, vertical ? SV_CYSIZEBORDER : SV_CXSIZEBORDER);
  if (style & FS_DLGBORDER) return WinQuerySysValue(HWND_DESKTOP, vertical ? SV_CYDLGFRAME : SV_CXDLGFRAME);
  if (style & FS_BORDER) return WinQuerySysValue(HWND_DESKTOP, vertical ? SV_CYBORDER : SV_CXBORDER);
  return 0;
}

namespace {

ULONG StylesFromFlags(ULONG fcf) {
  struct Map {
    ULONG fcf, fs;
  };
  static constexpr Map kMap[] = {
      {FCF_SIZEBORDER, FS_SIZEBORDER}, {FCF_DLGBORDER, FS_DLGBORDER},     {FCF_BORDER, FS_BORDER},
      {FCF_ICON, FS_ICON},             {FCF_ACCELTABLE, FS_ACCELTABLE},   {FCF_SHELLPOSITION, FS_SHELLPOSITION},
      {FCF_TASKLIST, FS_TASKLIST},     {FCF_NOBYTEALIGN, FS_NOBYTEALIGN}, {FCF_NOMOVEWITHOWNER, FS_NOMOVEWITHOWNER},
      {FCF_SYSMODAL, FS_SYSMODAL},     {FCF_SCREENALIGN, FS_SCREENALIGN}, {FCF_MOUSEALIGN, FS_MOUSEALIGN},
      {FCF_AUTOICON, FS_AUTOICON},
  };
  ULONG fs = 0;
  // A flag made of several bits counts only when all of them are set. Flags without an entry here,
  // such as FCF_TITLEBAR, leave no style behind and only lead to a control in CreateControls.
  for (const Map& m : kMap)
    if ((fcf & m.fcf) == m.fcf) fs |= m.fs;
  return fs;
}

bool IsTopLevel(HWND frame) { return WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP; }

// The place the shell gives a new top-level frame: cascaded from the top left, three quarters of
// the screen.
void ShellPosition(HWND frame) {
  static int next = 0;
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  RECTL pr{0, 0, sx, sy};
  // A frame inside another window is measured against its parent's rectangle, because its position
  // is relative to that parent.
  if (!IsTopLevel(frame)) WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &pr);
  LONG cx = (pr.xRight - pr.xLeft) * 3 / 4, cy = (pr.yTop - pr.yBottom) * 3 / 4;
  LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + 4;
  // Six places, then the cascade starts again. With a title bar of 20 the step is 24, so the third
  // frame (k = 2) sits 16 + 48 = 64 from the left and 64 below the top, and the seventh is back at
  // 16. The counter is shared by all frames.
  LONG k = next++ % 6;
  WinSetWindowPos(frame, 0, pr.xLeft + 16 + k * step, pr.yTop - cy - 16 - k * step, cx, cy, SWP_MOVE | SWP_SIZE);
}

// The controls are made with no size or position; the FormatFrame call that follows in Create lays
// them out. The menu, accelerator table and icon are all loaded under the one resource id of the
// frame.
void CreateControls(HWND frame, FrameData& fd, const char* title) {
  const ULONG fcf = fd.fcf;
  HAB hab = WinQueryAnchorBlock(frame);
  if (fcf & FCF_TITLEBAR)
    WinCreateWindow(frame, WC_TITLEBAR, title ? title : "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR, nullptr,
                    nullptr);
  if (fcf & FCF_SYSMENU) CreateSystemMenu(frame, fcf);
  if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON)) CreateMinMaxMenu(frame, fcf);
  if (fcf & FCF_MENU) WinLoadMenu(frame, fd.hmod, fd.idResources);
  if (fcf & FCF_VERTSCROLL)
    WinCreateWindow(frame, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, frame, HWND_TOP, FID_VERTSCROLL, nullptr,
                    nullptr);
  if (fcf & FCF_HORZSCROLL)
    WinCreateWindow(frame, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, frame, HWND_TOP, FID_HORZSCROLL, nullptr,
                    nullptr);
  if (fcf & FCF_ACCELTABLE) {
    fd.accel = WinLoadAccelTable(hab, fd.hmod, fd.idResources);
    fd.ownsAccel = fd.accel != 0;
  }
  if (fcf & FCF_ICON) {
    fd.icon = WinLoadPointer(HWND_DESKTOP, fd.hmod, fd.idResources);
    // The loaded icon is remembered apart from the current one. WM_SETICON may replace fd.icon
    // with a pointer the application owns, and Destroy must free the loaded one and not the
    // application's.
    fd.loadedIcon = fd.icon;
  }
  if (fcf & FCF_TASKLIST) {
    SWCNTRL sw{};
    sw.hwnd = frame;
    sw.uchVisibility = SWL_VISIBLE;
    sw.fbJump = SWL_JUMPABLE;
    sw.bProgType = PROG_PM;
    // The structure starts zeroed and the last byte is left out of the copy, so a title too long
    // for the entry is cut and still terminated.
    std::strncpy(sw.szSwtitle, title ? title : "", sizeof sw.szSwtitle - 1);
    fd.hswitch = WinAddSwitchEntry(&sw);
  }
}

void SetActiveLook(HWND frame, FrameData& fd, bool active) {
  // WM_ACTIVATE and WM_FOCUSCHANGE can both report the same state; stopping here saves a second
  // repaint. The record, FF_ACTIVE and the title bar's highlight change together below and must
  // stay in step.
  if (fd.active == active) return;
  fd.active = active;
  USHORT flags = WinQueryWindowUShort(frame, QWS_FLAGS);
  WinSetWindowUShort(frame, QWS_FLAGS, active ? (flags | FF_ACTIVE) : (flags & ~FF_ACTIVE));
  if (HWND t = Control(frame, FID_TITLEBAR)) WinSendMsg(t, TBM_SETHILITE, MPFROMSHORT(active ? TRUE : FALSE), nullptr);
  WinInvalidateRect(frame, nullptr, FALSE);  // the border's colour follows activation
}

bool FocusInside(HWND frame) {
  HWND f = WinQueryFocus(HWND_DESKTOP);
  return f && WinIsChild(f, frame);
}

// The window inside the frame that gets the focus when the frame itself receives it.
HWND FocusTarget(HWND frame) {
  HWND saved = HWND(WinQueryWindowULong(frame, QWL_HWNDFOCUSSAVE));
  // The saved window may have been destroyed, moved elsewhere, hidden or disabled since it was
  // stored, so it is checked again at each use. The frame itself is refused, or WM_SETFOCUS would
  // hand the focus back to the frame instead of into it.
  if (saved && saved != frame && WinIsWindow(0, saved) && WinIsChild(saved, frame) && WinIsWindowVisible(saved) &&
      WinIsWindowEnabled(saved))
    return saved;
  HWND client = ClientOf(frame);
  // A result of 0 means that nothing inside can take the focus and the frame keeps it.
  return client && WinIsWindowVisible(client) ? client : 0;
}

// The sizing edges under a point of the frame (frame coordinates), 0 inside.
ULONG BorderHit(HWND frame, LONG x, LONG y) {
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  // A maximised or minimised frame has no edges to drag, even though it keeps its sizing style.
  if (!(style & FS_SIZEBORDER) || (style & (WS_MAXIMIZED | WS_MINIMIZED))) return 0;
  RECTL r;
  WinQueryWindowRect(frame, &r);
  LONG bx = FrameBorder(frame, false), by = FrameBorder(frame, true);
  LONG corner = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  ULONG e = 0;
  if (x < bx) e |= TF_LEFT;
  if (x >= r.xRight - bx) e |= TF_RIGHT;
  if (y < by) e |= TF_BOTTOM;
  if (y >= r.yTop - by) e |= TF_TOP;
  if (!e) return 0;
  // Only a point already on the border gets this far; near a corner it then takes the second edge
  // too. With a border of 4 and a title bar of 20, the point (2, 10) is on the left edge and
  // becomes left plus bottom, (2, 100) stays left only, and (10, 10) has already returned 0.
  if (e & (TF_LEFT | TF_RIGHT)) {
    if (y < corner) e |= TF_BOTTOM;
    if (y >= r.yTop - corner) e |= TF_TOP;
  }
  if (e & (TF_TOP | TF_BOTTOM)) {
    if (x < corner) e |= TF_LEFT;
    if (x >= r.xRight - corner) e |= TF_RIGHT;
  }
  return e;
}

LONG PointerForEdges(ULONG e) {
  bool h = e & (TF_LEFT | TF_RIGHT), v = e & (TF_TOP | TF_BOTTOM);
  // Left with top, or right with bottom, makes the two tests equal and picks the NWSE pointer; the
  // other two corners differ and get NESW. Callers must pass at least one edge, since 0 would fall
  // through to the vertical pointer.
  if (h && v) return ((e & TF_LEFT) != 0) == ((e & TF_TOP) != 0) ? SPTR_SIZENWSE : SPTR_SIZENESW;
  return h ? SPTR_SIZEWE : SPTR_SIZENS;
}

// A minimised frame: its icon (the application icon when it has none) over its title, the title
// in the title bar's colours so that it shows the activation, cut with "..." when too wide.
void PaintMinimized(HWND frame, const FrameData& fd, HPS hps, RECTL r) {
  WinFillRect(hps, &r, SYSCLR_BACKGROUND);
  const LONG cxIcon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cyIcon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
  // The title's strip is what remains below the icon. In a frame 60 high with an icon of 32 it
  // runs from 0 to 22 and the icon from 25 to 57, a gap of 3 on either side of the icon. The
  // maximum keeps the strip from turning upside down in a lower frame.
  const RECTL band{r.xLeft, r.yBottom, r.xRight, std::max(r.yBottom, r.yTop - cyIcon - 6)};
  HPOINTER icon = fd.icon ? fd.icon : WinQuerySysPointer(HWND_DESKTOP, SPTR_APPICON, FALSE);
  WinDrawPointer(hps, (r.xRight - cxIcon) / 2, r.yTop - cyIcon - 3, icon, DP_NORMAL);
  if (band.yTop - band.yBottom < 4) return;
  char buf[256] = {};
  WinQueryWindowText(frame, sizeof buf, buf);
  std::string title = buf;
  // The 4 taken off here is the margin of 2 on each side of the text that the coloured box adds
  // below, so a title that fits also keeps its box within the strip.
  const LONG room = band.xRight - band.xLeft - 4;
  // Characters are dropped from the end until the rest fits together with the dots. When not even
  // one character fits, the dots alone are drawn.
  if (!title.empty() && TextWidth(hps, title) > room) {
    while (!title.empty() && TextWidth(hps, title + "...") > room) title.pop_back();
    title += "...";
  }
  if (title.empty()) return;
  const LONG w = TextWidth(hps, title);
  RECTL back{(r.xRight - w) / 2 - 2, band.yBottom + 1, (r.xRight + w) / 2 + 2, band.yTop - 1};
  WinFillRect(hps, &back, fd.active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
  DrawTextLine(hps, title, back.xLeft + 2, back.yBottom, back.yTop,
               fd.active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
}

void PaintFrame(HWND frame, FrameData& fd) {
  RECTL upd;
  HPS hps = WinBeginPaint(frame, 0, &upd);
  if (!hps) return;
  RECTL r;
  WinQueryWindowRect(frame, &r);
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  LONG back = (style & FS_DLGBORDER) || (WinQueryWindowUShort(frame, QWS_FLAGS) & FF_DIALOGBOX) ? SYSCLR_DIALOGBACKGROUND
                                                                                                 : SYSCLR_WINDOW;
  // A minimised frame shows neither client nor border, so it is painted and finished before either
  // is looked at.
  if (style & WS_MINIMIZED) {
    PaintMinimized(frame, fd, hps, r);
    WinEndPaint(hps);
    return;
  }
  LONG bx = FrameBorder(frame, false), by = FrameBorder(frame, true);
  RECTL inner{r.xLeft + bx, r.yBottom + by, r.xRight - bx, r.yTop - by};
  if (HWND client = ClientOf(frame)) {
    // The client may leave its background to the frame (an answer of TRUE).
    RECTL cr = inner;
    // The client is asked during the frame's own paint, with the frame's presentation space and
    // the area within the border in frame coordinates. This comes before the border is drawn, so
    // the border ends up on top of any fill.
    if (WinSendMsg(client, WM_ERASEBACKGROUND, MPFROMLONG(hps), &cr)) WinFillRect(hps, &cr, back);
  } else {
    WinFillRect(hps, &inner, back);
  }
  if (style & FS_SIZEBORDER) {
    LONG fill = fd.active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER;
    FillBox(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + by, fill);
    FillBox(hps, r.xLeft, r.yTop - by, r.xRight, r.yTop, fill);
    FillBox(hps, r.xLeft, r.yBottom, r.xLeft + bx, r.yTop, fill);
    FillBox(hps, r.xRight - bx, r.yBottom, r.xRight, r.yTop, fill);
    Bevel(hps, r, 1, true);
    // The second bevel lies on the innermost line of the border. For a frame of 100 by 80 with a
    // border of 4 its rectangle is 3, 3, 97, 77, one unit outside the inner area.
    Bevel(hps, RECTL{r.xLeft + bx - 1, r.yBottom + by - 1, r.xRight - bx + 1, r.yTop - by + 1}, 1, false);
  } else if (style & FS_DLGBORDER) {
    FillBox(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + by, SYSCLR_DIALOGBACKGROUND);
    FillBox(hps, r.xLeft, r.yTop - by, r.xRight, r.yTop, SYSCLR_DIALOGBACKGROUND);
    FillBox(hps, r.xLeft, r.yBottom, r.xLeft + bx, r.yTop, SYSCLR_DIALOGBACKGROUND);
    FillBox(hps, r.xRight - bx, r.yBottom, r.xRight, r.yTop, SYSCLR_DIALOGBACKGROUND);
    Bevel(hps, r, 1, true);
    Outline(hps, RECTL{r.xLeft + bx - 1, r.yBottom + by - 1, r.xRight - bx + 1, r.yTop - by + 1}, SYSCLR_WINDOWFRAME);
  } else if (style & FS_BORDER) {
    Outline(hps, r, SYSCLR_WINDOWFRAME);
  }
  WinEndPaint(hps);
}

// The next visible, enabled sibling frame after this one, wrapping round.
HWND NextFrame(HWND frame) {
  HWND parent = WinQueryWindow(frame, QW_PARENT);
  std::vector<HWND> sibs;
  HENUM e = WinBeginEnumWindows(parent);
  for (HWND h; (h = WinGetNextWindow(e)) != 0;)
    if (IsFrameWindow(h) && WinIsWindowVisible(h) && WinIsWindowEnabled(h)) sibs.push_back(h);
  WinEndEnumWindows(e);
  // This frame is normally in the list itself, so fewer than two entries means there is nowhere to
  // go, and SC_NEXT then does nothing.
  if (sibs.size() < 2) return 0;
  // The frames are in Z-order; the next one is the bottom of the others, so cycling visits all.
  return sibs.back() == frame ? sibs[sibs.size() - 2] : sibs.back();
}

void Activate(HWND frame) {
  if (IsTopLevel(frame)) {
    WinSetActiveWindow(HWND_DESKTOP, frame);
  } else {
    // A focus change raises only top-level windows, so a frame inside another window has to be
    // raised here. It also keeps NextFrame cycling: with inner frames A, B, C from the top,
    // leaving A raises C, which gives C, A, B, and the next step reaches B.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    HWND t = FocusTarget(frame);
    WinSetFocus(HWND_DESKTOP, t ? t : frame);
  }
}

MRESULT SysCommand(HWND frame, FrameData& fd, USHORT cmd, MPARAM mp2) {
  const bool mouse = SHORT2FROMMP(mp2) != 0;
  switch (cmd) {
    case SC_CLOSE: {
      HWND client = ClientOf(frame);
      // The message is posted, not sent, so this command has returned before the client reacts,
      // which may well be by destroying the frame.
      WinPostMsg(client ? client : frame, WM_CLOSE, nullptr, nullptr);
      return nullptr;
    }
    case SC_MINIMIZE: WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); return nullptr;
    case SC_MAXIMIZE: WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE); return nullptr;
    case SC_RESTORE: WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE); return nullptr;
    case SC_HIDE: WinShowWindow(frame, FALSE); return nullptr;
    case SC_MOVE:
      // A move started from the keyboard adds TF_SETPOINTERPOS; one started with the mouse leaves
      // the pointer where it is.
      WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE | (mouse ? 0 : TF_SETPOINTERPOS)), nullptr);
      return nullptr;
    case SC_SIZE:
      // Keyboard sizing: the first arrow key chooses the edge.
      WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_SETPOINTERPOS), nullptr);
      return nullptr;
    case SC_NEXT:
    case SC_NEXTFRAME:
    case SC_NEXTWINDOW:
      if (HWND next = NextFrame(frame)) {
        if (IsTopLevel(frame)) WinSetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
        Activate(next);
      }
      return nullptr;
    case SC_SYSMENU:
      if (HWND m = Control(frame, FID_SYSMENU)) StartKeyboardMenu(m, ' ');
      return nullptr;
    case SC_APPMENU:
      if (HWND m = Control(frame, FID_MENU)) StartKeyboardMenu(m, 0);
      return nullptr;
    case SC_HELPKEYS:
    case SC_HELPINDEX:
    case SC_HELPEXTENDED:
      // The help items of a menu are system commands; the help instance of the frame answers them.
      if (HWND help = WinQueryHelpInstance(frame)) {
        const ULONG hm = cmd == SC_HELPKEYS ? HM_KEYS_HELP : cmd == SC_HELPINDEX ? HM_HELP_INDEX : HM_EXT_HELP;
        WinSendMsg(help, hm, nullptr, nullptr);
      }
      return nullptr;
    default: (void)fd; return nullptr;
  }
}

// Menu keys that reach the frame: F10 and a lone Alt enter the menu bar, Alt with a character
// opens the bar item with that mnemonic, Alt+Space the system menu.
bool MenuKey(HWND frame, FrameData& fd, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  HWND bar = Control(frame, FID_MENU), sys = Control(frame, FID_SYSMENU);
  // Without a menu bar, only a top-level frame offers its system menu to the keys. An inner frame
  // declines, and the key goes on to the default procedure.
  if (!bar && !(sys && IsTopLevel(frame))) return false;
  HWND menu = bar ? bar : sys;
  const bool keyup = fs & KC_KEYUP;
  if ((fs & KC_VIRTUALKEY) && vk == VK_ALT) {
    if (!keyup) {
      // The count of key presses is noted on the first press only; auto-repeat sets KC_PREVDOWN
      // and must not renew it. If it was 41 here and reads 42 at the release, another key went
      // down meanwhile and the Alt was not a lone one.
      if (!(fs & KC_PREVDOWN)) fd.altDown = true, fd.altKeys = KeyDownCount();
      return true;
    }
    // A lone Alt: no other key went down (translated or not) while it was held.
    bool lone = (fd.altDown && fd.altKeys == KeyDownCount()) || (fs & KC_LONEKEY);
    fd.altDown = false;
    if (lone) StartKeyboardMenu(menu, 0);
    return lone;
  }
  if (keyup) return false;
  if ((fs & KC_VIRTUALKEY) && vk == VK_F10 && !(fs & (KC_SHIFT | KC_CTRL | KC_ALT))) return StartKeyboardMenu(menu, 0);
  // Ctrl rules out a mnemonic. Alt+Space is tried first and goes to the system menu even when
  // there is a bar; other characters need the bar and must fit in one byte. StartKeyboardMenu's
  // answer decides whether the key counts as used.
  if ((fs & KC_ALT) && (fs & KC_CHAR) && !(fs & KC_CTRL)) {
    if (ch == ' ' && sys) return StartKeyboardMenu(sys, ' ');
    if (bar && ch > ' ' && ch < 0x100) return StartKeyboardMenu(bar, char(ch));
  }
  return false;
}

// The last argument is the answer given when the frame has no client.
MRESULT ToClient(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT none = nullptr) {
  HWND client = ClientOf(frame);
  return client ? WinSendMsg(client, msg, mp1, mp2) : none;
}

MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // The record has to exist before any control is made: until then FrameWndProc hands every
  // message except WM_CREATE to the default procedure.
  auto fd = Frames().Make(hwnd);
  const auto* fcd = static_cast<const FRAMECDATA*>(mp1);
  const auto* cs = static_cast<const CREATESTRUCT*>(mp2);
  // The size field says how much of the structure the caller filled in, and nothing beyond it is
  // read. A caller may give the flags alone. Testing for the end of idResources covers the module
  // handle too, since that lies before it.
  if (fcd && fcd->cb >= offsetof(FRAMECDATA, flCreateFlags) + sizeof(ULONG)) {
    fd->fcf = fcd->flCreateFlags;
    if (fcd->cb >= offsetof(FRAMECDATA, idResources) + sizeof(USHORT)) {
      fd->hmod = fcd->hmodResources;
      fd->idResources = fcd->idResources;
    }
  }
  // The styles go in before the controls and the layout, because FrameBorder reads the border's
  // width from them.
  if (ULONG fs = StylesFromFlags(fd->fcf)) WinSetWindowBits(hwnd, QWL_STYLE, fs, fs);
  CreateControls(hwnd, *fd, cs ? cs->pszText : nullptr);
  if (fd->fcf & FCF_SHELLPOSITION) ShellPosition(hwnd);
  // The client does not exist yet at this point, so WinCreateStdWindow has to lay the frame out
  // again once it has made one.
  FormatFrame(hwnd);
  return nullptr;
}

void Destroy(HWND hwnd) {
  auto fd = Frames().Get(hwnd);
  if (!fd) return;
  if (InMenuMode()) EndMenuMode();
  // Only what CreateControls loaded or registered is released here. A table or icon set later by
  // message belongs to whoever set it.
  if (fd->ownsAccel) WinDestroyAccelTable(fd->accel);
  if (fd->loadedIcon) WinDestroyPointer(fd->loadedIcon);
  if (fd->hswitch) WinRemoveSwitchEntry(fd->hswitch);
  Frames().Drop(hwnd);
}

}  // namespace

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp1, mp2);
  auto fd = Frames().Get(hwnd);
  if (!fd) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: Destroy(hwnd); return nullptr;

    // ---- The frame protocol ----
    case WM_QUERYFRAMECTLCOUNT: return MRFROMSHORT(USHORT(CountFrameControls(hwnd)));
    case WM_FORMATFRAME: {
      // The caller's array is expected to have been sized from WM_QUERYFRAMECTLCOUNT; the same
      // count is taken again here as the limit for filling it.
      ULONG cap = CountFrameControls(hwnd);
      return MRFROMSHORT(USHORT(DefaultFormat(hwnd, static_cast<PSWP>(mp1), cap, static_cast<PRECTL>(mp2))));
    }
    case WM_UPDATEFRAME: FormatFrame(hwnd); return MRFROMLONG(TRUE);
    case WM_CALCFRAMERECT:
      return MRFROMLONG(CalcFrameRect(hwnd, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != 0));
    // Window coordinates start at the bottom left, so the kept contents are tied to the top left
    // explicitly when the size changes.
    case WM_CALCVALIDRECTS: return MRFROMSHORT(CVR_ALIGNLEFT | CVR_ALIGNTOP);
    case WM_SIZE: FormatFrame(hwnd); return nullptr;
    case WM_ADJUSTWINDOWPOS:
      AdjustMinMax(hwnd, *fd, static_cast<PSWP>(mp1));
      return nullptr;
    case WM_MINMAXFRAME: MinMaxDefault(hwnd, *fd, static_cast<const SWP*>(mp1)); return MRFROMLONG(FALSE);
    case WM_WINDOWPOSCHANGED: {
      // The default handling runs first, so the buttons are set from the style as it stands
      // afterwards.
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      if (HWND mm = Control(hwnd, FID_MINMAX)) SetMinMaxState(mm, style & WS_MINIMIZED, style & WS_MAXIMIZED);
      return r;
    }
    case WM_QUERYTRACKINFO: QueryTrackInfo(hwnd, SHORT1FROMMP(mp1), static_cast<TRACKINFO*>(mp2)); return MRFROMLONG(TRUE);
    case WM_TRACKFRAME: return MRFROMLONG(TrackFrame(hwnd, SHORT1FROMMP(mp1)));
    case WM_NEXTMENU: {
      HWND from = HWNDFROMMP(mp1), bar = Control(hwnd, FID_MENU), sys = Control(hwnd, FID_SYSMENU);
      // The menu bar and the system menu lead to each other, so moving off the end of one enters
      // the other. The answer is 0 when the other is absent.
      if (from == bar) return MRFROMLONG(sys);
      if (from == sys) return MRFROMLONG(bar);
      return nullptr;
    }

    // ---- Icon and accelerators ----
    case WM_SETICON:
      fd->icon = HPOINTER(LONGFROMMP(mp1));
      // The frame draws its icon only while minimised, so otherwise there is nothing to repaint.
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case WM_QUERYICON: return MRFROMLONG(fd->icon);
    case WM_SETACCELTABLE:
      // Setting the same table again keeps the ownership. A different one ends it, so that Destroy
      // does not free a table it did not load.
      if (fd->ownsAccel && fd->accel != HACCEL(LONGFROMMP(mp1))) fd->ownsAccel = false;
      fd->accel = HACCEL(LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case WM_QUERYACCELTABLE: return MRFROMLONG(fd->accel);
    case WM_TRANSLATEACCEL:
      if (fd->accel && WinTranslateAccel(WinQueryAnchorBlock(hwnd), hwnd, fd->accel, static_cast<PQMSG>(mp1)))
        return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);

    // ---- Commands and notices for the client ----
    case WM_SYSCOMMAND: return SysCommand(hwnd, *fd, SHORT1FROMMP(mp1), mp2);
    case WM_COMMAND:
    case WM_HELP:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MENUEND:
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return ToClient(hwnd, msg, mp1, mp2);
    case WM_INITMENU:
      // The system menu's items are brought up to date before the client hears of the menu,
      // whichever menu is opening.
      if (HWND sys = Control(hwnd, FID_SYSMENU)) UpdateSystemMenu(hwnd, sys);
      return ToClient(hwnd, msg, mp1, mp2);
    // Without a client the answer must be TRUE, since FALSE tells a menu not to act on the chosen
    // item.
    case WM_MENUSELECT: return ToClient(hwnd, msg, mp1, mp2, MRFROMLONG(TRUE));
    case WM_CLOSE: {
      HWND client = ClientOf(hwnd);
      if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    // ---- Text and painting ----
    case WM_SETWINDOWPARAMS: {
      // The title bar shows the frame's text.
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      const auto* wp = static_cast<const WNDPARAMS*>(mp1);
      // The title bar gets the same parameters, after the frame has stored its own text, and only
      // when the text is among the things being changed.
      if (HWND t = Control(hwnd, FID_TITLEBAR); t && wp && (wp->fsStatus & WPM_TEXT)) WinSendMsg(t, msg, mp1, mp2);
      if (wp && (wp->fsStatus & WPM_TEXT) && (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED))
        WinInvalidateRect(hwnd, nullptr, FALSE);  // the title under the icon
      return r;
    }
    case WM_PAINT: PaintFrame(hwnd, *fd); return nullptr;
    case WM_ERASEBACKGROUND: return MRFROMLONG(TRUE);

    // ---- Activation and focus ----
    case WM_ACTIVATE: {
      const bool active = SHORT1FROMMP(mp1) != 0;
      SetActiveLook(hwnd, *fd, active);
      if (!active) {
        // A frame inside the one whose menu starts gives the activation up to it: that menu stays.
        const HWND root = MenuModeRoot();
        // The parent of the menu that started menu mode is the frame it belongs to. Menu mode
        // survives the deactivation only if that is another frame and this one lies inside it; in
        // any other case losing the activation closes the menu.
        const HWND menuFrame = root ? WinQueryWindow(root, QW_PARENT) : NULLHANDLE;
        const bool inner = menuFrame && menuFrame != hwnd && IsFrameWindow(menuFrame) && WinIsChild(hwnd, menuFrame);
        if (InMenuMode() && !inner) EndMenuMode();
      } else {
        HWND saved = FocusTarget(hwnd);
        HWND f = WinQueryFocus(HWND_DESKTOP);
        // A saved control gets the focus back here. The client is left to WM_SETFOCUS, which
        // ChangeFocus sends after the activation.
        if (saved && saved != f && saved != ClientOf(hwnd)) WinSetFocus(HWND_DESKTOP, saved);
      }
      return nullptr;
    }
    case WM_FOCUSCHANGE: {
      HWND f = WinQueryFocus(HWND_DESKTOP);
      const bool inside = f && WinIsChild(f, hwnd);
      // A menu is never stored as the place to return to, or the focus would go back to it after
      // the menu has closed. The frame itself is left out as well, so the last useful window stays
      // remembered.
      if (inside && f != hwnd && !IsMenuWindow(f)) WinSetWindowULong(hwnd, QWL_HWNDFOCUSSAVE, ULONG(f));
      if (!IsTopLevel(hwnd)) {
        // A frame inside another window shows activation while the focus is within it.
        if (inside && !fd->active) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        SetActiveLook(hwnd, *fd, inside);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SETFOCUS:
      // The focus may already have moved on, because the WM_ACTIVATE handler can set it before
      // this message arrives. Passing it along only while the frame still holds it keeps that
      // choice.
      if (SHORT1FROMMP(mp2) && WinQueryFocus(HWND_DESKTOP) == hwnd)
        if (HWND t = FocusTarget(hwnd)) WinSetFocus(HWND_DESKTOP, t);
      return nullptr;

    // ---- Keyboard and mouse ----
    case WM_CHAR:
      if (MenuKey(hwnd, *fd, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE: {
      ULONG e = BorderHit(hwnd, SHORT1FROMMP_S(mp1), SHORT2FROMMP_S(mp1));
      if (!e) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, PointerForEdges(e), FALSE));
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
      // Any button activates the frame, but not when the focus is already inside, where activating
      // again could move it to another control.
      if (!FocusInside(hwnd)) Activate(hwnd);
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      if (msg == WM_BUTTON1DOWN) {
        // The press position is recorded before WM_TRACKFRAME is sent, so it is there when
        // tracking starts.
        SetTrackOrigin(hwnd, mp1);
        // BorderHit gives 0 for a minimised frame, so this case comes first and makes the whole
        // icon a handle for moving.
        if (style & WS_MINIMIZED) {
          WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        } else if (ULONG e = BorderHit(hwnd, SHORT1FROMMP_S(mp1), SHORT2FROMMP_S(mp1))) {
          WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(USHORT(e)), nullptr);
        }
      }
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
      // The restore goes through WM_SYSCOMMAND and is posted, so the double click is finished
      // before the frame changes size.
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::frame

using namespace pm::frame;

PM_EXTERN_C HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                             PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod,
                                             ULONG idResources, PHWND phwndClient) {
  // Cleared at the start, so each failing return leaves the caller with no client handle.
  if (phwndClient) *phwndClient = 0;
  FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, hmod, USHORT(idResources)};
  // The frame is made hidden whatever the caller asked for; WS_VISIBLE is honoured at the end,
  // when the client is in place and laid out.
  HWND frame = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0,
                               0, 0, HWND_TOP, idResources, &fcd, nullptr);
  if (!frame) return 0;
  // A predefined class is a number in pointer form, such as 0xffff0003, and must be recognised
  // before the string is read. A null pointer or an empty name gives a frame without a client.
  if (pszClientClass && (reinterpret_cast<uintptr_t>(pszClientClass) >> 16 == 0xffff || *pszClientClass)) {
    HWND client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                  FID_CLIENT, nullptr, nullptr);
    if (!client) {
      // A frame without the client it was asked for is of no use to the caller; destroying it also
      // releases its controls and resources through WM_DESTROY.
      WinDestroyWindow(frame);
      return 0;
    }
    if (phwndClient) *phwndClient = client;
    FormatFrame(frame);
  }
  if (flStyle & WS_VISIBLE) {
    // Only a top-level frame is activated as it appears. One inside another window is shown and
    // leaves the activation where it was.
    ULONG fl = SWP_SHOW | (WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP ? SWP_ACTIVATE : 0);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, fl);
  }
  return frame;
}

PM_EXTERN_C BOOL APIENTRY WinFlashWindow(HWND hwndFrame, BOOL fFlash) {
  if (!IsFrameWindow(hwndFrame)) return FALSE;
  USHORT flags = WinQueryWindowUShort(hwndFrame, QWS_FLAGS);
  // FF_ACTIVE shares this word, so just the one bit is changed and the rest is written back as
  // read.
  WinSetWindowUShort(hwndFrame, QWS_FLAGS, fFlash ? (flags | FF_FLASHWINDOW) : (flags & ~FF_FLASHWINDOW));
  return TRUE;
}
