// The job properties of a queue: the driver data holds the chosen options of the print system.
#include <strings.h>

#include <cstring>

#include "core/error.h"
#include "spl/cups_client.h"
#include "spl/jobprops.h"

using namespace pm::spl;

namespace {

std::string Bounded(PCSZ s) { return s ? std::string(s, strnlen(s, 256)) : std::string(); }

// Stores the queue and options in the driver data, with a fresh head too when asked and the block
// has room for all of it.
bool Store(PDRIVDATA d, const QueueInfo& q, const Options& o, bool keepHead) {
  if (!keepHead) {
    const std::vector<uint8_t> fresh = MakeDriverData(q, o);
    if (d->cb >= LONG(fresh.size())) {
      const LONG cb = d->cb;
      std::memcpy(d, fresh.data(), fresh.size());
      d->cb = cb;
      return true;
    }
  }
  return WriteDriverData(d, DriverData{q.name, o});
}

}  // namespace

PM_EXTERN_C LONG APIENTRY DevPostDeviceModes(HAB, PDRIVDATA pdrivDriverData, PCSZ, PCSZ pszDeviceName, PCSZ pszName,
                                             ULONG flOptions) {
  if (!pdrivDriverData) return LONG(kDriverDataSize);
  if (flOptions != DPDM_POSTJOBPROP && flOptions != DPDM_CHANGEPROP && flOptions != DPDM_QUERYJOBPROP) {
    pm::core::SetError(PMERR_INV_DC_DATA);
    return DPDM_ERROR;
  }
  std::optional<DriverData> have = ReadDriverData(pdrivDriverData);
  std::string queue = have ? have->queue : Bounded(pszName);
  if (queue.empty()) queue = Bounded(pszDeviceName);
  std::optional<QueueInfo> q = queue.empty() ? std::nullopt : FindQueue(queue);
  if (!q) {
    pm::core::SetError(PMERR_SPL_INV_QUEUE_NAME);
    return DPDM_ERROR;
  }
  const bool ours = have.has_value();
  const Options start = StartingChoices(*q, flOptions == DPDM_QUERYJOBPROP || !ours ? Options{} : have->options);
  Options chosen = start;
  if (flOptions != DPDM_QUERYJOBPROP) {
    // Modal to the calling thread's active window, which is the caller's window in practice.
    bool failed = false;
    if (!RunJobProperties(WinQueryActiveWindow(HWND_DESKTOP), *q, start, &chosen, &failed)) {
      if (failed) return DPDM_ERROR;
      return DPDM_NONE;  // cancelled: the driver data stays as it was
    }
  }
  if (!Store(pdrivDriverData, *q, chosen, ours && flOptions != DPDM_QUERYJOBPROP)) {
    pm::core::SetError(PMERR_INV_LENGTH_OR_COUNT);
    return DPDM_ERROR;
  }
  return DEV_OK;
}
