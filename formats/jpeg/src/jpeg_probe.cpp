/*
 * Recognises JFIF data by its identifier at byte 6 and answers compression queries.
 */
#include "jpeg_image.h"

int JpegProbe(const unsigned char* bytes, uint16_t count) {
  return count >= 16 && bytes[6] == 'J' && bytes[7] == 'F' && bytes[8] == 'I' && bytes[9] == 'F' ? 1 : 0;
}

uint32_t JpegQueryCompression(TovImage* image, int selector) {
  if (selector != COMPQUERY_OFFERED && selector != COMPQUERY_DEFAULT) return 0;
  const bool gray8 = image->model == TOV_MODEL_GRAY && image->bitCount == 8;
  // Palette and packed grey images get 0, though JpegSaveImage can convert them.
  return gray8 || image->model == TOV_MODEL_TRUECOLOR ? uint32_t{COMPRESSION_JPEG} : 0u;
}
