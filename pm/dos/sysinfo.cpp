// System information values the system reads.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "pm/pmdos.h"

// Fills the caller's buffer with one ULONG for each index from iStart to iLast, after checking the
// range and the room; a refused call writes nothing. Indexes 5 to 7 would fill out[0] to out[2].
PM_EXTERN_C APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (!pBuf || iStart < 1 || iLast < iStart || iLast > QSV_MAX) return ERROR_INVALID_PARAMETER;
  const size_t need = (iLast - iStart + 1) * sizeof(ULONG);
  if (cbBuf < need) return ERROR_BUFFER_OVERFLOW;
  auto* out = static_cast<ULONG*>(pBuf);
  const uint64_t now = static_cast<uint64_t>(time(nullptr));
  const uint64_t phys = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Clamped rather than cut: 8 GB is 0x200000000, whose low 32 bits are 0.
  const ULONG physClamped = static_cast<ULONG>(phys > 0xFFFFFFFFu ? 0xFFFFFFFFu : phys);
  for (ULONG i = iStart; i <= iLast; ++i) {
    ULONG v = 0;
    switch (i) {
      case QSV_MAX_PATH_LENGTH: v = PATH_MAX; break;
      case QSV_MAX_COMP_LENGTH: v = NAME_MAX; break;
      case QSV_PAGE_SIZE: v = static_cast<ULONG>(sysconf(_SC_PAGESIZE)); break;
      case QSV_VERSION_MAJOR: v = 20; break;
      case QSV_VERSION_MINOR: v = 11; break;
      case QSV_MS_COUNT: v = pm::core::ClockMs(); break;
      // Both halves come from the single reading in now, so they belong together.
      case QSV_TIME_LOW: v = static_cast<ULONG>(now); break;
      case QSV_TIME_HIGH: v = static_cast<ULONG>(now >> 32); break;
      case QSV_TOTPHYSMEM: v = physClamped; break;
      case QSV_TIMER_INTERVAL: v = 10; break;  // tenths of a millisecond
      case QSV_BOOT_DRIVE: v = 3; break;
      // An index in range without a case here reports 0.
      default: break;
    }
    out[i - iStart] = v;
  }
  return NO_ERROR;
}
