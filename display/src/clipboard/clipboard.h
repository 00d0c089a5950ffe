// Images and masks on the system clipboard, and the document's clipboard commands.
//
// The exchange (exchange_*.cpp) needs only the PM layer and the image library, so the main
// program builds the same files into itself for its own paste (app/CMakeLists.txt). Blocks on the clipboard may
// come from any process: a flat block is read only within the size of its shared block.
#pragma once

#include "pm/pm.h"
#include "tov/image.h"

#define ORV_CLIP_IMAGE_FORMAT "Orvane/2-Image"
#define ORV_CLIP_MASK_FORMAT "Orvane/2-Mask"

// Puts the image (bitmap composited over white through the mask, and its flat form) and the mask
// (beside a flat image of its size) on the clipboard. Without an image the clipboard is not
// emptied: the mask joins the image already there. 0 when the clipboard could not be opened or
// nothing could be put there.
int ClipboardCopyImage(HAB hab, const TovImage* image, const TovImage* mask);
// Takes an image (the flat form first, else a bitmap with its palette) and the mask beside it.
// Both outputs are set to none first; the caller owns what it gets. 1 when an image was made.
int ClipboardPasteImage(HAB hab, TovImage** image, TovImage** mask);
// The flat image and the mask beside it as their blocks hold them, from the clipboard the caller
// holds open: true when the flat image form is there (each output none when absent, unreadable or
// not asked for), false when the clipboard has no flat image, so another form may be read.
bool ClipboardPasteFlat(HAB hab, TovImage** image, TovImage** mask);

// The two registered formats, found or added in the system atom table.
ULONG ClipboardImageFormat();
ULONG ClipboardMaskFormat();

// 1 when both exist with the same colour model and depth (and, with checkSize, the same size).
int SameImageType(const TovImage* a, const TovImage* b, int checkSize);

// Commands 220, 210, 230 and 550 of a document window with its current image.
int CopySelection(HWND document, const TovImage* image);
int CutSelection(HWND document, const TovImage* image);
int PasteFromClipboard(HWND document, const TovImage* image);
int SelectionToNewImage(HWND document, const TovImage* image);
