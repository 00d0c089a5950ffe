/*
 * Answers probe and compression queries without reading pixels.
 */
#include "fmt/bmp.h"
#include "fmt/format.h"

int BmpProbe(const unsigned char* bytes, uint16_t count) {
  // Two bytes suffice here; the loader later checks for BM inside a BA array.
  return count >= 2 && bytes[0] == 'B' && (bytes[1] == 'M' || bytes[1] == 'A') ? 1 : 0;
}

uint32_t BmpQueryCompression(TovImage* /*image*/, int selector) {
  return selector == COMPQUERY_OFFERED || selector == COMPQUERY_DEFAULT ? uint32_t{COMPRESSION_NONE} : 0u;
}
