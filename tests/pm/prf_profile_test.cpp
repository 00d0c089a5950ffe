// Profiles: strings, integers and data read back, enumeration, deletion, the text file, a damaged
// file, the system profile, and other processes reading and writing the same file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pm/pmshl.h"
#include "prf/ini.h"
#include "res_testutil.h"

namespace {

std::string ReadText(const std::string& path) {
  const auto b = pmtest::ReadBytes(path);
  return {b.begin(), b.end()};
}

std::vector<std::string> Names(const char* list, ULONG len) {
  std::vector<std::string> out;
  for (ULONG i = 0; i < len && list[i];) {
    out.emplace_back(list + i);
    i += static_cast<ULONG>(out.back().size()) + 1;
  }
  return out;
}

// Runs f in a child process, as an unprivileged user when this one is root (root reads and
// writes whatever the modes say); the child's answer is its exit status.
bool InChildAsUser(const std::string& dir, const std::function<bool()>& f) {
  if (geteuid() == 0) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (lchown(e.path().c_str(), 65534, 65534) != 0) return false;
    if (chown(dir.c_str(), 65534, 65534) != 0) return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(f() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("cfg/orvane/user.ini");
    setenv("PM_USER_PROFILE", path_.c_str(), 1);
    unsetenv("PM_SYSTEM_PROFILE");
  }
  void TearDown() override { unsetenv("PM_USER_PROFILE"); }
  std::string Query(HINI hini, const char* app, const char* key, const char* def = "") {
    char buf[256];
    PrfQueryProfileString(hini, app, key, def, buf, sizeof buf);
    return buf;
  }
  pmtest::TempDir dir_;
  std::string path_;
};

TEST_F(Profile, StringsIntsAndDefaults) {
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Units", "0,0"), "0,0");
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "Units", "2,1"));
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "DynPalette", "17"));
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Units"), "2,1");
  EXPECT_EQ(Query(HINI_PROFILE, "OrvOS", "Units"), "2,1");
  EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "OrvOS", "DynPalette", 5), 17);
  EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "OrvOS", "Missing", 5), 5);
  EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "OrvOS", "Units", 5), 2);
  // Names are case-sensitive, as the platform's are.
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "units", "none"), "none");
  char buf[4];
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "OrvOS", "Units", "", buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "2,1");
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "OrvOS", "Units", "", buf, 2), 2u);
  EXPECT_STREQ(buf, "2");  // cut, still ended by a NUL
  ULONG size = 0;
  EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "OrvOS", "Units", &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "OrvOS", "Missing", nullptr, buf, sizeof buf), 0u);
  EXPECT_FALSE(PrfWriteProfileString(0x1234, "OrvOS", "Units", "x"));
  EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "Units", "x"));
}

TEST_F(Profile, BinaryDataRoundTripsThroughTheTextFile) {
  const uint8_t data[] = {0, 1, 0xFF, '\n', '=', '[', '\\', 0x7F, 0};
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Odd [App]=\n", "key=with\\odd:hex", const_cast<uint8_t*>(data),
                                  sizeof data));
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Odd [App]=\n", " spaced ", " text = \\ ; \t "));
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Odd [App]=\n", "empty", const_cast<uint8_t*>(data), 0));
  uint8_t back[32];
  ULONG len = sizeof back;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Odd [App]=\n", "key=with\\odd:hex", back, &len));
  ASSERT_EQ(len, sizeof data);
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
  EXPECT_EQ(Query(HINI_USERPROFILE, "Odd [App]=\n", " spaced "), " text = \\ ; \t ");
  len = sizeof back;
  EXPECT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Odd [App]=\n", "empty", back, &len));
  EXPECT_EQ(len, 0u);
  len = 3;
  EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "Odd [App]=\n", "key=with\\odd:hex", back, &len));  // cut
  EXPECT_EQ(len, 3u);
  // Each value stays on one line of the file.
  const std::string text = ReadText(path_);
  EXPECT_NE(text.find("0001ff0a3d5b5c7f00"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
}

TEST_F(Profile, EnumerationAndDeletion) {
  PrfWriteProfileString(HINI_USERPROFILE, "A", "k1", "1");
  PrfWriteProfileString(HINI_USERPROFILE, "A", "k2", "2");
  PrfWriteProfileString(HINI_USERPROFILE, "B", "k", "3");
  char list[256];
  ULONG n = PrfQueryProfileString(HINI_USERPROFILE, nullptr, nullptr, "", list, sizeof list);
  EXPECT_EQ(Names(list, n), (std::vector<std::string>{"A", "B"}));
  ULONG size = 0;
  EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "A", nullptr, &size));
  EXPECT_EQ(size, 7u);  // "k1\0k2\0\0"
  n = PrfQueryProfileString(HINI_USERPROFILE, "A", nullptr, "", list, sizeof list);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(Names(list, n), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "k1", nullptr));
  n = PrfQueryProfileString(HINI_USERPROFILE, "A", nullptr, "", list, sizeof list);
  EXPECT_EQ(Names(list, n), (std::vector<std::string>{"k2"}));
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "k2", nullptr));  // the last key takes the app along
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "A", nullptr, &size));
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "B", nullptr, nullptr));
  n = PrfQueryProfileString(HINI_USERPROFILE, nullptr, nullptr, "", list, sizeof list);
  EXPECT_EQ(Names(list, n), std::vector<std::string>{});
}

