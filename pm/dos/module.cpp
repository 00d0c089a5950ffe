// Modules: shared objects through dlopen, and binary resource files (language modules),
// recognised by their content. A shared object's own resources are the blob that
// orv_add_resources embeds under the symbols OrvResources / OrvResourcesSize.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>

#include "dos/handle_table.h"
#include "dos/module.h"
#include "pm/pmdos.h"
#include "res/resfile.h"

namespace pm::dos {
namespace {

// Loads modules under counted handles and serves their functions, names and resources.
// DosLoadModule tells a resource file from a shared object by its first four bytes; either becomes
// a Module held both by the handle table and by the loaded map, through which a repeated load
// finds the first one. Resource requests pass through FindModuleResource, which returns copies, so
// a result outlives its module. Modules::lock covers loading, freeing and resource lookup, while
// resourceLock covers the copies DosGetResource gives out; the two are not held together.
constexpr size_t kMaxResFileSize = 256u << 20;

struct Module {
  std::string path;
  void* dl = nullptr;                 // shared object, or nullptr for a resource file
  // Device and inode identify a resource file whatever path led to it; shared objects leave both
  // at 0 and are matched by dl.
  dev_t dev = 0;
  ino_t ino = 0;
  std::vector<uint8_t> blob;          // a resource file's bytes
  bool resourcesLooked = false;
  std::optional<res::ResFile> resources;
  // Successful loads not yet matched by DosFreeModule; unrelated to the shared_ptr count.
  int refs = 1;
};

struct Modules {
  std::mutex lock;  // load, free and the lazy resource lookup
  SharedHandleTable<Module> table{core::Kind::Module};
  // Entries are added and erased together with those in table, under lock.
  std::map<HMODULE, std::shared_ptr<Module>> loaded;  // for finding a module loaded again
  Module self;      // the program
  bool selfOpened = false;
  std::mutex resourceLock;
  std::map<const void*, std::unique_ptr<uint8_t[]>> handedOut;  // DosGetResource copies
};

Modules& M() {
  static Modules m;
  return m;
}

// Cuts the name to fit and terminates it: with cb 4, "libfoo" is stored as "lib". A cb of 0 must
// return early, because cb - 1 would wrap.
void CopyName(PSZ out, ULONG cb, const std::string& name) {
  if (!out || cb == 0) return;
  const size_t n = std::min<size_t>(name.size(), cb - 1);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

// The embedded blob of a shared object or of the program, when it has one.
void LookUpEmbedded(Module& mod, void* dl) {
  // Set before the search, so a module without a blob is not searched again at the next request.
  mod.resourcesLooked = true;
  if (!dl) return;
  const auto* data = static_cast<const uint8_t*>(dlsym(dl, "OrvResources"));
  const auto* size = static_cast<const unsigned long*>(dlsym(dl, "OrvResourcesSize"));
  if (data && size) mod.resources = res::ResFile::Open(res::Bytes(data, *size));
}

// Resolves hmod to the module's resources; called with the lock held.
const res::ResFile* ResourcesOf(Modules& m, HMODULE hmod, std::shared_ptr<Module>& keep) {
  if (hmod == NULLHANDLE) {
    // The program has no entry in the handle table; it is opened at the first request and stays
    // open.
    if (!m.selfOpened) {
      m.selfOpened = true;
      m.self.dl = dlopen(nullptr, RTLD_NOW);
      LookUpEmbedded(m.self, m.self.dl);
    }
    return m.self.resources ? &*m.self.resources : nullptr;
  }
  // The returned pointer points into the Module, so the caller's keep must hold a reference for as
  // long as the pointer is used.
  keep = m.table.Get(hmod);
  if (!keep) return nullptr;
  if (!keep->resourcesLooked) LookUpEmbedded(*keep, keep->dl);
  return keep->resources ? &*keep->resources : nullptr;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<size_t>(in.tellg());
  // A failed tellg gives -1, which turns into the largest size_t, so this test refuses it along
  // with oversized files before any memory is allocated.
  if (size > kMaxResFileSize) return false;
  in.seekg(0);
  out.resize(size);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

// Falls back to the path as given when realpath cannot resolve it.
std::string FullPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

APIRET LoadResourceFile(Modules& m, const std::string& path, const struct stat& st, PHMODULE phmod) {
  for (auto& [h, x] : m.loaded) {
    // A second load through a link or another spelling of the path meets the same device and inode
    // and gets the existing handle.
    if (!x->dl && x->dev == st.st_dev && x->ino == st.st_ino) {
      ++x->refs;
      *phmod = h;
      return NO_ERROR;
    }
  }
  auto mod = std::make_shared<Module>();
  if (!ReadFile(path, mod->blob)) return ERROR_ACCESS_DENIED;
  // Parsed from the blob inside the Module, not from a local buffer, so the bytes last as long as
  // the parsed resources.
  mod->resources = res::ResFile::Open(mod->blob);
  if (!mod->resources) return ERROR_BAD_FORMAT;
  mod->resourcesLooked = true;
  mod->path = FullPath(path);
  mod->dev = st.st_dev;
  mod->ino = st.st_ino;
  const uintptr_t h = m.table.Add(mod);
  if (!h) return ERROR_TOO_MANY_HANDLES;
  m.loaded[h] = std::move(mod);
  *phmod = h;
  return NO_ERROR;
}

APIRET LoadSharedObject(Modules& m, const std::string& name, PSZ failName, ULONG cbFail, PHMODULE phmod) {
  void* dl = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // Fetched at once, since a later dl call could replace the message.
    const char* err = dlerror();
    CopyName(failName, cbFail, name);
    struct stat st {};
    // A path that cannot be found is reported as missing; for a bare name only the loader's
    // message tells a missing file from an unusable one.
    if (stat(name.c_str(), &st) != 0 && name.find('/') != std::string::npos) return ERROR_FILE_NOT_FOUND;
    return err && std::strstr(err, "No such file") ? ERROR_FILE_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
  }
  // dlopen returns the same handle for an object it already has loaded, so comparing handles finds
  // a repeated load even under another name.
  for (auto& [h, x] : m.loaded) {
    if (x->dl == dl) {
      dlclose(dl);  // dlopen counted it again; our count is the module's
      ++x->refs;
      *phmod = h;
      return NO_ERROR;
    }
  }
  auto mod = std::make_shared<Module>();
  mod->dl = dl;
  link_map* lm = nullptr;
  // The loader knows where it found a bare name, so its path is preferred over the requested one.
  mod->path = dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name && *lm->l_name ? FullPath(lm->l_name) : FullPath(name);
  const uintptr_t h = m.table.Add(mod);
  if (!h) {
    dlclose(dl);
    return ERROR_TOO_MANY_HANDLES;
  }
  m.loaded[h] = std::move(mod);
  *phmod = h;
  return NO_ERROR;
}

}  // namespace

std::optional<std::vector<uint8_t>> FindModuleResource(HMODULE hmod, uint16_t type, uint16_t id) {
  Modules& m = M();
  std::lock_guard guard(m.lock);
  std::shared_ptr<Module> keep;
  const res::ResFile* file = ResourcesOf(m, hmod, keep);
  if (!file) return std::nullopt;
  const auto data = file->Find(type, id);
  if (!data) return std::nullopt;
  // Copied while the lock is still held: once it is released, DosFreeModule may drop the module
  // and its bytes.
  return std::vector<uint8_t>(data->begin(), data->end());
}

bool IsModule(HMODULE hmod) { return hmod == NULLHANDLE || M().table.Get(hmod) != nullptr; }

}  // namespace pm::dos

namespace pm::res {
std::optional<std::vector<uint8_t>> LoadResource(HMODULE hmod, uint16_t type, uint16_t id) {
  return dos::FindModuleResource(hmod, type, id);
}
}  // namespace pm::res

using namespace pm::dos;

PM_EXTERN_C APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod) {
  if (!pszModName || !*pszModName || !phmod) return ERROR_INVALID_PARAMETER;
  // Emptied first, so a successful load leaves no old name in the caller's buffer.
  CopyName(pszFailName, cbFailName, "");
  const std::string name = pszModName;
  Modules& m = M();
  std::lock_guard guard(m.lock);
  struct stat st {};
  if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::ifstream in(name, std::ios::binary);
    uint8_t head[4] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than four bytes leaves the stream failed and goes on to dlopen.
    if (in && pm::res::ResFile::LooksLikeResFile(head)) {
      const APIRET rc = LoadResourceFile(m, name, st, phmod);
      if (rc != NO_ERROR) CopyName(pszFailName, cbFailName, name);
      return rc;
    }
  } else if (name.find('/') != std::string::npos) {
    CopyName(pszFailName, cbFailName, name);
    return ERROR_FILE_NOT_FOUND;
  }
  // dlopen searches the library path for a name without a slash. A bare "lang.so" present in the
  // current directory is therefore passed as "./lang.so"; otherwise the name goes unchanged to
  // that search.
  return LoadSharedObject(m, name.find('/') == std::string::npos && stat(name.c_str(), &st) == 0 ? "./" + name : name,
                          pszFailName, cbFailName, phmod);
}

