// The settings service's instance record and what its settings and printer parts share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cprof_cache.h"
#include "ks/cprof.h"
#include "pm/pmspl.h"
#include "pm/pmstate.h"

namespace ks::prof {

struct Profile {
  std::string app;
  std::array<HWND, KS_PROF_LISTENERS> listeners{};
  Cache cache{KS_PROF_CACHE_BYTES};
  std::vector<uint8_t> queueBlock;  // PRQINFO3 records first, their texts behind them
  USHORT current = 0xFFFF;
  USHORT count = 0;
};

using State = pm::WindowState<Profile, 0>;

// Settings: 1 found (buffer of KS_PROF_VALUE_MAX filled) or 0 (empty buffer).
ULONG QueryString(Profile& p, PCSZ key, PSZ buffer);
// Stores, writes the profile and notifies; 1 when the cache holds the value.
ULONG WriteString(HWND hwnd, PCSZ key, PCSZ value);

// Printers.
Profile* Queues(HWND hwnd);
ULONG InitPrinter(HWND hwnd, PSZ scratch);
ULONG SelectPrinter(HWND hwnd, ULONG index);
ULONG ListPrinters(HWND hwnd, ULONG capacity, PCSZ* names);
ULONG PrinterCaps(HWND hwnd, LONG index, PSZ buffer);
ULONG JobProperties(HWND hwnd, LONG index);
PPRQINFO3 QueryQueue(HWND hwnd, ULONG index);

}  // namespace ks::prof
