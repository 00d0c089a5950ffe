// The one-level undo: a new current image makes the old one the undo image, and undo swaps the
// two. The menu, the frame icon and the tools follow the kind of the current image.
#include <array>

#include "document_internal.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"

namespace orvdoc {
namespace {

constexpr LONG kUndoFormatMax = 64;
constexpr LONG kUndoTextMax = 128;

constexpr std::array<USHORT, 9> kFilterItems = {IDM_FILTER_MOSAIC,  IDM_FILTER_MEDIAN,   IDM_FILTER_EDGE,
                                                IDM_FILTER_EMBOSS,  IDM_FILTER_SHARPEN,  IDM_FILTER_SMOOTHEN,
                                                IDM_FILTER_BLUR,    IDM_FILTER_DIFFUSE,  IDM_FILTER_NOISE};
constexpr std::array<USHORT, 6> kConversionItems = {IDM_TO_BW,       IDM_TO_GRAY16,    IDM_TO_GRAY256,
                                                    IDM_TO_COLORS16, IDM_TO_COLORS256, IDM_TO_TRUECOLOR};

// Loaded once for the process: black and white, grey, palette, true colour.
std::array<HPOINTER, 4> g_frameIcons{};

bool FullColour(const TovImage& image) {
  return image.model == TOV_MODEL_TRUECOLOR || (image.model == TOV_MODEL_GRAY && image.bitCount == 8);
}

// The conversion item that names the image's own kind.
USHORT OwnKind(const TovImage& image) {
  switch (image.model) {
    case TOV_MODEL_BW: return IDM_TO_BW;
    case TOV_MODEL_GRAY: return image.bitCount <= 4 ? IDM_TO_GRAY16 : IDM_TO_GRAY256;
    case TOV_MODEL_PALETTE: return image.bitCount <= 4 ? IDM_TO_COLORS16 : IDM_TO_COLORS256;
    default: return IDM_TO_TRUECOLOR;
  }
}

void SetFrameIcon(HWND hwnd, const TovImage& image) {
  const int slot = image.model == TOV_MODEL_BW ? 0 : image.model == TOV_MODEL_GRAY ? 1 : image.model == TOV_MODEL_PALETTE ? 2 : 3;
  static constexpr std::array<USHORT, 4> kIds = {IDP_FRAME_BW, IDP_FRAME_GRAY, IDP_FRAME_PALETTE, IDP_FRAME_TRUECOLOR};
  if (!g_frameIcons[size_t(slot)]) g_frameIcons[size_t(slot)] = WinLoadPointer(HWND_DESKTOP, g_displayNls, kIds[size_t(slot)]);
  WinSendMsg(Frame(hwnd), WM_SETICON, MPFROMLONG(g_frameIcons[size_t(slot)]), nullptr);
}

// The view is resized to a new image even though its zoom item already carries the mark.
void Rezoom(HWND hwnd) {
  const HWND menu = DocumentMenu(hwnd);
  for (const ZoomEntry& z : g_zoomTable)
    if (WinIsMenuItemChecked(menu, z.command)) {
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(z.command), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return;
    }
}

}  // namespace

void EnableByImage(HWND hwnd, const DocumentState& doc) {
  if (!doc.image) return;
  const TovImage& image = *doc.image;
  const HWND menu = DocumentMenu(hwnd), view = DocumentView(hwnd);
  SetFrameIcon(hwnd, image);
  WinEnableMenuItem(menu, IDM_BRIGHTNESS, image.model != TOV_MODEL_BW);
  WinEnableMenuItem(menu, IDM_HUE, image.model == TOV_MODEL_PALETTE || image.model == TOV_MODEL_TRUECOLOR);
  for (USHORT id : kFilterItems) WinEnableMenuItem(menu, id, FullColour(image));
  WinSendMsg(view, XMM_SETTOOL, MPFROMSHORT(0), nullptr);
  WinEnableMenuItem(menu, IDM_DOC_TOOLOPTIONS, FALSE);
  for (const ToolEntry& row : g_toolTable) {
    WinCheckMenuItem(menu, row.command, FALSE);
    WinEnableMenuItem(menu, row.command, FullColour(image) || row.anyImage);
  }
  WinEnableMenuItem(menu, IDM_TOOL_UNDO, SameImageType(doc.undoImage, doc.image, true));
  const HWND main = DocumentMainClient(hwnd);
  WinSendMsg(main, XMM_MENUCHANGED, MPFROMHWND(Frame(hwnd)), nullptr);
  WinSendMsg(main, XMM_STATUSTEXT, MPFROMP(""), nullptr);
  for (USHORT id : kConversionItems) WinEnableMenuItem(menu, id, id != OwnKind(image));
}

void TakeImage(HWND hwnd, DocumentState& doc, TovImage* image, USHORT textId) {
  const bool undo = image == reinterpret_cast<TovImage*>(intptr_t(-1));
  if (doc.operation.load()) {
    // The result of an operation the window has cancelled and waits for.
    if (!undo && doc.discardResult) {
      TovDeleteImage(image);
      return;
    }
    // Swapping while an operation reads the current image would lose its result or the undo step.
    if (undo) {
      WinAlarm(HWND_DESKTOP, WA_ERROR);
      return;
    }
  }
  if (!image || (undo && !doc.undoImage)) return;
  SetSystemPointer(SPTR_WAIT);
  TovImage* const old = doc.image;
  if (textId) {
    if (undo) {
      image = doc.undoImage;
    } else if (doc.undoImage != old) {
      ReleaseImage(hwnd, doc, doc.undoImage);
    }
    doc.undoImage = old;
    SetUndoText(hwnd, textId);
    WinEnableMenuItem(DocumentMenu(hwnd), IDM_UNDO, TRUE);
  } else if (old && old != image && old != doc.undoImage) {
    ReleaseImage(hwnd, doc, old);  // installed without an undo step: nothing refers to it
  }
  doc.image = image;
  doc.state = DOCSTATE_MODIFIED;
  WinSendMsg(DocumentView(hwnd), XMM_SETIMAGE, MPFROMP(image), nullptr);
  Rezoom(hwnd);
  EnableByImage(hwnd, doc);
  SetSystemPointer(SPTR_ARROW);
}

void TakeUndo(HWND hwnd, DocumentState& doc) {
  if (TakeUndoCopy(hwnd, doc, IDS_UNDO_PASTE)) WinSendMsg(DocumentMainClient(hwnd), XMM_MENUCHANGED, MPFROMHWND(Frame(hwnd)), nullptr);
}

int SameImageType(const TovImage* a, const TovImage* b, bool checkSize) {
  if (!a || !b || a->model != b->model || a->bitCount != b->bitCount) return 0;
  return !checkSize || (a->width == b->width && a->height == b->height) ? 1 : 0;
}

}  // namespace orvdoc

void SetUndoText(HWND hwnd, USHORT textId) {
  using namespace orvdoc;
  const std::string format = LoadText(IDS_UNDO_FORMAT, kUndoFormatMax);
  const std::string step = LoadText(textId, kUndoTextMax);
  WinSetMenuItemText(DocumentMenu(hwnd), IDM_UNDO, FormatText(format.c_str(), step.c_str()).c_str());
}

// The copy is made before anything is given up, so a failed copy keeps the previous undo step.
bool TakeUndoCopy(HWND hwnd, DocumentState& doc, USHORT textId) {
  using namespace orvdoc;
  TovImage* copy = nullptr;
  if (!doc.image || TovCopyImage(doc.image, &copy) != TOV_OK || !copy) return false;
  if (doc.undoImage != doc.image) ReleaseImage(hwnd, doc, doc.undoImage);
  doc.undoImage = copy;
  doc.undoTaken = 1;
  SetUndoText(hwnd, textId);
  const HWND menu = DocumentMenu(hwnd);
  WinEnableMenuItem(menu, IDM_UNDO, TRUE);
  WinEnableMenuItem(menu, IDM_TOOL_UNDO, TRUE);
  return true;
}
