// KsCProf, the printer half: the queues of the local spooler, enumerated on first use (and again
// while there are none), the current queue kept in "Printer", capabilities from an information
// device context and the driver's job properties edited in place in the queue's driver data.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "cprof_state.h"
#include "pm/pmdev.h"

namespace ks::prof {
namespace {

constexpr USHORT kNone = 0xFFFF;
constexpr ULONG kSpoolerValueMax = 64;

PPRQINFO3 Records(Profile& p) { return reinterpret_cast<PPRQINFO3>(p.queueBlock.data()); }

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// The queue of an index, -1 standing for the current one; null when there is none.
PPRQINFO3 QueueAt(Profile& p, LONG index) {
  const ULONG i = index == -1 ? p.current : ULONG(index);
  return p.count && i < p.count ? &Records(p)[i] : nullptr;
}

// "DRIVER.Device": the driver's part, and the device's (empty without a ".").
std::string DriverOf(const PRQINFO3& q) {
  const std::string name = q.pszDriverName ? q.pszDriverName : "";
  return name.substr(0, name.find('.'));
}
std::string DeviceOf(const PRQINFO3& q) {
  const std::string name = q.pszDriverName ? q.pszDriverName : "";
  const size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void Enumerate(Profile& p) {
  ULONG returned = 0, total = 0, needed = 0;
  SPLERR rc = SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
  p.queueBlock.clear();
  if ((rc == NERR_BufTooSmall || rc == ERROR_MORE_DATA) && needed > 0) {
    p.queueBlock.assign(needed, 0);
    rc = SplEnumQueue(nullptr, 3, p.queueBlock.data(), needed, &returned, &total, &needed, nullptr);
  }
  if (rc != NO_ERROR || returned == 0 || returned > 0xFFFE) {
    p.queueBlock.clear();
    return;
  }
  p.count = USHORT(returned);
  p.current = 0;
  char printer[KS_PROF_VALUE_MAX];
  QueryString(p, KS_PROF_PRINTER, printer);
  for (USHORT i = 0; i < p.count; ++i)
    if (Records(p)[i].pszName && SameName(Records(p)[i].pszName, printer)) {
      p.current = i;
      break;
    }
}

}  // namespace

ULONG InitPrinter(HWND hwnd, PSZ scratch) {
  Profile* p = State::Get(hwnd);
  if (!p) return 0;
  char local[KS_PROF_VALUE_MAX];
  if (!scratch) scratch = local;
  if (QueryString(*p, KS_PROF_PRINTER, scratch)) return 1;
  char queue[kSpoolerValueMax] = "";
  PrfQueryProfileString(HINI_PROFILE, "PM_SPOOLER", "PRINTER", ";", queue, sizeof queue);
  // Only the ";" that ends the entry is cut: a value without one names the queue whole.
  const size_t n = std::strlen(queue);
  if (n && queue[n - 1] == ';') queue[n - 1] = 0;
  if (!queue[0]) return 0;
  WriteString(hwnd, KS_PROF_PRINTER, queue);
  return 1;
}

Profile* Queues(HWND hwnd) {
  Profile* p = State::Get(hwnd);
  if (!p || p->count) return p;
  InitPrinter(hwnd, nullptr);
  // The write of "Printer" is announced; a listener may have destroyed the window meanwhile.
  if (!(p = State::Get(hwnd))) return nullptr;
  Enumerate(*p);
  return p;
}

ULONG SelectPrinter(HWND hwnd, ULONG index) {
  Profile* p = Queues(hwnd);
  if (!p || index >= p->count) return 0;
  p->current = USHORT(index);
  const std::string name = Records(*p)[index].pszName ? Records(*p)[index].pszName : "";
  return WriteString(hwnd, KS_PROF_PRINTER, name.c_str());
}

ULONG ListPrinters(HWND hwnd, ULONG capacity, PCSZ* names) {
  Profile* p = Queues(hwnd);
  if (!p) return 0;
  for (ULONG i = 0; names && i < capacity && i < p->count; ++i) {
    const PRQINFO3& q = Records(*p)[i];
    names[i] = q.pszComment && *q.pszComment ? q.pszComment : q.pszName;
  }
  return p->count;
}

ULONG PrinterCaps(HWND hwnd, LONG index, PSZ buffer) {
  if (buffer) buffer[0] = 0;
  Profile* p = Queues(hwnd);
  PPRQINFO3 q = p ? QueueAt(*p, index) : nullptr;
  if (!q || !buffer) return 0;
  std::string driver = DriverOf(*q);
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = q->pszName;
  dop.pszDriverName = driver.data();
  dop.pdriv = q->pDriverData;
  const HAB hab = WinQueryAnchorBlock(hwnd);
  const HDC hdc = DevOpenDC(hab, OD_INFO, "*", 3, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  if (!hdc || hdc == HDC_ERROR) {
    std::printf("Print caps DevOpenDC() Rc = %ld\n", long(WinGetLastError(hab)));
    std::fflush(stdout);
    return 0;
  }
  LONG caps[CAPS_PHYS_COLORS + 1] = {};
  DevQueryCaps(hdc, 0, CAPS_PHYS_COLORS + 1, caps);
  DevCloseDC(hdc);
  std::snprintf(buffer, KS_PROF_VALUE_MAX, "%d,%d,%d,%d,%d,%d", int(caps[CAPS_HEIGHT]), int(caps[CAPS_WIDTH]),
                int(caps[CAPS_VERTICAL_RESOLUTION]), int(caps[CAPS_HORIZONTAL_RESOLUTION]),
                caps[CAPS_TECHNOLOGY] == CAPS_TECH_POSTSCRIPT ? 1 : 0, int(caps[CAPS_PHYS_COLORS]));
  return 1;
}

ULONG JobProperties(HWND hwnd, LONG index) {
  Profile* p = Queues(hwnd);
  PPRQINFO3 q = p ? QueueAt(*p, index) : nullptr;
  if (!q) return 0;
  const std::string driver = DriverOf(*q), device = DeviceOf(*q);
  DevPostDeviceModes(WinQueryAnchorBlock(hwnd), q->pDriverData, driver.c_str(), device.c_str(), q->pszName,
                     DPDM_POSTJOBPROP);
  return 1;
}

PPRQINFO3 QueryQueue(HWND hwnd, ULONG index) {
  Profile* p = Queues(hwnd);
  return p ? QueueAt(*p, index == kNone ? -1 : LONG(index)) : nullptr;
}

}  // namespace ks::prof
