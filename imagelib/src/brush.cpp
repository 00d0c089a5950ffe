/*
 * Paints with a rectangular brush of weights on images of 1, 4, 8 and 24 bits, and also clones,
 * swaps colours, averages under the brush and copies rectangles between images. Creating a brush
 * copies the weights and builds one lookup table for each weight that occurs, so painting looks up
 * blended differences instead of dividing per pixel. Every brush call first clips the brush to the
 * image, then works only on the cells that remain. Value and colour start at zero and have to be
 * set before a stamp can paint anything else.
 */
#include <cstring>

#include "line_walk.h"
#include "pixel_bits.h"
#include "tov/brush.h"

namespace {

// Also accepts a half-built brush: the struct and the array of row pointers are zeroed right after
// allocation, so a null entry means not allocated yet and is skipped. It reads height but not
// width, which is stored last.
void FreeBrush(TovBrush* b) {
  if (b->weights) {
    for (int32_t i = 0; i < b->height; ++i)
      if (b->weights[i]) _freemem(b->weights[i]);
    _freemem(b->weights);
  }
  for (int32_t* t : b->blendTables)
    if (t) _freemem(t);
  _freemem(b);
}

void FillTable(int32_t* t, int w) {
  // Rounds away from zero, so with a weight above 0 even a difference of 1 has an effect: w = 1
  // and d = 1 give 255 / 255 = 1, and d = -1 gives -1. Weight 255 reproduces d exactly, weight 0
  // gives 0 throughout. Adding 255 shifts the index into 0..510.
  for (int d = -255; d <= 255; ++d) t[d + 255] = d < 0 ? (w * d - 254) / 255 : (w * d + 254) / 255;
}

// The brush cells that lie on the image when the brush is centred at (x, row).
struct Placement {
  int32_t left, bottom;  // image position of brush cell (0, 0)
  TovRect cells;         // in brush cells
};

Placement Place(const TovBrush* b, int32_t x, int32_t row, int32_t width, int32_t height) {
  // Integer halves put cell width / 2 on x. With width 5 and x = 1, left is -1, so cell 0 hangs
  // off the image and cells.x0 becomes 1.
  Placement p{x - b->width / 2, row - b->height / 2, {}};
  const TovRect brush{0, b->width, 0, b->height};
  // The image expressed in brush cells. The four values are x0, x1, y0, y1, and x1 and y1 lie one
  // past the last cell.
  const TovRect image{-p.left, width - p.left, -p.bottom, height - p.bottom};
  TovIntersectRect(&p.cells, &brush, &image);
  return p;
}

bool SameKind(const TovImage* a, const TovImage* b) { return a->bitCount == b->bitCount && a->model == b->model; }

// Visits every covered cell with a nonzero weight: f(image row pointer, column, table).
template <typename F>
void ForCells(const TovImage* image, const TovBrush* b, int32_t x, int32_t row, F&& f) {
  const Placement p = Place(b, x, row, image->width, image->height);
  if (TovIsRectEmpty(&p.cells)) return;
  for (int32_t i = p.cells.y0; i < p.cells.y1; ++i) {
    uint8_t* line = TovGetRowAddress(image, p.bottom + i);
    const int32_t* weights = b->weights[i];
    for (int32_t j = p.cells.x0; j < p.cells.x1; ++j)
      if (weights[j] != 0) f(line, p.left + j, b->blendTables[weights[j]]);
  }
}

// Pixels of 24 bits and 8-bit greys are blended. Palette indexes and packed pixels are replaced
// outright, since a mix of two indexes would name an unrelated colour; there any nonzero weight
// paints in full.
void Stamp(TovImage* image, int32_t x, int32_t row, const TovBrush* b) {
  const int bits = image->bitCount;
  const bool gray = bits == 8 && image->model == TOV_MODEL_GRAY;
  const int value = b->value;
  const TovColor c = b->color;
  ForCells(image, b, x, row, [&](uint8_t* line, int32_t col, const int32_t* t) {
    switch (bits) {
      case 24: {
        uint8_t* p = line + 3 * static_cast<size_t>(col);
        p[0] = static_cast<uint8_t>(TovBlend(t, p[0], c.blue));
        p[1] = static_cast<uint8_t>(TovBlend(t, p[1], c.green));
        p[2] = static_cast<uint8_t>(TovBlend(t, p[2], c.red));
        break;
      }
      case 8: line[col] = static_cast<uint8_t>(gray ? TovBlend(t, line[col], value) : value); break;
      case 4: TovPutPacked(line, col, 4, value); break;
      case 1: TovPutPacked(line, col, 1, value != 0); break;
      default: break;
    }
  });
}

}  // namespace

