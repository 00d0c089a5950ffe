#include <cstring>

#include "fmt/format.h"
#include "gif/gif.h"

int GifProbe(const unsigned char* bytes, uint16_t count) {
  return count >= 3 && std::memcmp(bytes, "GIF", 3) == 0 ? 1 : 0;
}

// Every file is written with LZW codes; only palette images of up to 8 bits fit the format.
uint32_t GifQueryCompression(TovImage* image, int selector) {
  if (selector != COMPQUERY_OFFERED && selector != COMPQUERY_DEFAULT) return 0;
  int32_t bits = 0;
  TovQueryAttr(image, TOV_ATTR_BITCOUNT, &bits);
  return bits <= 8 ? uint32_t{COMPRESSION_LZW} : 0;
}
