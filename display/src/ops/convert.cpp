// Conversions without settings: grey levels, 16 colours and true colour, each into a new image.
#include "ops/operations.h"
#include "tov/gray.h"
#include "tov/reduce.h"

namespace {

// The fixed 16 colours (blue, green, red).
constexpr TovColor kColors16[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {204, 204, 204}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

}  // namespace

int OpGray16(TovProgress* progress, TovImage* image, TovImage** result) {
  return TovConvertToGray(progress, image, result, 0, 0, 16);
}

int OpGray256(TovProgress* progress, TovImage* image, TovImage** result) {
  return TovConvertToGray(progress, image, result, 0, 0, 256);
}

int OpColors16(TovProgress* progress, TovImage* image, TovImage** result) {
  const TovReduceParams params{0, 0, TOV_REDUCE_DIFFUSE, 1, 0, 16, kColors16};
  return TovReduceColors(progress, image, result, &params);
}

int OpTrueColor(TovProgress* progress, TovImage* image, TovImage** result) {
  return TovConvertToTrueColor(progress, image, result, 0, 0);
}
