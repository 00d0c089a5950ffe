/*
 * Wraps malloc and free so that a zero-byte request still asks for one byte.
 */
#include <cstdio>
#include <cstdlib>

#include "tov/image.h"

void* _getmem(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void _freemem(void* block) {
  if (!block) {
    std::fputs("_freemem() : null pointer passed !\n", stdout);
    std::fflush(stdout);
    return;
  }
  std::free(block);
}
