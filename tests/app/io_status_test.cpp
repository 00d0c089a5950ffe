/*
 * Checks, status by status, which notice IoStatusMessage picks for a load and for a save, with no
 * window or worker involved.
 */
#include <gtest/gtest.h>

#include "orv/io.h"

namespace {

TEST(IoStatusMessage, MapsEveryStatusToItsNotice) {
  struct Case {
    int status;
    USHORT load, save;
  };
  // Statuses with a notice of their own give the same one both ways, the other failures fall back
  // to the notice of the direction, and 0 means no notice, for success and for a cancelled
  // request.
  const Case cases[] = {
      {0x2011, IDS_IO_SIGNATURE, IDS_IO_SIGNATURE},
      {0x200B, IDS_IO_VARIANT, IDS_IO_VARIANT},
      {0x200E, IDS_IO_FORMAT, IDS_IO_FORMAT},
      {0x2008, IDS_IO_NOMEMORY, IDS_IO_NOMEMORY},
      {0x2001, IDS_IO_CREATE, IDS_IO_CREATE},
      {0x2002, IDS_IO_CREATE, IDS_IO_CREATE},
      {0x2003, IDS_IO_CREATE, IDS_IO_CREATE},
      {TOV_ERR_CANCELLED, 0, 0},
      {0, 0, 0},
      {TOV_ERR_OPEN, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
      {TOV_ERR_UNSUPPORTED, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
      {TOV_ERR_NOMODULE, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
      {0x2004, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
      {0x2009, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
      {-1, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(IoStatusMessage(c.status, IO_LOAD), c.load);
    EXPECT_EQ(IoStatusMessage(c.status, IO_SAVE), c.save);
  }
}

}  // namespace
