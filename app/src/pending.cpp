// Commands whose part of the program comes later.
#include "orv/ids.h"
#include "orv/program.h"

ULONG CmdNotAvailable(HWND mainClient) {
  ShowWarning(mainClient, IDS_NOT_AVAILABLE, nullptr);
  return 1;
}
