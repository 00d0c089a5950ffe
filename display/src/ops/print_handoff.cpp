#include <algorithm>

#include "document/doc_util.h"
#include "ks/cprof.h"
#include "op_support.h"
#include "operations_more.h"
#include "orvdisp/document.h"

int ReadPrintRequest(const TovProgress* progress, PrintRequest* request) {
  *request = PrintRequest{};
  LONG v[3];  // size mode, placement flags, copies
  ReadProfileValues("DlgPrint", v);
  request->sizeMode = std::min<LONG>(v[0], 2);
  request->placement = v[1];
  request->copies = v[2] < 1 || v[2] > 999 ? 1 : v[2];
  if (g_settingsService)
    request->queue = static_cast<PPRQINFO3>(
        PVOIDFROMMR(WinSendMsg(g_settingsService, XMM_PROF_QUERYQUEUE, MPFROMLONG(0xFFFF), nullptr)));
  const int rc = ReadHalftoneOptions("DlgPrintOptions", &request->method, &request->kind, &request->threshold,
                                     &request->loss, &request->random, &request->noColour);
  if (const HWND document = OperationDocument()) {
    WinQueryWindowText(WinQueryWindow(document, QW_PARENT), sizeof request->title, request->title);
    // The worker's anchor block: its bar's, or the document's when it has no bar.
    const HWND bar = progress ? HWND(progress->window) : NULLHANDLE;
    request->hab = WinQueryAnchorBlock(bar ? bar : document);
  }
  // A negative size mode has no placement.
  return v[0] < 0 ? TOV_ERR_INVALID : rc;
}

// The print job itself comes with the printing code; until then a request ends as one without a
// printer does.
int OpPrint(TovProgress* progress, TovImage*, TovImage**) {
  PrintRequest request;
  if (ReadPrintRequest(progress, &request) != 0) return orvops::Refuse(progress);
  TovEndProgress(progress);
  return TOV_ERR_NOPRINTER;
}
