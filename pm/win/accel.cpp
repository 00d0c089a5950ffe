// Accelerator tables: loading, creating, copying, the tables of frames and queues, and the
// translation of WM_CHAR into WM_COMMAND, WM_SYSCOMMAND or WM_HELP that message retrieval runs
// before it hands a key out (the focus window's chain of frames, then the queue's table, then the
// system's keys of the top-level frame).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/handles.h"
#include "frame_int.h"
#include "pm/pmres.h"
#include "res/resfile.h"
#include "window.h"

namespace pm::frame {
namespace {

// Turns key presses into commands by way of accelerator tables kept behind handles. The Win
// functions create, load, copy and destroy tables and tie them to a frame, by message, or to a
// queue, in a map here. TranslateForQueue takes a WM_CHAR, offers it to the focus window first,
// then tries the queue's table and the system keys on the top-level frame. Matches decides whether
// an entry fits, and TranslateWith rewrites the message in place.
struct Table {
  USHORT codepage = 0;
  std::vector<ACCEL> entries;
};

// The mutex guards both members. queueTables holds bare handles, so an entry must go when its
// table is destroyed.
struct Tables {
  std::mutex m;
  core::HandleTable<Table> handles{core::Kind::Accel};
  std::unordered_map<HMQ, HACCEL> queueTables;
};

Tables& T() {
  static Tables* t = new Tables;  // used by windows that may outlive main()
  return *t;
}

HACCEL Add(Table table) {
  std::lock_guard g(T().m);
  return T().handles.Add(std::make_unique<Table>(std::move(table)));
}

// Callers work on a copy, so no lock is held while they match keys, and the table may be destroyed
// meanwhile.
bool Copy(HACCEL h, Table* out) {
  std::lock_guard g(T().m);
  Table* t = T().handles.Get(h);
  if (!t) return false;
  *out = *t;
  return true;
}

// The keys every top-level frame answers, as the platform's own table.
const ACCEL kSystemKeys[] = {
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F5, SC_RESTORE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F6, SC_NEXTWINDOW},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F9, SC_MINIMIZE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F10, SC_MAXIMIZE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_ESC, SC_NEXTFRAME},
    {AF_VIRTUALKEY | AF_CONTROL | AF_SYSCOMMAND, VK_ESC, SC_TASKMANAGER},
    {AF_VIRTUALKEY | AF_HELP, VK_F1, 0},
};

bool Matches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk, UCHAR scan) {
  const bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
  // Ctrl and Alt must agree in both directions: an entry for F4 with Alt does not fire on plain
  // F4, nor an entry for plain F4 on Alt+F4.
  if (bool(a.fs & AF_CONTROL) != ctrl || bool(a.fs & AF_ALT) != alt) return false;
  if (a.fs & AF_VIRTUALKEY) return (fs & KC_VIRTUALKEY) && vk == a.key && bool(a.fs & AF_SHIFT) == shift;
  if (a.fs & AF_SCANCODE) return (fs & KC_SCANCODE) && scan == a.key && bool(a.fs & AF_SHIFT) == shift;
  // A character: Shift makes the character itself, so it must match only when the entry asks for
  // it; letters match in either case, as "^S" and Ctrl+s are one key.
  if (!(fs & KC_CHAR) || !ch) return false;
  if ((a.fs & AF_SHIFT) && !shift) return false;
  if (a.key == ch) return true;
  // The limit to values below 0x80 also keeps the arguments within the range std::isalpha accepts.
  // With it, an entry for "S" matches "s".
  return a.key < 0x80 && ch < 0x80 && std::isalpha(a.key) && std::tolower(a.key) == std::tolower(ch);
}

// A command whose menu item is disabled in the frame's menus is not given.
bool DisabledInMenus(HWND frame, USHORT cmd) {
  for (USHORT id : {USHORT(FID_MENU), USHORT(FID_SYSMENU)}) {
    HWND m = WinWindowFromID(frame, id);
    bool disabled = false;
    if (m && MenuHasItem(m, cmd, &disabled) && disabled) return true;
  }
  return false;
}

