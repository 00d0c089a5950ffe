// Modules: shared objects and language modules (resource files recognised by content), the
// program's own resources, and the resources compiled into a shared object.
#include <gtest/gtest.h>

#include <cstring>

#include "dos_fixtures.h"
#include "pm/pmdos.h"
#include "res_testutil.h"

namespace {

// Loads modules of two kinds, a shared object with code and resources and a compiled resource
// file, and checks what can be reached through their handles. Entry points come from
// DosQueryProcAddr, strings from WinLoadString and raw data from DosGetResource, while a null
// handle means the program itself. Loading the same file twice gives one handle with a count, so
// each load needs its own DosFreeModule and the handle is refused after the last one. Failed loads
// are checked for both the error code and the name they report.
TEST(Modules, SharedObjectWithEntryPointAndOwnResources) {
  HMODULE h = 0;
  // The buffer starts non-empty so that the check after the load proves that success clears it.
  char fail[256] = "x";
  ASSERT_EQ(DosLoadModule(fail, sizeof fail, FIXTURE_MODULE, &h), NO_ERROR);
  EXPECT_STREQ(fail, "");
  PFN fn = nullptr;
  ASSERT_EQ(DosQueryProcAddr(h, 0, "FixtureAnswer", &fn), NO_ERROR);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "NoSuchEntry", &fn), ERROR_PROC_NOT_FOUND);
  // The failed lookup clears the pointer, so the address found just before cannot be taken for the
  // result.
  EXPECT_EQ(fn, nullptr);
  // With a null name the lookup goes by ordinal.
  EXPECT_EQ(DosQueryProcAddr(h, 1, nullptr, &fn), ERROR_INVALID_ORDINAL);

  char name[512];
  ASSERT_EQ(DosQueryModuleName(h, sizeof name, name), NO_ERROR);
  EXPECT_NE(std::string(name).find("pm_dos_fixture_mod.so"), std::string::npos);
  EXPECT_EQ(name[0], '/');
  // A path that does not fit is an error here, whereas the failure name of DosLoadModule is cut to
  // fit.
  EXPECT_EQ(DosQueryModuleName(h, 4, name), ERROR_BAD_LENGTH);

  // The module's string and the program's own string of the same id are kept apart.
  char buf[64];
  // The result is the length without the terminator: 6 + 1 + 6 + 1 + 3 = 17.
  EXPECT_EQ(WinLoadString(0, h, IDS_BOTH, sizeof buf, buf), 17);
  EXPECT_STREQ(buf, "module string one");
  EXPECT_GT(WinLoadString(0, NULLHANDLE, IDS_BOTH, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "own string one");
  // The null handle searches the program's own resources only, even while a module with this id is
  // loaded.
  EXPECT_EQ(WinLoadString(0, NULLHANDLE, IDS_MODULE_ONLY, sizeof buf, buf), 0);

  PVOID data = nullptr;
  ASSERT_EQ(DosGetResource(h, RT_RCDATA, ID_MODULE_DATA, &data), NO_ERROR);
  EXPECT_EQ(std::memcmp(data, "\x01\x00\x02\x00\x03\x00\x00\x00", 8), 0);
  EXPECT_EQ(DosFreeResource(data), NO_ERROR);

  // Loading it again gives the same module, freed only by the last DosFreeModule.
  HMODULE again = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, FIXTURE_MODULE, &again), NO_ERROR);
  EXPECT_EQ(again, h);
  EXPECT_EQ(DosFreeModule(h), NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "FixtureAnswer", &fn), NO_ERROR);
  EXPECT_EQ(DosFreeModule(h), NO_ERROR);
  EXPECT_EQ(DosFreeModule(h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "FixtureAnswer", &fn), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WinLoadString(0, h, IDS_BOTH, sizeof buf, buf), 0);
}

TEST(Modules, LanguageModuleIsRecognisedByContent) {
  pmtest::TempDir dir;
  dir.Write("nls.rc", "STRINGTABLE BEGIN 1 \"Orvane/2\" END\n");
  const std::string nls = dir.File("OrvOS.NLS");
  std::string out;
  // The resource file is compiled during the test, and the tool's output is shown if it fails.
  ASSERT_EQ(pmtest::Run(std::string(ORVRC_PATH) + " -o " + nls + " " + dir.File("nls.rc"), &out), 0) << out;
  HMODULE h = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, nls.c_str(), &h), NO_ERROR);
  char buf[64];
  EXPECT_EQ(WinLoadString(0, h, 1, sizeof buf, buf), 8);
  EXPECT_STREQ(buf, "Orvane/2");
  char name[512];
  ASSERT_EQ(DosQueryModuleName(h, sizeof name, name), NO_ERROR);
  EXPECT_NE(std::string(name).find("OrvOS.NLS"), std::string::npos);
  PFN fn = nullptr;
  // The handle is valid but the file has no code, so the error is about the entry and not about
  // the handle.
  EXPECT_EQ(DosQueryProcAddr(h, 0, "OrvInit", &fn), ERROR_PROC_NOT_FOUND);
  HMODULE again = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, nls.c_str(), &again), NO_ERROR);
  EXPECT_EQ(again, h);
  EXPECT_EQ(DosFreeModule(again), NO_ERROR);
  EXPECT_EQ(DosFreeModule(h), NO_ERROR);
  EXPECT_EQ(WinLoadString(0, h, 1, sizeof buf, buf), 0);
}

TEST(Modules, LoadFailuresNameTheModule) {
  pmtest::TempDir dir;
  const std::string missing = dir.File("nothere.so");
  const std::string garbage = dir.Write("garbage.so", "this is not an object file");
  HMODULE h = 7;
  char fail[256];
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, missing.c_str(), &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(std::string(fail), missing);
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, garbage.c_str(), &h), ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(std::string(fail), garbage);
  char tiny[5];
  // Five bytes take four characters and the terminator. The short buffer does not change the
  // error, which still tells why the load failed.
  EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, garbage.c_str(), &h), ERROR_BAD_EXE_FORMAT);
  EXPECT_STREQ(tiny, garbage.substr(0, 4).c_str());
  EXPECT_EQ(DosLoadModule(nullptr, 0, "", &h), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosFreeModule(0x12345), ERROR_INVALID_HANDLE);
}

TEST(Modules, ProgramNameIsTheExecutable) {
  char name[512];
  ASSERT_EQ(DosQueryModuleName(NULLHANDLE, sizeof name, name), NO_ERROR);
  EXPECT_NE(std::string(name).find("pm_dos_module_test"), std::string::npos);
}

}  // namespace
