// New images, the clipboard's image as a new image, screen capture, and the conversion between
// images and memory bitmaps the capture uses. Everything here runs on the main thread.
#pragma once

#include "pm/pm.h"
#include "tov/image.h"

// Commands 110, 610 and 620 of the main client; CmdPaste gives 1 when an image was pasted.
ULONG CmdNewImage(HWND mainClient);
ULONG CmdPaste(HWND mainClient);
ULONG CmdCapture(HWND mainClient);

// The image command 110 makes for a size, image type (0-5, anything else black and white) and
// resolution in pels per metre: filled white, or null when it cannot be made.
TovImage* MakeNewImage(LONG width, LONG height, LONG type, LONG xRes, LONG yRes);
inline constexpr LONG kNewImageMaxSide = 3000;

// The clipboard's image: the flat image form first (with the mask beside it, each at the
// resolution its block holds), else the standard bitmap. 1 with *image set when one was made,
// else 0. mask may be null.
ULONG PasteImageFromClipboard(HAB hab, TovImage** image, TovImage** mask);

// The "Capture" setting, normalised: mode 1-4, delay 0-30.
struct CaptureSettings {
  LONG delayed = 0, pointer = 0, hide = 0, mode = 1, delay = 0;
};
CaptureSettings ReadCaptureSettings();
inline constexpr ULONG kCaptureTimer = 20;
inline constexpr LONG kCaptureMaxDelay = 30;

// The main client's part in a capture: a tick of timer 20, a click while it holds the pointer
// capture (button 1 takes the window under the pointer, button 2 cancels).
void CaptureTick(HWND mainClient);
void CaptureClick(HWND mainClient, MPARAM mp1, int button);

// Captures window (the desktop in mode 1) as the settings say and hands the image to the main
// client: 0, TOV_ERR_INVALID without a window, TOV_ERR_NOMEMORY without a memory bitmap.
int CaptureNow(HWND mainClient, HWND window);
// The window's rectangle on the screen (clipped to it) as an image, with the pointer drawn in.
int GrabWindowImage(TovImage** image, HWND window, BOOL withPointer);

// A memory device's presentation space with its bitmap, made and released together.
struct BitmapContext {
  HPS hps = NULLHANDLE;
  HBITMAP hbm = NULLHANDLE;
  HDC hdc = NULLHANDLE;
};
// A memory device context and a presentation space in pixels of the given size (no bitmap yet);
// false when either cannot be made (nothing is left open).
bool OpenBitmapContext(BitmapContext* ctx, HDC compatible, LONG cx, LONG cy);
// Foreground white and background black, with which a 1-bit bitmap reads as a grey ramp.
void SetMonoColors(HPS hps);
int BitmapToImage(TovImage** image, const BitmapContext* ctx);
int ImageToBitmap(const TovImage* image, BitmapContext* ctx, HDC compatible);
void SetBitmapFromImage(const TovImage* image, BitmapContext* ctx);
void FreeBitmapContext(BitmapContext* ctx);
