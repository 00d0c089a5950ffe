// The session directory: made private, and refused when anyone else could have put it there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ipc/session.h"

namespace pm::ipc {
namespace {

class SessionDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/pmipc-session-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    root_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(SessionDir, CreatedPrivateAndOpenedAgain) {
  const std::string dir = root_ + "/orvane";
  std::string error;
  int fd = OpenSessionDir(dir, &error);
  ASSERT_GE(fd, 0) << error;
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  close(fd);
  fd = OpenSessionDir(dir, &error);
  EXPECT_GE(fd, 0) << error;
  close(fd);
}

// A umask that takes the owner's own rights away does not leave a directory nobody can use,
// now or in a later run; one only the owner can reach is given its rights back.
TEST_F(SessionDir, UsableWhateverTheUmask) {
  const std::string made = root_ + "/made", left = root_ + "/left";
  ASSERT_EQ(mkdir(left.c_str(), 0500), 0);
  for (const std::string& dir : {made, left}) {
    const mode_t old = umask(0277);
    std::string error;
    int fd = OpenSessionDir(dir, &error);
    umask(old);
    EXPECT_GE(fd, 0) << dir << ": " << error;
    if (fd >= 0) close(fd);
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
}

TEST_F(SessionDir, RefusedWhenOthersCouldReachIt) {
  const std::string good = root_ + "/good";
  ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
  const std::string open = root_ + "/open", groupOnly = root_ + "/group", link = root_ + "/link", file = root_ + "/file";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(groupOnly.c_str(), 0700), 0);
  ASSERT_EQ(chmod(groupOnly.c_str(), 0770), 0);
  ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  for (const std::string& dir : {open, groupOnly, link, file}) {
    std::string error;
    int fd = OpenSessionDir(dir, &error);
    EXPECT_LT(fd, 0) << dir;
    EXPECT_NE(error.find(dir), std::string::npos) << error;
    if (fd >= 0) close(fd);
  }
  struct stat st;
  ASSERT_EQ(stat(open.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // refused, not repaired behind the owner's back
}

TEST_F(SessionDir, RefusedWhenOwnedByAnotherUser) {
  const std::string dir = root_ + "/theirs";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  } else {
    // Without the right to give a directory away, one owned by root stands in for it.
    std::error_code ec;
    std::filesystem::remove(dir, ec);
    struct stat st;
    if (stat("/root", &st) != 0 || st.st_uid != 0) GTEST_SKIP() << "no directory of another user to try";
    std::string error;
    EXPECT_LT(OpenSessionDir("/root", &error), 0);
    return;
  }
  std::string error;
  int fd = OpenSessionDir(dir, &error);
  EXPECT_LT(fd, 0);
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
  if (fd >= 0) close(fd);
}

}  // namespace
}  // namespace pm::ipc
