// Memory objects: private and shared, named and unnamed, commit and decommit, and the errors.
#include <gtest/gtest.h>

#include <cstring>

#include "pm/pmdos.h"

namespace {

// Checks the memory object calls by allocating blocks, touching their pages and freeing them, with
// each refused request tested for its exact error code. Private blocks come from DosAllocMem and
// shared ones from DosAllocSharedMem; both may start reserved and get their pages later through
// DosSetMem. Named shared blocks also count their accesses, so their tests depend on the order of
// gets and frees.
TEST(Memory, CommittedBlocksAreZeroedAndWritable) {
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocMem(&p, 200, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  ASSERT_NE(p, nullptr);
  auto* b = static_cast<uint8_t*>(p);
  EXPECT_EQ(b[0] | b[199], 0);
  std::memset(b, 0xAB, 4096);  // the whole page is the object's
  // Only the address the allocation returned frees a block. This refusal leaves it in place, and
  // the next free succeeds.
  EXPECT_EQ(DosFreeMem(static_cast<uint8_t*>(p) + 16), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
}

// Private and shared (a sealed memory file) alike.
TEST(Memory, ReservedPagesCommitOnRequest) {
  for (bool shared : {false, true}) {
    PVOID p = nullptr;
    // Without PAG_COMMIT the three pages are only reserved, so the test commits the middle one
    // before it touches it. The shared block has no name and therefore needs OBJ_GIVEABLE.
    ASSERT_EQ(shared ? DosAllocSharedMem(&p, nullptr, 3 * 4096, PAG_READ | PAG_WRITE | OBJ_GIVEABLE)
                     : DosAllocMem(&p, 3 * 4096, PAG_READ | PAG_WRITE),
              NO_ERROR);
    auto* b = static_cast<uint8_t*>(p);
    ASSERT_EQ(DosSetMem(b + 4096, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    b[4096] = 7;
    EXPECT_EQ(b[4096], 7);
    ASSERT_EQ(DosSetMem(b + 4096, 4096, PAG_DECOMMIT), NO_ERROR) << shared;
    ASSERT_EQ(DosSetMem(b + 4096, 4096, PAG_COMMIT | PAG_DEFAULT), NO_ERROR);
    EXPECT_EQ(b[4096], 0) << shared;  // decommitted contents are gone
    // The object has three pages, so a range of five runs past its end.
    EXPECT_EQ(DosSetMem(b, 5 * 4096, PAG_COMMIT | PAG_READ), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  }
}

TEST(Memory, BadRequests) {
  PVOID p = nullptr;
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT), ERROR_INVALID_PARAMETER);  // no access given
  EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT | PAG_READ | 0x10000), ERROR_INVALID_PARAMETER);
  // OBJ_GIVEABLE belongs to shared memory, and a private allocation refuses it.
  EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT | PAG_READ | OBJ_GIVEABLE), ERROR_INVALID_PARAMETER);
  int local = 0;
  EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
}

TEST(SharedMemory, NamedBlocksAreFoundByNameCaseInsensitively) {
  PVOID a = nullptr, b = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&a, "\\SHAREMEM\\Orvane\\Test", 100, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  std::strcpy(static_cast<char*>(a), "shared");
  EXPECT_EQ(DosAllocSharedMem(&b, "\\sharemem\\orvane\\test", 100, PAG_COMMIT | PAG_READ | PAG_WRITE),
            ERROR_ALREADY_EXISTS);
  ASSERT_EQ(DosGetNamedSharedMem(&b, "\\sharemem\\ORVANE\\test", PAG_READ), NO_ERROR);
  EXPECT_EQ(b, a);
  EXPECT_STREQ(static_cast<char*>(b), "shared");
  // Each access is freed once; the name goes with the last.
  EXPECT_EQ(DosFreeMem(a), NO_ERROR);
  // The allocation and the first get made two accesses, so one is left after the free and the name
  // still resolves. This get adds another, which is why two more frees must succeed before the
  // name is gone.
  EXPECT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\ORVANE\\TEST", PAG_READ), NO_ERROR);
  EXPECT_EQ(DosFreeMem(a), NO_ERROR);
  EXPECT_EQ(DosFreeMem(a), NO_ERROR);
  EXPECT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\ORVANE\\TEST", PAG_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosAllocSharedMem(&a, "NOPREFIX", 100, PAG_COMMIT | PAG_READ), ERROR_INVALID_NAME);
  // The prefix alone, with nothing after it, is not a name.
  EXPECT_EQ(DosGetNamedSharedMem(&a, "\\SHAREMEM\\", PAG_READ), ERROR_INVALID_NAME);
}

TEST(SharedMemory, UnnamedBlocksMustBeGiveableOrGettable) {
  PVOID p = nullptr;
  EXPECT_EQ(DosAllocSharedMem(&p, nullptr, 64, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 64, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  static_cast<char*>(p)[63] = 1;
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

}  // namespace
