// The system atom table: one file of the session, read and changed under its lock, so every
// process sees the same atoms. Without a session the table is the process's own.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/handles.h"
#include "pm/pmipc.h"
#include "session.h"

namespace pm::ipc {
namespace {

// Integer atoms are 1 to 0xBFFF and are never stored; string atoms are 0xC000 to 0xFFFF, so the
// table holds at most 16384 names. Zero belongs to neither range and serves as the failure result.
constexpr ATOM kFirstString = 0xC000, kLastString = 0xFFFF, kLastInteger = 0xBFFF;
constexpr size_t kMaxName = 255;
constexpr char kMagic[8] = {'O', 'R', 'V', 'A', 'T', 'O', 'M', '1'};

struct Rec {
  ATOM atom;
  uint32_t usage;
  std::string name;
};

const HATOMTBL kSystemTable = core::MakeHandle(core::Kind::Atom, 1, 1);

// An empty file or a wrong magic gives an empty table, not an error. A record is three 16-bit
// fields (atom, usage, name length) followed by the name without a terminator, so "abc" takes 9
// bytes.
std::vector<Rec> Parse(const std::vector<uint8_t>& d) {
  std::vector<Rec> out;
  if (d.size() < sizeof kMagic || std::memcmp(d.data(), kMagic, sizeof kMagic) != 0) return out;
  size_t at = sizeof kMagic;
  // at never passes d.size(), because each advance is checked first; the unsigned subtraction
  // therefore cannot wrap.
  while (d.size() - at >= 6) {
    uint16_t atom, usage, len;
    std::memcpy(&atom, &d[at], 2);
    std::memcpy(&usage, &d[at + 2], 2);
    std::memcpy(&len, &d[at + 4], 2);
    at += 6;
    if (len == 0 || len > kMaxName || d.size() - at < len || atom < kFirstString) break;  // damaged: keep what came before
    out.push_back(Rec{atom, usage, std::string(reinterpret_cast<const char*>(&d[at]), len)});
    at += len;
  }
  return out;
}

// Must mirror Parse field for field, in the machine's own byte order. The casts to 16 bits lose
// nothing: atoms end at 0xFFFF, names at 255 bytes, and WinAddAtom stops the usage count at
// 0xffff.
std::vector<uint8_t> Serialize(const std::vector<Rec>& recs) {
  std::vector<uint8_t> d(kMagic, kMagic + sizeof kMagic);
  for (const Rec& r : recs) {
    uint16_t f[3] = {uint16_t(r.atom), uint16_t(r.usage), uint16_t(r.name.size())};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f);
    d.insert(d.end(), p, p + sizeof f);
    d.insert(d.end(), r.name.begin(), r.name.end());
  }
  return d;
}

// Runs f on the table; f returns true when it changed it.
template <class F>
auto WithTable(F f) {
  // file lives until the function returns, so reading, f and writing back form one step. f must
  // set changed itself, or its edits to recs are dropped along with the local copy.
  LockedFile file("atoms", true);
  if (file.ok()) {
    std::vector<Rec> recs = Parse(file.ReadAll());
    bool changed = false;
    auto result = f(recs, changed);
    if (changed) file.WriteAll(Serialize(recs));
    return result;
  }
  static std::mutex mu;
  static std::vector<Rec> own;
  std::lock_guard lk(mu);
  bool changed = false;
  return f(own, changed);
}

enum class NameKind { Invalid, Integer, String };

// What a name stands for: an integer atom ("#123" or MAKEINTATOM) or a string.
NameKind Classify(PCSZ name, ATOM* integer, std::string* str) {
  // The pointer's value is tested before anything is read through it, since an integer atom is no
  // address: 0xFFFF0005 gives atom 5, while 0xFFFF0000 and 0xFFFFC000 are out of range and
  // invalid.
  const uintptr_t v = reinterpret_cast<uintptr_t>(name);
  if ((v >> 16) == 0xffff) {
    *integer = ATOM(v & 0xffff);
    return *integer >= 1 && *integer <= kLastInteger ? NameKind::Integer : NameKind::Invalid;
  }
  if (!name || !name[0]) return NameKind::Invalid;
  if (name[0] == '#') {
    ATOM n = 0;
    size_t i = 1;
    // Takes at most six digits. "#123" is integer atom 123, and "#0" or "#49152" is invalid;
    // "#12a" and "#1234567" do not end where the digits stop, so they fall through and become
    // ordinary string names.
    for (; name[i] >= '0' && name[i] <= '9' && i <= 6; ++i) n = n * 10 + ATOM(name[i] - '0');
    if (i > 1 && name[i] == 0) {
      *integer = n;
      return n >= 1 && n <= kLastInteger ? NameKind::Integer : NameKind::Invalid;
    }
  }
  // Looks at no more than 256 bytes, enough to tell a name of 255, which is accepted, from a
  // longer one.
  const size_t len = strnlen(name, kMaxName + 1);
  if (len > kMaxName) return NameKind::Invalid;
  str->assign(name, len);
  return NameKind::String;
}

// The result points into recs, so it is good only until the vector changes and must not leave the
// WithTable callback.
Rec* FindAtom(std::vector<Rec>& recs, ATOM atom) {
  for (Rec& r : recs)
    if (r.atom == atom) return &r;
  return nullptr;
}

// The name of an atom ("#n" for an integer atom); false when there is none.
bool NameOf(ATOM atom, std::string* name) {
  if (atom >= 1 && atom <= kLastInteger) {
    *name = "#" + std::to_string(atom);
    return true;
  }
  if (atom < kFirstString || atom > kLastString) return false;
  // The name is copied out inside the callback, because the record does not outlive it.
  return WithTable([&](std::vector<Rec>& recs, bool&) {
    Rec* r = FindAtom(recs, atom);
    if (r) *name = r->name;
    return r != nullptr;
  });
}

}  // namespace
}  // namespace pm::ipc