// A damaged file is read as far as it is sound. Each write changes only the lines of the keys it
// touches: lines the reader does not understand (a Windows path with bare backslashes, broken hex,
// a broken header and what stands under it) and sound lines in forms the writer would not choose
// keep their places byte for byte.
TEST_F(Profile, DamagedFileIsReadAsFarAsItIsSoundAndKeptWhole) {
  pmtest::TempDir other;
  const std::string file = other.Write("kept.ini",
                                       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\n"
                                       "Odd:hex=123\nNoEquals\nData:hex=0A0B\n[Unclosed\nLost=3\n[Next]\r\nAlso=4\r\n\x01garbage\nTail=5");
  setenv("PM_USER_PROFILE", file.c_str(), 1);
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Good"), "1");
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Path", "none"), "none");
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Hex", "none"), "none");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Next", "Also"), "4");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Next", "Tail"), "5");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Unclosed", "Lost", "none"), "none");
  // Everything above the section of "Next" after the first step.
  const std::string top =
      "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nOdd:hex=123\nNoEquals\nData:hex=0A0B\n"
      "New=6\n[Unclosed\nLost=3\n";
  const struct {
    const char* app;
    const char* key;
    const char* value;  // nullptr: delete
    std::string text;   // the whole file afterwards
  } steps[] = {
      {"OrvOS", "New", "6", top + "[Next]\r\nAlso=4\r\n\x01garbage\nTail=5\n"},
      {"Next", "Also", "7", top + "[Next]\r\nAlso=7\n\x01garbage\nTail=5\n"},
      {"Next", "Tail", nullptr, top + "[Next]\r\nAlso=7\n\x01garbage\n"},
      {"Next", nullptr, nullptr, top + "[Next]\r\n\x01garbage\n"},  // the header stays over what it does not understand
      {"Third", "K", "v", top + "[Next]\r\n\x01garbage\n\n[Third]\nK=v\n"},
      {"Third", "K", nullptr, top + "[Next]\r\n\x01garbage\n\n"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.app) + "/" + (s.key ? s.key : "*"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, s.app, s.key, s.value));
    EXPECT_EQ(ReadText(file), s.text);
  }
  uint8_t data[4];
  ULONG len = sizeof data;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "OrvOS", "Data", data, &len));
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(data[1], 0x0B);
}

