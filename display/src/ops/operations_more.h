// The image operations that read stored settings: colour adjustments, resize, black and white,
// 256 colours, clear, rotation by the dialog's angle, the nine filters and the print hand-off,
// with the two readers of the settings texts. Each has the OperationFn shape of the operation
// table and runs on the document's worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "pm/pm.h"
#include "tov/image.h"

#ifndef XMM_QUERYSELECTION
// Sent to the view, answered by a selection tool: mp1 LONG[4] out (left, bottom, right, top,
// inclusive image pixels); mp2 TovImage** out for the selection's mask, or 0 for none wanted.
#define XMM_QUERYSELECTION 0x1104
#endif

// The colour adjustments the colour-adjust dialogs confirmed (main thread), read by
// OpAdjustColors on a worker.
extern std::atomic<int32_t> AdjustBrightness;
extern std::atomic<int32_t> AdjustContrast;
extern std::atomic<int32_t> AdjustHue;
extern std::atomic<int32_t> AdjustSaturation;

// One ("%d") or, for count 2, two ("%d,%d") integers of a settings key; what the text does not
// hold stays 0, numbers beyond 32 bits saturate. second may be null for count 1. Returns 0.
int ReadProfileInts(PCSZ key, int count, LONG* first, LONG* second);
// The same for as many "%d," values as out holds (read as scanf reads them); all of out is set.
void ReadProfileValues(PCSZ key, std::span<LONG> out);

// The eight halftone values of key mapped to the conversion's arguments: method (TOV_BW_* or 0 for
// the printer's own halftoning), kind, threshold, loss and, for error diffusion only, random;
// extra (may be null) gets the no-colour flag. TOV_ERR_INVALID for a negative choice, filter,
// matrix size, loss or threshold, else 0.
int ReadHalftoneOptions(PCSZ key, LONG* method, LONG* kind, LONG* threshold, LONG* loss, LONG* random,
                        LONG* extra);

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

// What a print job is handed: "DlgPrint" (size mode 0..2, placement flags, copies 1..999), the
// current queue (owned by the settings service, or null), the halftone options of
// "DlgPrintOptions" and the document frame's title.
struct PrintRequest {
  LONG sizeMode;
  LONG placement;
  LONG copies;
  PPRQINFO3 queue;
  LONG method, kind, threshold, loss, random, noColour;
  HAB hab;
  char title[128];
};
// Fills request for the document of progress; the halftone reader's status.
int ReadPrintRequest(const TovProgress* progress, PrintRequest* request);
