// The 3D box every control of this library draws: the inside filled with the button face, a raised
// box lit at top and left and shaded at bottom and right, a sunken one the other way round.
#ifndef KS_BEVEL_H
#define KS_BEVEL_H

#include "pm/pm.h"

namespace ks {

// r is exclusive at its top and right, as WinFillRect takes it.
void Draw3DBox(HPS hps, const RECTL& r, bool sunken);
// Bevel lines only, `width` pixels deep, leaving the inside alone.
void DrawBevel(HPS hps, const RECTL& r, bool sunken, LONG width = 1);
// The font every bar of this library shows its texts in.
void SetSmallFont(HWND hwnd);

}  // namespace ks

#endif
