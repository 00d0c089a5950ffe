/*
 * Recognises TIFF by its byte-order mark alone and reports the compressions an image's colour
 * model can be saved with.
 */
#include "orv/module.h"
#include "tiff_image.h"

int TiffProbe(const unsigned char* bytes, uint16_t count) {
  if (count < 2) return 0;
  return (bytes[0] == 'M' && bytes[1] == 'M') || (bytes[0] == 'I' && bytes[1] == 'I') ? 1 : 0;
}

uint32_t TiffQueryCompression(TovImage* image, int selector) {
  // Answered before the model is looked at, so even a model that offers nothing gets LZW.
  if (selector == COMPQUERY_DEFAULT) return COMPRESSION_LZW;
  if (selector != COMPQUERY_OFFERED) return 0;
  switch (image->model) {
    case TOV_MODEL_BW:
      return COMPRESSION_NONE | COMPRESSION_LZW | COMPRESSION_PACKBITS | COMPRESSION_CCITTRLE | COMPRESSION_CCITTG3 |
             COMPRESSION_CCITTG4;
    case TOV_MODEL_GRAY:
    case TOV_MODEL_PALETTE:
    case TOV_MODEL_TRUECOLOR:
      return COMPRESSION_NONE | COMPRESSION_LZW;
    default:
      return 0;
  }
}
