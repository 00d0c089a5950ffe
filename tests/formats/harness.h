// Binds a built format module and runs its slots on files and memory, and runs independent
// tools on the files, for the format modules' tests.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orv/module.h"
#include "tov/image.h"

namespace fmt_test {

namespace fs = std::filesystem;

inline fs::path SourceDir() {
  const char* s = std::getenv("ORV_SOURCE_DIR");
  return s ? fs::path(s) : fs::current_path();
}
inline fs::path BinDir() {
  const char* s = std::getenv("ORV_BIN_DIR");
  return s ? fs::path(s) : SourceDir() / "build/bin";
}
inline fs::path CorpusDir() { return SourceDir().parent_path() / "shared" / "corpus"; }

// A module bound as the program binds it: dlopen, OrvInit, level check.
class BoundModule {
 public:
  explicit BoundModule(const std::string& fileName) {
    const fs::path path = BinDir() / fileName;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    auto init = reinterpret_cast<OrvInitFn>(dlsym(handle_, "OrvInit"));
    if (!init) throw std::runtime_error("no OrvInit in " + fileName);
    desc_ = {};
    desc_.size = MODULE_DESCRIPTOR_SIZE;
    if (init(&desc_, reinterpret_cast<OrvModuleHandle>(handle_), 0) != 0 || desc_.level != MODULE_LEVEL)
      throw std::runtime_error("module refused the interface: " + fileName);
  }
  ~BoundModule() {
    if (handle_) dlclose(handle_);
  }
  BoundModule(const BoundModule&) = delete;
  BoundModule& operator=(const BoundModule&) = delete;

  const ModuleDescriptor& desc() const { return desc_; }

  // Loads from bytes through a memory stream; image is null on failure.
  int LoadBytes(const std::vector<uint8_t>& bytes, TovImage** image, TovProgress* progress = nullptr) const {
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return -1;
    const int rc = desc_.load(progress, image, f, "memory");
    std::fclose(f);
    return rc;
  }
  int LoadFile(const fs::path& path, TovImage** image, TovProgress* progress = nullptr) const {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    const int rc = desc_.load(progress, image, f, path.c_str());
    std::fclose(f);
    return rc;
  }
  int SaveBytes(TovImage* image, std::vector<uint8_t>& out, TovProgress* progress = nullptr) const {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    const int rc = desc_.save(progress, image, f);
    std::fclose(f);
    out.assign(buf, buf + len);
    std::free(buf);
    return rc;
  }
  int SaveFile(TovImage* image, const fs::path& path, TovProgress* progress = nullptr) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    const int rc = desc_.save(progress, image, f);
    std::fclose(f);
    return rc;
  }
  int Probe(const std::vector<uint8_t>& bytes) const {
    unsigned char head[32] = {};
    std::copy_n(bytes.begin(), std::min<size_t>(32, bytes.size()), head);
    return desc_.probe(head, 32);
  }

 private:
  void* handle_ = nullptr;
  ModuleDescriptor desc_{};
};

// The library's owner under the name the format tests use.
using ImagePtr = TovImagePtr;

inline std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh temporary folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "orvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs a shell command; true on exit status 0.
inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A path as one shell word.
inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A load's status and what it gave.
struct Loaded {
  int rc = -1;
  ImagePtr image;
};
// Loads from bytes into a pointer that starts as neither an image nor none, so a failed load
// that does not set it to none shows.
inline Loaded LoadFrom(const BoundModule& module, const std::vector<uint8_t>& bytes,
                       TovProgress* progress = nullptr) {
  TovImage* raw = reinterpret_cast<TovImage*>(1);
  Loaded l;
  l.rc = module.LoadBytes(bytes, &raw, progress);
  l.image.reset(raw);
  return l;
}

// Records what a load or save reported through its progress record; answers nonzero when done
// reaches cancelAt (0: never).
struct ProgressLog {
  TovProgress record{};
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  uint32_t cancelAt = 0;

  ProgressLog() {
    record.callback = [](TovProgress* p) -> int {
      auto* self = static_cast<ProgressLog*>(p->userData);
      self->calls.emplace_back(p->done, p->total);
      return self->cancelAt != 0 && p->done == self->cancelAt ? 1 : 0;
    };
    record.userData = this;
  }
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;
  TovProgress* get() { return &record; }
};

