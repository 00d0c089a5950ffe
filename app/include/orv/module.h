// The module interface: the descriptor every module fills through its one export OrvInit, and
// the constants that travel in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tov/image.h"

extern "C" {

enum : uint16_t { MODULE_LEVEL = 120 };

enum : uint16_t {
  MODULE_KIND_FORMAT = 1,
  MODULE_KIND_ACQUIRE = 2,
  MODULE_KIND_WINDOW = 3,
  MODULE_KIND_DISPLAY = 4,
};

enum : uint16_t {
  FORMAT_BMP = 1,
  FORMAT_TIF = 2,
  FORMAT_GIF = 3,
  FORMAT_PCX = 4,
  FORMAT_TGA = 5,
  FORMAT_JPG = 6,
  FORMAT_PNM = 7,
  FORMAT_TOOLWINDOW = 14,
  FORMAT_OWNVIEW = 99,
  DISPLAY_MODULE_ID = 3,
};

enum : uint32_t {
  COMPRESSION_NONE = 1,
  COMPRESSION_RLE = 4,
  COMPRESSION_LZW = 8,
  COMPRESSION_PACKBITS = 16,
  COMPRESSION_CCITTRLE = 32,
  COMPRESSION_CCITTG3 = 64,
  COMPRESSION_CCITTG4 = 128,
  COMPRESSION_JPEG = 256,
};

enum : int { COMPQUERY_OFFERED = 1, COMPQUERY_DEFAULT = 2 };

// Window and module handles of the PM layer (pointer-sized, see pm/pmtypes.h).
typedef uintptr_t OrvWindow;
typedef uintptr_t OrvModuleHandle;

typedef int (*ModuleLoadFn)(TovProgress* progress, TovImage** image, FILE* stream, const char* path);
typedef int (*ModuleSaveFn)(TovProgress* progress, TovImage* image, FILE* stream);
typedef int (*ModuleProbeFn)(const unsigned char* bytes, unsigned count);
typedef uint32_t (*ModuleQueryCompressionFn)(TovImage* image, int selector);
typedef int (*ModuleOptionsFn)(TovImage* image, OrvWindow owner);
typedef int (*ModuleOpenFn)(TovImage* image, OrvWindow mainClient, OrvWindow settings, const char* text);
typedef int (*ModuleTerminateFn)(int reserved);

// The 84-byte descriptor of 32-bit addresses, with every address slot (and the two reserved words
// between them) widened to a pointer, so the later offsets move with them; size holds this size.
struct ModuleDescriptor {
  uint16_t size;
  uint16_t level;
  uint16_t kind;
  uint16_t formatId;
  char extension[8];
  char description[32];
  ModuleLoadFn load;
  ModuleSaveFn save;
  uintptr_t reserved1;
  ModuleProbeFn probe;
  ModuleQueryCompressionFn queryCompression;
  ModuleOptionsFn options;
  ModuleOpenFn open;
  uintptr_t reserved2;
  ModuleTerminateFn terminate;
};
static_assert(offsetof(ModuleDescriptor, size) == 0);
static_assert(offsetof(ModuleDescriptor, level) == 2);
static_assert(offsetof(ModuleDescriptor, kind) == 4);
static_assert(offsetof(ModuleDescriptor, formatId) == 6);
static_assert(offsetof(ModuleDescriptor, extension) == 8);
static_assert(offsetof(ModuleDescriptor, description) == 16);
static_assert(offsetof(ModuleDescriptor, load) == 48);
static_assert(offsetof(ModuleDescriptor, save) == 48 + 1 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, reserved1) == 48 + 2 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, probe) == 48 + 3 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, queryCompression) == 48 + 4 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, options) == 48 + 5 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, open) == 48 + 6 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, reserved2) == 48 + 7 * sizeof(void*));
static_assert(offsetof(ModuleDescriptor, terminate) == 48 + 8 * sizeof(void*));
static_assert(sizeof(ModuleDescriptor) == 48 + 9 * sizeof(void*));
inline constexpr uint16_t MODULE_DESCRIPTOR_SIZE = sizeof(ModuleDescriptor);

typedef int (*OrvInitFn)(ModuleDescriptor* descriptor, OrvModuleHandle module, OrvWindow mainClient);

}  // extern "C"
