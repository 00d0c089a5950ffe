// The document windows of the program running in-process, for the drivers that count and read them.
#pragma once

#include <cstring>
#include <vector>

#include "orv/app_state.h"
#include "orvdisp/document.h"
#include "pm/pm.h"
#include "pm/pmframe.h"

namespace driver {

// The document clients among the main client's children, the topmost (newest) first.
inline std::vector<HWND> Documents() {
  std::vector<HWND> docs;
  for (HWND f = WinQueryWindow(g_mainClient, QW_TOP); f; f = WinQueryWindow(f, QW_NEXT)) {
    const HWND client = WinWindowFromID(f, FID_CLIENT);
    char cls[64] = "";
    if (client && WinQueryClassName(client, sizeof cls, cls) && std::strcmp(cls, ORV_DOCUMENT_CLASS) == 0)
      docs.push_back(client);
  }
  return docs;
}

}  // namespace driver
