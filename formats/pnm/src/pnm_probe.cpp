#include "fmt/format.h"
#include "pnm/pnm.h"

int PnmProbe(const unsigned char* bytes, uint16_t count) {
  return count >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' ? 1 : 0;
}

// Only the three raw forms' own images are offered: black and white, 8-bit grey and true colour.
uint32_t PnmQueryCompression(TovImage* image, int selector) {
  if (selector != COMPQUERY_OFFERED && selector != COMPQUERY_DEFAULT) return 0;
  int32_t model = 0, bits = 0;
  TovQueryAttr(image, TOV_ATTR_MODEL, &model);
  TovQueryAttr(image, TOV_ATTR_BITCOUNT, &bits);
  const bool offered =
      model == TOV_MODEL_BW || (model == TOV_MODEL_GRAY && bits == 8) || model == TOV_MODEL_TRUECOLOR;
  return offered ? uint32_t{COMPRESSION_NONE} : 0;
}
