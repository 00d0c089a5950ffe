/*
 * Fills a temporary directory with copies of small fake modules and checks which of them
 * LoadModules puts into the table, and in what order. Each test calls Put for the files it needs
 * and then Load, which scans the directory into a fresh table; the directory is removed
 * afterwards. The last test needs no directory and checks the bits of the compression name table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "orv/module_table.h"

namespace fs = std::filesystem;

namespace {

fs::path FakeDir() { return fs::path(std::getenv("ORV_FAKE_MODULES")); }

class ModuleDir : public testing::Test {
 protected:
  // mkdtemp writes the final name over the X's, so it needs a writable string, and dir_ is set
  // only after it succeeded.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "orvmods-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Put(const std::string& fake, const std::string& name) {
    fs::copy_file(FakeDir() / (fake + ".so"), dir_ / name);
  }
  uint16_t Load() {
    table_ = std::make_unique<ModuleTable>();
    // OrvOS.NLS is never created; the path only tells the loader which directory to scan.
    return LoadModules((dir_ / "OrvOS.NLS").c_str(), table_.get(), 0);
  }
  fs::path dir_;
  std::unique_ptr<ModuleTable> table_;
};

TEST_F(ModuleDir, KeepsOnlyModulesThatAcceptLevel120InSortedOrder) {
  Put("fake_ok", "Zeta.so");
  Put("fake_other", "alpha.SO");
  Put("fake_level119", "beta.so");
  Put("fake_refuses", "gamma.so");
  Put("fake_noinit", "delta.so");
  std::ofstream(dir_ / "epsilon.so") << "not a shared object";
  std::ofstream(dir_ / "readme.txt") << "ignored";
  fs::create_directory(dir_ / "folder.so");
  ASSERT_EQ(Load(), 2);
  EXPECT_EQ(table_->count, 2);
  EXPECT_STREQ(table_->modules[0].description, "other");  // "alpha.SO" sorts first whatever its case
  EXPECT_STREQ(table_->modules[1].description, "ok");
  EXPECT_EQ(table_->modules[0].size, MODULE_DESCRIPTOR_SIZE);
  // The refused modules left no trace in the slots after the kept ones.
  EXPECT_EQ(table_->modules[2].level, 0);
  EXPECT_EQ(table_->modules[2].description[0], '\0');
}

TEST_F(ModuleDir, TwoModulesWithOneFormatIdAreBothKeptInOrder) {
  Put("fake_ok", "a.so");
  Put("fake_other", "b.so");
  ASSERT_EQ(Load(), 2);
  EXPECT_EQ(table_->modules[0].formatId, table_->modules[1].formatId);
  EXPECT_STREQ(table_->modules[0].description, "ok");
}

TEST_F(ModuleDir, NeverWritesPastThirtyModules) {
  // The names m00.so to m30.so make one module more than the table has slots.
  for (int i = 0; i < 31; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.so", i);
    Put("fake_ok", name);
  }
  ASSERT_EQ(Load(), MODULE_TABLE_SIZE);
  EXPECT_EQ(table_->count, MODULE_TABLE_SIZE);
}

TEST_F(ModuleDir, AnEmptyOrMissingDirectoryGivesNoModules) {
  EXPECT_EQ(Load(), 0);
  ModuleTable t{};
  EXPECT_EQ(LoadModules("/nonexistent/dir/OrvOS.NLS", &t, 0), 0);
}

TEST(CompressionNames, CoverEveryBitInOrder) {
  // Row n must hold 1 << n, so row 8 is bit 256.
  uint32_t bit = 1;
  for (const auto& row : CompressionNames) {
    EXPECT_EQ(row.bit, bit);
    bit <<= 1;
  }
  EXPECT_EQ(CompressionNames[8].stringId, IDS_COMPRESSION_JPEG);
}

}  // namespace
