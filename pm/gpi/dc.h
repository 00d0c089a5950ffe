// Device contexts: the window DC of a window, memory DCs (drawing into the bitmap selected into
// their PS), and information DCs of the screen. A printer DC will render into a page-sized
// memory surface of its own (page below) and hand finished pages to the print system; the
// screen-kind DCs leave page empty. GpiLock held for everything here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pm/pmgpi.h"
#include "surface.h"

namespace pm::spl {
struct PrintJob;  // the spooler's job of a queued printer DC (spl/printdc.h)
}

namespace pm::gpi {

struct DevContext {
  HDC hdc = 0;
  LONG type = OD_MEMORY;  // OD_ value
  HWND hwnd = 0;          // window DCs
  HPS assoc = 0;          // the associated presentation space
  std::string driver = "DISPLAY";
  std::unique_ptr<Surface> page;  // printer DCs: the page being drawn
  std::vector<LONG> caps;         // printer DCs: their capabilities (CAPS_COUNT values)
  std::shared_ptr<spl::PrintJob> job;  // queued printer DCs
};

DevContext* FindDC(HDC hdc);
// The screen's context, the device of every cached and screen presentation space.
HDC ScreenDC();
// The capabilities of a DC (the screen's for window, memory and display information DCs).
LONG QueryCap(const DevContext& dc, LONG index);

}  // namespace pm::gpi
