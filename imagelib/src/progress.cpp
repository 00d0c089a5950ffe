/*
 * Passes progress figures to the caller's callback; with no record or no callback, a report
 * returns 0, which callers take as "go on".
 */
#include "tov/image.h"

int TovReportProgress(TovProgress* progress, uint32_t done, uint32_t total) {
  if (!progress || !progress->callback) return 0;
  progress->done = done;
  progress->total = total;
  return progress->callback(progress);
}

void TovEndProgress(TovProgress* progress) {
  if (!progress || !progress->callback) return;
  progress->done = 0;
  progress->total = 0;
  progress->callback(progress);
}
