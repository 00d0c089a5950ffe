// The view's Ctrl+Shift keys: a colour channel or the clipboard's mask as a new document, and the
// shown image offered as the clipboard image's mask.
#include <cctype>

#include "clipboard/clipboard.h"
#include "document/doc_util.h"
#include "orvdisp/view.h"
#include "tov/reduce.h"
#include "view/view_internal.h"

namespace orvview {
namespace {

// The main client: the parent of the document frame, whose child the document is.
HWND MainClient(HWND view) { return WinQueryWindow(WinQueryWindow(WinQueryWindow(view, QW_PARENT), QW_PARENT), QW_PARENT); }

TovImagePtr Channel(const TovImage* image, int channel) {
  TovImage* raw = nullptr;
  if (!image || TovExtractChannel(nullptr, image, &raw, channel) != TOV_OK) return nullptr;
  return TovImagePtr(raw);
}

TovImagePtr ClipboardMask(HAB hab) {
  TovImage* raw = nullptr;
  ClipboardPasteImage(hab, nullptr, &raw);
  return TovImagePtr(raw);
}

}  // namespace

bool Key(HWND hwnd, const ViewState& v, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & KC_KEYUP) || (fs & (KC_CTRL | KC_SHIFT)) != (KC_CTRL | KC_SHIFT)) return false;
  const int ch = std::toupper(CHAR1FROMMP(mp2));
  if (ch != 'R' && ch != 'G' && ch != 'B' && ch != 'K' && ch != 'M') return false;
  SetSystemPointer(SPTR_WAIT);
  const HAB hab = WinQueryAnchorBlock(hwnd);
  TovImagePtr made;
  switch (ch) {
    case 'R': made = Channel(v.image, 0); break;
    case 'G': made = Channel(v.image, 1); break;
    case 'B': made = Channel(v.image, 2); break;
    case 'K': made = ClipboardMask(hab); break;
    default:
      if (v.image) ClipboardCopyImage(hab, nullptr, v.image);
      break;
  }
  if (made) WinSendMsg(MainClient(hwnd), XMM_OPENIMAGE, MPFROMP(made.release()), nullptr);
  SetSystemPointer(SPTR_ARROW);
  return true;
}

}  // namespace orvview
