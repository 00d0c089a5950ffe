// What the view's files share.
#pragma once

#include "orvdisp/view.h"
#include "pm/pmstate.h"

namespace orvview {

using State = pm::WindowState<ViewState, QWP_VIEWSTATE>;

// Zoom factors for a window of w x h over the image; a zero size leaves them as they are.
void SetZoom(ViewState& v, LONG w, LONG h);
bool ScreenManagesPalette(HDC hdc);
// Selects hpal (or none) into both presentation spaces.
void SelectPalette(HWND hwnd, ViewState& v, HPAL hpal);
// Runs a colour-adjust dialog (hue and saturation, else brightness and contrast); its result.
ULONG RunColourAdjust(HWND hwnd, ViewState& v, bool hue);
// Deselects the logical palette from both presentation spaces and deletes it.
void DropPalette(HWND hwnd, ViewState& v, PCSZ deleteCall);
void DropDisplayCopy(HWND hwnd, ViewState& v);
void DropBitmap(HWND hwnd, ViewState& v);
// Writes the stale rows of [first, last) of the display copy into the bitmap.
void WriteStaleRows(HWND hwnd, ViewState& v, LONG first, LONG last);
void Rebuild(HWND hwnd, ViewState& v);
void SetImage(HWND hwnd, ViewState& v, TovImage* image);
void Paint(HWND hwnd, ViewState& v);
// WM_CHAR with Ctrl and Shift: channels and masks through the clipboard.
// The view's own keys; false for a key it does not take.
bool Key(HWND hwnd, const ViewState& v, MPARAM mp1, MPARAM mp2);

}  // namespace orvview
