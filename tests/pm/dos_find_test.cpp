// File search: patterns, case-insensitive matching, a stable case-insensitive order, attributes,
// several entries per call and the error codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "pm/pmdos.h"
#include "res_testutil.h"

namespace {

// Runs DosFindFirst, DosFindNext and DosFindClose against a temporary directory that is filled
// anew for each test with mixed-case files, a dot file and a subdirectory. Find walks a whole
// search one entry at a time and returns the names, so two of the tests can compare complete
// lists, order included. The other checks call the functions directly to see the attributes,
// several entries in one buffer, the life of a handle and the error codes. A search begins with
// HDIR_CREATE or HDIR_SYSTEM in the handle and lasts until DosFindClose.
class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mix of cases tells a case-insensitive sort from a bytewise one, which would put
    // ORVFTGA.so before orvfbmp.so. Each file holds the four bytes that the cbFile check expects.
    for (const char* f : {"ORVFTGA.so", "orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so", "readme.txt", "Makefile",
                          ".hidden.so", "a.b.c", "x1.so"})
      dir_.Write(f, "data");
    // The directory also ends in .so, so *.so would list it if the attribute filter did not hold
    // it back.
    mkdir(dir_.File("sub.so").c_str(), 0755);
  }
  // All names a search gives, one entry per call.
  std::vector<std::string> Find(const std::string& pattern, ULONG attr = FILE_NORMAL, APIRET* firstRc = nullptr) {
    std::vector<std::string> names;
    FILEFINDBUF3 buf;
    HDIR h = HDIR_CREATE;
    ULONG count = 1;
    APIRET rc = DosFindFirst((dir_.Path() + "/" + pattern).c_str(), &h, attr, &buf, sizeof buf, &count, FIL_STANDARD);
    if (firstRc) *firstRc = rc;
    while (rc == NO_ERROR) {
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(buf.cchName, std::string(buf.achName).size());
      names.push_back(buf.achName);
      // The count goes both ways: the call reads how many entries are wanted and writes how many
      // it stored, so it is set again before each call.
      count = 1;
      rc = DosFindNext(h, &buf, sizeof buf, &count);
    }
    // A pattern without a match ends with this same code on the first call, so the check holds for
    // empty results too.
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // With no names the first call opened no search, and there is no handle to close.
    if (!names.empty()) {
      EXPECT_EQ(DosFindClose(h), NO_ERROR);
    }
    return names;
  }
  pmtest::TempDir dir_;
};

TEST_F(FindFiles, PatternsMatchCaseInsensitivelyInSortedOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Find("*.so"), (V{"orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so", "ORVFTGA.so", "x1.so"}));
  EXPECT_EQ(Find("*.SO"), Find("*.so"));
  EXPECT_EQ(Find("ORVF???.so"), (V{"orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so", "ORVFTGA.so"}));
  // One question mark takes one character, so x1.so, with two before the dot, stays out.
  EXPECT_EQ(Find("?.so"), V{});
  EXPECT_EQ(Find("makefile"), V{"Makefile"});
  EXPECT_EQ(Find("makefile.*"), V{"Makefile"});  // ".*" also matches a name without an extension
  // The star runs across the first dot: it takes a.b and leaves .c for the end.
  EXPECT_EQ(Find("*.c"), V{"a.b.c"});
  EXPECT_EQ(Find("*"), (V{"a.b.c", "Makefile", "orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so", "ORVFTGA.so", "readme.txt", "x1.so"}));
}

