// KsCProf, the settings half: the cache over the user profile, writes that reach the profile at
// once, and the change notices to registered windows. Values exchanged are at most
// KS_PROF_VALUE_MAX bytes with the NUL; a longer value is refused whole (neither cached nor
// written), since every reader's buffer would cut it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cprof_state.h"

namespace ks::prof {
namespace {

constexpr const char* kDefaultApp = "PROFILE";

// The buffer must hold KS_PROF_VALUE_MAX bytes: at most 127 characters are copied, and the NUL
// then takes the last byte.
void CopyOut(PSZ buffer, const char* value) {
  const size_t n = std::min<size_t>(std::strlen(value), KS_PROF_VALUE_MAX - 1);
  std::memcpy(buffer, value, n);
  buffer[n] = 0;
}

// Tells the listeners synchronously in slot order, clearing the slots of windows that no longer
// exist. A listener that writes a setting from its notice starts a nested round, which ends before
// this one goes on.
void Notify(HWND hwnd, PCSZ key) {
  for (size_t i = 0; i < KS_PROF_LISTENERS; ++i) {
    // A listener may destroy this window, or register and write, while it is told.
    Profile* p = State::Get(hwnd);
    if (!p) return;
    const HWND listener = p->listeners[i];
    if (!listener) continue;
    if (WinIsWindow(0, listener)) WinSendMsg(listener, XMM_PROF_CHANGED, MPFROMP(key), nullptr);
    else p->listeners[i] = 0;
  }
}

// The whole table is searched before a slot is taken, so registering twice gives 1 and uses no
// second slot. The last free slot wins: in an empty table the first window gets slot 49, the next
// 48.
ULONG Register(Profile& p, HWND listener) {
  if (!listener) return 0;
  size_t freeSlot = KS_PROF_LISTENERS;
  for (size_t i = 0; i < KS_PROF_LISTENERS; ++i) {
    if (p.listeners[i] == listener) return 1;
    if (!p.listeners[i]) freeSlot = i;
  }
  if (freeSlot == KS_PROF_LISTENERS) return 0;
  p.listeners[freeSlot] = listener;
  return 1;
}

// A missing key leaves the buffer empty and gives 0, the same as a stored "0"; "12 mm" gives 12.
LONG QueryInt(Profile& p, PCSZ key) {
  char buf[KS_PROF_VALUE_MAX] = {};
  QueryString(p, key, buf);
  return LONG(std::strtol(buf, nullptr, 10));
}

// The window text serves as the application name in the profile; a null or empty one falls back to
// the default.
bool Create(HWND hwnd, const CREATESTRUCT* cs) {
  auto p = std::make_unique<Profile>();
  p->app = cs && cs->pszText && *cs->pszText ? cs->pszText : kDefaultApp;
  return State::Attach(hwnd, std::move(p)) != nullptr;
}

}  // namespace

// Asks the cache first and the profile only on a miss. A key that is missing from the profile or
// empty there gives 0 and is not cached, so the next query reads the profile again.
ULONG QueryString(Profile& p, PCSZ key, PSZ buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  if (!key) return 0;
  if (const char* cached = p.cache.Find(key)) {
    CopyOut(buffer, cached);
    return 1;
  }
  PrfQueryProfileString(HINI_USERPROFILE, p.app.c_str(), key, "", buffer, KS_PROF_VALUE_MAX);
  if (!buffer[0]) return 0;
  // The result is ignored on purpose: the caller already has the value in its buffer, and without
  // room in the cache the next query just reads the profile again.
  p.cache.Put(key, buffer);
  return 1;
}

// The result speaks of the cache alone. A failed profile write is only logged, and the listeners
// are still told. A null value is written as an empty string.
ULONG WriteString(HWND hwnd, PCSZ key, PCSZ value) {
  Profile* p = State::Get(hwnd);
  if (!p || !key) return 0;
  if (!value) value = "";
  if (std::strlen(value) >= KS_PROF_VALUE_MAX) {
    std::fprintf(stderr, "Settings: value of '%s' refused: longer than %d characters\n", key, KS_PROF_VALUE_MAX - 1);
    return 0;
  }
  const ULONG cached = p->cache.Put(key, value) ? 1 : 0;
  if (!PrfWriteProfileString(HINI_USERPROFILE, p->app.c_str(), key, value))
    std::fprintf(stderr, "Settings: writing '%s' to the user profile failed\n", key);
  // Comes after the cache and profile are updated, so that a listener asking for the key sees the
  // new state. The record must not be used after this call, since a listener may have destroyed
  // the window.
  Notify(hwnd, key);
  return cached;
}

}  // namespace ks::prof

