// The document's clipboard commands: copy, cut, paste and the selection as a new image.
#include "clipboard/clipboard.h"
#include "document/doc_util.h"
#include "ops/op_support.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "tov/geometry.h"
#include "tov/mask.h"

namespace {

// The wait pointer and the busy text while the command runs, the ready text and the arrow after.
class Busy {
 public:
  explicit Busy(HWND document, bool ready = true) : document_(document), ready_(ready) {
    SetSystemPointer(SPTR_WAIT);
    ShowStatusMessage(document_, IDS_BUSY);
  }
  ~Busy() {
    if (ready_) ShowStatusMessage(document_, IDS_READY);
    SetSystemPointer(SPTR_ARROW);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  HWND document_;
  bool ready_;
};

// The selection's pixels, or a copy of the whole image when there is no selection.
TovImagePtr SelectedPart(const TovImage* image, const orvops::Selection& s) {
  TovImage* raw = nullptr;
  const int rc = s.Empty() ? TovCopyImage(image, &raw)
                           : TovCropImage(image, &raw, s.left, s.bottom, s.right - s.left + 1, s.top - s.bottom + 1);
  return TovImagePtr(rc == TOV_OK ? raw : nullptr);
}

HAB AnchorOf(HWND document) { return WinQueryAnchorBlock(document); }

}  // namespace

int SameImageType(const TovImage* a, const TovImage* b, int checkSize) {
  if (!a || !b || a->model != b->model || a->bitCount != b->bitCount) return 0;
  return !checkSize || (a->width == b->width && a->height == b->height) ? 1 : 0;
}

int CopySelection(HWND document, const TovImage* image) {
  if (!image) return 0;
  Busy busy(document);
  TovImagePtr mask;
  const orvops::Selection s = orvops::QuerySelection(DocumentView(document), &mask);
  TovImagePtr part = SelectedPart(image, s);
  if (!part) return 0;
  return ClipboardCopyImage(AnchorOf(document), part.get(), mask.get());
}

int CutSelection(HWND document, const TovImage* image) {
  // Cleared only once the pixels are on the clipboard: a failed copy must not lose them.
  if (CopySelection(document, image)) WinSendMsg(document, WM_COMMAND, MPFROMSHORT(IDM_CLEAR), MPFROM2SHORT(CMDSRC_OTHER, 0));
  return 1;
}

int PasteFromClipboard(HWND document, const TovImage*) {
  Busy busy(document);
  TovImage* raw = nullptr;
  TovImage* rawMask = nullptr;
  const int made = ClipboardPasteImage(AnchorOf(document), &raw, &rawMask);
  TovImagePtr pasted(raw), mask(rawMask);
  if (!made || !pasted) return 0;
  if (mask) TovSetMask(pasted.get(), mask.get());
  // Without a paste tool to float it, the pasted image becomes the document's image, as one
  // undoable step.
  WinSendMsg(document, XMM_TAKEIMAGE, MPFROMP(pasted.release()), MPFROMSHORT(IDS_UNDO_PASTE));
  return 1;
}

int SelectionToNewImage(HWND document, const TovImage* image) {
  if (!image) return 1;
  Busy busy(document, false);
  TovImagePtr mask;
  const orvops::Selection s = orvops::QuerySelection(DocumentView(document), &mask);
  mask.reset();
  if (TovImagePtr part = SelectedPart(image, s))
    WinSendMsg(DocumentMainClient(document), XMM_OPENIMAGE, MPFROMP(part.release()), nullptr);
  return 1;
}
