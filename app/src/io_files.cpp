// Loading and saving through the bound format modules, on a stream the worker opens and closes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "orv/app_state.h"
#include "orv/io.h"

namespace {

// One buffer for every stream: the worker has only one file open at a time.
char g_streamBuffer[IO_STREAM_BUFFER];

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void UseSharedBuffer(FILE* f) { std::setvbuf(f, g_streamBuffer, _IOFBF, sizeof g_streamBuffer); }

const ModuleDescriptor* FormatModule(uint16_t formatId, bool needSave) {
  if (!g_modules) return nullptr;
  for (uint16_t i = 0; i < g_modules->count; ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    if (m.kind == MODULE_KIND_FORMAT && m.formatId == formatId && (!needSave || m.save)) return &m;
  }
  return nullptr;
}

// The first module whose probe recognises the bytes, or null.
const ModuleDescriptor* ProbeModules(const unsigned char* bytes) {
  if (!g_modules) return nullptr;
  for (uint16_t i = 0; i < g_modules->count; ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    if (m.kind == MODULE_KIND_FORMAT && m.probe && m.probe(bytes, IO_PROBE_BYTES) == 1) return &m;
  }
  return nullptr;
}

// An image without a resolution gets the screen's, in pixels per metre.
void FillResolution(TovImage* image) {
  int32_t x = 0, y = 0;
  TovQueryAttr(image, TOV_ATTR_XRES, &x);
  TovQueryAttr(image, TOV_ATTR_YRES, &y);
  if (x != 0 && y != 0) return;
  LONG caps[2] = {0, 0};
  HDC dc = WinOpenWindowDC(HWND_DESKTOP);
  DevQueryCaps(dc, CAPS_HORIZONTAL_RESOLUTION, 1, &caps[0]);
  DevQueryCaps(dc, CAPS_VERTICAL_RESOLUTION, 1, &caps[1]);
  TovSetAttr(image, TOV_ATTR_XRES, caps[0]);
  TovSetAttr(image, TOV_ATTR_YRES, caps[1]);
}

// The file a save replaces: a symbolic link is followed, so the link stays and its file is saved.
std::string SaveTarget(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path, real)) return real;
  }
  return path;
}

// A new file beside the target, with the target's mode when it exists (the umask's otherwise).
int CreateTemporary(const std::string& target, std::string* name) {
  static std::atomic<unsigned> serial{0};
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + ".~" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) fchmod(fd, st.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

int OrvLoadImage(TovProgress* progress, TovImage** image, const char* path, uint16_t* formatId) {
  std::printf("Info: OrvLoadImage '%s', file type %d\n", path, *formatId);
  File f(std::fopen(path, "rb"));
  if (!f) return TOV_ERR_OPEN;
  UseSharedBuffer(f.get());
  const ModuleDescriptor* module = nullptr;
  int status;
  if (*formatId == 0) {
    // A file shorter than the probe leaves zeros after its bytes; reading starts again at 0.
    std::array<unsigned char, IO_PROBE_BYTES> bytes{};
    std::fread(bytes.data(), 1, bytes.size(), f.get());
    std::fseek(f.get(), 0, SEEK_SET);
    status = TOV_ERR_UNSUPPORTED;
    module = ProbeModules(bytes.data());
    if (module) *formatId = module->formatId;
  } else {
    status = TOV_ERR_NOMODULE;
    module = FormatModule(*formatId, false);
  }
  if (module && module->load) status = module->load(progress, image, f.get(), path);
  if (status == 0 && *image) FillResolution(*image);
  return status;
}

int SaveImageFile(TovProgress* progress, TovImage* image, const char* path) {
  int32_t format = 0;
  TovQueryAttr(image, TOV_ATTR_FORMAT, &format);
  const ModuleDescriptor* module = FormatModule(static_cast<uint16_t>(format), true);
  if (!module) return TOV_ERR_UNSUPPORTED;
  const std::string target = SaveTarget(path);
  std::string temporary;
  const int fd = CreateTemporary(target, &temporary);
  if (fd < 0) return TOV_ERR_OPEN;
  int status;
  {
    File f(fdopen(fd, "wb"));
    if (!f) {
      close(fd);
      unlink(temporary.c_str());
      return TOV_ERR_OPEN;
    }
    UseSharedBuffer(f.get());
    status = module->save(progress, image, f.get());
    // Data that never reached the disk is a failed save, not a saved file.
    if (status == 0 && (std::fflush(f.get()) != 0 || fsync(fileno(f.get())) != 0)) status = TOV_ERR_OPEN;
    if (std::fclose(f.release()) != 0 && status == 0) status = TOV_ERR_OPEN;
  }
  if (status == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) status = TOV_ERR_OPEN;
  if (status != 0) unlink(temporary.c_str());
  return status;
}
