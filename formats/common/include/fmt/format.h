// What every format module shares: its status codes, the descriptor it fills, and the progress
// rules of its loaders and savers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "orv/module.h"
#include "tov/image.h"

enum : int {
  FMT_ERR_CREATE = 0x2003,
  FMT_ERR_READ = 0x2004,
  FMT_ERR_WRITE = 0x2005,
  FMT_ERR_NOMEMORY = 0x2008,
  FMT_ERR_STRUCTURE = 0x2009,
  FMT_ERR_DATA = 0x200A,
  FMT_ERR_VARIANT = 0x200B,
  FMT_ERR_DEPTH = 0x200C,
  FMT_ERR_IMAGETYPE = 0x2010,
  FMT_ERR_SIGNATURE = 0x2011,
  FMT_ERR_NOIMAGE = 0x2013,
};

// A module's own three functions behind the load, save and probe slots.
struct FormatModule {
  uint16_t formatId;
  const char* extension;
  const char* description;
  int (*load)(TovProgress* progress, TovImage** image, FILE* stream);
  int (*save)(TovProgress* progress, TovImage* image, FILE* stream);
  int (*probe)(const unsigned char* bytes, uint16_t count);
  uint32_t (*queryCompression)(TovImage* image, int selector);
  ModuleOptionsFn options;                 // none for every module but JPEG
  void (*keepHandle)(OrvModuleHandle);     // the JPEG module finds its dialog through it
};

// Each module defines this one record; the shared OrvInit and slot entries forward to it.
extern const FormatModule kFormatModule;

// Fills a descriptor from a module record (what OrvInit does).
void FormatFillDescriptor(ModuleDescriptor* descriptor, const FormatModule& module);

// Row progress of loaders and savers: done rows of total, nonzero = cancelled.
inline bool FormatRowDone(TovProgress* progress, uint32_t done, uint32_t total) {
  return TovReportProgress(progress, done, total) != 0;
}
