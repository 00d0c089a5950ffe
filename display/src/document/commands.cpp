// WM_COMMAND of a document window: the refusals, then the operation, tool and zoom tables, then
// the single commands.
#include <algorithm>

#include "clipboard/clipboard.h"
#include "document/commands.h"
#include "document/doc_util.h"
#include "orv/messages.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"

namespace {

constexpr USHORT kFloatingPaste = 17;  // the view's tool while a pasted image floats

MRESULT Refuse(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
}

// Two separate tests. A floating paste blocks everything but apply and cancel, whether or not an
// operation runs. During an operation only the listed commands pass; cancel has no exemption there
// and depends on its place in g_commandsWhileRunning.
bool Refused(HWND hwnd, const DocumentState& doc, USHORT command) {
  const bool applyOrCancel = command == IDM_DOC_APPLY || command == IDM_DOC_CANCEL;
  if (!applyOrCancel && SHORT1FROMMR(WinSendMsg(DocumentView(hwnd), XMM_QUERYTOOL, nullptr, nullptr)) == kFloatingPaste)
    return true;
  if (!doc.operation.load()) return false;
  // Applying a pending paste or text would write the image the worker is reading.
  if (command == IDM_DOC_APPLY) return true;
  return std::find(g_commandsWhileRunning.begin(), g_commandsWhileRunning.end(), command) ==
         g_commandsWhileRunning.end();
}

// The modal step before an operation: 1 goes on, anything else stops.
ULONG RunDialog(HWND hwnd, const OperationEntry& row) {
  // These two dialogs are run by the view and reached by message, so their rows need no
  // dialogProc.
  const bool viewDialog = row.command == IDM_BRIGHTNESS || row.command == IDM_HUE;
  if (!viewDialog && !row.dialogProc) return 1;
  ShowStatusMessage(hwnd, IDS_DIALOG);
  SetSystemPointer(SPTR_WAIT);
  ULONG result = 0;
  if (viewDialog) {
    result = LONGFROMMR(WinSendMsg(DocumentView(hwnd), row.command == IDM_BRIGHTNESS ? XMM_BRIGHTNESSDIALOG : XMM_HUEDIALOG,
                                   nullptr, nullptr));
  } else {
    // The dialog gets the address of a local variable, which holds good only because WinDlgBox
    // returns after the dialog has ended.
    HWND self = hwnd;
    result = WinDlgBox(HWND_DESKTOP, hwnd, row.dialogProc, g_displayNls, row.dialogId, &self);
  }
  ShowStatusMessage(hwnd, IDS_READY);
  return result;
}

void Undo(HWND hwnd, const DocumentState& doc) {
  // -1 in place of an image pointer marks an undo request. WithoutRecord tests for the same value,
  // so that it is not deleted as if it were an image.
  if (doc.undoImage) WinSendMsg(hwnd, XMM_TAKEIMAGE, MPFROMP(reinterpret_cast<void*>(intptr_t{-1})), MPFROMSHORT(IDS_UNDO_UNDO));
}

void Cancel(HWND hwnd, DocumentState& doc) {
  // The flag is for the worker, the message for the view's tool; both go out whichever of the two
  // is active.
  doc.cancel.store(1);
  WinSendMsg(DocumentView(hwnd), XMM_TOOLCANCEL, nullptr, nullptr);
}

void ShowHelp(HWND hwnd) {
  if (HWND help = WinQueryHelpInstance(hwnd)) WinSendMsg(help, HM_DISPLAY_HELP, nullptr, nullptr);
}

// The commands that are not rows of a table; false for a command that goes to default processing.
bool SingleCommand(HWND hwnd, DocumentState& doc, USHORT command, MPARAM mp1, MPARAM mp2) {
  const HWND main = DocumentMainClient(hwnd);
  switch (command) {
    case IDM_DOC_APPLY: WinSendMsg(DocumentView(hwnd), XMM_TOOLOK, nullptr, nullptr); return true;
    case IDM_DOC_CANCEL: Cancel(hwnd, doc); return true;
    case IDM_SAVE:
    case IDM_SAVEAS: WinSendMsg(main, WM_COMMAND, mp1, mp2); return true;
    // Unlike the cases above, those that break have done their work and still go on to default
    // processing, as the function then returns false.
    case IDM_DOC_SETTINGS: WinSendMsg(main, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), mp2); break;
    case IDM_CUT: CutSelection(hwnd, doc.image); break;
    case IDM_COPY: CopySelection(hwnd, doc.image); break;
    case IDM_PASTE: PasteFromClipboard(hwnd, doc.image); break;
    case IDM_SELECTIONNEW: SelectionToNewImage(hwnd, doc.image); break;
    case IDM_UNDO: Undo(hwnd, doc); break;
    case IDM_FITFRAME: FitFrameToImage(hwnd); break;
    case IDM_HELP_GENERAL: ShowHelp(hwnd); break;
    // The tool's command comes in the low word of mp2 here; the next case takes it from the
    // checked menu item, which gives 0 when no tool is selected.
    case IDM_TOOLOPTIONS: RunToolOptions(hwnd, SHORT1FROMMP(mp2)); break;
    case IDM_DOC_TOOLOPTIONS: RunToolOptions(hwnd, CheckedTool(DocumentMenu(hwnd))); break;
    default: break;
  }
  return false;
}

void RunOperation(HWND hwnd, DocumentState& doc, const OperationEntry& row) {
  if (!row.dialogProc && !row.operationFn && row.command != IDM_BRIGHTNESS && row.command != IDM_HUE) {
    ShowNotAvailable(hwnd);  // a row with nothing to run
    return;
  }
  if (RunDialog(hwnd, row) != 1) return;
  // A row without an operationFn ends with its dialog. The image is tested only here, so the
  // dialog also runs for a document that has none.
  if (row.operationFn && doc.image) StartOperation(hwnd, doc, row);
}

}  // namespace

MRESULT DocumentCommand(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const USHORT command = SHORT1FROMMP(mp1);
  // Comes ahead of the tables, so that no operation, tool or zoom row gets past the refusal.
  if (Refused(hwnd, doc, command)) return Refuse(hwnd, mp1, mp2);
  if (const OperationEntry* row = FindOperation(command)) {
    RunOperation(hwnd, doc, *row);
    return nullptr;
  }
  if (const ToolEntry* row = FindTool(command)) {
    SelectTool(hwnd, doc, *row);
    return nullptr;
  }
  if (const ZoomEntry* row = FindZoom(command)) {
    // The low word of mp2 is the command source, and CMDSRC_OTHER is 0: a zoom sent with it does
    // not count as the user's.
    Zoom(hwnd, doc, *row, SHORT1FROMMP(mp2) != 0);
    return nullptr;
  }
  if (SingleCommand(hwnd, doc, command, mp1, mp2)) return nullptr;
  return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
}
