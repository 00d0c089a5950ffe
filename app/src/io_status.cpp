// The notice the user sees for a failed request.
#include "orv/ids.h"
#include "orv/io.h"

namespace {

// Module statuses with a notice of their own.
struct StatusNotice {
  int status;
  uint16_t stringId;
};
constexpr StatusNotice kNotices[] = {
    {0x2011, IDS_IO_SIGNATURE},  // FMT_ERR_SIGNATURE
    {0x200B, IDS_IO_VARIANT},    // FMT_ERR_VARIANT
    {0x200E, IDS_IO_FORMAT},
    {0x2008, IDS_IO_NOMEMORY},   // FMT_ERR_NOMEMORY
    {0x2001, IDS_IO_CREATE},
    {0x2002, IDS_IO_CREATE},
    {0x2003, IDS_IO_CREATE},     // FMT_ERR_CREATE
};

}  // namespace

uint16_t IoStatusMessage(int status, uint32_t op) {
  if (status == 0 || status == TOV_ERR_CANCELLED) return 0;
  for (const StatusNotice& n : kNotices)
    if (n.status == status) return n.stringId;
  return op == IO_SAVE ? IDS_IO_SAVEFAILED : IDS_IO_LOADFAILED;
}
