// A profile file kept parsed in memory: read again only when the file changed, and replaced whole
// on each change under a lock file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

#include "prf/ini.h"

namespace pm::prf {

inline constexpr size_t kMaxFileSize = 64u << 20;

// What tells one version of a file from another. The layer's writers move the modification time
// forward on every write, so a rewrite of the same size within one clock tick is told apart too.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const FileId& o) const;
};

enum class FileState { Absent, Read, Failed };  // Failed: there, but not readable whole

struct CachedFile {
  bool known = false;
  FileState state = FileState::Absent;
  FileId id;
  mode_t mode = 0600;
  Document doc;
};

// Brings the cache up to date with the file; parses only a file that changed.
FileState Refresh(CachedFile& c, const std::string& path);

// Applies the change to the file's lines and replaces it, under its lock. FALSE, and the file left
// as it was, when it exists but cannot be read whole or may not be written.
bool UpdateFile(CachedFile& c, const std::string& path, const std::function<void(Document&)>& change);

}  // namespace pm::prf
