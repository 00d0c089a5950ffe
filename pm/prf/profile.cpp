// The profile calls. The user profile file is read on every query, so that another process's
// writes are seen, and rewritten whole on every write under a lock file: read again, change,
// write a temporary file, rename. Neither of two processes writing at once loses the other's keys.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pm/pmshl.h"
#include "prf/ini.h"
#include "prf/national.h"

namespace pm::prf {
namespace {

constexpr size_t kMaxFileSize = 64u << 20;

std::mutex g_lock;  // one profile operation at a time within the process

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string UserProfilePath() {
  if (std::string p = Env("PM_USER_PROFILE"); !p.empty()) return p;
  std::string base = Env("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    std::string home = Env("HOME");
    if (home.empty())
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    base = home + "/.config";
  }
  return base + "/orvane/user.ini";
}

bool MakeParentDirs(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

Store ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() + static_cast<size_t>(n) > kMaxFileSize) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ParseIni(text);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Read, change and replace the file while holding its lock file.
bool UpdateFile(const std::string& path, const std::function<void(Store&)>& change) {
  if (!MakeParentDirs(path)) return false;
  const std::string lockPath = path + ".lock";
  const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  while (flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lockFd);
      return false;
    }
  }
  Store store = ReadFile(path);
  change(store);
  const std::string tmp = path + ".tmp." + std::to_string(getpid());
  bool ok = false;
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ok = WriteAll(fd, FormatIni(store)) && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(tmp.c_str());
  }
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return ok;
}

// The system profile: the file named by PM_SYSTEM_PROFILE, else the locale's values kept in
// memory (writes change them for this process).
Store& SystemMemory() {
  static Store store = NationalProfile();
  return store;
}

enum class Which { User, System };

std::optional<Which> Target(HINI hini) {
  if (hini == HINI_USERPROFILE || hini == HINI_PROFILE) return Which::User;
  if (hini == HINI_SYSTEMPROFILE) return Which::System;
  return std::nullopt;
}

// What a system profile file holds goes over the locale's values, key by key, so a file that
// sets only "sDecimal" keeps the rest of "PM_National". The print system's default queue is
// asked for only when "PM_SPOOLER" (or the list of applications) is read.
Store Overlay(Store base, const Store& top) {
  for (const App& a : top.apps)
    for (const auto& kv : a.keys) base.Set(a.name, kv.first, kv.second);
  return base;
}

Store SystemBase(const char* app) {
  Store s = SystemMemory();
  if ((!app || std::strcmp(app, kSpoolerApp) == 0) && !s.Value(kSpoolerApp, "QUEUE")) AddSpoolerDefaults(s);
  return s;
}

Store Read(Which w, const char* app = nullptr) {
  if (w == Which::User) return ReadFile(UserProfilePath());
  if (std::string p = Env("PM_SYSTEM_PROFILE"); !p.empty()) return Overlay(SystemBase(app), ReadFile(p));
  return SystemBase(app);
}

bool Update(Which w, const std::function<void(Store&)>& change) {
  if (w == Which::User) return UpdateFile(UserProfilePath(), change);
  if (std::string p = Env("PM_SYSTEM_PROFILE"); !p.empty()) return UpdateFile(p, change);
  change(SystemMemory());
  return true;
}

// The profiles a query looks in, in order.
std::vector<Store> Sources(HINI hini, const char* app) {
  std::vector<Store> out;
  if (hini == HINI_PROFILE) {
    out.push_back(Read(Which::User));
    out.push_back(Read(Which::System, app));
  } else if (auto w = Target(hini)) {
    out.push_back(Read(*w, app));
  }
  return out;
}

void AddName(std::vector<uint8_t>& list, const std::string& name) {
  list.insert(list.end(), name.begin(), name.end());
  list.push_back(0);
}

