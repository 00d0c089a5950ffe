// The table of bound modules and the procedure that fills it at start-up.
#pragma once

#include <cstdint>

#include "orv/ids.h"
#include "orv/module.h"

inline constexpr int MODULE_TABLE_SIZE = 30;

struct ModuleTable {
  ModuleDescriptor modules[MODULE_TABLE_SIZE];
  uint16_t count;
};

// Binds every "*.so" beside the given path (a file in the program's directory), in names'
// case-insensitive order, keeping those whose OrvInit accepts level 120; returns how many.
uint16_t LoadModules(const char* path, ModuleTable* table, OrvWindow mainClient);

// The string ids that name each compression bit, searched in this order.
struct CompressionName {
  uint32_t bit;
  uint16_t stringId;
};
inline constexpr CompressionName CompressionNames[12] = {
    {COMPRESSION_NONE, IDS_COMPRESSION_NONE},
    {2, IDS_COMPRESSION_BIT2},
    {COMPRESSION_RLE, IDS_COMPRESSION_RLE},
    {COMPRESSION_LZW, IDS_COMPRESSION_LZW},
    {COMPRESSION_PACKBITS, IDS_COMPRESSION_PACKBITS},
    {COMPRESSION_CCITTRLE, IDS_COMPRESSION_CCITTRLE},
    {COMPRESSION_CCITTG3, IDS_COMPRESSION_CCITTG3},
    {COMPRESSION_CCITTG4, IDS_COMPRESSION_CCITTG4},
    {COMPRESSION_JPEG, IDS_COMPRESSION_JPEG},
    {512, IDS_COMPRESSION_RLE},
    {1024, IDS_COMPRESSION_RLE},
    {2048, IDS_COMPRESSION_RLE},
};