// weights holds height rows of width values, one row after another. It is copied, so the caller
// keeps its own array. On failure *brush is null and whatever was allocated has been released.
int TovCreateBrush(TovBrush** brush, int32_t width, int32_t height, const int32_t* weights) {
  *brush = nullptr;
  if (width <= 0 || height <= 0) return TOV_ERR_INVALID;
  // A weight outside 0..255 would index past the 256 blend tables.
  for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
    if (weights[i] < 0 || weights[i] > 255) return TOV_ERR_INVALID;
  auto* b = static_cast<TovBrush*>(_getmem(sizeof(TovBrush)));
  if (!b) return TOV_ERR_NOMEMORY;
  std::memset(b, 0, sizeof *b);
  b->height = height;
  b->weights = static_cast<int32_t**>(_getmem(sizeof(int32_t*) * static_cast<size_t>(height)));
  if (!b->weights) {
    b->height = 0;
    FreeBrush(b);
    return TOV_ERR_NOMEMORY;
  }
  std::memset(b->weights, 0, sizeof(int32_t*) * static_cast<size_t>(height));
  for (int32_t i = 0; i < height; ++i) {
    b->weights[i] = static_cast<int32_t*>(_getmem(sizeof(int32_t) * static_cast<size_t>(width)));
    if (!b->weights[i]) {
      FreeBrush(b);
      return TOV_ERR_NOMEMORY;
    }
    std::memcpy(b->weights[i], weights + static_cast<size_t>(i) * width, sizeof(int32_t) * static_cast<size_t>(width));
    for (int32_t j = 0; j < width; ++j) {
      // Weights repeat, so a table is built at the first cell that needs it and shared by later
      // ones. Every weight in the brush ends up with a table, and the painting code relies on that
      // without checking.
      int32_t*& t = b->blendTables[b->weights[i][j]];
      if (t) continue;
      t = static_cast<int32_t*>(_getmem(sizeof(int32_t) * 511));
      if (!t) {
        FreeBrush(b);
        return TOV_ERR_NOMEMORY;
      }
      FillTable(t, b->weights[i][j]);
    }
  }
  b->width = width;
  *brush = b;
  return TOV_OK;
}

int TovDeleteBrush(TovBrush* brush) {
  if (brush) FreeBrush(brush);
  return TOV_OK;
}

// Both forms are kept because the depth of the image chooses between them when stamping: color for
// 24 bits, value for the rest. A null color leaves the previous one in place.
int TovSetBrushColor(TovBrush* brush, int32_t value, const TovColor* color) {
  brush->value = value;
  if (color) brush->color = *color;
  return TOV_OK;
}

int TovBrushLine(TovImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TovBrush* brush) {
  // Each visited point gets a full stamp on top of the earlier ones, so where stamps overlap a
  // partial weight is blended in repeatedly.
  tov::WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { Stamp(image, x, y, brush); });
  return TOV_OK;
}

// The brush is placed on both images, and a cell is painted only if it lies on both. Where the
// brush hangs over the edge of the source, the destination keeps its pixels.
int TovCloneStamp(TovImage* destination, const TovImage* source, int32_t x, int32_t row, int32_t sourceX,
                  int32_t sourceRow, const TovBrush* b) {
  if (!SameKind(destination, source)) return TOV_ERR_MISMATCH;
  const Placement d = Place(b, x, row, destination->width, destination->height);
  const Placement s = Place(b, sourceX, sourceRow, source->width, source->height);
  TovRect cells;
  TovIntersectRect(&cells, &d.cells, &s.cells);
  if (TovIsRectEmpty(&cells)) return TOV_OK;
  const int bits = destination->bitCount;
  const bool gray = bits == 8 && destination->model == TOV_MODEL_GRAY;
  for (int32_t i = cells.y0; i < cells.y1; ++i) {
    uint8_t* dl = TovGetRowAddress(destination, d.bottom + i);
    const uint8_t* sl = TovGetRowAddress(source, s.bottom + i);
    for (int32_t j = cells.x0; j < cells.x1; ++j) {
      const int32_t w = b->weights[i][j];
      if (w == 0) continue;
      const int32_t* t = b->blendTables[w];
      // One cell index addresses both images, which keeps the offset between source and
      // destination the same across the whole brush.
      const int32_t dc = d.left + j, sc = s.left + j;
      switch (bits) {
        case 24:
          for (int k = 0; k < 3; ++k) {
            uint8_t& p = dl[3 * static_cast<size_t>(dc) + k];
            p = static_cast<uint8_t>(TovBlend(t, p, sl[3 * static_cast<size_t>(sc) + k]));
          }
          break;
        case 8: dl[dc] = static_cast<uint8_t>(gray ? TovBlend(t, dl[dc], sl[sc]) : sl[sc]); break;
        default: TovPutPacked(dl, dc, bits, TovGetPacked(sl, sc, bits)); break;
      }
    }
  }
  return TOV_OK;
}

