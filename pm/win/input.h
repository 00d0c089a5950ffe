// Mouse and keyboard input: raw events in desktop coordinates are routed when a queue asks for
// input, so a message is addressed by the window layout at the time it is taken, as on the
// platform's single system queue.
#pragma once

#include "window.h"

namespace pm::win {

struct MsgFilter {
  HWND hwnd;
  ULONG first, last;
  bool Matches(const QMSG& m) const;
  bool MatchesMsg(ULONG msg) const;
};

// Takes the next input message for q (lock held; may release it to hit-test).
bool TakeInput(Lock& lk, Queue* q, const MsgFilter& f, bool remove, QMSG* out);
bool InputPendingFor(Queue* q);  // lock held

// Injection, used by the test API and by drivers with real input (lock NOT held).
void InjectMouseMove(LONG x, LONG y);
void InjectMouseButton(int button, bool down);
void InjectKey(bool down, USHORT vk, USHORT ch, UCHAR scan);

// Pointer shapes (the resource loader adds loaded pointers through RegisterPointer).
struct PointerImage {
  LONG cx = 32, cy = 32;
  LONG xHotspot = 0, yHotspot = 0;  // from the bottom left
  ULONG systemId = 0;  // SPTR_ value for system pointers
  // cx*cy pixels 0xAARRGGBB, bottom row first: A 255 shows the colour; A 0 is clear, or inverts
  // the screen under it where the colour is not black (kInvertPel).
  std::vector<uint32_t> argb;
  // The bitmaps WinQueryPointerInfo hands out, made at the first query and kept with the pointer.
  HBITMAP hbmPointer = 0, hbmColor = 0;
};
inline constexpr uint32_t kInvertPel = 0x00FFFFFF;
inline bool InvertsPel(uint32_t argb) { return !(argb >> 24) && (argb & 0xFFFFFF); }
bool HasInvertingPels(const PointerImage& img);
// What a pointer with its hot spot at (hx, hy) does to pixel (x, y) of the desktop: leaves the
// screen's pel, shows its colour (*rgb, 0x00RRGGBB) or inverts the screen's pel.
enum class PointerPel { Screen, Colour, Invert };
PointerPel PointerPelAt(const PointerImage& img, LONG hx, LONG hy, LONG x, LONG y, uint32_t* rgb);
HPOINTER RegisterPointer(std::unique_ptr<PointerImage> image);
const PointerImage* FindPointer(HPOINTER hptr);  // lock NOT held; valid until destroyed
// The built-in shape of a system pointer or icon (SPTR_), with its hot spot.
void DrawSystemPointer(ULONG sptr, PointerImage& out);
// Records the info bitmaps of a pointer; false when the pointer is gone or already has them
// (the caller then deletes its own).
bool SetPointerBitmaps(HPOINTER hptr, HBITMAP hbmPointer, HBITMAP hbmColor);

}  // namespace pm::win
