// The worker's failure messages (boxes of the main program's language module) and the pace of its
// progress bar.
#pragma once

#include "ks/process.h"  // the pace of the bar: ProgressDue
#include "orv/ids.h"
#include "pm/pm.h"

// The box an operation's status shows, 0 for none (success or a cancel).
USHORT OperationFailureMessage(int status);

