// The user's session directory: $XDG_RUNTIME_DIR/orvane, else /tmp/orvane-<uid>. It holds one
// socket per process (named by pid) and the session's shared files (atoms, clipboard, switch
// list), each read and written under a file lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace pm::ipc {

// The directory the environment names (not yet checked).
std::string SessionPath();
// Creates path (mode 0700) when missing and opens it; refuses, with the reason, a path that is a
// symbolic link, not a directory, not owned by this user or open to others. Returns the
// directory's descriptor, or -1.
int OpenSessionDir(const std::string& path, std::string* error);

// The process's session: opened once; false (reported once on stderr) when refused.
bool Session(int* dirfd, std::string* path);

// A session file opened (created when missing) under a lock, shared or exclusive, for as long
// as the object lives. Symbolic links are not followed.
class LockedFile {
 public:
  LockedFile(const char* name, bool exclusive);
  bool ok() const { return fd_.ok(); }
  int fd() const { return fd_.get(); }
  std::vector<uint8_t> ReadAll() const;
  // Replaces the contents (the file is small: written in place under the lock).
  bool WriteAll(const std::vector<uint8_t>& data) const;

 private:
  UniqueFd fd_;
};

// Whether the process pid of the session still runs (its socket is there and it exists).
bool PeerAlive(pid_t pid);
// The pids of the other processes with a socket in the session; sockets of processes that
// have ended are removed on the way.
std::vector<pid_t> ListPeers();
std::string SocketName(pid_t pid);

}  // namespace pm::ipc
