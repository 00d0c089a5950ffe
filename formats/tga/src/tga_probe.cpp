#include "fmt/format.h"
#include "tga/tga.h"

// Targa has no signature: a plausible image type is all there is, so the files that do have one
// (TIFF and bitmaps) are kept out; PCX and PBM/PGM/PPM are asked before this module.
int TgaProbe(const unsigned char* bytes, uint16_t count) {
  if (count < 3) return 0;
  switch (bytes[2]) {
    case 0: case 1: case 2: case 3: case 9: case 10: case 11: case 32: case 33: break;
    default: return 0;
  }
  const char a = static_cast<char>(bytes[0]), b = static_cast<char>(bytes[1]);
  const bool signed_ = (a == 'M' && b == 'M') || (a == 'I' && b == 'I') || (a == 'B' && (b == 'M' || b == 'A'));
  return signed_ ? 0 : 1;
}

uint32_t TgaQueryCompression(TovImage* image, int selector) {
  int32_t model = 0, bits = 0;
  TovQueryAttr(image, TOV_ATTR_MODEL, &model);
  TovQueryAttr(image, TOV_ATTR_BITCOUNT, &bits);
  const bool written = model == TOV_MODEL_TRUECOLOR ||
                       (bits == 8 && (model == TOV_MODEL_PALETTE || model == TOV_MODEL_GRAY));
  if (!written) return 0;
  if (selector == COMPQUERY_OFFERED) return COMPRESSION_NONE | COMPRESSION_RLE;
  if (selector == COMPQUERY_DEFAULT) return COMPRESSION_RLE;
  return 0;
}
