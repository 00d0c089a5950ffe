// The operation functions of the operation table, and what they share. Each runs on the
// document's worker thread with the worker's progress record.
#pragma once

#include "orvdisp/document.h"

// Selection query of the installed selection tool: mp1 -> four LONG (left, bottom, right, top,
// inclusive image pixels), mp2 -> a TovImage* for the mask, or 0 when none is wanted.
#ifndef XMM_QUERYSELECTION
#define XMM_QUERYSELECTION 0x1104
#endif

// The document window whose operation the calling worker runs (0 off a worker). Operations reach
// the view and the main program through it, not through the progress bar, which may be missing.
HWND OperationDocument();
// Set by the worker for the operation it runs.
void SetOperationDocument(HWND document);

// Runs an in-place function on the view's selection, or on the whole image when there is none.
int ApplyToSelection(TovProgress* progress, TovImage* image, int (*function)(TovProgress*, TovImage*));
// A new image of the image turned by degrees, the uncovered corners in the view's background.
int RotateWithBackground(TovProgress* progress, TovImage* image, TovImage** result, int degrees);

int OpMirror(TovProgress* progress, TovImage* image, TovImage** result);
int OpFlip(TovProgress* progress, TovImage* image, TovImage** result);
int OpInvert(TovProgress* progress, TovImage* image, TovImage** result);
int OpRotate90(TovProgress* progress, TovImage* image, TovImage** result);
int OpRotate180(TovProgress* progress, TovImage* image, TovImage** result);
int OpRotate270(TovProgress* progress, TovImage* image, TovImage** result);
int OpGray16(TovProgress* progress, TovImage* image, TovImage** result);
int OpGray256(TovProgress* progress, TovImage* image, TovImage** result);
int OpColors16(TovProgress* progress, TovImage* image, TovImage** result);
int OpTrueColor(TovProgress* progress, TovImage* image, TovImage** result);

// Operations whose settings and dialogs come with the image operations still to be built: each
// tells the main program that it is not available and ends as cancelled, so nothing more is shown.
int OpAdjustColors(TovProgress* progress, TovImage* image, TovImage** result);
int OpPrint(TovProgress* progress, TovImage* image, TovImage** result);
int OpResize(TovProgress* progress, TovImage* image, TovImage** result);
int OpBlackWhite(TovProgress* progress, TovImage* image, TovImage** result);
int OpColors256(TovProgress* progress, TovImage* image, TovImage** result);
int OpClearSelection(TovProgress* progress, TovImage* image, TovImage** result);
int OpRotateByDialog(TovProgress* progress, TovImage* image, TovImage** result);
int OpMosaic(TovProgress* progress, TovImage* image, TovImage** result);
int OpMedian(TovProgress* progress, TovImage* image, TovImage** result);
int OpEdge(TovProgress* progress, TovImage* image, TovImage** result);
int OpEmboss(TovProgress* progress, TovImage* image, TovImage** result);
int OpSharpen(TovProgress* progress, TovImage* image, TovImage** result);
int OpSmoothen(TovProgress* progress, TovImage* image, TovImage** result);
int OpBlur(TovProgress* progress, TovImage* image, TovImage** result);
int OpDiffuse(TovProgress* progress, TovImage* image, TovImage** result);
int OpNoise(TovProgress* progress, TovImage* image, TovImage** result);
