/*
 * Makes a palette image of a chosen size and colour count from a source image, by ordered
 * dithering, by error diffusion or with no pixels written. The parameters are checked against the
 * depth that the colour count implies before anything is created. The diffusion path first settles
 * on a palette, which may be fixed, a cube, the source's own, cut from a histogram or given by the
 * caller. The new image stays with its owner object and reaches the caller only on success.
 */
#include <algorithm>
#include <array>

#include "tov/image.h"
#include "reduce_internal.h"
#include "tov/gray.h"
#include "tov/reduce.h"

namespace {

// Bits per index that the palette spec's palette needs: 4 (corners), 8 (3-3-2, cubes, an 8-bit source's
// own palette) or 0 when the colour count decides.
int SpecBits(const TovImage* image, int32_t spec) {
  switch (spec) {
    case TOV_PALSPEC_CORNERS: return 4;
    case TOV_PALSPEC_332:
    case TOV_PALSPEC_CUBE595:
    case TOV_PALSPEC_CUBE666:
    case TOV_PALSPEC_CUBE676: return 8;
    // A 1- or 4-bit source has at most 16 colours, which fit either depth, and a true colour
    // source is cut to the requested count.
    case TOV_PALSPEC_SOURCE: return image->bitCount == 8 ? 8 : 0;
    default: return 0;
  }
}

}  // namespace

int TovReduceColors(TovProgress* progress, const TovImage* image, TovImage** result, const TovReduceParams* params) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image || !params) return TOV_ERR_INVALID;
  const TovReduceParams& p = *params;
  const int32_t w = p.width ? p.width : image->width;
  const int32_t h = p.height ? p.height : image->height;
  if (p.colors < 1 || p.colors > 256 || p.method < TOV_REDUCE_BLANK || p.method > TOV_REDUCE_DIFFUSE)
    return TOV_ERR_INVALID;
  // 16 colours still give 4 bits, 17 give 8.
  const int bits = p.colors <= 16 ? 4 : 8;

  // The depth follows the colour count, so a method whose indices need the other depth is refused
  // here: bytes written into nibble rows would run past the image.
  if (p.method == TOV_REDUCE_ORDERED) {
    // The spec packs one level count per byte: 0x060706 means 6, 7 and 6 levels, a product of 252.
    // A zero level counts as 1 in the product.
    const int levels[3] = {(p.paletteSpec >> 16) & 0xFF, (p.paletteSpec >> 8) & 0xFF, p.paletteSpec & 0xFF};
    int64_t product = 1;
    for (int l : levels) product *= l ? l : 1;
    if (bits != 8 || product > 256) return TOV_ERR_INVALID;
  } else if (p.method == TOV_REDUCE_DIFFUSE) {
    const int need = SpecBits(image, p.paletteSpec);
    if (need && need != bits) return TOV_ERR_INVALID;
    // With no built-in or source palette, the colours are copied from the caller's array, so it
    // must be there.
    if (need == 0 && p.paletteSpec != TOV_PALSPEC_SOURCE && !p.palette) return TOV_ERR_INVALID;
  }

  // Made after the checks, so a refused call makes no closing progress call.
  TovProgressEnd end(progress);
  TovImage* made = nullptr;
  if (const int rc = TovCreateImage(&made, w, h, bits, image->xResolution, image->yResolution, TOV_MODEL_PALETTE);
      rc != TOV_OK)
    return rc;
  TovImagePtr out(made);

  int rc = TOV_OK;
  // A method other than these two, such as TOV_REDUCE_BLANK, skips both branches and returns the
  // image as it was created.
  if (p.method == TOV_REDUCE_ORDERED) {
    rc = TovOrderedDitherRows(progress, image, out.get(), (p.paletteSpec >> 16) & 0xFF, (p.paletteSpec >> 8) & 0xFF,
                              p.paletteSpec & 0xFF);
  } else if (p.method == TOV_REDUCE_DIFFUSE) {
    std::array<TovColor, 256> palette{};
    int colors = p.colors;
    const TovColor* given = p.palette;
    switch (p.paletteSpec) {
      case TOV_PALSPEC_CORNERS:
        rc = TovDiffuseRows(progress, image, out.get(), TovDiffuseTarget::Corners, 8, nullptr);
        break;
      case TOV_PALSPEC_332: rc = TovDiffuseRows(progress, image, out.get(), TovDiffuseTarget::P332, 256, nullptr); break;
      default:
        // A cube sets its own colour count, whatever the caller asked for: 5 x 9 x 5 is 225.
        if (p.paletteSpec == TOV_PALSPEC_CUBE595) TovMakeCubePalette(palette.data(), 5, 9, 5), colors = 225;
        else if (p.paletteSpec == TOV_PALSPEC_CUBE666) TovMakeCubePalette(palette.data(), 6, 6, 6), colors = 216;
        else if (p.paletteSpec == TOV_PALSPEC_CUBE676) TovMakeCubePalette(palette.data(), 6, 7, 6), colors = 252;
        else if (p.paletteSpec == TOV_PALSPEC_SOURCE && image->model == TOV_MODEL_TRUECOLOR) {
          uint32_t* histogram = nullptr;
          rc = TovColorHistogram(image, &histogram);
          // The count goes in by address, so the diffusion below uses whatever value the cut
          // leaves in it.
          if (rc == TOV_OK) rc = TovMedianCut(histogram, &colors, palette.data());
          TovDeleteHistogram(histogram);
        } else if (p.paletteSpec == TOV_PALSPEC_SOURCE) {
          // The count follows the source depth: 2, 16 or 256 entries.
          colors = 1 << image->bitCount;
          rc = TovGetPalette(image, 0, colors, palette.data());
        } else {
          std::copy_n(given, colors, palette.data());
        }
        if (rc == TOV_OK) rc = TovDiffuseRows(progress, image, out.get(), TovDiffuseTarget::Palette, colors, palette.data());
        break;
    }
  }
  if (rc != TOV_OK) return rc;
  *result = out.release();
  return TOV_OK;
}