int TovSwapColorBrush(TovImage* image, int32_t x, int32_t row, const TovBrush* brush, int32_t newIndex,
                      int32_t oldIndex, TovColor newColor, TovColor oldColor) {
  const int bits = image->bitCount;
  // Comparing three bytes is enough at 24 bits, because TovColor starts with blue, green and red
  // in the order of the pixel bytes. The lambda below relies on the same layout.
  if (bits == 24 ? std::memcmp(&newColor, &oldColor, 3) == 0 : newIndex == oldIndex) return TOV_ERR_INVALID;
  ForCells(image, brush, x, row, [&](uint8_t* line, int32_t col, const int32_t*) {
    switch (bits) {
      case 24: {
        uint8_t* p = line + 3 * static_cast<size_t>(col);
        if (std::memcmp(p, &oldColor, 3) == 0) std::memcpy(p, &newColor, 3);
        break;
      }
      case 8:
        if (line[col] == oldIndex) line[col] = static_cast<uint8_t>(newIndex);
        break;
      case 4:
        if (TovGetPacked(line, col, 4) == oldIndex) TovPutPacked(line, col, 4, newIndex);
        break;
      // With indexes 0 and 1, a pixel that is not the old one already is the new one, so it can be
      // written without a comparison.
      case 1: TovPutPacked(line, col, 1, newIndex != 0); break;
      default: break;
    }
  });
  return TOV_OK;
}

// Pixel (x, row) of large lands on (0, 0) of small. Pixels of small that fall outside large keep
// their content, and no overlap at all still returns TOV_OK.
int TovCopyImagePart(TovImage* small, const TovImage* large, int32_t x, int32_t row) {
  if (small->bitCount != large->bitCount) return TOV_ERR_MISMATCH;
  const TovRect want{x, x + small->width, row, row + small->height};
  const TovRect all{0, large->width, 0, large->height};
  TovRect r;
  TovIntersectRect(&r, &want, &all);
  if (TovIsRectEmpty(&r)) return TOV_OK;
  const int bits = small->bitCount;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint8_t* src = TovGetRowAddress(large, y);
    uint8_t* dst = TovGetRowAddress(small, y - row);
    if (bits >= 8) {
      const size_t px = static_cast<size_t>(bits / 8);
      // With x = -2 the overlap starts at column 0 of large, which is column 2 of small: r.x0 - x
      // skips the first two pixels.
      std::memcpy(dst + (r.x0 - x) * px, src + r.x0 * px, (r.x1 - r.x0) * px);
    } else {
      for (int32_t c = r.x0; c < r.x1; ++c) TovPutPacked(dst, c - x, bits, TovGetPacked(src, c, bits));
    }
  }
  return TOV_OK;
}

// The mean is unweighted: a weight only decides whether its pixel counts.
int TovAverageUnderBrush(const TovImage* image, int32_t x, int32_t row, const TovBrush* brush, TovColor* color) {
  *color = {0, 0, 0};
  const bool gray8 = image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  if (!gray8 && image->bitCount != 24) return TOV_ERR_UNSUPPORTED;
  const Placement p = Place(brush, x, row, image->width, image->height);
  if (TovIsRectEmpty(&p.cells)) return TOV_ERR_OUTSIDE;
  int64_t sum[3] = {}, count = 0;
  ForCells(image, brush, x, row, [&](uint8_t* line, int32_t col, const int32_t*) {
    if (gray8) {
      sum[0] += line[col];
    } else {
      for (int k = 0; k < 3; ++k) sum[k] += line[3 * static_cast<size_t>(col) + k];
    }
    ++count;
  });
  // count stays 0 if the covered cells all have weight 0; the colour is then black and the call
  // still succeeds. The division truncates, so 10, 20 and 25 average to 18.
  if (count > 0) {
    if (gray8) sum[1] = sum[2] = sum[0];
    *color = {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
              static_cast<uint8_t>(sum[2] / count)};
  }
  return TOV_OK;
}
