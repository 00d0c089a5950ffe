// The help manager. A help instance is an object window on the thread that made it; it holds the
// help library, the help table and the help window (a frame with the panel's title and a text
// area), and answers the HM_ messages. F1 and help buttons reach it through the default window
// procedure's WM_HELP.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "core/error.h"
#include "hlp/hlplib.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"
#include "pm/pmwindraw.h"
#include "res/resfile.h"

namespace pm::hlp {
namespace {

constexpr const char* kInstanceClass = "#OrvHelpInstance";
constexpr const char* kPanelClass = "#OrvHelpPanel";
// Private messages of the instance window, in the range the platform keeps for help.
constexpr ULONG kHmWindowHelp = WM_HELPBASE + 1;  // mp1 window, mp2 (command, source)
constexpr ULONG kHmPanel = WM_HELPBASE + 2;       // mp1 panel id

// One window's row of the help table. An ext of 0 means the window has no extended help, which
// ExtendedHelp and WindowHelp both test before they show anything.
struct Entry {
  USHORT ext = 0;
  std::map<USHORT, USHORT> items;  // item (control or menu item) id -> panel
};

// Everything one help instance owns. Apart from hwnd, the members are filled or changed by
// WinCreateHelpInstance before the instance is registered, and afterwards by the code that
// InstanceProc calls.
struct Instance {
  HWND hwnd = 0;
  Library lib;
  // The key is the id of a frame or dialog (QWS_ID), not a handle, so one row serves each window
  // made with that id.
  std::map<USHORT, Entry> table;  // window id -> entry
  std::string title;
  // Set by HM_SET_ACTIVE_WINDOW. It may outlive the window it names, so AppWindow tests it with
  // WinIsWindow before use.
  HWND active = 0;
  HWND frame = 0, client = 0;  // the help window
  const Panel* shown = nullptr;
};

// The state shared by all threads; lock guards both maps. The mutex is not recursive and
// InstanceProc takes it through Find, so nothing that sends a message to an instance window may
// run while it is held.
struct State {
  std::mutex lock;
  std::map<HWND, std::unique_ptr<Instance>> instances;
  // Many frames may share one instance, but a frame has at most one. WinQueryHelpInstance drops
  // entries whose frame is gone.
  std::map<HWND, HWND> assoc;  // application frame -> instance
};
State& S() {
  static State s;
  return s;
}

// Gives null for a handle that is not registered, which includes an instance window still being
// created or already being destroyed. The map holds the instance by pointer, so its address stays
// the same while other instances come and go.
Instance* Find(HWND h) {
  std::lock_guard g(S().lock);
  auto it = S().instances.find(h);
  return it == S().instances.end() ? nullptr : it->second.get();
}

// Reads one library whole and parses it. On failure *out is left as it was and *err says whether
// the file could not be found, read or understood.
bool LoadFile(const std::string& path, Library* out, ULONG* err) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = HMERR_OPEN_LIB_FILE;
    return false;
  }
  // The size is tested before reading, so an oversized file is turned down without being loaded
  // into memory.
  if (st.st_size > off_t(kMaxLibrarySize)) {
    *err = HMERR_INVALID_LIB_FILE;
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  if (!f) {
    *err = HMERR_READ_LIB_FILE;
    return false;
  }
  const std::string bytes = ss.str();
  auto lib = ParseLibrary({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!lib) {
    *err = HMERR_INVALID_LIB_FILE;
    return false;
  }
  *out = std::move(*lib);
  return true;
}

// The libraries of a name list ("A.HLP B.HLP"): panels of later ones join those of the first.
bool LoadLibraries(const char* names, Library* out, ULONG* err) {
  if (!names || !*names) {
    *err = HMERR_OPEN_LIB_FILE;
    return false;
  }
  // Names are split at white space, so a path with a blank in it cannot be given. At most 4096
  // characters of the list are looked at.
  std::istringstream in{std::string(names, strnlen(names, 4096))};
  std::string name;
  bool any = false;
  while (in >> name) {
    Library lib;
    // One bad library fails the whole list, and *out may by then hold the earlier ones. Callers
    // therefore pass a library they can throw away.
    if (!LoadFile(name, &lib, err)) return false;
    if (!any) {
      *out = std::move(lib);
      any = true;
    } else {
      // On a shared panel number the earlier library wins: with panels 1 and 2 in A and 2 and 3 in
      // B, the result is 1 and 2 from A and 3 from B. The title stays that of the first library.
      for (Panel& p : lib.panels)
        if (!out->ByRes(p.res)) out->panels.push_back(std::move(p));
    }
  }
  return any;
}

// Fills *out from a table resource and the subtables it names. A missing or malformed table fails
// the call, while a missing or malformed subtable only leaves its window without items, so
// extended help still works there.
bool LoadResourceTable(HMODULE hmod, USHORT id, std::map<USHORT, Entry>* out) {
  auto data = res::LoadResource(hmod, RT_HELPTABLE, id);
  if (!data) return false;
  auto entries = res::ParseHelpTable(*data);
  if (!entries) return false;
  for (const res::HelpTableEntry& e : *entries) {
    Entry en;
    en.ext = e.extPanel;
    if (auto sub = res::LoadResource(hmod, RT_HELPSUBTABLE, e.subtable))
      if (auto st = res::ParseHelpSubTable(*sub))
        for (const auto& item : st->items)
          if (item.size() >= 2) en.items[item[0]] = item[1];
    (*out)[e.window] = std::move(en);
  }
  return true;
}

// A table in memory, as the platform's records: the table ends at window id 0, a subtable at
// item id 0; both are bounded so that a table without its end is not read on for ever.
void LoadMemoryTable(const HELPTABLE* t, std::map<USHORT, Entry>* out) {
  for (int i = 0; i < 4096 && t[i].idAppWindow; ++i) {
    Entry en;
    en.ext = t[i].idExtPanel;
    if (const USHORT* st = t[i].phstHelpSubTable) {
      // The first word of a subtable is the length of each item in words, and the items follow it
      // directly. With 3 words an item, item 2 starts at word 1 + 2 * 3 = 7. Only the first two
      // words are used, so a length below 2 or above 64 makes the subtable be ignored.
      const USHORT words = st[0];
      if (words >= 2 && words <= 64)
        for (int k = 0; k < 4096; ++k) {
          const USHORT* item = st + 1 + size_t(k) * words;
          if (!item[0]) break;
          en.items[item[0]] = item[1];
        }
    }
    (*out)[t[i].idAppWindow] = std::move(en);
  }
}

// A table resource is given as a pointer whose upper part is 0xFFFF and whose low 16 bits are the
// id: 0xFFFF0005 means resource 5. Such a value must not be dereferenced.
bool IsResourceRef(const void* p) { return (uintptr_t(p) >> 16) == 0xFFFF; }

// Climbs the parent chain to the window just below the desktop or the object window. Owners are
// not followed, so a dialog is its own top-level window. The limit of 100 steps ends the walk in
// any case.
HWND TopLevel(HWND h) {
  for (int i = 0; i < 100 && h; ++i) {
    HWND p = WinQueryWindow(h, QW_PARENT);
    if (!p || p == HWND_DESKTOP || p == HWND_OBJECT) return h;
    h = p;
  }
  return h;
}

USHORT IdOf(HWND h) { return h ? WinQueryWindowUShort(h, QWS_ID) : 0; }

// The application window the instance speaks for now: the one set with HM_SET_ACTIVE_WINDOW,
// else the associated frame that is or holds the active window, else any associated frame.
HWND AppWindow(const Instance& in) {
  if (in.active && WinIsWindow(0, in.active)) return in.active;
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  std::lock_guard g(S().lock);
  HWND any = 0;
  for (const auto& [app, help] : S().assoc) {
    if (help != in.hwnd || !WinIsWindow(0, app)) continue;
    if (!any) any = app;
    // The walk follows owners, so a dialog that is active counts for the frame that owns it. If no
    // associated frame is on that chain, the first live one found is returned, or 0 if there is
    // none.
    for (HWND w = active; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_OWNER))
      if (w == app) return app;
  }
  return any;
}

// Where notices go: the frame's client, which handles the application's messages.
HWND NoticeTarget(HWND app) {
  HWND client = app ? WinWindowFromID(app, FID_CLIENT) : 0;
  return client ? client : app;
}

// Tells the application about the error and hands the code back, so that callers can report and
// return in one statement. With no application window the code is only returned.
ULONG Error(const Instance& in, ULONG code) {
  if (HWND t = NoticeTarget(AppWindow(in))) WinSendMsg(t, HM_ERROR, MPFROMLONG(code), MPVOID);
  return code;
}

// Paints the help text, which is kept as the window text of the panel: Show sets it and
// invalidates the window, and each WM_PAINT splits it into lines again.
MRESULT EXPENTRY PanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, SYSCLR_HELPBACKGROUND);
    char title[256] = "";
    if (HWND frame = WinQueryWindow(hwnd, QW_PARENT); frame && frame != HWND_DESKTOP)
      WinQueryWindowText(frame, sizeof title, title);
    std::vector<char> text(size_t(WinQueryWindowTextLength(hwnd)) + 1);
    WinQueryWindowText(hwnd, LONG(text.size()), text.data());
    const LONG line = 16;
    // The origin is at the bottom left, so the first row hangs from the top edge and later rows
    // have smaller y values. In a window 100 high the row tops are 96, 80, 64, 48, 32 and 16; the
    // next would be 0 and ends the loop.
    RECTL row{6, r.yTop - 4 - line, r.xRight - 6, r.yTop - 4};
    std::istringstream in(std::string(text.data()));
    for (std::string s; std::getline(in, s) && row.yTop > 0;) {
      // An empty line draws nothing but still moves the row down, which keeps the gaps between
      // paragraphs.
      if (!s.empty()) WinDrawText(hps, LONG(s.size()), s.c_str(), &row, SYSCLR_HELPTEXT, SYSCLR_HELPBACKGROUND, DT_LEFT | DT_TOP);
      row.yTop -= line;
      row.yBottom -= line;
    }
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Show(Instance& in, const std::string& title, const std::string& text) {
  // With the window title "Ed" and the panel title "Keys" the caption is "Ed - Keys"; if either is
  // empty the other stands alone.
  const std::string caption = in.title.empty() ? title : title.empty() ? in.title : in.title + " - " + title;
  // The help window is made at first use and kept. The user may have closed it since, so the
  // handle is tested and a new window is made if it is dead.
  if (!in.frame || !WinIsWindow(0, in.frame)) {
    WinRegisterClass(WinQueryAnchorBlock(in.hwnd), kPanelClass, PanelProc, CS_SIZEREDRAW, 8);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    in.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kPanelClass, caption.c_str(), 0, 0, 0, &in.client);
    if (!in.frame) {  // no frames: the text area alone
      in.frame = in.client = WinCreateWindow(HWND_DESKTOP, kPanelClass, caption.c_str(), 0, 0, 0, 0, 0, 0, HWND_TOP,
                                            0, nullptr, nullptr);
    }
    if (!in.frame) return;
    // The size is at most 480 by 360 and never more than the screen, and the window is centred: on
    // a screen 1024 wide, x is (1024 - 480) / 2 = 272.
    const LONG cx = std::min<LONG>(480, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    const LONG cy = std::min<LONG>(360, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    WinSetWindowPos(in.frame, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx) / 2,
                    (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy) / 2, cx, cy, SWP_SIZE | SWP_MOVE);
  }
  WinSetWindowText(in.frame, caption.c_str());
  // This must follow the caption call. When there is no frame, both handles are the same window
  // and the text set last is the one that gets painted.
  WinSetWindowText(in.client, text.c_str());
  WinInvalidateRect(in.client, nullptr, FALSE);
  // Without SWP_SIZE and SWP_MOVE the zeros are ignored, so a window the user has moved or resized
  // stays where it is.
  WinSetWindowPos(in.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
}

// The common end of all requests for a panel. A null panel, as the lookups return for an unknown
// number or name, becomes HMERR_PANEL_NOT_FOUND and an HM_ERROR notice; 0 means success.
ULONG ShowPanel(Instance& in, const Panel* p) {
  if (!p) return Error(in, HMERR_PANEL_NOT_FOUND);
  in.shown = p;
  Show(in, p->title, p->text);
  return 0;
}

ULONG ShowRes(Instance& in, USHORT res) { return ShowPanel(in, in.lib.ByRes(res)); }

// The panels' titles, indented by level (contents), or sorted (index).
ULONG ShowList(Instance& in, bool index) {
  if (in.lib.panels.empty()) return Error(in, index ? HMERR_INDEX_NOT_FOUND : HMERR_CONTENT_NOT_FOUND);
  std::vector<std::string> lines;
  // A panel of level 3 is indented by (3 - 1) * 3 = 6 blanks. The parser and the compiler both
  // keep levels within 1 to 6, so the subtraction cannot go below 0.
  for (const Panel& p : in.lib.panels)
    lines.push_back(index ? p.title : std::string(size_t(p.level - 1) * 3, ' ') + p.title);
  if (index) std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  in.shown = nullptr;
  Show(in, index ? "Index" : "Contents", text);
  return 0;
}

// Shows the extended panel of the current application window. Without one the application gets
// HM_EXT_HELP_UNDEFINED instead of HM_ERROR, and the non-zero result lets HM_DISPLAY_HELP fall
// back to the first panel.
ULONG ExtendedHelp(Instance& in) {
  HWND app = AppWindow(in);
  auto it = in.table.find(IdOf(app));
  if (it == in.table.end() || !it->second.ext) {
    if (HWND t = NoticeTarget(app)) WinSendMsg(t, HM_EXT_HELP_UNDEFINED, MPVOID, MPVOID);
    return HMERR_PANEL_NOT_FOUND;
  }
  return ShowRes(in, it->second.ext);
}

// Looks for the most specific help first: the item, then the application's own answer, then the
// extended panel. For a window with item 10 on panel 100 and extended panel 50, focus on control
// 10 shows panel 100. Focus on control 11 sends HM_HELPSUBITEM_NOT_FOUND, and panel 50 follows if
// the answer is zero.
ULONG WindowHelp(Instance& in, HWND hwnd, USHORT cmd, USHORT source) {
  const HWND top = TopLevel(hwnd);
  // A message box's help button: the box is the active window and its id names the panel.
  const HWND activeWin = WinQueryActiveWindow(HWND_DESKTOP);
  if (source == CMDSRC_PUSHBUTTON && activeWin && activeWin != top && IdOf(activeWin) == cmd &&
      WinQueryWindow(activeWin, QW_OWNER) != 0)
    return ShowRes(in, cmd);
  const HWND app = AppWindow(in);
  USHORT topic = IdOf(top);
  auto it = in.table.find(topic);
  if (it == in.table.end() && app && top != app) {  // a window of its own without an entry
    topic = IdOf(app);
    it = in.table.find(topic);
  }
  if (it == in.table.end()) return Error(in, HMERR_HELPITEM_NOT_FOUND);
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  // For a menu the command is the item. Otherwise it is the control with the focus, but only if
  // that lies inside the window asking for help; failing that, the window's own id is looked up.
  const USHORT sub = source == CMDSRC_MENU ? cmd : (focus && WinIsChild(focus, top)) ? IdOf(focus) : topic;
  auto item = it->second.items.find(sub);
  if (item != it->second.items.end()) return ShowRes(in, item->second);
  const HWND t = NoticeTarget(app);
  if (t && WinSendMsg(t, HM_HELPSUBITEM_NOT_FOUND, MPFROMSHORT(USHORT(SHORT(source == CMDSRC_MENU ? HLPM_MENU : HLPM_WINDOW))),
                      MPFROM2SHORT(topic, sub)))
    return 0;  // the application took care of it
  if (it->second.ext) return ShowRes(in, it->second.ext);
  if (t) WinSendMsg(t, HM_EXT_HELP_UNDEFINED, MPVOID, MPVOID);
  return HMERR_HELPSUBITEM_NOT_FOUND;
}

MRESULT EXPENTRY InstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Instance* in = Find(hwnd);
  // Messages sent while WinCreateWindow runs arrive before the instance is registered, and those
  // of its destruction after it was removed; both go to the default procedure.
  if (!in) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case HM_DISPLAY_HELP:
      if (LONGFROMMP(mp2) == HM_PANELNAME) {
        const char* name = static_cast<const char*>(mp1);
        return MRFROMLONG(ShowPanel(*in, name ? in->lib.ByName(std::string_view(name, strnlen(name, 256))) : nullptr));
      }
      if (SHORT1FROMMP(mp1) == 0) {  // general help: the window's extended help, else the first panel
        if (ExtendedHelp(*in) == 0) return nullptr;
        return MRFROMLONG(in->lib.panels.empty() ? Error(*in, HMERR_PANEL_NOT_FOUND) : ShowPanel(*in, &in->lib.panels[0]));
      }
      return MRFROMLONG(ShowRes(*in, SHORT1FROMMP(mp1)));
    case HM_EXT_HELP: return MRFROMLONG(ExtendedHelp(*in));
    case HM_HELP_CONTENTS: return MRFROMLONG(ShowList(*in, false));
    case HM_HELP_INDEX: return MRFROMLONG(ShowList(*in, true));
    case HM_KEYS_HELP: {
      HWND t = NoticeTarget(AppWindow(*in));
      // The application answers with the number of its keys panel; 0, or no application window,
      // counts as an error.
      const USHORT res = t ? SHORT1FROMMR(WinSendMsg(t, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)) : 0;
      if (!res) return MRFROMLONG(Error(*in, HMERR_PANEL_NOT_FOUND));
      return MRFROMLONG(ShowRes(*in, res));
    }
    case HM_SET_ACTIVE_WINDOW: in->active = HWNDFROMMP(mp1); return MRFROMLONG(TRUE);
    case HM_DISMISS_WINDOW:
      if (in->frame && WinIsWindow(0, in->frame) && WinIsWindowVisible(in->frame)) {
        WinShowWindow(in->frame, FALSE);
        return MRFROMLONG(TRUE);
      }
      return MRFROMLONG(FALSE);
    case HM_SET_HELP_WINDOW_TITLE:
      in->title = mp1 ? std::string(static_cast<const char*>(mp1), strnlen(static_cast<const char*>(mp1), 256)) : "";
      return MRFROMLONG(TRUE);
    case HM_LOAD_HELP_TABLE: {
      // The table is loaded aside and moved in only on success, so a failed load leaves the old
      // table in use.
      std::map<USHORT, Entry> t;
      if (!LoadResourceTable(HMODULE(uintptr_t(mp2)), SHORT1FROMMP(mp1), &t)) return MRFROMLONG(HMERR_HELPTABLE_UNDEFINE);
      in->table = std::move(t);
      return nullptr;
    }
    case HM_CREATE_HELP_TABLE:
      // Here the old table goes first, so a null mp1 leaves the instance with no table at all.
      in->table.clear();
      if (mp1) LoadMemoryTable(static_cast<const HELPTABLE*>(mp1), &in->table);
      return nullptr;
    case HM_SET_HELP_LIBRARY_NAME: {
      Library lib;
      ULONG err = 0;
      if (!LoadLibraries(static_cast<const char*>(mp1), &lib, &err)) return MRFROMLONG(err);
      in->lib = std::move(lib);
      in->shown = nullptr;
      return nullptr;
    }
    case HM_QUERY:
      if (SHORT2FROMMP(mp1) == HMQW_COVERPAGE || SHORT2FROMMP(mp1) == HMQW_ACTIVEVIEWPORT)
        return MRFROMP(reinterpret_cast<void*>(in->frame && WinIsWindow(0, in->frame) ? in->frame : 0));
      return nullptr;
    case kHmWindowHelp:
      return MRFROMLONG(WindowHelp(*in, HWNDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    case kHmPanel: return MRFROMLONG(ShowRes(*in, SHORT1FROMMP(mp1)));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// The request is sent as a message rather than called directly, so the work is done by the
// instance's own window procedure. Without an associated instance nothing happens.
void DefaultHelp(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HWND help = WinQueryHelpInstance(hwnd))
    WinSendMsg(help, kHmWindowHelp, MPFROMHWND(hwnd), MPFROM2SHORT(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)));
}

// True only if the panel numbered idWindow was shown; false means there is no instance or no such
// panel.
bool MessageBoxHelp(HWND hwndOwner, USHORT idWindow) {
  HWND help = WinQueryHelpInstance(hwndOwner);
  return help && LONGFROMMR(WinSendMsg(help, kHmPanel, MPFROMSHORT(idWindow), MPVOID)) == 0;
}

}  // namespace pm::hlp

