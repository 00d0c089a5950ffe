// The switch list: one file of the session holding every process's entries. Entries of
// processes that have ended are dropped whenever the list is read; a process removes its own
// when it ends, and an entry goes with its window.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "desktop.h"
#include "hooks.h"
#include "marshal.h"
#include "pm/pmipc.h"
#include "session.h"
#include "transport.h"

namespace pm::ipc {
namespace {

// The file starts with these eight bytes, then the four bytes of next, then Entry records back to
// back. Data that is too short or starts otherwise reads as an empty list.
constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'W', 'I', 'T', '1'};
constexpr size_t kTitle = MAXNAMEL + 4;

// Written to the file byte for byte, so its field order and sizes are the file format, which the
// session's processes must agree on.
struct Entry {
  uint32_t hswitch;
  uint32_t pid;
  uint32_t hwnd;  // in the entry's process
  uint32_t hwndIcon;
  uint32_t visibility;
  uint32_t jump;
  uint32_t progType;
  uint32_t session;
  char title[kTitle];
};
static_assert(std::is_trivially_copyable_v<Entry>);

struct List {
  // The handle to try first for the next entry. It starts at 1 because 0 is what the calls return
  // for failure.
  uint32_t next = 1;
  std::vector<Entry> entries;
};

// Windows of this process with an entry, so a title change costs nothing for the others.
struct Local {
  // Not held while WithList runs: each user lets go of it before, or takes it only after.
  std::mutex mu;
  std::map<HWND, int> windows;  // window -> number of entries
};
Local& L() {
  static Local* l = new Local;
  return *l;
}

List Parse(const std::vector<uint8_t>& d) {
  List l;
  if (d.size() < sizeof kMagic + 4 || std::memcmp(d.data(), kMagic, sizeof kMagic) != 0) return l;
  std::memcpy(&l.next, d.data() + sizeof kMagic, 4);
  // The size check above leaves at least the 12 header bytes, so the subtraction cannot wrap. A
  // tail shorter than one record is ignored.
  for (size_t at = sizeof kMagic + 4; d.size() - at >= sizeof(Entry); at += sizeof(Entry)) {
    Entry e;
    std::memcpy(&e, d.data() + at, sizeof e);
    // The bytes come from a file, so the end of the string is forced here before the title is used
    // as text.
    e.title[kTitle - 1] = 0;
    l.entries.push_back(e);
  }
  return l;
}

std::vector<uint8_t> Serialize(const List& l) {
  std::vector<uint8_t> d(kMagic, kMagic + sizeof kMagic);
  const uint8_t* n = reinterpret_cast<const uint8_t*>(&l.next);
  d.insert(d.end(), n, n + 4);
  for (const Entry& e : l.entries) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
    d.insert(d.end(), p, p + sizeof e);
  }
  return d;
}

// Runs f on the list (f sets changed when it changed it); entries of ended processes go first.
template <class F>
auto WithList(F f) {
  // Stays in scope across the read, f and the write, so the three form one step. f must not call
  // WithList again, since the mutex used below without a file is not recursive.
  LockedFile file("switch", true);
  if (file.ok()) {
    List l = Parse(file.ReadAll());
    const size_t before = l.entries.size();
    std::erase_if(l.entries, [](const Entry& e) { return !PeerAlive(pid_t(e.pid)); });
    // Starts true when entries were dropped, so a caller that only reads and leaves it alone still
    // gets the shorter list written back.
    bool changed = l.entries.size() != before;
    auto result = f(l, changed);
    if (changed) file.WriteAll(Serialize(l));
    return result;
  }
  // Without the file the list lives in this process alone: nothing is written and no entry is
  // checked for an ended process.
  static std::mutex mu;
  static List own;
  std::lock_guard lk(mu);
  bool changed = false;
  return f(own, changed);
}

void NoteLocal(HWND hwnd, int delta) {
  if (!hwnd) return;
  Local& l = L();
  std::lock_guard lk(l.mu);
  // A window with two entries counts 2, drops to 1 when one goes, and leaves the map at 0. An
  // unknown window given -1 is created and erased at once.
  if ((l.windows[hwnd] += delta) <= 0) l.windows.erase(hwnd);
}

bool HasLocal(HWND hwnd) {
  Local& l = L();
  std::lock_guard lk(l.mu);
  return l.windows.count(hwnd) != 0;
}

void SetTitle(Entry& e, const char* text) {
  // Clears the whole array first, so the end of a longer old title does not stay in the record;
  // copying at most kTitle - 1 bytes keeps the closing zero.
  std::memset(e.title, 0, kTitle);
  if (text) std::memcpy(e.title, text, strnlen(text, kTitle - 1));
}

