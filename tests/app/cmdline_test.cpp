// The command line's filter and the path of the language module and help library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/program.h"

namespace {

struct LineCase {
  std::vector<std::string> argv;  // from argument 1
  std::vector<std::string> kept;
  bool parentGiven;
  unsigned long parent;
  bool ignoreAll;
};

const std::string kLong(ORV_ARG_MAX + 1, 'a');

const LineCase kLines[] = {
    {{}, {}, false, 0, false},
    {{"-x", "/q"}, {}, false, 0, false},  // dropped switches: as if started without arguments
    {{"a.bmp", "-cOpen", "/Cclose", "b.gif"}, {"a.bmp", "-cOpen", "/Cclose", "b.gif"}, false, 0, false},
    // An absolute path that exists is a file, though it begins with the switch character.
    {{"/tmp", "/cOpen", "/no-such-switch"}, {"/tmp", "/cOpen"}, false, 0, false},
    {{"-#1234", "a.bmp"}, {"a.bmp"}, true, 1234, false},
    {{"/#12x", "a.bmp"}, {"a.bmp"}, false, 0, false},            // not a number: ignored
    {{"-#99999999999", "a.bmp"}, {"a.bmp"}, false, 0, false},    // beyond 32 bits: ignored
    {{"-q", "!x", "a.bmp"}, {}, false, 0, true},                 // "!" first after the filter
    {{"a.bmp", "!x"}, {"a.bmp", "!x"}, false, 0, false},         // "!" elsewhere is a file name
    {{kLong, "a.bmp", "-c" + kLong}, {"a.bmp"}, false, 0, false},  // over-long arguments skipped
    {{std::string(ORV_ARG_MAX, 'b')}, {std::string(ORV_ARG_MAX, 'b')}, false, 0, false},
};

TEST(CommandLine, FilterKeepsFilesAndCommandsInOrder) {
  for (const LineCase& c : kLines) {
    std::vector<const char*> argv{"OrvOS"};
    for (const std::string& a : c.argv) argv.push_back(a.c_str());
    const CommandLine line = FilterCommandLine(int(argv.size()), argv.data());
    const std::string where = c.argv.empty() ? "(none)" : c.argv.front().substr(0, 20);
    EXPECT_EQ(line.args, c.kept) << where;
    EXPECT_EQ(line.parentGiven, c.parentGiven) << where;
    EXPECT_EQ(line.parent, c.parent) << where;
    EXPECT_EQ(line.ignoreAll, c.ignoreAll) << where;
  }
}

TEST(CommandLine, ExtensionReplacedInTheFileNameOnly) {
  struct Case {
    const char* path;
    size_t size;
    const char* expected;  // null: refused, unchanged
  };
  const Case cases[] = {
      {"/opt/bin/OrvOS.exe", 64, "/opt/bin/OrvOS.NLS"},
      {"/opt/bin/OrvOS", 64, "/opt/bin/OrvOS.NLS"},
      {"/opt/v1.2/OrvOS", 64, "/opt/v1.2/OrvOS.NLS"},
      {"/opt/bin/OrvOS", 19, "/opt/bin/OrvOS.NLS"},  // exactly fits with its NUL
      {"/opt/bin/OrvOS", 18, nullptr},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.path);
    EXPECT_EQ(ReplaceExtension(buffer, c.size, "NLS"), c.expected != nullptr) << c.path;
    EXPECT_STREQ(buffer, c.expected ? c.expected : c.path) << c.path;
  }
}

}  // namespace