// A file that cannot be read whole is not replaced by one holding only the new key.
TEST_F(Profile, WriteFailsWhenTheFileCannotBeReadWhole) {
  const std::string dir = dir_.Path();
  const std::string big = dir + "/big.ini";
  ASSERT_EQ(truncate(dir_.Write("big.ini", "[OrvOS]\nKept=1\n").c_str(), (64 << 20) + 1), 0);  // sparse
  ASSERT_EQ(mkdir((dir + "/dir.ini").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.ini").c_str(), 0600), 0);
  chmod(dir_.Write("unreadable.ini", "[OrvOS]\nKept=1\n").c_str(), 0200);
  chmod(dir_.Write("readonly.ini", "[OrvOS]\nKept=1\n").c_str(), 0400);
  chmod(dir_.Write("shared.ini", "[OrvOS]\nKept=1\n").c_str(), 0640);
  const struct {
    const char* name;
    bool writes;
  } cases[] = {{"big.ini", false},      {"dir.ini", false},      {"fifo.ini", false},
               {"unreadable.ini", false}, {"readonly.ini", false}, {"shared.ini", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    const std::string text = S_ISREG(before.st_mode) && before.st_size < 100 ? ReadText(path) : "";
    setenv("PM_USER_PROFILE", path.c_str(), 1);
    EXPECT_TRUE(InChildAsUser(dir, [&] {
      return (PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "New", "2") == TRUE) == c.writes;
    }));
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.writes) {
      EXPECT_EQ(ReadText(path), text + "New=2\n");
    } else {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_size, before.st_size);
      if (!text.empty()) {
        EXPECT_EQ(ReadText(path), text);
      }
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp."), std::string::npos) << e.path();
  ASSERT_EQ(truncate(big.c_str(), 0), 0);
}

// A profile reached through a symbolic link is written in the link's target, which keeps its
// other keys; the link stays.
TEST_F(Profile, SymbolicLinkIsWrittenThrough) {
  pmtest::TempDir real;
  const std::string target = real.Write("real.ini", "[OrvOS]\nKept=1\n");
  const std::string link = dir_.File("link.ini");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string link2 = dir_.File("link2.ini");  // a relative link to the link
  ASSERT_EQ(symlink("link.ini", link2.c_str()), 0);
  setenv("PM_USER_PROFILE", link2.c_str(), 1);
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "New", "2"));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(link2.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadText(target), "[OrvOS]\nKept=1\nNew=2\n");
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Kept"), "1");
  // A link to a file not there yet makes the file.
  const std::string dangling = dir_.File("dangling.ini");
  ASSERT_EQ(symlink(real.File("later.ini").c_str(), dangling.c_str()), 0);
  setenv("PM_USER_PROFILE", dangling.c_str(), 1);
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "First", "1"));
  ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "First"), "1");
  EXPECT_NE(ReadText(real.File("later.ini")).find("First=1"), std::string::npos);
}

// Temporary files left by writers that died are removed by the next writer; those of writers
// still running are left alone.
TEST_F(Profile, StaleTemporaryFilesAreRemoved) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "A", "1"));
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const pid_t alive = fork();
  if (alive == 0) {
    pause();
    _exit(0);
  }
  const struct {
    std::string name;
    bool stays;
  } temps[] = {{"user.ini.tmp." + std::to_string(dead), false},
               {"user.ini.tmp." + std::to_string(getpid()), false},  // not this process's: it writes none now
               {"user.ini.tmp." + std::to_string(alive), true},
               {"user.ini.tmp.notapid", true},
               {"other.ini.tmp." + std::to_string(dead), true}};
  for (const auto& t : temps) dir_.Write("cfg/orvane/" + t.name, "half-written");
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "B", "2"));
  for (const auto& t : temps) EXPECT_EQ(std::filesystem::exists(dir_.File("cfg/orvane/" + t.name)), t.stays) << t.name;
  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "A"), "1");
}

