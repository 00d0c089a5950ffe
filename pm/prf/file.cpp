/*
 * Keeps a parsed copy of a file in step with the disk and changes the file by replacing it whole.
 * Refreshing compares the file's stat data with the cached id and parses again only when they
 * differ. Updating follows symbolic links to the target, locks, refreshes, lets the caller change
 * the document and renames a finished temporary file over the target. Both share the cache's known
 * flag, which is false while the document may not match the disk, so that the next refresh starts
 * afresh.
 */
#include "prf/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace pm::prf {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// The whole of a regular file no larger than the limit; a file that changes while it is read is
// read again.
bool ReadWhole(const std::string& path, std::string& text, FileId& id, mode_t& mode) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  if (fd < 0) return false;
  bool ok = false;
  // A try counts only when the id is the same before and after the reading; a text gathered across
  // a visible change is thrown away.
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    struct stat before, after;
    if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size > static_cast<off_t>(kMaxFileSize) ||
        lseek(fd, 0, SEEK_SET) != 0)
      break;
    text.clear();
    bool readOk = true;
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) break;
      if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxFileSize) {
        readOk = false;
        break;
      }
      text.append(buf, static_cast<size_t>(n));
    }
    if (!readOk || fstat(fd, &after) != 0) break;
    id = IdOf(after);
    mode = after.st_mode & 07777;
    ok = IdOf(before) == id;
  }
  close(fd);
  return ok;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool MakeParentDirs(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The file a chain of symbolic links ends at (which need not exist yet), so that a write replaces
// the target and leaves the links as they are. Empty for a loop.
std::string LinkTarget(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    // EINVAL means the path is no link, the other two that nothing is there: either way the chain
    // ends here. Any other error gives the empty string, which UpdateFile takes as failure.
    if (n < 0) return errno == EINVAL || errno == ENOENT || errno == ENOTDIR ? path : std::string();
    std::string to(buf, static_cast<size_t>(n));
    if (to.empty()) return {};
    if (to[0] != '/') {
      const size_t slash = path.rfind('/');
      to = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + to;
    }
    path = std::move(to);
  }
  return {};
}

std::string TempPrefix(const std::string& base) { return base + ".tmp."; }

// Temporary files are made only under the lock, named after their writer's pid: one whose writer
// is gone (or is this process, which is not writing one now) was left by a crash.
void RemoveStaleTemps(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    // Signal 0 only asks whether the process exists; EPERM would mean that it does, so ESRCH alone
    // marks the writer as gone.
    if (pid == getpid() || (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The new file's time is after the old one's even when the clock has not moved since.
bool MoveTimeOn(int fd, const FileId& old) {
  struct stat st;
  // A size of -1 is the id of an absent file, with no old time to pass.
  if (old.size < 0 || fstat(fd, &st) != 0) return old.size < 0;
  if (Later(st.st_mtim, old.mtime)) return true;
  timespec t[2] = {{0, UTIME_OMIT}, old.mtime};
  // One nanosecond past the old time, with carry: 10 s and 999999999 ns becomes 11 s and 0 ns.
  if (++t[1].tv_nsec >= 1000000000) {
    t[1].tv_nsec = 0;
    ++t[1].tv_sec;
  }
  return futimens(fd, t) == 0;
}

// An exclusive lock held for the object's life, on a file of its own: the rename gives the target
// a new inode, and a lock on the old one would not hold back a process that opens the new.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing lets the lock go
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

bool FileId::operator==(const FileId& o) const {
  return dev == o.dev && ino == o.ino && size == o.size && SameTime(mtime, o.mtime) && SameTime(ctime, o.ctime);
}

FileState Refresh(CachedFile& c, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const bool absent = errno == ENOENT || errno == ENOTDIR;
    // An update that failed leaves known false, so its changed document is emptied here; only a
    // file already known to be absent keeps the document as it is.
    if (!c.known || c.state != FileState::Absent || !absent) c.doc = Document();
    c.known = absent;
    c.state = absent ? FileState::Absent : FileState::Failed;
    c.id = FileId{};
    c.mode = 0600;
    return c.state;
  }
  // A failed read is remembered as well, so an unreadable file is not opened again until its id
  // changes, as it does on a chmod through ctime.
  if (c.known && c.state != FileState::Absent && c.id == IdOf(st)) return c.state;
  std::string text;
  c.known = true;
  c.id = IdOf(st);
  if (ReadWhole(path, text, c.id, c.mode)) {
    c.doc = Document(text);
    c.state = FileState::Read;
  } else {
    c.doc = Document();
    c.state = FileState::Failed;
  }
  return c.state;
}

bool UpdateFile(CachedFile& c, const std::string& path, const std::function<void(Document&)>& change) {
  const std::string target = LinkTarget(path);
  if (target.empty() || !MakeParentDirs(target)) return false;
  const FileLock lock(target + ".lock");
  if (!lock.Held()) return false;
  const FileState state = Refresh(c, target);
  if (state == FileState::Failed) return false;
  // The rename needs rights on the directory only, so without this check a read-only file would be
  // replaced.
  if (state == FileState::Read && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  RemoveStaleTemps(dir, base);

  change(c.doc);
  const FileId old = c.id;
  c.known = false;  // the document is ahead of the file until the rename
  const std::string tmp = (slash == std::string::npos ? "" : dir + "/") + TempPrefix(base) + std::to_string(getpid());
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The order matters: fchmod sets the exact mode whatever the umask, the time is moved after the
  // last write because writing sets it anew, and the data is synced before the rename makes it
  // visible.
  bool ok = fchmod(fd, c.mode) == 0 && WriteAll(fd, c.doc.Text()) && MoveTimeOn(fd, old) && fdatasync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  struct stat st;
  // The id is taken after the rename, which may itself change ctime; should stat fail, known stays
  // false and the next refresh reads again.
  if (stat(target.c_str(), &st) == 0) {
    c.known = true;
    c.state = FileState::Read;
    c.id = IdOf(st);
  }
  return true;
}

}  // namespace pm::prf
