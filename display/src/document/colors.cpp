// The palette and colour messages of the main program.
#include "document_internal.h"
#include "orv/messages.h"
#include "orvdisp/view.h"

namespace orvdoc {
namespace {

void Modified(HWND hwnd, DocumentState& doc) {
  doc.state = DOCSTATE_MODIFIED;
  WinSendMsg(DocumentView(hwnd), XMM_UPDATE, nullptr, nullptr);
}

// The worker reads the current image while an operation runs; its palette waits.
bool Busy(const DocumentState& doc) {
  if (!doc.operation.load()) return false;
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return true;
}

}  // namespace

// Entries a grey image refuses are skipped; a true-colour image has no palette to write.
void SetPalette(HWND hwnd, DocumentState& doc, const BYTE* entries) {
  if (!doc.image || Busy(doc)) return;
  const int bits = doc.image->bitCount;
  if (entries && bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) {
      const TovColor c{entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]};
      TovSetPalette(doc.image, i, 1, &c);
    }
  Modified(hwnd, doc);
}

MRESULT SetColor(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const auto* bytes = static_cast<const BYTE*>(PVOIDFROMMP(mp2));
  LONG index = SHORT(SHORT1FROMMP(mp1));
  if (doc.image && doc.image->bitCount == 24) {
    index = -1;
  } else if (doc.image && bytes && !Busy(doc)) {
    TovColor old{};
    const TovColor wanted{bytes[0], bytes[1], bytes[2]};
    if (TovGetPalette(doc.image, int(index), 1, &old) == TOV_OK &&
        (old.blue != wanted.blue || old.green != wanted.green || old.red != wanted.red) &&
        TovSetPalette(doc.image, int(index), 1, &wanted) == TOV_OK)
      Modified(hwnd, doc);
  }
  const HWND view = DocumentView(hwnd);
  WinSendMsg(view, SHORT2FROMMP(mp1) ? XMM_SETBACKGROUND : XMM_SETFOREGROUND, MPFROMLONG(index), mp2);
  return WinSendMsg(view, XMM_QUERYDISPLAYHPAL, nullptr, nullptr);
}

ULONG ColorType(const TovImage* image) {
  if (!image) return COLORTYPE_TRUECOLOR;
  switch (image->model) {
    case TOV_MODEL_BW: return COLORTYPE_BW;
    case TOV_MODEL_GRAY: return image->bitCount == 4 ? COLORTYPE_GRAY4 : COLORTYPE_GRAY;
    case TOV_MODEL_PALETTE: return image->bitCount == 4 ? COLORTYPE_PALETTE4 : COLORTYPE_PALETTE;
    default: return COLORTYPE_TRUECOLOR;
  }
}

}  // namespace orvdoc
