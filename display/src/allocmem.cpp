/*
 * Takes committed, readable and writable pages straight from the OS/2 page allocator; a failure is
 * printed with its return code and yields null, and blocks go back through freemem only.
 */
#include "orvdisp/allocmem.h"

#include <cstdio>

#include "pm/pm.h"

void* allocmem(size_t size) {
  PVOID block = nullptr;
  const APIRET rc = DosAllocMem(&block, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE);
  if (rc != 0) {
    std::printf("allocmem : error in DosAllocMem() : rc = %ld\n", long(rc));
    std::fflush(stdout);
    return nullptr;
  }
  return block;
}

void freemem(void* block) {
  const APIRET rc = DosFreeMem(block);
  if (rc != 0) {
    std::printf("freemem : error in DosFreeMem() : rc = %ld\n", long(rc));
    std::fflush(stdout);
  }
}
