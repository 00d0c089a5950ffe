/*
 * Converts to black and white by the stored halftone options, writing a new image to result;
 * options the reader rejects end in Refuse.
 */
#include "op_support.h"
#include "operations_more.h"
#include "tov/bw.h"

int OpBlackWhite(TovProgress* progress, TovImage* image, TovImage** result) {
  LONG method = 0, kind = 0, threshold = 0, loss = 0, random = 0;
  if (ReadHalftoneOptions("DlgConvertBW", &method, &kind, &threshold, &loss, &random, nullptr) != 0)
    return orvops::Refuse(progress);
  return TovConvertToBW(progress, image, result, 0, 0, method, threshold, kind, loss, random);
}
