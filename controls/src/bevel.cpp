/*
 * Draws one-pixel frames with WinFillRect, each ring inset by one from the last. The filled box
 * clears its inside first and then lets the bevel routine draw the edge, so both share one choice
 * of light and dark sides.
 */
#include "bevel.h"

#include <cstring>

namespace ks {

void DrawBevel(HPS hps, const RECTL& r, bool sunken, LONG width) {
  const LONG lit = sunken ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
  const LONG shade = sunken ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
  for (LONG i = 0; i < width; ++i) {
    const RECTL b{r.xLeft + i, r.yBottom + i, r.xRight - i, r.yTop - i};
    // Stops once the inset ring is empty, so a width too large for a small box is harmless.
    if (b.xRight <= b.xLeft || b.yTop <= b.yBottom) return;
    RECTL top{b.xLeft, b.yTop - 1, b.xRight, b.yTop};
    RECTL left{b.xLeft, b.yBottom, b.xLeft + 1, b.yTop};
    RECTL bottom{b.xLeft, b.yBottom, b.xRight, b.yBottom + 1};
    RECTL right{b.xRight - 1, b.yBottom, b.xRight, b.yTop};
    WinFillRect(hps, &top, lit);
    WinFillRect(hps, &left, lit);
    // Shade goes on last and so owns the bottom-left and top-right corners, where the strips
    // overlap.
    WinFillRect(hps, &bottom, shade);
    WinFillRect(hps, &right, shade);
  }
}

void Draw3DBox(HPS hps, const RECTL& r, bool sunken) {
  RECTL inside{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  if (inside.xRight > inside.xLeft && inside.yTop > inside.yBottom) WinFillRect(hps, &inside, SYSCLR_BUTTONMIDDLE);
  DrawBevel(hps, r, sunken);
}

void SetSmallFont(HWND hwnd) {
  static const char kFont[] = "8.Helv";
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof kFont, const_cast<char*>(kFont));
}

}  // namespace ks