using namespace ks::prof;

HWND CreateProfileWindow(HAB hab, PCSZ appName) {
  if (!WinRegisterClass(hab, KS_CPROF_CLASS, ProfileWndProc, 0, 4)) return 0;
  return WinCreateWindow(HWND_OBJECT, KS_CPROF_CLASS, appName, 0, 0, 0, 0, 0, 0, HWND_TOP, KS_CPROF_ID, nullptr,
                         nullptr);
}

ULONG QueryPrinterCaps(HWND prof, LONG index, PSZ buffer) {
  return ULONG(LONGFROMMR(WinSendMsg(prof, XMM_PROF_PRINTERCAPS, MPFROMLONG(index), MPFROMP(buffer))));
}

ULONG ShowJobProperties(HWND prof, LONG index) {
  return ULONG(LONGFROMMR(WinSendMsg(prof, XMM_PROF_JOBPROPERTIES, MPFROMLONG(index), nullptr)));
}

MRESULT EXPENTRY ProfileWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    // A nonzero answer to WM_CREATE makes the window creation fail, so no window is left without
    // its record.
    case WM_CREATE: return MRFROMLONG(Create(hwnd, static_cast<const CREATESTRUCT*>(mp2)) ? 0 : 1);
    case WM_DESTROY: State::Detach(hwnd); return nullptr;
    default: break;
  }
  Profile* p = State::Get(hwnd);
  // Messages that arrive before the record is attached or after it is detached get default
  // handling.
  if (!p) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // Only a key for the string and integer messages; others carry a window or an index in mp1, so
  // it must not be dereferenced outside those cases.
  const auto key = static_cast<PCSZ>(mp1);
  switch (msg) {
    case XMM_PROF_REGISTER: return MRFROMLONG(Register(*p, HWNDFROMMP(mp1)));
    case XMM_PROF_QUERYINT: return MRFROMLONG(QueryInt(*p, key));
    case XMM_PROF_WRITEINT: {
      // The longest text, "-2147483648", needs 12 bytes with its NUL.
      char text[16];
      std::snprintf(text, sizeof text, "%d", int(LONGFROMMP(mp2)));
      return MRFROMLONG(WriteString(hwnd, key, text));
    }
    case XMM_PROF_QUERYSTRING: return MRFROMLONG(QueryString(*p, key, static_cast<PSZ>(mp2)));
    case XMM_PROF_WRITESTRING: return MRFROMLONG(WriteString(hwnd, key, static_cast<PCSZ>(mp2)));
    case XMM_PROF_INITPRINTER: return MRFROMLONG(InitPrinter(hwnd, static_cast<PSZ>(mp2)));
    case XMM_PROF_QUERYPRINTER: {
      const Profile* q = Queues(hwnd);
      return MRFROMLONG(q ? q->current : 0xFFFF);
    }
    case XMM_PROF_SELECTPRINTER: return MRFROMLONG(SelectPrinter(hwnd, ULONG(LONGFROMMP(mp1))));
    case XMM_PROF_LISTPRINTERS: return MRFROMLONG(ListPrinters(hwnd, ULONG(LONGFROMMP(mp1)), static_cast<PCSZ*>(mp2)));
    case XMM_PROF_PRINTERCAPS: return MRFROMLONG(PrinterCaps(hwnd, LONG(LONGFROMMP(mp1)), static_cast<PSZ>(mp2)));
    case XMM_PROF_JOBPROPERTIES: return MRFROMLONG(JobProperties(hwnd, LONG(LONGFROMMP(mp1))));
    case XMM_PROF_QUERYQUEUE: return MRFROMP(QueryQueue(hwnd, ULONG(LONGFROMMP(mp1))));
    // Looks in the cache only, so 0 does not mean that the profile lacks the key.
    case XMM_PROF_FIND: return MRFROMP(key ? p->cache.Find(key) : nullptr);
    // Changes the cache without writing the profile or telling the listeners.
    case XMM_PROF_PUT: return MRFROMLONG(key && mp2 && p->cache.Put(key, static_cast<PCSZ>(mp2)) ? 1 : 0);
    case XMM_PROF_QUEUES: return MRFROMP(Queues(hwnd));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
