// Internals of the memory objects for the parts of the layer that hand blocks to other
// processes (pm/ipc): a block's memory file and size, adopting a memory file that came from
// another process, and where giveable blocks are placed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ipc/unique_fd.h"
#include "pm/pmdos.h"

namespace pm::dos {

struct BlockInfo {
  uintptr_t base = 0;
  size_t size = 0;  // whole pages
  bool shared = false;
  int fd = -1;      // the memory file of a shared block (still owned by the block)
  ULONG flag = 0;   // as allocated
};

// The object holding address p, anywhere inside it.
bool FindBlock(const void* p, BlockInfo* out);
// One more use of the block at base (freed by as many DosFreeMem calls).
APIRET AddBlockUse(const void* base);
// Maps a memory file at exactly the address want (or anywhere when want is 0) and keeps it as a
// shared block of one use. A file not sealed against shrinking,
// growing and further sealing, or shorter than size, is refused (ERROR_INVALID_PARAMETER).
APIRET AdoptSharedBlock(ipc::UniqueFd fd, size_t size, ULONG flag, uintptr_t want, void** out);
// Chooses the address for new unnamed giveable or gettable blocks (0: let the system choose).
void SetSharedPlacement(uintptr_t (*place)(size_t size));

}  // namespace pm::dos
