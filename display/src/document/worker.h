// The worker's failure messages: boxes of the main program's language module.
#pragma once

#include "orv/ids.h"
#include "pm/pm.h"

// Until the program's language module names them.
#ifndef IDS_OP_NOPRINTER
#define IDS_OP_NOPRINTER 9500
#define IDS_PRINT_NOTOPENED 9503
#define IDS_PRINT_FAILED 9504
#define IDS_PRINT_ABORTED 9505
#define IDS_OP_FAILED 9550
#endif

// The box an operation's status shows, 0 for none (success or a cancel).
USHORT OperationFailureMessage(int status);