// The first matching entry decides. On success the message is overwritten with the command;
// otherwise it is left as it was.
bool TranslateWith(HWND hwnd, const std::vector<ACCEL>& entries, PQMSG q) {
  USHORT fs = SHORT1FROMMP(q->mp1);
  if (fs & KC_KEYUP) return false;
  UCHAR scan = CHAR4FROMMP(q->mp1);
  USHORT ch = SHORT1FROMMP(q->mp2), vk = SHORT2FROMMP(q->mp2);
  for (const ACCEL& a : entries) {
    if (!Matches(a, fs, ch, vk, scan)) continue;
    // A disabled command ends the search of this table, and the message is still the original
    // WM_CHAR.
    if (DisabledInMenus(hwnd, a.cmd)) return false;
    q->hwnd = hwnd;
    // AF_SYSCOMMAND wins if an entry has AF_HELP as well.
    q->msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    q->mp1 = MPFROMSHORT(a.cmd);
    q->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return true;
  }
  return false;
}

std::atomic<uint32_t> keyDowns{0};

}  // namespace

uint32_t KeyDownCount() { return keyDowns.load(); }

BOOL TranslateForQueue(PQMSG q) {
  if (!q || q->msg != WM_CHAR) return FALSE;
  const USHORT fs = SHORT1FROMMP(q->mp1);
  if (fs & KC_KEYUP) return FALSE;
  // Presses of Alt itself are left out of the count. Counting comes before the tests below, so
  // keys typed into a menu are included.
  if (!((fs & KC_VIRTUALKEY) && SHORT2FROMMP(q->mp2) == VK_ALT)) ++keyDowns;
  // In menu mode the keys are left for the menu.
  if (!q->hwnd || InMenuMode() || IsMenuWindow(q->hwnd)) return FALSE;
  // The window gets the message by pointer and can rewrite it; a nonzero reply means that it did
  // and that the search is over.
  if (WinSendMsg(q->hwnd, WM_TRANSLATEACCEL, q, nullptr)) return TRUE;
  // The top-level frame of the window: the queue's table, then the system keys.
  HWND top = q->hwnd;
  // Climbs through the parents until the next one would be the desktop or the object window.
  for (HWND p; (p = WinQueryWindow(top, QW_PARENT)) != 0 && p != HWND_DESKTOP && p != HWND_OBJECT;) top = p;
  // This leaves out windows under the object window and top-level windows that are not frames.
  if (WinQueryWindow(top, QW_PARENT) != HWND_DESKTOP || !IsFrameWindow(top)) return FALSE;
  HAB hab = WinQueryAnchorBlock(top);
  // The queue's table goes before the system keys, so a program can give a key such as Alt+F4
  // another meaning.
  if (HACCEL qt = WinQueryAccelTable(hab, 0); qt && WinTranslateAccel(hab, top, qt, q)) return TRUE;
  return TranslateWith(top, std::vector<ACCEL>(std::begin(kSystemKeys), std::end(kSystemKeys)), q) ? TRUE : FALSE;
}

}  // namespace pm::frame

using namespace pm::frame;
using pm::core::SetError;

PM_EXTERN_C HACCEL APIENTRY WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
  if (!pAccelTable) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  Table t;
  t.codepage = pAccelTable->codepage;
  // The entries are copied, so the caller may free its structure afterwards.
  t.entries.assign(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel);
  return Add(std::move(t));
}

PM_EXTERN_C HACCEL APIENTRY WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable) {
  // Only the low 16 bits of the identifier are used.
  auto data = pm::res::LoadResource(hmod, RT_ACCELTABLE, uint16_t(idAccelTable));
  if (!data) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  auto parsed = pm::res::ParseAccelTable(*data);
  if (!parsed) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  Table t;
  t.codepage = parsed->codepage;
  for (const auto& e : parsed->entries) t.entries.push_back(ACCEL{e.fs, e.key, e.cmd});
  return Add(std::move(t));
}

