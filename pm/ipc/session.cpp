// The session directory and its locked files.
#include "session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pm::ipc {

std::string SessionPath() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/orvane";
  return "/tmp/orvane-" + std::to_string(geteuid());
}

int OpenSessionDir(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "session directory " + path + ": " + why;
    return -1;
  };
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  // O_NOFOLLOW on the last component: a link planted in place of the directory is refused.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) return fail(errno == ELOOP || errno == ENOTDIR ? "not a directory (or a symbolic link)" : std::strerror(errno));
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail("not a directory");
  if (st.st_uid != geteuid()) return fail("owned by another user");
  if (st.st_mode & 0077) return fail("open to other users (mode must be 0700)");
  // The umask may have taken the owner's own rights away (here or in an earlier run): the
  // directory is this user's alone, so they are given back.
  if ((st.st_mode & 0700) != 0700 && fchmod(fd.get(), 0700) != 0) return fail(std::strerror(errno));
  return fd.release();
}

bool Session(int* dirfd, std::string* path) {
  static std::once_flag once;
  static int fd = -1;
  static std::string* where = new std::string;  // lives for the process, as the threads using it
  std::call_once(once, [] {
    *where = SessionPath();
    std::string error;
    fd = OpenSessionDir(*where, &error);
    if (fd < 0) std::fprintf(stderr, "PM: %s; nothing is shared with other programs\n", error.c_str());
  });
  if (dirfd) *dirfd = fd;
  if (path) *path = *where;
  return fd >= 0;
}

LockedFile::LockedFile(const char* name, bool exclusive) {
  int dir;
  if (!Session(&dir, nullptr)) return;
  UniqueFd fd(openat(dir, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.ok()) return;
  struct stat st;
  // A file made under a restrictive umask is given the owner's rights it was meant to have.
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      ((st.st_mode & 0600) != 0600 && fchmod(fd.get(), (st.st_mode & 07777) | 0600) != 0))
    return;
  while (flock(fd.get(), exclusive ? LOCK_EX : LOCK_SH) != 0)
    if (errno != EINTR) return;
  fd_ = std::move(fd);  // closing it releases the lock
}

std::vector<uint8_t> LockedFile::ReadAll() const {
  std::vector<uint8_t> data;
  if (!fd_.ok()) return data;
  struct stat st;
  if (fstat(fd_.get(), &st) != 0 || st.st_size <= 0) return data;
  data.resize(size_t(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = pread(fd_.get(), data.data() + got, data.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  data.resize(got);
  return data;
}

bool LockedFile::WriteAll(const std::vector<uint8_t>& data) const {
  if (!fd_.ok()) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(fd_.get(), data.data() + done, data.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ftruncate(fd_.get(), off_t(data.size())) == 0;
}

std::string SocketName(pid_t pid) { return std::to_string(pid) + ".sock"; }

bool PeerAlive(pid_t pid) {
  if (pid <= 0) return false;
  if (pid == getpid()) return true;
  int dir;
  if (!Session(&dir, nullptr)) return false;
  struct stat st;
  if (fstatat(dir, SocketName(pid).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) return false;
  return kill(pid, 0) == 0;
}

std::vector<pid_t> ListPeers() {
  std::vector<pid_t> peers;
  int dir;
  if (!Session(&dir, nullptr)) return peers;
  UniqueFd copy(dup(dir));
  if (!copy.ok()) return peers;
  DIR* d = fdopendir(copy.get());
  if (!d) return peers;
  copy.release();  // the stream's now
  rewinddir(d);
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    char* end = nullptr;
    long v = std::strtol(n, &end, 10);
    if (end == n || std::strcmp(end, ".sock") != 0 || v <= 0 || v > 0x7fffffff) continue;
    pid_t pid = pid_t(v);
    if (pid == getpid()) continue;
    if (kill(pid, 0) != 0 && errno == ESRCH) {
      unlinkat(dir, n, 0);  // left by a process that ended without cleaning up
      continue;
    }
    peers.push_back(pid);
  }
  closedir(d);
  std::sort(peers.begin(), peers.end());
  return peers;
}

}  // namespace pm::ipc
