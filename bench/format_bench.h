// What the format-module benchmarks share: a module bound as the program binds it, its load and
// save on files, best-of timing printed as "name milliseconds", and the files and checks around
// them.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Times saves of the picture to the file and loads of the file, as "save-NAME" and "load-NAME";
// returns the last image loaded.
inline TovImage* TimeSaveAndLoad(const Module& m, TovImage* picture, const std::string& path, const std::string& name,
                                 int repeats) {
  Time(("save-" + name).c_str(), repeats, [&] { Save(m, picture, path); });
  TovImage* image = nullptr;
  Time(("load-" + name).c_str(), repeats, [&] {
    TovDeleteImage(image);
    image = Load(m, path);
  });
  return image;
}

// The 256-entry palette of the 8-bit pictures: every index a colour of its own.
inline void SetBenchPalette(TovImage* image) {
  TovColor palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7) & 0xFF), static_cast<uint8_t>(255 - i)};
  TovSetPalette(image, 0, 256, palette);
}

// A PPM copy of the picture (any depth, as colour) for the peer tools.
inline void WritePpm(const TovImage* image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  std::vector<uint8_t> bgr(static_cast<size_t>(image->width) * 3), rgb(bgr.size());
  for (int r = image->height - 1; r >= 0; --r) {
    TovGetRows(image, r, 1, bgr.data(), TOV_ROWS_COLOR);
    for (size_t i = 0; i < bgr.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    std::fwrite(rgb.data(), 1, rgb.size(), f);
  }
  if (std::fclose(f) != 0) std::exit(1);
}

inline bool SamePixels(const TovImage* a, const TovImage* b) {
  return a->pixelBytes == b->pixelBytes &&
         std::equal(TovGetRowAddress(a, 0), TovGetRowAddress(a, 0) + a->pixelBytes, TovGetRowAddress(b, 0));
}

}  // namespace format_bench
