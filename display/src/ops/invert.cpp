/*
 * Inverts the image in place; the result parameter stays unused.
 */
#include "ops/operations.h"
#include "tov/color.h"

int OpInvert(TovProgress* progress, TovImage* image, TovImage**) { return TovInvertImage(progress, image); }
