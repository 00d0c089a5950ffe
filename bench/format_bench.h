// What the format-module benchmarks share: a module bound as the program binds it, its load and
// save on files, and best-of timing printed as "name milliseconds".
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orv/module.h"

namespace format_bench {

struct Module {
  void* handle = nullptr;
  ModuleDescriptor desc{};
  explicit Module(const char* fileName) {
    const std::string path = std::string(ORV_BIN_DIR) + "/" + fileName;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "cannot bind %s: %s\n", path.c_str(), dlerror());
      std::exit(1);
    }
    desc.size = MODULE_DESCRIPTOR_SIZE;
    reinterpret_cast<OrvInitFn>(dlsym(handle, "OrvInit"))(&desc, 0, 0);
  }
};

inline TovImage* Load(const Module& m, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  TovImage* image = nullptr;
  const int rc = f ? m.desc.load(nullptr, &image, f, path.c_str()) : -1;
  if (f) std::fclose(f);
  if (rc != 0) {
    std::fprintf(stderr, "load of %s failed: %#x\n", path.c_str(), rc);
    std::exit(1);
  }
  return image;
}

inline void Save(const Module& m, TovImage* image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  const int rc = f ? m.desc.save(nullptr, image, f) : -1;
  if (f && std::fclose(f) != 0) std::exit(1);
  if (rc != 0) {
    std::fprintf(stderr, "save of %s failed: %#x\n", path.c_str(), rc);
    std::exit(1);
  }
}

template <typename Work>
void Time(const char* name, int repeats, Work work) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::printf("%s %.2f\n", name, best);
  std::fflush(stdout);
}

}  // namespace format_bench
