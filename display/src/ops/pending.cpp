// PENDING: the operations that read settings written by their dialogs. Until those land, each
// answers "not available" and ends as cancelled, so the worker shows nothing more and the
// document keeps its image.
#include "document/doc_util.h"
#include "ops/operations.h"

namespace {

int NotAvailable() {
  ShowNotAvailable(OperationDocument());
  return TOV_ERR_CANCELLED;
}

}  // namespace

int OpAdjustColors(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpPrint(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpResize(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpBlackWhite(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpColors256(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpClearSelection(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpRotateByDialog(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpMosaic(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpMedian(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpEdge(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpEmboss(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpSharpen(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpSmoothen(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpBlur(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpDiffuse(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
int OpNoise(TovProgress*, TovImage*, TovImage**) { return NotAvailable(); }
