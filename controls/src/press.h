// The press-and-release logic of the picture buttons of this library: a press takes the pointer
// capture and highlights; while captured the highlight follows whether the pointer is inside; a
// release inside is a click. A disabled button beeps and never clicks.
#ifndef KS_PRESS_H
#define KS_PRESS_H

#include "pm/pm.h"

namespace ks {

struct PressResult {
  bool changed = false;   // the highlight went on or off
  bool released = false;  // a release ended our capture
  int click = 0;          // 1 or 2: the mouse button of a click
};

// Feeds one mouse message; `highlighted` is the button's own state. Buttons other than 1 (and 2
// when `both`) are not ours.
PressResult TrackPress(HWND hwnd, ULONG msg, MPARAM mp1, bool disabled, bool both, bool& highlighted);

}  // namespace ks

#endif
