// Presentation spaces. A PS draws into a surface through a clip region in device coordinates; a
// window PS follows its window's visible region (recomputed whenever the window layout changed)
// and, between WinBeginPaint and WinEndPaint, is narrowed to the update region. The graphics
// engine adds DC kinds (memory, printer) and attributes here.
#pragma once

#include <memory>
#include <mutex>

#include "colors.h"
#include "region.h"
#include "surface.h"

namespace pm::gpi {

struct TextState;  // fonts and character attributes (font.h)
struct GpiState;   // device context, bitmap, palette, drawing attributes, clipping (gstate.h)

struct PresSpace {
  HPS hps = 0;
  HWND hwnd = 0;        // the window drawn on; 0 for none
  bool screen = false;  // the whole screen, over every window
  bool cached = false;  // from WinGetPS / WinBeginPaint: released, not destroyed, by the caller
  Surface* surface = nullptr;
  Region clip;          // device coordinates
  POINTL origin{0, 0};  // device position of the PS's (0,0)
  uint64_t gen = 0;
  bool painting = false;
  Region paint;         // device coordinates, while painting
  bool paintOwnsPS = false;  // WinBeginPaint made this PS, so WinEndPaint releases it
  ColorTable colors;
  LONG color = CLR_DEFAULT, backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT, backMix = BM_DEFAULT;
  POINTL pos{0, 0};
  std::shared_ptr<TextState> text;  // made on first use by the font engine
  std::shared_ptr<GpiState> gs;     // made on first use by the graphics engine (GS() in gstate.h)
};

std::mutex& GpiLock();  // guards presentation spaces and regions; taken before the window lock

HPS CreateWindowPS(HWND hwnd, bool screen);
bool ReleaseWindowPS(HPS hps);  // false if hps is not a cached window PS
// Enters painting: the PS now draws on hwnd, only inside devUpdate (device coordinates).
bool BeginPaintPS(HPS hps, HWND hwnd, const Region& devUpdate, bool ownsPS);
// Leaves painting; true in *release when the PS was made by WinBeginPaint.
bool EndPaintPS(HPS hps, bool* release);

// Lock held: presentation spaces made by GpiCreatePS (not cached), and the lookup without refresh.
HPS AddPS(std::unique_ptr<PresSpace> ps);
std::unique_ptr<PresSpace> RemovePS(HPS hps);
PresSpace* FindPS(HPS hps);

// Lock held: the PS for hps with its clip brought up to date, or nullptr (error set). A PS that
// draws on the screen waits here while another thread holds the visible regions locked.
PresSpace* UsePS(HPS hps);
// WinLockVisRegions: the calling thread holds the screen still (nested locks count); a second
// thread's lock waits for the first to end. Unlocking a lock the thread does not hold fails.
bool LockVisRegions(bool lock);
// Lock held: the clip drawing must honour now.
const Region& EffectiveClip(PresSpace* ps, Region& scratch);

// Region objects, for the window manager (lock NOT held).
bool CopyRegion(HRGN hrgn, Region* out);
bool StoreRegion(HRGN hrgn, const Region& r);
// Lock held: the region object of hrgn, or nullptr (error set).
Region* FindRegion(HRGN hrgn);

}  // namespace pm::gpi
