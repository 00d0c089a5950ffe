// A process of another user that reaches a process's socket is refused before it is served: the
// connection is closed at once (the session directory keeps others out; this is the check behind it).
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "pm/pm.h"
#include "pm/pmtest.h"

namespace {

// In the child: becomes user nobody, keeping only the right to pass the private directories, and
// connects to the socket. 0 when the connection was closed without a byte, else a step's number.
int ConnectAsAnotherUser(const std::string& socketPath) {
  if (prctl(PR_SET_KEEPCAPS, 1) != 0) return 10;
  if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 11;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
  if (syscall(SYS_capset, &header, data) != 0) return 12;
  if (geteuid() == 0) return 13;
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 14;
  timeval patience{30, 0};  // a guard against a hang, not a measure
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  char byte = 0;
  const ssize_t n = read(fd, &byte, 1);
  return n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 15;
}

TEST(IpcPeerUser, ConnectionOfAnotherUserIsClosedUnserved) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  char dir[] = "/tmp/pmipc-user-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  setenv("XDG_RUNTIME_DIR", dir, 1);
  ASSERT_TRUE(pm::test::Start("headless:320x200x24"));
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  SWCNTRL entry{};
  std::strcpy(entry.szSwtitle, "peer-user-test");
  const HSWITCH listed = WinAddSwitchEntry(&entry);  // joins the session
  ASSERT_TRUE(listed);
  const std::string socketPath = std::string(dir) + "/orvane/" + std::to_string(getpid()) + ".sock";
  ASSERT_EQ(access(socketPath.c_str(), F_OK), 0) << socketPath;
  const pid_t child = fork();
  if (child == 0) _exit(ConnectAsAnotherUser(socketPath));
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
  // The process carries on.
  SWCNTRL again{};
  EXPECT_EQ(WinQuerySwitchEntry(listed, &again), 0u);
  EXPECT_STREQ(again.szSwtitle, "peer-user-test");
  WinRemoveSwitchEntry(listed);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  std::filesystem::remove_all(dir);
}

}  // namespace
