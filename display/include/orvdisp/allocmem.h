// The display module's page allocator: fresh committed read/write blocks for window state.
#pragma once

#include <cstddef>

// A committed read/write block of size bytes, or null (the failure is printed on standard output).
void* allocmem(size_t size);
// Releases a block of allocmem; a failure is printed, nothing else happens.
void freemem(void* block);
