// Printer device contexts, for the device-context code: a DC whose driver is not the display's
// belongs to a queue of the print system.
#pragma once

#include "gpi/dc.h"
#include "pm/pmspl.h"

namespace pm::spl {

// Called by DevOpenDC (without the GPI lock) for an information or queued DC of a printer
// driver: fills the DC's capabilities from its queue (the DEVOPENSTRUC's logical address) and,
// for a queued DC, its job and, for "PM_Q_STD", its page. False with the error set when the
// queue is unknown or the data type is not one of the two.
bool OpenPrinterDC(gpi::DevContext& dc, LONG type, LONG count, PDEVOPENDATA data);
// Called by DevCloseDC before it takes the GPI lock: a document still open is aborted.
void ClosePrinterDC(HDC hdc);

}  // namespace pm::spl
