// What the document's command pieces and its operations share.
#pragma once

#include "orvdisp/document.h"

// The main client: the parent of the document's frame.
HWND DocumentMainClient(HWND document);
// The view, child 3 of the document window.
HWND DocumentView(HWND document);
// The main program's "not available" box, for a command whose part comes later.
void ShowNotAvailable(HWND document);
// The main client's status line shows a string of the program's language module.
void ShowStatusMessage(HWND document, USHORT stringId);
void SetSystemPointer(LONG pointer);
