// What the document window's files share.
#pragma once

#include <string>

#include "document/doc_util.h"
#include "orvdisp/document.h"
#include "pm/pmstate.h"
#include "text_format.h"

namespace orvdoc {

using State = pm::WindowState<DocumentState, QWP_DOCSTATE>;

HWND Frame(HWND hwnd);

// A string of the display module's language module; "" when it has none.
std::string LoadText(ULONG id, LONG max);

// Deletes an image the document owns; one that the running operation still reads is deleted
// only after the operation has been cancelled and has ended.
void ReleaseImage(HWND hwnd, DocumentState& doc, TovImage* image);
// Cancels the running operation and waits for its worker, handling what the worker sends
// meanwhile; the record must stay alive until this returns.
void WaitForWorker(DocumentState& doc);

// XMM_TAKEIMAGE and XMM_TAKEUNDO.
void TakeImage(HWND hwnd, DocumentState& doc, TovImage* image, USHORT textId);
void TakeUndo(HWND hwnd, DocumentState& doc);
// The menu, the frame icon and the tools for the kind of the current image.
void EnableByImage(HWND hwnd, const DocumentState& doc);

// Scrolling: the scroll bar commands, XMM_SCROLL and WM_SIZE.
void ScrollBy(HWND hwnd, bool vertical, USHORT command, USHORT value);
void ScrollDelta(HWND hwnd, LONG dx, LONG dy);
void Resized(HWND hwnd);
MRESULT Key(HWND hwnd, MPARAM mp1, MPARAM mp2);

void Paint(HWND hwnd, const DocumentState& doc);
void SettingChanged(HWND hwnd, DocumentState& doc, const char* key);
MRESULT Close(HWND hwnd, DocumentState& doc);
void HelpError(HWND hwnd, ULONG code);
// The name of a help manager error code; "unknown" for codes without one.
const char* HelpErrorName(ULONG code);

// The colour and palette messages of the main program.
void SetPalette(HWND hwnd, DocumentState& doc, const BYTE* entries);
MRESULT SetColor(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2);
ULONG ColorType(const TovImage* image);

// The status texts of the colour picker and the measure tool.
std::string FormatPixelText(const TovImage* image, TovColor color, LONG index);
std::string FormatMeasureText(const TovImage* image, ULONG sizeUnit, LONG x0, LONG y0, LONG x1, LONG y1);
void ToolPick(HWND hwnd, const DocumentState& doc, MPARAM mp1, MPARAM mp2);
void ToolMeasure(HWND hwnd, const DocumentState& doc, MPARAM mp1, MPARAM mp2);

// 1 when both exist and have the same colour model and depth (and, with checkSize, size).
int SameImageType(const TovImage* a, const TovImage* b, bool checkSize);

}  // namespace orvdoc