TEST_F(Profile, SystemProfileGivesNationalSettings) {
  for (const char* key : {"iCountry", "iDate", "sDate", "sTime", "sDecimal", "sThousand", "iMeasure", "iTime"})
    EXPECT_FALSE(Query(HINI_SYSTEMPROFILE, "PM_National", key).empty()) << key;
  EXPECT_EQ(Query(HINI_PROFILE, "PM_National", "sDecimal"), Query(HINI_SYSTEMPROFILE, "PM_National", "sDecimal"));
  EXPECT_EQ(Query(HINI_PROFILE, "PM_SPOOLER", "PRINTER", ";"), ";");
  // The user profile comes first for HINI_PROFILE.
  PrfWriteProfileString(HINI_USERPROFILE, "PM_National", "sDecimal", "#");
  EXPECT_EQ(Query(HINI_PROFILE, "PM_National", "sDecimal"), "#");
  // A file can stand in for the system profile.
  pmtest::TempDir other;
  setenv("PM_SYSTEM_PROFILE", other.Write("sys.ini", "[PM_National]\nsDecimal=,\niDate=1\n").c_str(), 1);
  EXPECT_EQ(Query(HINI_SYSTEMPROFILE, "PM_National", "sDecimal"), ",");
  EXPECT_EQ(PrfQueryProfileInt(HINI_SYSTEMPROFILE, "PM_National", "iDate", 0), 1);
  unsetenv("PM_SYSTEM_PROFILE");
}

TEST_F(Profile, AnotherProcessSeesEachWrite) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "1,/a"));
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "LastIO"), "1,/a");  // read here first, then changed elsewhere
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Two rewrites of the same size in quick succession: the second may even get the first
    // version's inode back.
    const bool ok = Query(HINI_USERPROFILE, "OrvOS", "LastIO") == "1,/a" &&
                    PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "2,/b") &&
                    PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "3,/c");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "LastIO"), "3,/c");
}

// Readers tell versions apart by inode, size and times; a rewrite of the same size within one
// tick of the file clock (which may even reuse the old inode) still moves the time on. A time
// ahead of the clock stands for the tick that has not passed.
TEST_F(Profile, EachWriteMovesTheFileTimeOn) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "1,/a"));
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  const timespec ahead[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 3600, 999999999}};
  ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), ahead, 0), 0);
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "2,/b"));
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, ahead[1].tv_sec + 1);
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
}

TEST_F(Profile, ConcurrentWritersLoseNoKeys) {
  constexpr int kWriters = 4, kKeys = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
        ok = PrfWriteProfileString(HINI_USERPROFILE, "Race", key.c_str(), key.c_str()) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
      EXPECT_EQ(Query(HINI_USERPROFILE, "Race", key.c_str()), key);
    }
}

// What a document holds after any run of changes is what reading its text again gives: the
// order of applications and keys, the values of keys set on several lines, and where each stands.
std::string Dump(const pm::prf::Store& s) {
  std::string out;
  for (const auto& a : s.Apps()) {
    out += "[" + a.name + "]";
    for (size_t h : a.headers) out += "@" + std::to_string(h);
    for (const auto& k : a.keys) {
      out += " " + k.name + "=" + std::string(k.value.begin(), k.value.end()) + "@" + std::to_string(k.line);
      for (size_t e : k.earlier) out += "," + std::to_string(e);
    }
    out += "\n";
  }
  return out;
}

TEST(ProfileDocument, ChangesReadBackAsTheyWereMade) {
  const char* files[] = {
      "",
      "[A]\nk0=1\n[B]\nk1=2\n[A]\nk2=3\nk0=4\n",  // an application in two sections, a key set twice
      "junk\n[A]\r\nk0=1\r\n\n;c\n[broken\nk1=x\n[C]\nk3\n[B]\nk4=\\q\nk1=5",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    pm::prf::Document doc(file);
    uint32_t seed = 7;
    for (int step = 0; step < 400; ++step) {
      seed = seed * 1103515245 + 12345;
      const std::string app(1, static_cast<char>('A' + (seed >> 8) % 3));
      const std::string key = "k" + std::to_string((seed >> 12) % 5);
      const std::string value = std::to_string(step);
      switch ((seed >> 20) % 8) {
        case 0: doc.EraseApp(app); break;
        case 1:
        case 2: doc.Erase(app, key); break;
        default: doc.Set(app, key, std::vector<uint8_t>(value.c_str(), value.c_str() + value.size() + 1));
      }
      const std::string text = doc.Text();
      ASSERT_EQ(Dump(pm::prf::Document(text).Values()), Dump(doc.Values())) << "step " << step << "\n" << text;
    }
  }
}

}  // namespace
