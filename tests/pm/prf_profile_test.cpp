// Profiles: strings, integers and data read back, enumeration, deletion, the text file, a damaged
// file, the system profile, and other processes reading and writing the same file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pm/pmshl.h"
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

TEST_F(Profile, DamagedFileIsReadAsFarAsItIsSound) {
  pmtest::TempDir other;
  const std::string bad = other.Write("bad.ini",
                                      "[OrvOS]\nGood=1\nBroken\\q=2\nNoEquals\nHex:hex=0g\nOdd:hex=123\n"
                                      "[Unclosed\nLost=3\n[Next]\r\nAlso=4\r\n\x01\x02garbage\nTail=5");
  setenv("PM_USER_PROFILE", bad.c_str(), 1);
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Good"), "1");
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "Hex", "none"), "none");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Next", "Also"), "4");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Next", "Tail"), "5");
  EXPECT_EQ(Query(HINI_USERPROFILE, "Unclosed", "Lost", "none"), "none");
}

// Each write changes only the lines of the keys it touches: lines the reader does not understand
// (a Windows path with bare backslashes, broken hex, a broken header and what stands under it)
// and sound lines in forms the writer would not choose keep their places byte for byte.
TEST_F(Profile, WritesKeepEveryOtherLine) {
  pmtest::TempDir other;
  const std::string file = other.Write("kept.ini",
                                       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\n"
                                       "Data:hex=0A0B\n[Unclosed\nLost=3\n[Next]\r\nAlso=4\r\n\x01garbage\nTail=5");
  setenv("PM_USER_PROFILE", file.c_str(), 1);
  const struct {
    const char* app;
    const char* key;
    const char* value;  // nullptr: delete
    const char* text;   // the whole file afterwards
  } steps[] = {
      {"OrvOS", "New", "6",
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\nAlso=4\r\n\x01garbage\nTail=5\n"},
      {"Next", "Also", "7",
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\nAlso=7\n\x01garbage\nTail=5\n"},
      {"Next", "Tail", nullptr,
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\nAlso=7\n\x01garbage\n"},
      {"Next", nullptr, nullptr,  // the header stays over the line it does not understand
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\n\x01garbage\n"},
      {"Third", "K", "v",
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\n\x01garbage\n\n[Third]\nK=v\n"},
      {"Third", "K", nullptr,
       "; hand-made\n[OrvOS]\nGood=1\nPath=C:\\Windows\\x\nHex:hex=0g\nData:hex=0A0B\nNew=6\n[Unclosed\nLost=3\n"
       "[Next]\r\n\x01garbage\n\n"},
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
    const bool ok = Query(HINI_USERPROFILE, "OrvOS", "LastIO") == "1,/a" &&
                    PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", "LastIO", "2,/b");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Query(HINI_USERPROFILE, "OrvOS", "LastIO"), "2,/b");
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

}  // namespace
