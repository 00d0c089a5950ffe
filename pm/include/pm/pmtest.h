// Test interface of the PM layer: a headless screen, injected input, a virtual clock and screen
// read-back. Input is injected in desktop coordinates (origin bottom left) and reaches windows
// through the same routing, hit testing, capture and message generation as real input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pm.h"

namespace pm::test {

// Chooses the screen (as PM_SCREEN would, e.g. "headless:800x600x8") and switches the layer clock
// to virtual time. Call before WinInitialize, or when no window exists; false on a bad spec.
bool Start(const char* screen = "headless:1024x768x24", bool virtualClock = true);

// Mouse, at desktop coordinates; button is 1, 2 or 3.
void MouseMove(LONG x, LONG y);
void MouseDown(int button);
void MouseUp(int button);
void Click(LONG x, LONG y, int button = 1);
void DoubleClick(LONG x, LONG y, int button = 1);

// Keyboard. A key carries a virtual key (VK_*, 0 for none), a character (0 for none) and a scan
// code; shift state comes from VK_SHIFT / VK_CTRL / VK_ALT being held down.
void KeyDown(USHORT vk, USHORT ch = 0, UCHAR scan = 0);
void KeyUp(USHORT vk, USHORT ch = 0, UCHAR scan = 0);
void PressKey(USHORT vk, USHORT ch = 0, UCHAR scan = 0);  // down and up
void TypeText(const char* text);                         // characters, one press each

// Runs the calling thread's queue until it, and every other thread's queue, has nothing left
// to do (no sent, posted, input, paint or due timer message). False if that took longer than
// realTimeoutMs of real time (another thread kept busy).
bool RunUntilIdle(uint32_t realTimeoutMs = 5000);
// Moves the virtual clock on, in steps of at most stepMs, running until idle after each step.
void AdvanceClock(uint32_t ms, uint32_t stepMs = 10);
void StepClock(uint32_t ms);  // moves the virtual clock without running anything
uint32_t Now();

// Screen read-back: 0x00RRGGBB at desktop coordinates (origin bottom left).
int ScreenWidth();
int ScreenHeight();
int ScreenBits();
uint32_t ReadPixel(LONG x, LONG y);
uint32_t ReadRawPixel(LONG x, LONG y);  // the stored value: XRGB, or the palette index on 8 bits
std::vector<uint32_t> ReadScreen();     // rows top to bottom, 0x00RRGGBB
bool WriteScreenshot(const std::string& path);  // binary PPM (P6)
// The desktop as a person sees it: the screen with the pointer over it at the pointer's place
// (its clear pels show the screen, its inverting ones the screen inverted), rows top to bottom.
std::vector<uint32_t> ReadShownScreen();
// The pointer the screen driver was last given, and whether it is shown (WinShowPointer).
HPOINTER ScreenPointer(bool* shown = nullptr);

// Files dropped from the desktop at desktop point (x, y), as the sdl driver delivers them
// (pm::drg::DropFiles); true when the window under the point took the drop.
bool DropFiles(LONG x, LONG y, const std::vector<std::string>& paths);

// Recorders.
std::vector<ULONG> Alarms();  // WA_* in order
void ClearAlarms();
}  // namespace pm::test
