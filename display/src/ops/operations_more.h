// What the image operations that read stored settings share beyond ops/operations.h (which
// declares them): the readers of the settings texts, the confirmed colour adjustments and the
// print request.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "ops/operations.h"
#include "pm/pm.h"
#include "tov/image.h"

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