PM_EXTERN_C BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
  std::lock_guard g(T().m);
  if (!T().handles.Remove(haccel)) {
    SetError(PMERR_INVALID_HACCEL);
    return FALSE;
  }
  // Queues that used the table lose it here, in the same locked step as the removal. erase returns
  // the next position, which keeps the loop valid.
  for (auto it = T().queueTables.begin(); it != T().queueTables.end();)
    it = it->second == haccel ? T().queueTables.erase(it) : std::next(it);
  return TRUE;
}

PM_EXTERN_C ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
  Table t;
  if (!Copy(haccel, &t)) {
    SetError(PMERR_INVALID_HACCEL);
    return 0;
  }
  const ULONG head = offsetof(ACCELTABLE, aaccel);
  const ULONG full = head + ULONG(t.entries.size() * sizeof(ACCEL));
  // A null buffer asks for the size needed for the whole table.
  if (!pAccelTable) return full;
  // Too small for the header: nothing is written, and the unsigned subtraction below cannot wrap.
  if (cbCopyMax < head) return 0;
  // Only whole entries are copied. With a header of 4 bytes and entries of 6, a buffer of 18 takes
  // (18 - 4) / 6 = 2 entries, and the result is 16.
  ULONG n = std::min<ULONG>(ULONG(t.entries.size()), (cbCopyMax - head) / sizeof(ACCEL));
  pAccelTable->cAccel = USHORT(n);
  pAccelTable->codepage = t.codepage;
  std::memcpy(pAccelTable->aaccel, t.entries.data(), n * sizeof(ACCEL));
  return head + n * ULONG(sizeof(ACCEL));
}

PM_EXTERN_C BOOL APIENTRY WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  // Handle 0 is allowed and means taking the table away; any other must be a live table. The lock
  // ends with this block, so it is not held during the send below.
  if (haccel) {
    std::lock_guard g(T().m);
    if (!T().handles.Get(haccel)) {
      SetError(PMERR_INVALID_HACCEL);
      return FALSE;
    }
  }
  if (hwndFrame) {
    if (!WinIsWindow(0, hwndFrame)) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    return WinSendMsg(hwndFrame, WM_SETACCELTABLE, MPFROMLONG(haccel), nullptr) ? TRUE : FALSE;
  }
  HMQ hmq = 0;
  {
    // The queue handle is fetched under the system lock, which is released before the table lock
    // is taken, so the two are not nested here.
    pm::win::Lock lk(pm::win::Sys().lock);
    if (pm::win::Queue* q = pm::win::CurrentQueue()) hmq = q->hmq;
  }
  if (!hmq) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  std::lock_guard g(T().m);
  if (haccel) T().queueTables[hmq] = haccel;
  else T().queueTables.erase(hmq);
  return TRUE;
}

PM_EXTERN_C HACCEL APIENTRY WinQueryAccelTable(HAB, HWND hwndFrame) {
  if (hwndFrame) return HACCEL(LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYACCELTABLE, nullptr, nullptr)));
  HMQ hmq = 0;
  {
    pm::win::Lock lk(pm::win::Sys().lock);
    if (pm::win::Queue* q = pm::win::CurrentQueue()) hmq = q->hmq;
  }
  std::lock_guard g(T().m);
  auto it = T().queueTables.find(hmq);
  // A handle is returned only while its table exists. A thread without a queue looks up 0, which
  // WinSetAccelTable never stores, and gets 0.
  return it == T().queueTables.end() || !T().handles.Get(it->second) ? 0 : it->second;
}

PM_EXTERN_C BOOL APIENTRY WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
  if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
  Table t;
  if (!Copy(haccel, &t)) {
    SetError(PMERR_INVALID_HACCEL);
    return FALSE;
  }
  return TranslateWith(hwnd, t.entries, pqmsg) ? TRUE : FALSE;
}
