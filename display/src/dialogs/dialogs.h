// The dialogs the operation table runs before an operation. Each is run with WinDlgBox from the
// language module, owned by the document window, with the address of the document window's
// handle as its creation parameter; it reads its settings key when it opens and writes it on OK
// (result 1), which the operation then reads. Cancel writes nothing.
#pragma once

#include <cstdint>

#include "pm/pm.h"

MRESULT EXPENTRY RotateDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ImageInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY Convert256DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FilterDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ResizeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ImageResolutionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The resize dialog's arithmetic for one axis of `pixels` at `resolution` pels per metre: from
// whichever of percent, pixels, hundredths of a centimetre or of an inch was typed (the others
// -1), all four, in 64 bits. A resolution of 0 gives physical lengths of 0 and, from a length,
// 0 pixels.
struct ResizeAxis {
  int64_t percent = -1, pixels = -1, cm = -1, in = -1;
};
ResizeAxis ComputeResizeAxis(ResizeAxis typed, int64_t pixels, int64_t resolution);
// Hundredths of a centimetre for pixels at a resolution (0 when the resolution is 0 or less).
int64_t PixelsToHundredthsCm(int64_t pixels, int64_t resolution);
