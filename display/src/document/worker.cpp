// The operation worker: one thread per running operation, with its own queue and a progress bar
// in the document window; the result goes back to the document by a sent message.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "document/doc_util.h"
#include "document/worker.h"
#include "ks/process.h"
#include "ops/operations.h"
#include "orv/messages.h"

namespace {

constexpr ULONG kWorkerStack = 16384;

bool BarExists(HWND bar) { return bar && WinIsWindow(0, bar); }

HWND CreateBar(HAB hab, HWND document, USHORT textId) {
  char caption[128];
  std::snprintf(caption, sizeof caption, "MSG_%d", int(textId));
  WinLoadString(hab, g_displayNls, textId, sizeof caption, caption);  // keeps "MSG_%d" when missing
  return CreateProgressBar(document, ORV_PROGRESS_ID, caption);
}

// Kind 1 works on a copy, which becomes the result; kinds 0 and 2 read the source.
int Run(const OperationEntry& row, TovProgress& progress, TovImage* source, TovImagePtr& result) {
  if (!row.operationFn) return TOV_OK;
  TovImage* raw = nullptr;
  int status = TOV_OK;
  if (row.kind == OPKIND_INPLACE) {
    status = TovCopyImage(source, &raw);
    if (status != TOV_OK) return status;
    result.reset(raw);
    status = row.operationFn(&progress, result.get(), nullptr);
  } else {
    status = row.operationFn(&progress, source, &raw);
    result.reset(raw);
  }
  if (status != TOV_OK || row.kind == OPKIND_NONE) result.reset();
  return status;
}

void CarryAttributes(const TovImage* source, TovImage* result) {
  for (const int code : {TOV_ATTR_FORMAT, TOV_ATTR_COMPRESSION}) {
    int32_t value = 0;
    if (TovQueryAttr(source, code, &value) == TOV_OK) TovSetAttr(result, code, value);
  }
}

}  // namespace

USHORT OperationFailureMessage(int status) {
  switch (status) {
    case TOV_OK:
    case TOV_ERR_CANCELLED: return 0;
    case TOV_ERR_NOPRINTER: return IDS_NO_PRINTER;
    case IDS_PRINT_NOTOPENED:
    case IDS_PRINT_FAILED:
    case IDS_PRINT_ERROR: return USHORT(status);
    default: return IDS_OP_FAILED;
  }
}

bool ProgressDue(USHORT percent, const ShownProgress& shown, ULONG now) {
  return !shown.any || (percent != shown.percent && now - shown.at >= kProgressIntervalMs);
}

int OperationProgressCallback(TovProgress* progress) {
  const uint64_t percent =
      progress->total == 0 ? 100 : std::min<uint64_t>(uint64_t{progress->done} * 100 / progress->total, 100);
  QMSG m;
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
  const HWND bar = static_cast<HWND>(progress->window);
  // One worker thread per operation, so what its bar was last given is the thread's.
  thread_local ShownProgress shown;
  thread_local HWND shownBar = 0;
  if (shownBar != bar) shown = {}, shownBar = bar;
  if (BarExists(bar) && (!shown.any || USHORT(percent) != shown.percent)) {
    if (const ULONG now = WinGetCurrentTime(0); ProgressDue(USHORT(percent), shown, now)) {
      WinSendMsg(bar, XMM_PROCESS_SETPERCENT, MPFROMSHORT(USHORT(percent)), nullptr);
      shown = {true, USHORT(percent), now};
    }
  }
  const auto* cancel = static_cast<const std::atomic<ULONG>*>(progress->userData);
  return cancel ? static_cast<int>(cancel->load()) : 0;
}

void OperationWorkerThread(void* documentState) {
  DocumentState& doc = *static_cast<DocumentState*>(documentState);
  const OperationEntry& row = *doc.operation.load();
  const HWND document = doc.client;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  SetOperationDocument(document);

  const HWND bar = CreateBar(hab, document, row.progressText);
  TovProgress progress{OperationProgressCallback, static_cast<uintptr_t>(bar), doc.cancelRef, 0, 0};
  TovImagePtr result;
  const int status = Run(row, progress, doc.source, result);
  if (result) CarryAttributes(doc.source, result.get());
  if (BarExists(bar)) WinDestroyWindow(bar);
  doc.cancelRef->store(0);

  if (const USHORT id = OperationFailureMessage(status))
    WinSendMsg(DocumentMainClient(document), XMM_MESSAGEBOX, MPFROM2SHORT(id, 0), nullptr);
  // The document deletes a result that reaches it while it is being destroyed.
  if (result && WinIsWindow(0, document))
    WinSendMsg(document, XMM_TAKEIMAGE, MPFROMP(result.release()), MPFROMSHORT(row.undoText));

  SetOperationDocument(NULLHANDLE);
  doc.operation.store(nullptr);  // the last access: the document may free its record now
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

bool StartOperation(HWND hwnd, DocumentState& doc, const OperationEntry& row) {
  doc.client = hwnd;
  doc.source = doc.image;
  doc.cancelRef = &doc.cancel;
  // Cleared before the thread exists, so a cancel given right after the start is not lost.
  doc.cancel.store(0);
  doc.operation.store(&row);
  if (_beginthread(OperationWorkerThread, nullptr, kWorkerStack, &doc) != -1) return true;
  doc.operation.store(nullptr);
  WinSendMsg(DocumentMainClient(hwnd), XMM_MESSAGEBOX, MPFROM2SHORT(IDS_OP_FAILED, 0), nullptr);
  return false;
}
