// The column blend of 24-bit rows with an AVX2 path chosen at run time; the same bytes as
// TovLerpColumns<3>.
#pragma once

#include <cstdint>

#include "resize_blend.h"

// src holds srcWidth pixels; out takes cols.count pixels.
void TovLerpColumns3(const uint8_t* src, int32_t srcWidth, const TovBlendColumns& cols, uint8_t* out);
