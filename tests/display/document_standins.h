// Until the document's command dispatch and tables join the library: weak stand-ins with just
// what the document window itself relies on (zoom, fit, undo, the tool rows' kinds). A real
// definition in the library takes their place.
#pragma once

#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"

// DocumentCommand reads this table twice: once to recognise a zoom command and once to move the
// check mark, so each row serves both. The percentages refer to the size of the image itself.
__attribute__((weak)) extern const std::array<ZoomEntry, 7> g_zoomTable = {
    {{IDM_ZOOM_25, 25}, {IDM_ZOOM_50, 50}, {IDM_ZOOM_100, 100}, {IDM_ZOOM_200, 200},
     {IDM_ZOOM_400, 400}, {IDM_ZOOM_800, 800}, {IDM_ZOOM_1600, 1600}}};

__attribute__((weak)) extern const std::array<ToolEntry, 20> g_toolTable = {{
    {IDM_TOOL_BRUSH, 1, 0, 0, nullptr},      {IDM_TOOL_PEN, 2, 1, 0, nullptr},
    {IDM_TOOL_LINE, 3, 1, 0, nullptr},       {IDM_TOOL_AIRBRUSH, 4, 0, 0, nullptr},
    {IDM_TOOL_UNDO, 5, 1, 0, nullptr},       {IDM_TOOL_ERASER, 6, 1, 0, nullptr},
    {IDM_TOOL_SMUDGE, 7, 0, 0, nullptr},     {IDM_TOOL_BRIGHTEN, 8, 0, 0, nullptr},
    {IDM_TOOL_CONTRAST, 9, 0, 0, nullptr},   {IDM_TOOL_COLORSWAP, 10, 1, 0, nullptr},
    {IDM_TOOL_CLONE, 11, 0, 0, nullptr},     {IDM_TOOL_ZOOM, 12, 1, 0, nullptr},
    {IDM_TOOL_HAND, 13, 1, 0, nullptr},      {IDM_TOOL_PICKER, 14, 1, 0, nullptr},
    {IDM_TOOL_RECTANGLE, 15, 1, 0, nullptr}, {IDM_TOOL_LASSO, 18, 1, 0, nullptr},
    {IDM_TOOL_FILL, 19, 1, 0, nullptr},      {IDM_TOOL_SHARPEN, 20, 0, 0, nullptr},
    {IDM_TOOL_TEXT, 21, 1, 0, nullptr},      {IDM_TOOL_MEASURE, 16, 1, 0, nullptr},
}};

// Gives a pointer into the table itself, so the caller must not free it. A command without a row,
// such as IDM_INVERT, gives nullptr.
__attribute__((weak)) const ToolEntry* FindTool(USHORT command) {
  for (const ToolEntry& row : g_toolTable)
    if (row.command == command) return &row;
  return nullptr;
}
__attribute__((weak)) HPOINTER ToolPointer(const ToolEntry&) { return NULLHANDLE; }

__attribute__((weak)) MRESULT DocumentCommand(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const USHORT command = SHORT1FROMMP(mp1);
  const HWND menu = DocumentMenu(hwnd);
  for (const ZoomEntry& z : g_zoomTable) {
    if (z.command != command) continue;
    // A zero low word in mp2 runs a checked zoom again, which resizes the view after the image has
    // changed.
    if (WinIsMenuItemChecked(menu, command) && SHORT1FROMMP(mp2)) return nullptr;
    // The product is formed in 64 bits before dividing: 2500 pixels at 1600 % give 4000000 / 100 =
    // 40000. The division truncates, so 10 pixels at 25 % become 2.
    const LONG cx = LONG(int64_t(doc.image->width) * z.percent / 100);
    const LONG cy = LONG(int64_t(doc.image->height) * z.percent / 100);
    WinSetWindowPos(WinWindowFromID(hwnd, ORV_VIEW_ID), NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
    WinInvalidateRect(hwnd, nullptr, TRUE);
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // Resizing the view raises no WM_SIZE for its parent, so one is sent with the client's
    // unchanged size as both old and new.
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(r.xRight, r.yTop), MPFROM2SHORT(r.xRight, r.yTop));
    for (const ZoomEntry& other : g_zoomTable) WinCheckMenuItem(menu, other.command, other.command == command);
    return nullptr;
  }
  if (command == IDM_FITFRAME) FitFrameToImage(hwnd);
  if (command == IDM_UNDO && doc.undoImage)
    WinSendMsg(hwnd, XMM_TAKEIMAGE, MPFROMLONG(-1), MPFROMSHORT(IDS_UNDO_UNDO));
  // Fit and undo fall through to here as well; only a zoom command returns early.
  return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
}