// The same for tests that lay out their own progress record with Callback and the recorder as
// its user data; answers nonzero at the cancelAt-th call.
struct Recorder {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  size_t cancelAt = SIZE_MAX;
  static int Callback(TovProgress* p) {
    auto* self = static_cast<Recorder*>(p->userData);
    self->calls.emplace_back(p->done, p->total);
    return self->calls.size() == self->cancelAt ? 1 : 0;
  }
};

// An RGB picture in memory, top row first, as netpbm tools write it.
struct Rgb {
  int width = 0, height = 0, maxval = 255;
  std::vector<uint8_t> pixels;  // r, g, b per pixel, top row first
  bool operator==(const Rgb&) const = default;
};

// Reads a binary PPM/PGM/PBM (P4, P5, P6) as RGB; false when not one.
bool ParsePnm(const std::vector<uint8_t>& bytes, Rgb& out);
// The image as RGB top row first, through TovGetRows colour mode.
Rgb ImageToRgb(const TovImage* image);
// Runs "tool args < in > out.pnm" style conversions: command must write a PNM to stdout.
bool ToolToRgb(const std::string& command, Rgb& out);

// ImageMagick itself (the first "convert" on PATH may be something else).
inline const char* kMagick = "/usr/bin/convert";

// A P6 file of an RGB picture, as the tools take it.
inline void WritePpm(const fs::path& path, const Rgb& rgb) {
  const std::string head = "P6\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), rgb.pixels.begin(), rgb.pixels.end());
  WriteFile(path, bytes);
}

inline bool ParsePnm(const std::vector<uint8_t>& b, Rgb& out) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < b.size()) {
      if (b[i] == '#') {
        while (i < b.size() && b[i] != '\n') ++i;
      } else if (std::isspace(b[i])) {
        ++i;
      } else {
        break;
      }
    }
  };
  auto number = [&](int& v) {
    skipSpace();
    if (i >= b.size() || !std::isdigit(b[i])) return false;
    v = 0;
    while (i < b.size() && std::isdigit(b[i])) v = v * 10 + (b[i++] - '0');
    return true;
  };
  if (b.size() < 3 || b[0] != 'P' || (b[1] != '4' && b[1] != '5' && b[1] != '6')) return false;
  const char kind = static_cast<char>(b[1]);
  i = 2;
  if (!number(out.width) || !number(out.height)) return false;
  out.maxval = 1;
  if (kind != '4' && !number(out.maxval)) return false;
  ++i;  // the single whitespace before the raster
  const size_t n = static_cast<size_t>(out.width) * out.height;
  out.pixels.assign(n * 3, 0);
  if (kind == '4') {
    const size_t rowBytes = (out.width + 7) / 8;
    if (b.size() < i + rowBytes * out.height) return false;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        const bool black = (b[i + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        for (int c = 0; c < 3; ++c) out.pixels[(static_cast<size_t>(y) * out.width + x) * 3 + c] = black ? 0 : 255;
      }
    out.maxval = 255;
    return true;
  }
  const size_t channels = kind == '5' ? 1 : 3;
  if (out.maxval > 255 || b.size() < i + n * channels) return false;
  for (size_t p = 0; p < n; ++p)
    for (size_t c = 0; c < 3; ++c) out.pixels[p * 3 + c] = b[i + p * channels + (channels == 1 ? 0 : c)];
  return true;
}

inline Rgb ImageToRgb(const TovImage* image) {
  Rgb out;
  out.width = image->width;
  out.height = image->height;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  std::vector<uint8_t> row(std::max<size_t>(static_cast<size_t>(image->rowBytes), 3 * static_cast<size_t>(out.width)));
  for (int y = 0; y < out.height; ++y) {
    TovGetRows(image, out.height - 1 - y, 1, row.data(), TOV_ROWS_COLOR);
    uint8_t* dst = &out.pixels[static_cast<size_t>(y) * out.width * 3];
    for (int x = 0; x < out.width; ++x) {
      dst[3 * x] = row[3 * x + 2];
      dst[3 * x + 1] = row[3 * x + 1];
      dst[3 * x + 2] = row[3 * x];
    }
  }
  return out;
}

inline bool ToolToRgb(const std::string& command, Rgb& out) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  if (pclose(p) != 0) return false;
  return ParsePnm(bytes, out);
}

}  // namespace fmt_test
