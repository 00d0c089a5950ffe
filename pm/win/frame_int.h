// Internals shared by the frame, its controls (title bar, scroll bar, menus), the accelerator
// tables and tracking: per-window records, the drawing helpers of the 2.x look, and the hooks the
// pieces call in one another. Nothing here holds the system lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pm/pm.h"
#include "win/records.h"

namespace pm::frame {

using pm::Records;

// ---- Window procedures of the classes (registered by the first WinInitialize) --------------------
MRESULT EXPENTRY FrameWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY MenuWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY TitleBarWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ScrollBarWndProc(HWND, ULONG, MPARAM, MPARAM);

// ---- Drawing (the 2.x look: grey, three-dimensional, system colours) -----------------------------
void FillBox(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color);  // [x0,x1) x [y0,y1)
// A bevel of `width` pixels just inside r: light top and left, dark bottom and right when raised.
void Bevel(HPS hps, const RECTL& r, LONG width, bool raised, LONG light = SYSCLR_BUTTONLIGHT,
           LONG dark = SYSCLR_BUTTONDARK);
void Outline(HPS hps, const RECTL& r, LONG color);
void InvertBox(HPS hps, const RECTL& r);
LONG TextHeight(HPS hps);
LONG TextWidth(HPS hps, const std::string& text);
// Draws text (without its mnemonic tildes) left-aligned at x, vertically centred in [yBottom, yTop);
// the character after a "~" is underlined.
void DrawTextLine(HPS hps, const std::string& text, LONG x, LONG yBottom, LONG yTop, LONG color);
std::string StripMnemonic(const std::string& text);
char MnemonicOf(const std::string& text);  // lower-cased, 0 for none
// Small glyphs of the frame controls.
void DrawArrow(HPS hps, const RECTL& r, int direction, LONG color);  // 0 up, 1 down, 2 left, 3 right
void DrawCheckMark(HPS hps, const RECTL& r, LONG color);

// ---- Menus, as the frame and the accelerator code use them --------------------------------------
bool IsMenuWindow(HWND hwnd);
// True when the menu (with its submenus) holds the item; *disabled tells its attribute.
bool MenuHasItem(HWND menu, USHORT id, bool* disabled);
// The frame's standard menus.
HWND CreateSystemMenu(HWND frame, ULONG fcf);
HWND CreateMinMaxMenu(HWND frame, ULONG fcf);
void UpdateSystemMenu(HWND frame, HWND sysmenu);  // item states by the frame's state and style
void SetMinMaxState(HWND minmax, bool minimized, bool maximized);
// Keyboard menu mode on a frame's menu bar or system menu; mnemonic 0 only enters the mode.
bool StartKeyboardMenu(HWND menu, char mnemonic);
bool InMenuMode();
HWND MenuModeRoot();  // the menu bar, system menu or popup the mode runs on
void EndMenuMode();
// Menu-bar height for a frame of width cx (the bar wraps its items into rows).
LONG MenuBarHeight(HWND menu, LONG cx);

// ---- Frames -------------------------------------------------------------------------------------
bool IsFrameWindow(HWND hwnd);
LONG FrameBorder(HWND frame, bool vertical);  // thickness of the frame's border
// Tracks rclTrack of *pti in the coordinates of hwndCoords, with the pointer captured by
// hwndCapture; TRUE when the user accepted the rectangle.
BOOL TrackRect(HWND hwndCoords, HWND hwndCapture, TRACKINFO* pti, bool keyboard);
// Where the button went down that starts the next mouse tracking (desktop coordinates); the
// pointer may have moved on by the time the tracking reads its messages.
void SetTrackOrigin(HWND hwnd, MPARAM mpPoint);

// ---- Accelerators -------------------------------------------------------------------------------
// The translation the message retrieval runs on every WM_CHAR it hands out.
BOOL TranslateForQueue(PQMSG pqmsg);
uint32_t KeyDownCount();  // key presses handed out so far, for telling a lone Alt

}  // namespace pm::frame
