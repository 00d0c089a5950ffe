/*
 * Reads a whole file through one descriptor, which is checked after opening so that the file
 * tested is the one read.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvrc {

ReadStatus ReadRegularFile(const std::string& path, size_t limit, std::string& data, std::string& error) {
  data.clear();
  // Without O_NONBLOCK, opening a FIFO that has no writer would block before fstat could reject
  // it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return ReadStatus::Failed;
  }
  ReadStatus status = ReadStatus::Ok;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    status = ReadStatus::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    status = ReadStatus::Failed;
  }
  char buf[65536];
  while (status == ReadStatus::Ok) {
    const ssize_t n = read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      status = ReadStatus::Failed;
    } else if (data.size() + static_cast<size_t>(n) > limit) {
      // The size is tested before appending, so data never grows past the limit; a file of exactly
      // that size is accepted.
      error = path + " is too large";
      status = ReadStatus::TooLarge;
    } else {
      data.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  return status;
}

}  // namespace orvrc
