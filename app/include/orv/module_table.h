// The table of bound modules and the procedure that fills it at start-up.
#pragma once

#include <cstdint>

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
    {1, 9090},   {2, 9091},   {4, 9092},   {8, 9093},    {16, 9094},   {32, 9095},
    {64, 9096},  {128, 9097}, {256, 9098}, {512, 9092},  {1024, 9092}, {2048, 9092}};
