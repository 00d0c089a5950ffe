// The reductions without their closing progress call, so that TovReduceColors makes one.
#pragma once

#include "tov/image.h"

enum class TovDiffuseTarget { Palette, P332, Corners };

int TovOrderedDitherRows(TovProgress* progress, const TovImage* source, TovImage* result, int redLevels,
                         int greenLevels, int blueLevels);
// colors and palette are read for TovDiffuseTarget::Palette only.
int TovDiffuseRows(TovProgress* progress, const TovImage* source, TovImage* result, TovDiffuseTarget target,
                   int colors, const TovColor* palette);
