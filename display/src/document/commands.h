// The table commands of a document window: tools, zoom and operations.
#pragma once

#include "orvdisp/document.h"

// Selects the row's tool, or removes it when it is the installed one.
void SelectTool(HWND hwnd, DocumentState& doc, const ToolEntry& row);
// Runs the options dialog of the tool with that command (none for a row without one).
void RunToolOptions(HWND hwnd, USHORT toolCommand);
// The command of the checked tool item, 0 when no tool is selected.
USHORT CheckedTool(HWND menu);

// Sizes the view for the row; a user's repeat of the checked step changes nothing.
void Zoom(HWND hwnd, const DocumentState& doc, const ZoomEntry& row, bool byUser);
// Checks the zoom item of that step and unchecks the other six.
void CheckZoomItem(HWND menu, USHORT command);
// The view's side for an image side at a zoom percentage, at least 1.
LONG ZoomedSide(LONG side, ULONG percent);