// An entry from what the caller gives; false when its window is no window.
bool FromControl(const SWCNTRL& c, Entry* e) {
  uint32_t pid = uint32_t(getpid()), raw = uint32_t(c.hwnd);
  if (c.hwnd && IsRemoteWindow(c.hwnd)) {
    // A proxy is turned back into its owner's pid and handle, so the entry is stored under the
    // process that owns the window.
    if (!ResolveProxy(c.hwnd, &pid, &raw)) return false;
  } else if (c.hwnd && !WinIsWindow(0, c.hwnd)) {
    return false;
  }
  e->pid = pid;
  e->hwnd = raw;
  e->hwndIcon = uint32_t(c.hwndIcon);
  e->visibility = c.uchVisibility;
  e->jump = c.fbJump;
  e->progType = c.bProgType;
  e->session = c.idSession;
  char title[kTitle] = {};
  std::memcpy(title, c.szSwtitle, kTitle - 1);
  // Without a title the window's own text is used, but only for a window of this process.
  if (!title[0] && c.hwnd && pid == uint32_t(getpid())) WinQueryWindowText(c.hwnd, LONG(kTitle), title);
  SetTitle(*e, title);
  return true;
}

void ToControl(const Entry& e, SWCNTRL* c) {
  std::memset(c, 0, sizeof *c);
  c->hwnd = ProxyFor(e.pid, e.hwnd);
  // The icon handle is passed on only to the process the entry belongs to; others get 0.
  c->hwndIcon = e.pid == uint32_t(getpid()) ? HWND(e.hwndIcon) : 0;
  c->idProcess = PID(e.pid);
  c->idSession = e.session;
  c->uchVisibility = e.visibility;
  c->fbJump = e.jump;
  c->bProgType = e.progType;
  std::memcpy(c->szSwtitle, e.title, kTitle);
}

void SwitchLocal(HWND hwnd) {
  ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
  if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) fl |= SWP_RESTORE;
  WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, fl);
  if (auto raise = Desktop().raiseScreen) raise();
}

}  // namespace

void WindowTextChanged(HWND hwnd, const char* text) {
  if (!HasLocal(hwnd)) return;
  WithList([&](List& l, bool& changed) {
    // Goes on after a match, because one window may have several entries.
    for (Entry& e : l.entries)
      if (e.pid == uint32_t(getpid()) && e.hwnd == uint32_t(hwnd)) {
        SetTitle(e, text);
        changed = true;
      }
    return 0;
  });
}

void WindowDestroyed(HWND hwnd) {
  if (!HasLocal(hwnd)) return;
  {
    Local& l = L();
    std::lock_guard lk(l.mu);
    // Drops the whole count at once, since every entry of the window is erased below.
    l.windows.erase(hwnd);
  }
  WithList([&](List& l, bool& changed) {
    changed = std::erase_if(l.entries, [&](const Entry& e) { return e.pid == uint32_t(getpid()) && e.hwnd == uint32_t(hwnd); }) > 0;
    return 0;
  });
}

std::vector<HWND> RemoteTopLevelWindows() {
  std::vector<HWND> list;
  if (!Started()) return list;
  WithList([&](List& l, bool&) {
    for (const Entry& e : l.entries)
      if (e.pid != uint32_t(getpid()) && e.hwnd) {
        HWND h = ProxyFor(e.pid, e.hwnd);
        // A window with two entries is listed once, and one without a proxy is left out.
        if (h && std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
      }
    return 0;
  });
  return list;
}

void ProcessEnding() {
  WithList([&](List& l, bool& changed) {
    changed = std::erase_if(l.entries, [&](const Entry& e) { return e.pid == uint32_t(getpid()); }) > 0;
    return 0;
  });
}

void HandleSwitchTo(pid_t peer, Reader& r) {
  const uint32_t raw = r.Get<uint32_t>();
  const HWND hwnd = HWND(raw);
  if (!r.done() || IsRemoteWindow(hwnd)) return Drop(peer, "switch request");
  // The window may have gone since the request was sent, so this is not counted as malformed.
  if (!WinIsWindow(0, hwnd)) return;
  RunOnWorker([hwnd] { SwitchLocal(hwnd); });
}

}  // namespace pm::ipc

using namespace pm::ipc;

PM_EXTERN_C HSWITCH APIENTRY WinAddSwitchEntry(const SWCNTRL* pswctl) {
  Entry e{};
  if (!pswctl || !FromControl(*pswctl, &e)) return 0;
  Start();  // a process in the switch list can be switched to
  HSWITCH h = WithList([&](List& l, bool& changed) -> HSWITCH {
    // Handles are the session's; skip any still in use after a wrap.
    for (int tries = 0; tries < 1000; ++tries) {
      uint32_t cand = l.next;
      // Wraps to 1, not 0. With next at 5 and handle 5 in use, 5 is skipped, 6 is given out and 7
      // is stored.
      l.next = l.next >= 0x7fffffff ? 1 : l.next + 1;
      if (std::none_of(l.entries.begin(), l.entries.end(), [&](const Entry& x) { return x.hswitch == cand; })) {
        e.hswitch = cand;
        l.entries.push_back(e);
        changed = true;
        return cand;
      }
    }
    return 0;
  });
  if (h && e.pid == uint32_t(getpid())) NoteLocal(HWND(e.hwnd), 1);
  return h;
}

