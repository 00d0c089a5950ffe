// The profile calls. The user profile file is kept parsed in memory and read again whenever it
// changed, so that another process's writes are seen; each write changes its lines under a lock
// file and replaces the file through a temporary one. Neither of two processes writing at once
// loses the other's keys.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "pm/pmshl.h"
#include "prf/file.h"
#include "prf/ini.h"
#include "prf/national.h"

namespace pm::prf {
namespace {

std::mutex g_lock;  // one profile operation at a time within the process
CachedFile g_user, g_system;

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

// The print system's default queue is asked for only when "PM_SPOOLER" (or the list of
// applications) is read.
Store SystemBase(const char* app) {
  Store s = SystemMemory();
  if ((!app || std::strcmp(app, kSpoolerApp) == 0) && !s.Value(kSpoolerApp, "QUEUE")) AddSpoolerDefaults(s);
  return s;
}

const Store& FileValues(CachedFile& c, const std::string& path) {
  Refresh(c, path);  // a file that cannot be read gives no keys
  return c.doc.Values();
}

bool Update(Which w, const std::function<void(Document&)>& change, const std::function<void(Store&)>& inMemory) {
  if (w == Which::User) return UpdateFile(g_user, UserProfilePath(), change);
  if (std::string p = Env("PM_SYSTEM_PROFILE"); !p.empty()) return UpdateFile(g_system, p, change);
  inMemory(SystemMemory());
  return true;
}

// The profiles a query looks in, most important first. What a system profile file holds goes over
// the locale's values key by key, so a file that sets only "sDecimal" keeps the rest of
// "PM_National".
struct Sources {
  Store systemBase;
  std::vector<const Store*> stores;
  Sources(HINI hini, const char* app) {
    const auto w = Target(hini);
    if (!w) return;
    if (hini == HINI_PROFILE || *w == Which::User) stores.push_back(&FileValues(g_user, UserProfilePath()));
    if (hini == HINI_PROFILE || *w == Which::System) {
      if (std::string p = Env("PM_SYSTEM_PROFILE"); !p.empty()) stores.push_back(&FileValues(g_system, p));
      systemBase = SystemBase(app);
      stores.push_back(&systemBase);
    }
  }
};

void AddName(std::vector<uint8_t>& list, const std::string& name) {
  list.insert(list.end(), name.begin(), name.end());
  list.push_back(0);
}

// The data of (app, key), or the NUL-separated list of names when app or key is NULL.
std::optional<std::vector<uint8_t>> Lookup(HINI hini, PCSZ app, PCSZ key) {
  const Sources sources(hini, app);
  if (sources.stores.empty()) return std::nullopt;
  if (!app || !key) {
    std::vector<uint8_t> list;
    std::unordered_set<std::string_view> seen;
    bool any = false;
    auto add = [&](const std::string& name) {
      any = true;
      if (seen.insert(name).second) AddName(list, name);
    };
    for (const Store* s : sources.stores) {
      if (!app) {
        for (const App& a : s->Apps()) add(a.name);
      } else if (const App* a = s->Find(app)) {
        for (const Key& k : a->keys) add(k.name);
      }
    }
    if (app && !any) return std::nullopt;
    list.push_back(0);
    return list;
  }
  for (const Store* s : sources.stores)
    if (const auto* v = s->Value(app, key)) return *v;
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
  auto change = [&](auto& s) {
    if (!key) s.EraseApp(app);
    else if (!value) s.Erase(app, *key);
    else s.Set(app, *key, *value);
  };
  return Update(*which, change, change) ? TRUE : FALSE;
}

PM_EXTERN_C BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!pszData) return PrfWriteProfileData(hini, pszApp, pszKey, nullptr, 0);
  std::string copy = pszData;  // the NUL goes with the text
  return PrfWriteProfileData(hini, pszApp, pszKey, copy.data(), static_cast<ULONG>(copy.size() + 1));
}
