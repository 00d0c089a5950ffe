// File search. The directory is read once at DosFindFirst and the matches are handed out in a
// stable order, sorted case-insensitively by name, because directory order differs between
// machines and the module search depends on the order.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dos/find_match.h"
#include "dos/handle_table.h"
#include "pm/pmdos.h"

namespace pm::dos {
namespace {

struct Found {
  std::string name;
  ULONG attr = 0;
  ULONG size = 0;
  ULONG alloc = 0;
  time_t ctime = 0, atime = 0, mtime = 0;
};

// The list is complete before the search is shared; afterwards only next moves, under the lock.
struct Search {
  std::mutex lock;
  std::vector<Found> found;
  size_t next = 0;
};

SharedHandleTable<Search>& Searches() {
  static SharedHandleTable<Search> t(core::Kind::Other);
  return t;
}

// The one search of HDIR_SYSTEM, which a new DosFindFirst on it replaces.
uintptr_t g_systemHandle = 0;
// Guards g_systemHandle and is taken before the table's own lock.
std::mutex g_systemLock;

// Used twice in flAttribute: the low byte lists attributes an entry may have, the same bits
// shifted left by 8 those it must have.
constexpr ULONG kAttrBits = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

void SetDateTime(time_t t, FDATE& d, FTIME& tm) {
  struct tm lt {};
  localtime_r(&t, &lt);
  const int year = lt.tm_year + 1900 - 1980;
  // Years count from 1980 and are held to 0..127, so 1975 is stored as 0 and 2024 as 44.
  d.year = static_cast<USHORT>(std::clamp(year, 0, 127));
  d.month = static_cast<USHORT>(lt.tm_mon + 1);
  d.day = static_cast<USHORT>(lt.tm_mday);
  tm.hours = static_cast<USHORT>(lt.tm_hour);
  tm.minutes = static_cast<USHORT>(lt.tm_min);
  tm.twosecs = static_cast<USHORT>(lt.tm_sec / 2);
}

size_t EntrySize(const Found& f) {
  const size_t raw = offsetof(FILEFINDBUF3, achName) + f.name.size() + 1;
  // Rounds up to a multiple of four: 33 becomes 36, and 36 stays.
  return (raw + 3) & ~size_t{3};  // keep each entry's ULONG fields aligned
}

// Fills the caller's buffer with up to *pcount entries.
APIRET Fill(Search& s, PVOID buf, ULONG cb, PULONG pcount) {
  // Held for the whole batch, so two threads on one search never receive the same entry.
  std::lock_guard guard(s.lock);
  const ULONG want = *pcount;
  *pcount = 0;
  if (s.next >= s.found.size()) return ERROR_NO_MORE_FILES;
  auto* out = static_cast<uint8_t*>(buf);
  size_t used = 0;
  FILEFINDBUF3* prev = nullptr;
  while (*pcount < want && s.next < s.found.size()) {
    const Found& f = s.found[s.next];
    const size_t size = EntrySize(f);
    // An entry that does not fit is left for the next call, since next has not moved yet.
    if (used + size > cb) break;
    auto* e = reinterpret_cast<FILEFINDBUF3*>(out + used);
    std::memset(e, 0, size);
    SetDateTime(f.ctime, e->fdateCreation, e->ftimeCreation);
    SetDateTime(f.atime, e->fdateLastAccess, e->ftimeLastAccess);
    SetDateTime(f.mtime, e->fdateLastWrite, e->ftimeLastWrite);
    e->cbFile = f.size;
    e->cbFileAlloc = f.alloc;
    e->attrFile = f.attr;
    // Fits a UCHAR because DosFindFirst skips names longer than 255 bytes.
    e->cchName = static_cast<UCHAR>(f.name.size());
    std::memcpy(e->achName, f.name.c_str(), f.name.size() + 1);
    // Offsets run from the previous entry, not from the buffer start. The last entry keeps the
    // zero from memset, which ends the chain.
    if (prev) prev->oNextEntryOffset = static_cast<ULONG>(reinterpret_cast<uint8_t*>(e) - reinterpret_cast<uint8_t*>(prev));
    prev = e;
    used += size;
    ++*pcount;
    ++s.next;
  }
  // Getting here with no entries means even the first was too big; the position is unchanged, so a
  // larger buffer can retry.
  return *pcount > 0 ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}

}  // namespace
}  // namespace pm::dos

using namespace pm::dos;