using namespace pm::hlp;

// Loads the library and the table before making the window, so a failure up to there has nothing
// to undo but the local instance. The caller finds the reason in ulReturnCode.
PM_EXTERN_C HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT hi) {
  // The size is tested before any other field is touched, since a shorter structure may not have
  // them.
  if (!hi || hi->cb < sizeof(HELPINIT)) {
    pm::core::SetError(HMERR_INVALID_HELP_INSTANCE_HDL);
    return 0;
  }
  auto in = std::make_unique<Instance>();
  ULONG err = 0;
  hi->ulReturnCode = 0;
  if (!LoadLibraries(hi->pszHelpLibraryName, &in->lib, &err)) {
    hi->ulReturnCode = err;
    pm::core::SetError(err);
    return 0;
  }
  if (hi->phtHelpTable) {
    if (IsResourceRef(hi->phtHelpTable)) {
      if (!LoadResourceTable(hi->hmodHelpTableModule, USHORT(uintptr_t(hi->phtHelpTable) & 0xffff), &in->table)) {
        hi->ulReturnCode = HMERR_HELPTABLE_UNDEFINE;
        pm::core::SetError(HMERR_HELPTABLE_UNDEFINE);
        return 0;
      }
    } else {
      LoadMemoryTable(hi->phtHelpTable, &in->table);
    }
  }
  if (hi->pszHelpWindowTitle) in->title.assign(hi->pszHelpWindowTitle, strnlen(hi->pszHelpWindowTitle, 256));
  WinRegisterClass(hab, kInstanceClass, InstanceProc, 0, 0);
  HWND h = WinCreateWindow(HWND_OBJECT, kInstanceClass, nullptr, 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  if (!h) {
    hi->ulReturnCode = HMERR_HELP_INST_CALLED_INVALID;
    return 0;
  }
  in->hwnd = h;
  // The lock is taken only now because creating the window runs InstanceProc, which needs it.
  std::lock_guard g(S().lock);
  S().instances[h] = std::move(in);
  return h;
}

PM_EXTERN_C BOOL APIENTRY WinDestroyHelpInstance(HWND hwnd) {
  std::unique_ptr<Instance> in;
  {
    std::lock_guard g(S().lock);
    auto it = S().instances.find(hwnd);
    if (it == S().instances.end()) {
      pm::core::SetError(HMERR_INVALID_DESTROY_HELP_INST);
      return FALSE;
    }
    in = std::move(it->second);
    S().instances.erase(it);
    // The associations go together with the instance under one lock, so WinQueryHelpInstance
    // cannot return a handle that is no longer registered.
    for (auto a = S().assoc.begin(); a != S().assoc.end();) a = a->second == hwnd ? S().assoc.erase(a) : std::next(a);
  }
  // The lock is released by now, as destroying the windows sends messages to InstanceProc. The
  // instance lives on in the local pointer until the function returns.
  if (in->frame && WinIsWindow(0, in->frame)) WinDestroyWindow(in->frame);
  WinDestroyWindow(hwnd);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelp, HWND hwndApp) {
  if (!hwndApp || !WinIsWindow(0, hwndApp)) {
    pm::core::SetError(HMERR_INVALID_ASSOC_APP_WND);
    return FALSE;
  }
  std::lock_guard g(S().lock);
  // A null help handle removes the association and succeeds even if there was none.
  if (!hwndHelp) {
    S().assoc.erase(hwndApp);
    return TRUE;
  }
  if (!S().instances.count(hwndHelp)) {
    pm::core::SetError(HMERR_INVALID_ASSOC_HELP_INST);
    return FALSE;
  }
  S().assoc[hwndApp] = hwndHelp;
  return TRUE;
}

// Searches from the window outwards: up through the parents, and from a top-level window on to its
// owner. A control in a dialog thus finds the instance of the frame owning the dialog. The nearest
// association wins.
PM_EXTERN_C HWND APIENTRY WinQueryHelpInstance(HWND hwndApp) {
  HWND w = hwndApp;
  for (int i = 0; i < 100 && w && w != HWND_DESKTOP && w != HWND_OBJECT; ++i) {
    {
      // The lock covers only the map access and is released before the next step up the chain.
      std::lock_guard g(S().lock);
      auto it = S().assoc.find(w);
      if (it != S().assoc.end()) {
        if (WinIsWindow(0, w)) return it->second;
        S().assoc.erase(it);  // the frame went away
      }
    }
    HWND parent = WinQueryWindow(w, QW_PARENT);
    w = parent && parent != HWND_DESKTOP && parent != HWND_OBJECT ? parent : WinQueryWindow(w, QW_OWNER);
  }
  return 0;
}
