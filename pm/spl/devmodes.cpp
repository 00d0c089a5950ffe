// The job properties of a queue: the driver data holds the chosen options of the print system.
#include <strings.h>

#include <cstring>

#include "core/error.h"
#include "spl/cups_client.h"

using namespace pm::spl;

namespace {

Options Defaults(const QueueInfo& q) {
  Options o;
  for (const OptionChoice& c : q.options)
    if (!c.defaultValue.empty()) o.emplace_back(c.name, c.defaultValue);
  return o;
}

std::string Bounded(PCSZ s) { return s ? std::string(s, strnlen(s, 256)) : std::string(); }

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
  if (flOptions == DPDM_QUERYJOBPROP || !have) {
    // Fresh driver data: the head as well when the block has room for all of it.
    const std::vector<uint8_t> fresh = MakeDriverData(*q, Defaults(*q));
    if (pdrivDriverData->cb >= LONG(fresh.size())) {
      const LONG cb = pdrivDriverData->cb;
      std::memcpy(pdrivDriverData, fresh.data(), fresh.size());
      pdrivDriverData->cb = cb;
    } else if (!WriteDriverData(pdrivDriverData, DriverData{q->name, Defaults(*q)})) {
      pm::core::SetError(PMERR_INV_LENGTH_OR_COUNT);
      return DPDM_ERROR;
    }
    if (flOptions == DPDM_QUERYJOBPROP) return DEV_OK;
  }
  // The job-properties dialog is not there yet: the choice stays what the driver data holds.
  return DPDM_NONE;
}