using namespace pm::ipc;

PM_EXTERN_C HATOMTBL APIENTRY WinQuerySystemAtomTable(void) { return kSystemTable; }

PM_EXTERN_C ATOM APIENTRY WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
  ATOM integer = 0;
  std::string name;
  if (hAtomTbl != kSystemTable) return 0;
  switch (Classify(pszAtomName, &integer, &name)) {
    case NameKind::Invalid: return 0;
    case NameKind::Integer: return integer;
    case NameKind::String: break;
  }
  // Lookup and insertion share one callback, so two processes adding the same name to the
  // session's table cannot each create an atom for it.
  return WithTable([&](std::vector<Rec>& recs, bool& changed) -> ATOM {
    for (Rec& r : recs)
      if (r.name == name) {
        // The count sticks at 0xffff, as one more would be written to the 16-bit field as 0.
        if (r.usage < 0xffff) ++r.usage;
        changed = true;
        return r.atom;
      }
    // Takes the lowest free number, so the number of a deleted atom can come back with another
    // name. The loop needs an ATOM wider than 16 bits to get past 0xFFFF and end.
    for (ATOM a = kFirstString; a <= kLastString; ++a)
      if (!FindAtom(recs, a)) {
        recs.push_back(Rec{a, 1, name});
        changed = true;
        return a;
      }
    return 0;  // the table is full
  });
}

PM_EXTERN_C ATOM APIENTRY WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
  ATOM integer = 0;
  std::string name;
  if (hAtomTbl != kSystemTable) return 0;
  switch (Classify(pszAtomName, &integer, &name)) {
    case NameKind::Invalid: return 0;
    case NameKind::Integer: return integer;
    case NameKind::String: break;
  }
  return WithTable([&](std::vector<Rec>& recs, bool&) -> ATOM {
    // Names are compared byte for byte, so case matters. Unlike WinAddAtom, a match leaves the
    // usage count alone.
    for (const Rec& r : recs)
      if (r.name == name) return r.atom;
    return 0;
  });
}

// Success is 0; on failure the caller gets its own atom back.
PM_EXTERN_C ATOM APIENTRY WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom) {
  if (hAtomTbl != kSystemTable) return atom;
  if (atom >= 1 && atom <= 0xBFFF) return 0;  // integer atoms are not in the table
  return WithTable([&](std::vector<Rec>& recs, bool& changed) -> ATOM {
    for (size_t i = 0; i < recs.size(); ++i)
      if (recs[i].atom == atom) {
        // A count of 2 drops to 1 and the record stays; a count of 1 drops to 0 and the record
        // goes. Erasing inside the loop works because the callback returns straight afterwards.
        if (--recs[i].usage == 0) recs.erase(recs.begin() + long(i));
        changed = true;
        return 0;
      }
    return atom;
  });
}

PM_EXTERN_C ULONG APIENTRY WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom) {
  if (hAtomTbl != kSystemTable) return 0;
  if (atom >= 1 && atom <= 0xBFFF) return 0xffff;  // integer atoms are always there
  return WithTable([&](std::vector<Rec>& recs, bool&) -> ULONG {
    Rec* r = FindAtom(recs, atom);
    return r ? r->usage : 0;
  });
}

// The length leaves out the terminator; integer atom 123 counts as "#123", which is 4.
PM_EXTERN_C ULONG APIENTRY WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom) {
  std::string name;
  if (hAtomTbl != kSystemTable || !NameOf(atom, &name)) return 0;
  return ULONG(name.size());
}

PM_EXTERN_C ULONG APIENTRY WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax) {
  std::string name;
  if (!pchBuffer || cchBufferMax == 0) return 0;
  // Emptied before the checks that can fail, so after an unknown atom or table the buffer still
  // holds a valid, empty string.
  pchBuffer[0] = 0;
  if (hAtomTbl != kSystemTable || !NameOf(atom, &name)) return 0;
  // One byte is kept for the terminator: "Hello" in a buffer of 4 becomes "Hel" and the result is
  // 3.
  const size_t n = std::min<size_t>(name.size(), cchBufferMax - 1);
  std::memcpy(pchBuffer, name.data(), n);
  pchBuffer[n] = 0;
  return ULONG(n);
}
