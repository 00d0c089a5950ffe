// The frame window's record and the pieces of its procedure that live in separate files.
#pragma once

#include <vector>

#include "frame_int.h"

namespace pm::frame {

struct FrameData {
  ULONG fcf = 0;  // creation flags
  HMODULE hmod = 0;
  USHORT idResources = 0;
  HACCEL accel = 0;
  bool ownsAccel = false;
  HPOINTER icon = 0;
  HPOINTER loadedIcon = 0;  // the FCF_ICON icon, the frame's own until it is destroyed
  LHANDLE hswitch = 0;
  bool active = false;         // title bar shows activation
  bool wasMaximized = false;   // minimised from the maximised state: restoring maximises again
  bool hasMinPos = false;      // QWS_XMINIMIZE/YMINIMIZE hold a place
  bool altDown = false;        // Alt went down ...
  uint32_t altKeys = 0;        // ... when this many keys had been pressed
  std::vector<HWND> hiddenWhileMin;  // controls hidden by minimising, shown again on restore
};

Records<FrameData>& Frames();

HWND Control(HWND frame, USHORT id);  // WinWindowFromID
HWND ClientOf(HWND frame);

// Formatting (frame_format.cpp).
void FormatFrame(HWND frame);
ULONG DefaultFormat(HWND frame, PSWP swp, ULONG capacity, PRECTL rc);
ULONG CountFrameControls(HWND frame);
BOOL CalcFrameRect(HWND frame, PRECTL rc, bool toClient);
void AdjustMinMax(HWND frame, FrameData& fd, PSWP swp);
void MinMaxDefault(HWND frame, FrameData& fd, const SWP* swp);
void QueryTrackInfo(HWND frame, ULONG flags, TRACKINFO* ti);
BOOL TrackFrame(HWND frame, ULONG flags);

}  // namespace pm::frame