PM_EXTERN_C APIRET DosFreeModule(HMODULE hmod) {
  Modules& m = M();
  std::lock_guard guard(m.lock);
  auto mod = m.table.Get(hmod);
  if (!mod) return ERROR_INVALID_HANDLE;
  // After two loads of one module, the first free takes refs from 2 to 1 and stops here; the
  // second reaches 0 and unloads.
  if (--mod->refs > 0) return NO_ERROR;
  m.table.Remove(hmod);
  m.loaded.erase(hmod);
  if (mod->dl) {
    // An embedded blob lies in the shared object's own memory, so its reader goes before dlclose
    // can unmap it.
    mod->resources.reset();
    dlclose(mod->dl);
    mod->dl = nullptr;
  }
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PPFN ppfn) {
  if (!ppfn) return ERROR_INVALID_PARAMETER;
  *ppfn = nullptr;
  auto mod = M().table.Get(hmod);
  if (!mod) return ERROR_INVALID_HANDLE;
  if (ordinal != 0) return ERROR_INVALID_ORDINAL;  // shared objects export by name only
  if (!pszName || !mod->dl) return ERROR_PROC_NOT_FOUND;
  void* sym = dlsym(mod->dl, pszName);
  if (!sym) return ERROR_PROC_NOT_FOUND;
  *ppfn = reinterpret_cast<PFN>(sym);
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCH pch) {
  if (!pch || cbName == 0) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (hmod == NULLHANDLE) {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0) return ERROR_INVALID_HANDLE;
    path.assign(buf, static_cast<size_t>(n));
  } else {
    auto mod = M().table.Get(hmod);
    if (!mod) return ERROR_INVALID_HANDLE;
    path = mod->path;
  }
  // The terminator counts: a path of 9 characters needs cbName of at least 10. Nothing is written
  // when it does not fit.
  if (path.size() + 1 > cbName) return ERROR_BAD_LENGTH;
  std::memcpy(pch, path.c_str(), path.size() + 1);
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
  if (!ppb) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  if (!IsModule(hmod)) return ERROR_INVALID_HANDLE;
  // Checked before narrowing to 16 bits, where 0x10001 would turn into 1 and fetch another
  // resource.
  if (idType > 0xFFFF || idName > 0xFFFF) return ERROR_INVALID_PARAMETER;
  auto data = FindModuleResource(hmod, static_cast<uint16_t>(idType), static_cast<uint16_t>(idName));
  if (!data) return ERROR_INVALID_PARAMETER;
  // An empty resource still gets one byte, so the caller has a block to point to and free.
  auto copy = std::make_unique<uint8_t[]>(std::max<size_t>(data->size(), 1));
  std::copy(data->begin(), data->end(), copy.get());
  *ppb = copy.get();
  Modules& m = M();
  std::lock_guard guard(m.resourceLock);
  // Moving the unique_ptr leaves the array in place, so the address in *ppb is also the key
  // DosFreeResource looks up.
  m.handedOut.emplace(copy.get(), std::move(copy));
  return NO_ERROR;
}

PM_EXTERN_C APIRET DosFreeResource(PVOID pb) {
  Modules& m = M();
  std::lock_guard guard(m.resourceLock);
  // Erasing the entry frees the copy; an address not handed out, or already freed, has no entry
  // and is refused.
  return m.handedOut.erase(pb) ? NO_ERROR : ERROR_INVALID_ADDRESS;
}

PM_EXTERN_C APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize) {
  if (!pulSize) return ERROR_INVALID_PARAMETER;
  if (!IsModule(hmod)) return ERROR_INVALID_HANDLE;
  if (idType > 0xFFFF || idName > 0xFFFF) return ERROR_INVALID_PARAMETER;
  auto data = FindModuleResource(hmod, static_cast<uint16_t>(idType), static_cast<uint16_t>(idName));
  // On failure *pulSize keeps its old value, unlike *ppb in DosGetResource, which is cleared.
  if (!data) return ERROR_INVALID_PARAMETER;
  *pulSize = static_cast<ULONG>(data->size());
  return NO_ERROR;
}