PM_EXTERN_C ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hswitch, const SWCNTRL* pswctl) {
  Entry fresh{};
  if (!pswctl || !FromControl(*pswctl, &fresh)) return 1;
  HWND oldLocal = 0;
  bool found = WithList([&](List& l, bool& changed) {
    for (Entry& e : l.entries)
      if (e.hswitch == uint32_t(hswitch)) {
        if (e.pid == uint32_t(getpid())) oldLocal = HWND(e.hwnd);
        // The whole record is replaced below, so the handle is carried over to stay valid for its
        // holders.
        fresh.hswitch = e.hswitch;
        e = fresh;
        changed = true;
        return true;
      }
    return false;
  });
  if (!found) return 1;
  // For an unchanged window with one entry the count goes from 1 to 0 and back to 1.
  NoteLocal(oldLocal, -1);
  if (fresh.pid == uint32_t(getpid())) NoteLocal(HWND(fresh.hwnd), 1);
  return 0;
}

PM_EXTERN_C ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hswitch) {
  HWND local = 0;
  bool found = WithList([&](List& l, bool& changed) {
    for (size_t i = 0; i < l.entries.size(); ++i)
      if (l.entries[i].hswitch == uint32_t(hswitch)) {
        // Noted before the erase, which destroys the record.
        if (l.entries[i].pid == uint32_t(getpid())) local = HWND(l.entries[i].hwnd);
        l.entries.erase(l.entries.begin() + long(i));
        changed = true;
        return true;
      }
    return false;
  });
  if (!found) return 1;
  NoteLocal(local, -1);
  return 0;
}

PM_EXTERN_C ULONG APIENTRY WinQuerySwitchList(HAB, PSWBLOCK pswblk, ULONG cbBuf) {
  std::vector<Entry> all = WithList([](List& l, bool&) { return l.entries; });
  if (pswblk && cbBuf >= offsetof(SWBLOCK, aswentry)) {
    // With room for two of five entries, cswentry becomes 2 and the call returns 5, so the caller
    // can tell that its buffer was too small.
    const size_t fit = std::min(all.size(), (cbBuf - offsetof(SWBLOCK, aswentry)) / sizeof(SWENTRY));
    pswblk->cswentry = ULONG(fit);
    for (size_t i = 0; i < fit; ++i) {
      pswblk->aswentry[i].hswitch = all[i].hswitch;
      ToControl(all[i], &pswblk->aswentry[i].swctl);
    }
  }
  return ULONG(all.size());
}

PM_EXTERN_C HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid) {
  uint32_t p = uint32_t(pid), raw = uint32_t(hwnd);
  if (hwnd) {
    // A window overrides the pid given; without one, the first entry of that pid is the answer.
    p = uint32_t(getpid());
    if (IsRemoteWindow(hwnd) && !ResolveProxy(hwnd, &p, &raw)) return 0;
  }
  return WithList([&](List& l, bool&) -> HSWITCH {
    for (const Entry& e : l.entries)
      if (e.pid == p && (!hwnd || e.hwnd == raw)) return e.hswitch;
    return 0;
  });
}

PM_EXTERN_C ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl) {
  if (!pswctl) return 1;
  Entry found{};
  if (!WithList([&](List& l, bool&) {
        for (const Entry& e : l.entries)
          if (e.hswitch == uint32_t(hswitch)) {
            found = e;
            return true;
          }
        return false;
      }))
    return 1;
  ToControl(found, pswctl);
  return 0;
}

PM_EXTERN_C ULONG APIENTRY WinSwitchToProgram(HSWITCH hswitch) {
  SWCNTRL c;
  if (WinQuerySwitchEntry(hswitch, &c) != 0 || !c.hwnd) return 1;
  if (c.idProcess == PID(getpid())) {
    SwitchLocal(c.hwnd);
    return 0;
  }
  uint32_t pid, raw;
  // The entry came back with a proxy, but HandleSwitchTo in the other process accepts only its own
  // raw handle.
  if (!ResolveProxy(c.hwnd, &pid, &raw)) return 1;
  Writer w;
  w.Put(raw);
  // Success means the frame was queued, not that the window has come to the front.
  return SendFrame(pid_t(pid), w.Frame(FrameKind::SwitchTo)) ? 0 : 1;
}