// The data of (app, key), or the NUL-separated list of names when app or key is NULL.
std::optional<std::vector<uint8_t>> Lookup(HINI hini, PCSZ app, PCSZ key) {
  const std::vector<Store> stores = Sources(hini, app);
  if (stores.empty()) return std::nullopt;
  if (!app || !key) {
    std::vector<std::string> names;
    for (const Store& s : stores) {
      if (!app) {
        for (const App& a : s.apps) names.push_back(a.name);
      } else if (const App* a = s.Find(app)) {
        for (const auto& kv : a->keys) names.push_back(kv.first);
      }
    }
    if (app && names.empty()) return std::nullopt;
    std::vector<uint8_t> list;
    for (size_t i = 0; i < names.size(); ++i)
      if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) == names.begin() + static_cast<std::ptrdiff_t>(i))
        AddName(list, names[i]);
    list.push_back(0);
    return list;
  }
  for (const Store& s : stores)
    if (const auto* v = s.Value(app, key)) return *v;
  return std::nullopt;
}

}  // namespace
}  // namespace pm::prf

using namespace pm::prf;

PM_EXTERN_C ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                        ULONG cchBufferMax) {
  if (!pBuffer || cchBufferMax == 0) return 0;
  auto* out = static_cast<char*>(pBuffer);
  std::lock_guard guard(g_lock);
  auto data = Lookup(hini, pszApp, pszKey);
  if (!data) {
    if (!pszDefault) {
      out[0] = 0;
      return 0;
    }
    const char* d = pszDefault;
    data = std::vector<uint8_t>(d, d + std::strlen(d) + 1);
  }
  size_t n = std::min<size_t>(data->size(), cchBufferMax);
  std::memcpy(out, data->data(), n);
  // A text always ends in a NUL inside the buffer, even when it had to be cut.
  if (n == 0 || out[n - 1] != 0) {
    if (n < cchBufferMax) out[n++] = 0;
    else out[n - 1] = 0;
  }
  return static_cast<ULONG>(n);
}

PM_EXTERN_C LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
  if (!pszApp || !pszKey) return sDefault;
  std::lock_guard guard(g_lock);
  auto data = Lookup(hini, pszApp, pszKey);
  if (!data) return sDefault;
  const std::string text(data->begin(), std::find(data->begin(), data->end(), 0));
  return static_cast<LONG>(std::strtol(text.c_str(), nullptr, 10));
}

PM_EXTERN_C BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!pulReqLen) return FALSE;
  std::lock_guard guard(g_lock);
  auto data = Lookup(hini, pszApp, pszKey);
  *pulReqLen = data ? static_cast<ULONG>(data->size()) : 0;
  return data ? TRUE : FALSE;
}

PM_EXTERN_C BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
  if (!pulBufferLength) return FALSE;
  std::lock_guard guard(g_lock);
  auto data = Lookup(hini, pszApp, pszKey);
  if (!data) {
    *pulBufferLength = 0;
    return FALSE;
  }
  const size_t n = pBuffer ? std::min<size_t>(data->size(), *pulBufferLength) : 0;
  if (n) std::memcpy(pBuffer, data->data(), n);
  *pulBufferLength = static_cast<ULONG>(n);
  return n == data->size() ? TRUE : FALSE;  // cut data is reported, with what fitted copied
}

PM_EXTERN_C BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen) {
  const auto which = Target(hini);
  if (!which || !pszApp || !*pszApp || (pszKey && !*pszKey)) return FALSE;
  const std::string app = pszApp;
  const std::optional<std::string> key = pszKey ? std::optional<std::string>(pszKey) : std::nullopt;
  std::optional<std::vector<uint8_t>> value;
  if (pData && key) value = std::vector<uint8_t>(static_cast<uint8_t*>(pData), static_cast<uint8_t*>(pData) + cchDataLen);
  std::lock_guard guard(g_lock);
  return Update(*which, [&](Store& s) {
           if (!key) s.EraseApp(app);
           else if (!value) s.Erase(app, *key);
           else s.Set(app, *key, *value);
         })
             ? TRUE
             : FALSE;
}

PM_EXTERN_C BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!pszData) return PrfWriteProfileData(hini, pszApp, pszKey, nullptr, 0);
  std::string copy = pszData;  // the NUL goes with the text
  return PrfWriteProfileData(hini, pszApp, pszKey, copy.data(), static_cast<ULONG>(copy.size() + 1));
}
