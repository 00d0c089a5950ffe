/*
 * Finds the shared objects beside a given path, loads each in a fixed order and lets it describe
 * itself in the next free table slot. A module stays loaded only if its OrvInit returns 0 and
 * reports the expected level; otherwise its slot is cleared and used again. The table's count is
 * written at the end, so it is not yet valid while the modules initialise.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "orv/module_table.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, hence the unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Shared objects of the directory in one order on every machine, so that the loose Targa probe
// is asked after the PCX and PNM modules.
std::vector<fs::path> ModuleFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // An error ends the listing but keeps the files found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (Lower(it->path().extension().string()) == ".so") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const std::string la = Lower(a.filename().string()), lb = Lower(b.filename().string());
    // Names that differ only in case fall back to the exact name, so the order stays definite.
    return la != lb ? la < lb : a.filename() < b.filename();
  });
  return files;
}

}  // namespace

uint16_t LoadModules(const char* path, ModuleTable* table, OrvWindow mainClient) {
  uint16_t kept = 0;
  const fs::path dir = fs::path(path).parent_path();
  for (const fs::path& file : ModuleFiles(dir.empty() ? fs::path(".") : dir)) {
    if (kept == MODULE_TABLE_SIZE) break;  // no room: the rest stay unloaded
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) continue;
    auto init = reinterpret_cast<OrvInitFn>(dlsym(handle, "OrvInit"));
    if (!init) {
      dlclose(handle);
      continue;
    }
    ModuleDescriptor* d = &table->modules[kept];
    std::memset(d, 0, sizeof *d);
    d->size = MODULE_DESCRIPTOR_SIZE;
    if (init(d, reinterpret_cast<OrvModuleHandle>(handle), mainClient) != 0 || d->level != MODULE_LEVEL) {
      // Cleared before the unload, so that no pointer into the module outlives it in the table.
      std::memset(d, 0, sizeof *d);
      dlclose(handle);
      continue;
    }
    ++kept;
  }
  table->count = kept;
  return kept;
}
