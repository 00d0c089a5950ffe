// DocumentWndProc: creation and destruction of a document window, and the routing of its messages.
#include <chrono>
#include <memory>
#include <thread>

#include "document/commands.h"
#include "document_internal.h"
#include "ks/cprof.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"

namespace orvdoc {

HWND Frame(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }
HWND DocumentMainClient(HWND hwnd) { return WinQueryWindow(Frame(hwnd), QW_PARENT); }
HWND View(HWND hwnd) { return WinWindowFromID(hwnd, ORV_VIEW_ID); }

void ShowWait(bool wait) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, wait ? SPTR_WAIT : SPTR_ARROW, FALSE));
}

std::string LoadText(ULONG id, LONG max) {
  std::string text(size_t(max), '\0');
  // max counts the terminating zero, so the text has at most max - 1 characters. A failed load
  // gives an empty string.
  const LONG n = WinLoadString(0, g_displayNls, id, max, text.data());
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

// The worker's sends to this thread are answered while the document waits for it to end.
void WaitForWorker(DocumentState& doc) {
  if (!doc.operation.load()) return;
  doc.cancel = 1;
  // A count and not a flag: a message answered inside the loop can lead back into this function,
  // and the inner wait must not undo the mark of the outer one.
  ++doc.discardResult;
  const HAB hab = WinQueryAnchorBlock(doc.client);
  while (doc.operation.load()) {
    QMSG pending;
    // The call delivers messages sent from other threads, while PM_NOREMOVE leaves posted ones in
    // the queue. A plain blocking wait could hang both threads, the worker in WinSendMsg and this
    // one waiting for it. The sleep keeps the loop from taking all the processor time.
    WinPeekMsg(hab, &pending, NULLHANDLE, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  --doc.discardResult;
}

void ReleaseImage(HWND, DocumentState& doc, TovImage* image) {
  if (!image) return;
  // Only the image the worker reads needs the wait; another one can be deleted at once.
  if (image == doc.source && doc.operation.load()) WaitForWorker(doc);
  TovDeleteImage(image);
}

namespace {

MRESULT Create(HWND hwnd, TovImage* image) {
  DocumentState* doc = nullptr;
  // Both ways of failing, the exception and a null record, return 1, which makes the creation of
  // the window fail.
  try {
    doc = State::Make(hwnd);
  } catch (const std::bad_alloc&) {
    return MRFROMLONG(1);
  }
  if (!doc) return MRFROMLONG(1);
  doc->image = image;
  doc->client = hwnd;
  doc->cancelRef = &doc->cancel;
  const LONG cx = image ? image->width : 0, cy = image ? image->height : 0;
  WinCreateWindow(hwnd, ORV_VIEW_CLASS, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYNCPAINT, 0, 0, cx, cy, hwnd,
                  HWND_BOTTOM, ORV_VIEW_ID, nullptr, nullptr);
  WinSendMsg(g_settingsService, XMM_PROF_REGISTER, MPFROMHWND(hwnd), nullptr);
  // The first values are loaded by the path of a later change, SettingChanged, which needs the
  // record in place by now.
  for (const char* key : {"ImageBackground", "Units", "CloseFlags", "DynPalette"})
    WinSendMsg(hwnd, XMM_PROF_CHANGED, MPFROMP(key), nullptr);
  // The record already holds this image, but sending it takes the first image through TakeImage
  // like later ones. The view has been created by this point.
  WinSendMsg(hwnd, XMM_TAKEIMAGE, MPFROMP(image), MPFROMSHORT(0));
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_FITFRAME), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  return 0;
}

// The record leaves the window word first, so that what the worker still sends finds no
// document; it is freed once the worker has ended. The view goes before the images it shows.
void Destroy(HWND hwnd, DocumentState* record) {
  std::unique_ptr<DocumentState> doc(record);
  // An image the worker sends during the wait below now ends in WithoutRecord, which deletes it.
  WinSetWindowPtr(hwnd, QWP_DOCSTATE, nullptr);
  doc->cancel = 1;
  WaitForWorker(*doc);
  if (HWND view = DocumentView(hwnd)) WinDestroyWindow(view);
  // Both pointers can name the same image, which must be deleted only once.
  if (doc->undoImage && doc->undoImage != doc->image) TovDeleteImage(doc->undoImage);
  if (doc->image) TovDeleteImage(doc->image);
  doc->image = doc->undoImage = nullptr;
}

// An image sent to a window that no longer has its record is deleted: its ownership passed.
MRESULT WithoutRecord(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // -1 is the undo request and no pointer, so it is left alone, as null is.
  if ((msg == XMM_TAKEIMAGE || msg == XMM_REPLACEIMAGE) && mp1 && LONG(LONGFROMMP(mp1)) != -1)
    TovDeleteImage(static_cast<TovImage*>(PVOIDFROMMP(mp1)));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void ReplaceImage(HWND hwnd, DocumentState& doc, TovImage* image) {
  // The reloaded file wins over a result still being computed from the old image.
  WaitForWorker(doc);
  WinSendMsg(hwnd, XMM_TAKEIMAGE, MPFROMP(image), MPFROMSHORT(IDS_UNDO_REPLACED));
}

void InitMenu(HWND hwnd, USHORT menuId) {
  if (menuId != IDM_DOC_EDIT) return;
  ULONG info = 0;
  // Asked anew at each opening of the edit menu, because other programs can change the clipboard
  // in between.
  const BOOL bitmap = WinQueryClipbrdFmtInfo(WinQueryAnchorBlock(hwnd), CF_BITMAP, &info);
  WinEnableMenuItem(DocumentMenu(hwnd), IDM_PASTE, bitmap);
}

void QueryResolution(const DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  // Either pointer may be null when the caller wants one axis only. Without an image the answer is
  // 0; the image's own value is passed on as it stands, even a negative one.
  if (auto* x = static_cast<LONG*>(PVOIDFROMMP(mp1))) *x = doc.image ? doc.image->xResolution : 0;
  if (auto* y = static_cast<LONG*>(PVOIDFROMMP(mp2))) *y = doc.image ? doc.image->yResolution : 0;
}

void ToolPos(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const HWND main = DocumentMainClient(hwnd);
  // Each parameter packs two signed 16-bit values. The SHORT cast keeps the sign: 0xFFFF goes on
  // as -1 and not as 65535.
  WinSendMsg(main, XMM_STATUSPOS, MPFROMLONG(SHORT(SHORT1FROMMP(mp1))), MPFROMLONG(SHORT(SHORT2FROMMP(mp1))));
  WinSendMsg(main, XMM_STATUSSIZE, MPFROMLONG(SHORT(SHORT1FROMMP(mp2))), MPFROMLONG(SHORT(SHORT2FROMMP(mp2))));
}

void ZoomChanged(HWND hwnd, USHORT percent) {
  // A percentage that is in no row of the table leaves the menu's check marks as they were.
  for (const ZoomEntry& z : g_zoomTable)
    if (z.percent == percent) CheckZoomItem(DocumentMenu(hwnd), z.command);
  WinInvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace
}  // namespace orvdoc

BOOL RegisterDocumentClass(HAB hab) {
  // The extra window bytes have room for the pointer to the record, kept at QWP_DOCSTATE.
  return WinRegisterClass(hab, ORV_DOCUMENT_CLASS, DocumentWndProc, CS_CLIPCHILDREN | CS_SIZEREDRAW,
                          ORV_DOCUMENT_WINDOW_BYTES);
}

// The document's menu is the submenu of the frame's system menu item. The result is NULLHANDLE
// when the frame has no system menu or the item cannot be queried.
HWND DocumentMenu(HWND hwnd) {
  MENUITEM item{};
  const HWND sys = WinWindowFromID(orvdoc::Frame(hwnd), FID_SYSMENU);
  if (!sys || !WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item))) return NULLHANDLE;
  return item.hwndSubMenu;
}

MRESULT EXPENTRY DocumentWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace orvdoc;
  // Handled before the lookup, as Create is what makes the record. Below, a case that returns has
  // dealt with the message in full, while one that breaks also lets WinDefWindowProc see it.
  if (msg == WM_CREATE) return Create(hwnd, static_cast<TovImage*>(PVOIDFROMMP(mp1)));
  DocumentState* doc = State::Get(hwnd);
  if (!doc) return WithoutRecord(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: Destroy(hwnd, doc); return 0;
    case WM_CLOSE: return Close(hwnd, *doc);
    case WM_SIZE:
      // mp2 packs the new width and height, so only a size of 0 x 0 skips Resized.
      if (!mp2) break;
      Resized(hwnd);
      return 0;
    case WM_PAINT: Paint(hwnd, *doc); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: ScrollBy(hwnd, msg == WM_VSCROLL, SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)); return 0;
    case XMM_SCROLL: ScrollDelta(hwnd, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT1FROMMP(mp2))); return 0;
    case WM_CHAR: return Key(hwnd, mp1, mp2);
    case WM_SETFOCUS: WinSendMsg(DocumentView(hwnd), XMM_ACTIVATE, MPFROMSHORT(SHORT1FROMMP(mp2)), nullptr); break;
    case WM_REALIZEPALETTE: WinSendMsg(DocumentView(hwnd), WM_REALIZEPALETTE, mp1, mp2); return 0;
    case WM_INITMENU: InitMenu(hwnd, SHORT1FROMMP(mp1)); return 0;
    case WM_COMMAND: return DocumentCommand(hwnd, *doc, mp1, mp2);
    case HM_ERROR: HelpError(hwnd, LONGFROMMP(mp1)); break;
    case XMM_TAKEIMAGE: TakeImage(hwnd, *doc, static_cast<TovImage*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2)); break;
    case XMM_QUERYUNDOIMAGE: return MRFROMP(doc->undoImage);
    case XMM_TOOLPOS: ToolPos(hwnd, mp1, mp2); return 0;
    case XMM_TOOLPICK: ToolPick(hwnd, *doc, mp1, mp2); return 0;
    case XMM_TOOLMEASURE: ToolMeasure(hwnd, *doc, mp1, mp2); return 0;
    case XMM_MODIFIED:
      // XMM_SETSTATE sets the state alone; this message also clears undoTaken.
      doc->state = DOCSTATE_MODIFIED;
      doc->undoTaken = 0;
      return 0;
    case XMM_TAKEUNDO: TakeUndo(hwnd, *doc); return 0;
    case XMM_ZOOMCHANGED: ZoomChanged(hwnd, SHORT1FROMMP(mp1)); return 0;
    case XMM_QUERYTOOLPOINTER: {
      const ToolEntry* row = FindTool(SHORT1FROMMP(mp1));
      return MRFROMLONG(row ? ToolPointer(*row) : 0);
    }
    case XMM_REPLACEIMAGE: ReplaceImage(hwnd, *doc, static_cast<TovImage*>(PVOIDFROMMP(mp1))); return 0;
    case XMM_SETSTATE: doc->state = SHORT1FROMMP(mp1); break;
    case XMM_QUERYIMAGE: return MRFROMP(doc->image);
    case XMM_SETPALETTE: SetPalette(hwnd, *doc, static_cast<const BYTE*>(PVOIDFROMMP(mp1))); return 0;
    case XMM_QUERYCOLORTYPE:
      // The caller's mp1 goes to the view unchanged; the colour type is the return value.
      WinSendMsg(DocumentView(hwnd), XMM_QUERYDISPLAYCOLORS, mp1, nullptr);
      return MRFROMLONG(ColorType(doc->image));
    case XMM_QUERYCOLOR: {
      LONG index = 0;
      WinSendMsg(DocumentView(hwnd), SHORT1FROMMP(mp2) ? XMM_QUERYBACKGROUND : XMM_QUERYFOREGROUND, MPFROMP(&index), mp1);
      // Cut to 16 bits, an index of -1 comes back as 65535. SetColor reads its index as a SHORT,
      // so the value can be sent back and is -1 again.
      return MRFROMLONG(USHORT(index));
    }
    case XMM_SETCOLOR: return SetColor(hwnd, *doc, mp1, mp2);
    case XMM_QUERYHPAL: return WinSendMsg(DocumentView(hwnd), XMM_QUERYDISPLAYHPAL, nullptr, nullptr);
    case XMM_QUERYRESOLUTION: QueryResolution(*doc, mp1, mp2); return 0;
    case XMM_PROF_CHANGED: SettingChanged(hwnd, *doc, static_cast<const char*>(PVOIDFROMMP(mp1))); break;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
