// Commands whose part of the program comes later, and the entry of the document commands that
// the main client and the start-up use.
#include <cstdio>
#include <cstring>

#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/program.h"

#include "orv/io.h"

ULONG CmdNotAvailable(HWND mainClient) {
  ShowWarning(mainClient, IDS_NOT_AVAILABLE, nullptr);
  return 1;
}

ULONG OpenImageFile(const char* path, USHORT formatId, ULONG mode) {
  (void)mode;
  if (!path || !*path) return CmdNotAvailable(g_mainClient);  // the open dialog comes later
  if (std::strlen(path) > ORV_ARG_MAX) {
    std::fprintf(stderr, "Info: path longer than %zu characters, not opened\n", ORV_ARG_MAX);
    return 0;
  }
  IoRequest request{};
  request.op = IO_LOAD;
  std::strcpy(request.path, path);
  request.formatId = formatId;
  return QueueIoRequest(&request);
}
