// The screen changing size under a running desktop (a resizable display window): the desktop
// window takes the new size and everything on it is repainted.
#pragma once

#include "pm/pmtypes.h"

namespace pm::win {

// The screen driver calls this after its framebuffer has the new size (lock NOT held).
void ResizeDesktop(LONG cx, LONG cy);

}  // namespace pm::win
