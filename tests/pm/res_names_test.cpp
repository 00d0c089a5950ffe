// The resource compiler's built-in names and the layer's headers are both made from one list
// (pm/pmvalues.inc): every row must reach a script and a program with the row's value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pm/pm.h"
#include "res/resfile.h"
#include "res_testutil.h"

namespace {

struct Row {
  const char* name;
  int64_t listed;   // the list's value
  uint32_t header;  // what the name means to a program
};

#define PM_VALUE(name, value) {#name, int64_t(value), static_cast<uint32_t>((uintptr_t)(name))},
#define PM_CLASS(name, value) {#name, int64_t(value), static_cast<uint32_t>((uintptr_t)(name))},
const Row kRows[] = {
#include "pm/pmvalues.inc"
};
#undef PM_VALUE
#undef PM_CLASS

TEST(ResourceCompilerNames, EveryListedValueReachesScriptsAndHeaders) {
  pmtest::TempDir dir;
  std::string script = "RCDATA 1 BEGIN\n";
  for (const Row& r : kRows) script += std::string(r.name) + " + 0L\n";
  script += "END\n";
  dir.Write("names.rc", script);
  std::string out;
  ASSERT_EQ(pmtest::Run(std::string(ORVRC_PATH) + " -o " + dir.File("names.res") + " " + dir.File("names.rc"), &out), 0) << out;
  HMODULE h = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, dir.File("names.res").c_str(), &h), NO_ERROR);
  auto data = pm::res::LoadResource(h, RT_RCDATA, 1);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), std::size(kRows) * 4);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    uint32_t compiled;
    std::memcpy(&compiled, data->data() + i * 4, 4);
    EXPECT_EQ(compiled, static_cast<uint32_t>(kRows[i].listed)) << kRows[i].name;
    EXPECT_EQ(kRows[i].header, static_cast<uint32_t>(kRows[i].listed)) << kRows[i].name;
  }
  DosFreeModule(h);
}

}  // namespace