TEST_F(FindFiles, HiddenAndDirectoryEntriesOnlyWhenAskedFor) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Find("*.so", FILE_DIRECTORY | FILE_HIDDEN),
            (V{".hidden.so", "orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so", "ORVFTGA.so", "sub.so", "x1.so"}));
  // MUST_HAVE_DIRECTORY turns the attribute from a permission into a condition, which drops the
  // plain files that match.
  EXPECT_EQ(Find("*.so", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), V{"sub.so"});
  FILEFINDBUF3 buf;
  HDIR h = HDIR_CREATE;
  ULONG count = 1;
  ASSERT_EQ(DosFindFirst((dir_.Path() + "/sub.so").c_str(), &h, FILE_DIRECTORY, &buf, sizeof buf, &count, FIL_STANDARD),
            NO_ERROR);
  EXPECT_EQ(buf.attrFile & FILE_DIRECTORY, ULONG{FILE_DIRECTORY});
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
  // The variable still holds the closed handle, which a new search would refuse.
  h = HDIR_CREATE;
  ASSERT_EQ(DosFindFirst((dir_.Path() + "/readme.txt").c_str(), &h, 0, &buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_EQ(buf.cbFile, 4u);
  EXPECT_GE(buf.fdateLastWrite.year, 40);  // 2020 or later
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
}

TEST_F(FindFiles, SeveralEntriesPerCallChainedByOffset) {
  std::vector<uint8_t> buf(4096);
  HDIR h = HDIR_CREATE;
  ULONG count = 3;
  ASSERT_EQ(DosFindFirst((dir_.Path() + "/*.so").c_str(), &h, 0, buf.data(), buf.size(), &count, FIL_STANDARD), NO_ERROR);
  ASSERT_EQ(count, 3u);
  std::vector<std::string> names;
  const uint8_t* p = buf.data();
  for (ULONG i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const FILEFINDBUF3*>(p);
    names.push_back(e->achName);
    // An offset counts from the start of its own entry, and zero marks the last one. With three
    // entries, the first two must be nonzero and the third zero.
    EXPECT_EQ(e->oNextEntryOffset == 0, i + 1 == count);
    EXPECT_EQ(e->oNextEntryOffset % 4, 0u);
    p += e->oNextEntryOffset;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"orvfbmp.so", "OrvFPcx.SO", "orvfpnm.so"}));
  // Five names match and three are taken. Asking for ten therefore succeeds with the two that are
  // left, and only the call after that reports the end.
  count = 10;
  ASSERT_EQ(DosFindNext(h, buf.data(), buf.size(), &count), NO_ERROR);
  EXPECT_EQ(count, 2u);
  count = 10;
  EXPECT_EQ(DosFindNext(h, buf.data(), buf.size(), &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
  EXPECT_EQ(DosFindClose(h), ERROR_INVALID_HANDLE);
  count = 1;
  EXPECT_EQ(DosFindNext(h, buf.data(), buf.size(), &count), ERROR_INVALID_HANDLE);
  count = 1;
  EXPECT_EQ(DosFindFirst((dir_.Path() + "/*").c_str(), &h, 0, buf.data(), buf.size(), &count, FIL_STANDARD),
            ERROR_INVALID_HANDLE);  // a closed handle is not a new search
}

TEST_F(FindFiles, Errors) {
  FILEFINDBUF3 buf;
  HDIR h = HDIR_CREATE;
  ULONG count = 1;
  // These four failing searches share one handle variable without resetting it, so they count on a
  // failed call leaving HDIR_CREATE usable in it.
  EXPECT_EQ(DosFindFirst((dir_.Path() + "/*.dll").c_str(), &h, 0, &buf, sizeof buf, &count, FIL_STANDARD),
            ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0u);
  count = 1;
  EXPECT_EQ(DosFindFirst((dir_.Path() + "/nodir/*").c_str(), &h, 0, &buf, sizeof buf, &count, FIL_STANDARD),
            ERROR_PATH_NOT_FOUND);
  count = 1;
  // Eight bytes cannot hold even one entry.
  EXPECT_EQ(DosFindFirst((dir_.Path() + "/*").c_str(), &h, 0, &buf, 8, &count, FIL_STANDARD), ERROR_BUFFER_OVERFLOW);
  count = 1;
  EXPECT_EQ(DosFindFirst((dir_.Path() + "/*").c_str(), &h, 0, &buf, sizeof buf, &count, 2), ERROR_INVALID_LEVEL);
  // The system handle is reused by each new search on it.
  h = HDIR_SYSTEM;
  count = 1;
  ASSERT_EQ(DosFindFirst((dir_.Path() + "/*.txt").c_str(), &h, 0, &buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_EQ(h, HDIR_SYSTEM);
  count = 1;
  ASSERT_EQ(DosFindFirst((dir_.Path() + "/*.c").c_str(), &h, 0, &buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_STREQ(buf.achName, "a.b.c");
  EXPECT_EQ(DosFindClose(HDIR_SYSTEM), NO_ERROR);
}

}  // namespace
