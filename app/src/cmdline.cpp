// The command line: every argument written to the diagnostic output, then filtered to the files
// and commands that are opened or handed on.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orv/program.h"

namespace {

// The "#" switch's number; false when the text is not an unsigned decimal number that fits.
bool ReadParent(const char* text, unsigned long* value) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  *value = static_cast<unsigned long>(v);
  return true;
}

}  // namespace

bool IsSwitchArgument(const char* arg) {
  if (!arg) return false;
  if (arg[0] == '-') return true;
  // An absolute path begins with the other switch character: what names a file is a file.
  struct stat st;
  return arg[0] == '/' && lstat(arg, &st) != 0;
}

CommandLine FilterCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  if (argc < 1 || !argv) return line;
  std::fprintf(stderr, "Info: program name '%s'\n", argv[0] ? argv[0] : "");
  if (argc > 1) {
    std::fprintf(stderr, "Info: parameters ");
    for (int i = 1; i < argc; ++i) std::fprintf(stderr, "'%s' ", argv[i] ? argv[i] : "");
    std::fprintf(stderr, "\n");
  }
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    const bool isSwitch = IsSwitchArgument(a);
    if (isSwitch && a[1] == '#') {
      unsigned long v = 0;
      if (ReadParent(a + 2, &v)) {
        line.parentGiven = true;
        line.parent = v;
        std::fprintf(stderr, "Info: Orvane/2 started with parent %lu (0x%08lX)\n", v, v);
      } else {
        std::fprintf(stderr, "Info: parent '%s' is not a window number, ignored\n", a + 2);
      }
      continue;
    }
    if (isSwitch && a[1] != 'c' && a[1] != 'C') continue;
    // Every kept argument becomes a path or a command of at most ORV_ARG_MAX characters later on.
    if (std::strlen(a) > ORV_ARG_MAX) {
      std::fprintf(stderr, "Info: parameter %d longer than %zu characters, skipped\n", i, ORV_ARG_MAX);
      continue;
    }
    line.args.emplace_back(a);
  }
  if (!line.args.empty() && line.args.front()[0] == '!') {
    line.ignoreAll = true;
    line.args.clear();
  }
  return line;
}

bool ReplaceExtension(char* path, size_t size, const char* ext) {
  const size_t len = std::strlen(path);
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(path, '.');
  const size_t stem = (dot && (!slash || dot > slash)) ? size_t(dot - path) : len;
  if (stem + 1 + std::strlen(ext) + 1 > size) return false;
  path[stem] = '.';
  std::strcpy(path + stem + 1, ext);
  return true;
}
