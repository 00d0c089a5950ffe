// The seven zoom steps: the view is sized to the image times the step, the menu's check mark
// records the step.
#include <algorithm>
#include <cstdint>

#include "document/commands.h"
#include "document/doc_util.h"

namespace {

// The view's corners must stay within LONG coordinates wherever the view is moved to.
constexpr int64_t kMaxViewSide = 0x3FFFFFFF;

}  // namespace

LONG ZoomedSide(LONG side, ULONG percent) {
  // An empty view would leave the view nothing to derive its zoom from.
  return static_cast<LONG>(std::clamp<int64_t>(int64_t{side} * percent / 100, 1, kMaxViewSide));
}

void CheckZoomItem(HWND menu, USHORT command) {
  for (const ZoomEntry& z : g_zoomTable) WinCheckMenuItem(menu, z.command, z.command == command);
}

void Zoom(HWND hwnd, const DocumentState& doc, const ZoomEntry& row, bool byUser) {
  const HWND menu = DocumentMenu(hwnd);
  if (byUser && WinIsMenuItemChecked(menu, row.command)) return;
  if (doc.image) {
    WinSetWindowPos(DocumentView(hwnd), 0, 0, 0, ZoomedSide(doc.image->width, row.percent),
                    ZoomedSide(doc.image->height, row.percent), SWP_SIZE);
    WinInvalidateRect(hwnd, nullptr, TRUE);
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(swp.cx, swp.cy), MPFROM2SHORT(swp.cx, swp.cy));
  }
  CheckZoomItem(menu, row.command);
}