PM_EXTERN_C APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                PULONG pcFileNames, ULONG ulInfoLevel) {
  if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (flAttribute & ~(kAttrBits | (kAttrBits << 8))) return ERROR_INVALID_PARAMETER;
  const std::string spec = pszFileSpec;
  const size_t slash = spec.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : spec.substr(0, slash));
  const std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
  if (pattern.empty()) return ERROR_INVALID_PARAMETER;

  DIR* d = opendir(dir.c_str());
  if (!d) return ERROR_PATH_NOT_FOUND;
  auto search = std::make_shared<Search>();
  const ULONG mayHave = flAttribute & kAttrBits;
  const ULONG mustHave = (flAttribute >> 8) & kAttrBits;
  while (dirent* ent = readdir(d)) {
    const std::string name = ent->d_name;
    if (name.size() > 255 || !FindPatternMatches(pattern, name)) continue;
    struct stat st {};
    // Flag 0 follows links, so a link to a directory counts as a directory.
    if (fstatat(dirfd(d), ent->d_name, &st, 0) != 0) continue;  // a dangling link is not a file
    Found f;
    f.name = name;
    if (S_ISDIR(st.st_mode)) f.attr |= FILE_DIRECTORY;
    if (name[0] == '.' && name != "." && name != "..") f.attr |= FILE_HIDDEN;
    // Asks whether the process's effective user may write, which covers more than the mode bits,
    // such as a read-only file system.
    if (faccessat(dirfd(d), ent->d_name, W_OK, AT_EACCESS) != 0) f.attr |= FILE_READONLY;
    // Hidden, system and directory entries come only when asked for; the rest always.
    if ((f.attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) & ~mayHave) continue;
    // FILE_DIRECTORY in both bytes therefore returns directories alone.
    if ((f.attr & mustHave) != mustHave) continue;
    f.size = static_cast<ULONG>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    // st_blocks counts 512-byte units, so 8 blocks give 4096; both sizes stop at the largest
    // 32-bit value.
    f.alloc = static_cast<ULONG>(std::min<off_t>(st.st_blocks * 512, 0xFFFFFFFF));
    f.ctime = st.st_ctime;
    f.atime = st.st_atime;
    f.mtime = st.st_mtime;
    search->found.push_back(std::move(f));
  }
  closedir(d);
  std::sort(search->found.begin(), search->found.end(), [](const Found& a, const Found& b) {
    const int c = strcasecmp(a.name.c_str(), b.name.c_str());
    // Names equal but for case fall back to byte order, "A" before "a", so the result does not
    // depend on readdir.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  if (search->found.empty()) {
    *pcFileNames = 0;
    return ERROR_NO_MORE_FILES;
  }
  // The first batch is filled before any handle is touched, so a buffer that is too small creates
  // no handle and leaves an existing search in place.
  const APIRET rc = Fill(*search, pfindbuf, cbBuf, pcFileNames);
  if (rc != NO_ERROR) return rc;

  if (*phdir == HDIR_SYSTEM) {
    std::lock_guard guard(g_systemLock);
    // A thread still inside Fill on the old search holds its own shared pointer, so removal does
    // not free it underneath.
    if (g_systemHandle) Searches().Remove(g_systemHandle);
    g_systemHandle = Searches().Add(std::move(search));
    return NO_ERROR;
  }
  if (*phdir != HDIR_CREATE && *phdir != static_cast<HDIR>(0xFFFFFFFFu)) {
    if (!Searches().Get(*phdir)) return ERROR_INVALID_HANDLE;
    // The replacement gets a different handle value, so the caller must go on with what *phdir
    // holds afterwards.
    Searches().Remove(*phdir);  // reusing a handle starts a new search on it
  }
  const uintptr_t h = Searches().Add(std::move(search));
  if (!h) return ERROR_TOO_MANY_HANDLES;
  *phdir = h;
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
  uintptr_t h = hDir;
  if (hDir == HDIR_SYSTEM) {
    std::lock_guard guard(g_systemLock);
    // Without a system search this is 0, which the table lookup rejects as an invalid handle.
    h = g_systemHandle;
  }
  auto search = Searches().Get(h);
  if (!search) return ERROR_INVALID_HANDLE;
  return Fill(*search, pfindbuf, cbfindbuf, pcFilenames);
}

PM_EXTERN_C APIRET DosFindClose(HDIR hDir) {
  if (hDir == HDIR_SYSTEM) {
    std::lock_guard guard(g_systemLock);
    if (!g_systemHandle) return ERROR_INVALID_HANDLE;
    Searches().Remove(g_systemHandle);
    // Zero marks that no system search is open, so a second close reports an invalid handle.
    g_systemHandle = 0;
    return NO_ERROR;
  }
  return Searches().Remove(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
