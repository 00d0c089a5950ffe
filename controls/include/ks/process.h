// KsProcess: the one-line progress bar with a stop button that a worker thread lays over the
// bottom edge of a window while it works. The stop button sends WM_COMMAND 2 to the bar's owner.
// While a bar exists its parent is subclassed so that the bar follows the parent's width.
#ifndef KS_PROCESS_H
#define KS_PROCESS_H

#include "pm/pm.h"

#define KS_PROCESS_CLASS "KsProcess"
// Window words: percent shown (USHORT), then the time of its last change (ULONG at offset 2).
#define KS_PROCESS_WORDS 10
#define QWS_PROCESS_PERCENT 0
#define QWL_PROCESS_TIME 2
// The stop button's window id, and the command it sends.
#define KS_PROCESS_STOP 2
// Parents that can be followed at once, one slot per bar.
#define KS_PROCESS_SLOTS 50

// mp1 low word: percent (above 100 counts as 100); result 0.
#define XMM_PROCESS_SETPERCENT 0x1000

// A bar redraws its text and bar for every new percentage; more redraws than a person can follow
// cost short work a tenth of its time or more. A worker shows a new percentage when none has been
// shown yet, else once kProgressIntervalMs have passed since the last one shown (times of the
// layer's millisecond clock, which wraps).
constexpr ULONG kProgressIntervalMs = 40;
struct ShownProgress {
  bool any = false;
  USHORT percent = 0;
  ULONG at = 0;
};
inline bool ProgressDue(USHORT percent, const ShownProgress& shown, ULONG now) {
  return !shown.any || (percent != shown.percent && now - shown.at >= kProgressIntervalMs);
}

BOOL RegisterProgressBarClass(HAB hab);
// A visible bar at (0, 0) of the parent, as wide as it and one menu bar high, owned by the
// parent; 0 when it cannot be created. With every slot taken the bar exists but does not follow.
HWND CreateProgressBar(HWND parent, ULONG id, PCSZ caption);
MRESULT EXPENTRY ProgressBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ProgressParentSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Slots in use (for tests and diagnostics).
ULONG ProgressSlotsInUse();

#endif
