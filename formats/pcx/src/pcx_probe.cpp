#include "fmt/format.h"
#include "pcx/pcx.h"

int PcxProbe(const unsigned char* bytes, uint16_t count) { return count >= 1 && bytes[0] == 0x0A ? 1 : 0; }

// Every file is written run-length encoded, whatever the image.
uint32_t PcxQueryCompression(TovImage* /*image*/, int selector) {
  return selector == COMPQUERY_OFFERED || selector == COMPQUERY_DEFAULT ? uint32_t{COMPRESSION_RLE} : 0;
}
