// The worker's failure messages (boxes of the main program's language module) and the pace of its
// progress bar.
#pragma once

#include "orv/ids.h"
#include "pm/pm.h"

// The box an operation's status shows, 0 for none (success or a cancel).
USHORT OperationFailureMessage(int status);

// The progress bar redraws its text and bar for every new percentage; more redraws than a person
// can follow cost a short operation a tenth of its time or more. A new percentage is shown when
// none has been yet, else once kProgressIntervalMs have passed since the last one shown (times
// of the layer's millisecond clock, which wraps).
constexpr ULONG kProgressIntervalMs = 40;
struct ShownProgress {
  bool any = false;
  USHORT percent = 0;
  ULONG at = 0;
};
bool ProgressDue(USHORT percent, const ShownProgress& shown, ULONG now);
