/*
 * Bilinear resampling, one output row at a time and in any row order. TovInitResampler builds the
 * low, high and fraction tables of both axes and two source row buffers, TovResampleRow blends one
 * output row from them into the caller's buffer, and TovFreeResampler releases everything. The
 * smooth resize uses the same tables but not the row buffers.
 */
#include <algorithm>
#include <cstring>

#include "resize_blend.h"
#include "tov/resize.h"

namespace {

// One axis of the tables in 12-bit fixed point; 64-bit positions keep large images exact.
void FillAxis(int64_t src, int64_t dst, int32_t* low, int32_t* high, int32_t* fraction) {
  const int64_t step = ((src - 1) << 12) / dst;
  int64_t pos = 0;
  for (int64_t i = 0; i < dst; ++i, pos += step) {
    const int64_t lo = pos & ~int64_t{4095};
    // Rounded up from lo + step, so when shrinking the upper neighbour can lie several pixels
    // above the lower: 8 source and 4 output pixels give step 7168, and i = 1 has position 1.75,
    // low 1, high 3 and fraction 1536. As lo + step never exceeds (src - 1) * 4096, high stays
    // inside the source, which the column blend relies on because it does not clamp.
    const int64_t hi = (lo + step + 4095) & ~int64_t{4095};
    low[i] = static_cast<int32_t>(lo >> 12);
    high[i] = static_cast<int32_t>(hi >> 12);
    // hi equals lo when the step is 0, as for a one-pixel source. Otherwise the fraction is at
    // most 4095, so that 8 f fits the 16-bit factor in TovLerpRows.
    fraction[i] = hi == lo ? 0 : static_cast<int32_t>(((pos - lo) * 4096) / (hi - lo));
  }
}

}  // namespace

int TovInitResampler(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight,
                     TovResampler* resampler) {
  // Tables from an earlier call are overwritten, not freed, so call TovFreeResampler before using
  // a resampler again. After a failure the struct is left all zero.
  if (!resampler) return TOV_ERR_INVALID;
  *resampler = {};
  // The steps divide by the output size, and the tables are indexed by both sizes.
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return TOV_ERR_INVALID;
  TovResampler r{};
  r.srcWidth = srcWidth;
  r.srcHeight = srcHeight;
  r.dstWidth = dstWidth;
  r.dstHeight = dstHeight;
  const size_t rowTable = sizeof(int32_t) * static_cast<size_t>(dstHeight);
  const size_t colTable = sizeof(int32_t) * static_cast<size_t>(dstWidth);
  const size_t rowBuffer = 4 * static_cast<size_t>(srcWidth);
  r.rowLow = static_cast<int32_t*>(_getmem(rowTable));
  r.rowHigh = static_cast<int32_t*>(_getmem(rowTable));
  r.rowFraction = static_cast<int32_t*>(_getmem(rowTable));
  r.colLow = static_cast<int32_t*>(_getmem(colTable));
  r.colHigh = static_cast<int32_t*>(_getmem(colTable));
  r.colFraction = static_cast<int32_t*>(_getmem(colTable));
  r.rowBuffer1 = static_cast<uint8_t*>(_getmem(rowBuffer));
  r.rowBuffer2 = static_cast<uint8_t*>(_getmem(rowBuffer));
  if (!r.rowLow || !r.rowHigh || !r.rowFraction || !r.colLow || !r.colHigh || !r.colFraction || !r.rowBuffer1 ||
      !r.rowBuffer2) {
    TovFreeResampler(&r);
    return TOV_ERR_NOMEMORY;
  }
  FillAxis(srcHeight, dstHeight, r.rowLow, r.rowHigh, r.rowFraction);
  FillAxis(srcWidth, dstWidth, r.colLow, r.colHigh, r.colFraction);
  *resampler = r;
  return TOV_OK;
}

// Clearing the struct makes a second call harmless and lets TovResampleRow refuse it by its null
// rowLow.
int TovFreeResampler(TovResampler* resampler) {
  if (!resampler) return TOV_OK;
  for (void* block : {static_cast<void*>(resampler->colLow), static_cast<void*>(resampler->colHigh),
                      static_cast<void*>(resampler->colFraction), static_cast<void*>(resampler->rowLow),
                      static_cast<void*>(resampler->rowHigh), static_cast<void*>(resampler->rowFraction),
                      static_cast<void*>(resampler->rowBuffer1), static_cast<void*>(resampler->rowBuffer2)})
    if (block) _freemem(block);
  *resampler = {};
  return TOV_OK;
}

int TovResampleRow(const TovImage* image, TovResampler* resampler, int32_t row, int32_t /*rowCount*/,
                   uint8_t* destination, int form) {
  // These forms succeed before the other arguments are checked and leave destination unwritten.
  if (form == TOV_RESAMPLE_NONE || form == TOV_RESAMPLE_UNUSED) return TOV_OK;
  if (form != TOV_RESAMPLE_GRAY && form != TOV_RESAMPLE_COLOR) return TOV_ERR_INVALID;
  // The row buffers hold srcWidth pixels and the tables dstHeight rows.
  if (!image || !resampler || !resampler->rowLow || !destination || image->width != resampler->srcWidth ||
      row < 0 || row >= resampler->dstHeight)
    return TOV_ERR_INVALID;
  const TovResampler& r = *resampler;
  const int mode = form == TOV_RESAMPLE_GRAY ? TOV_ROWS_GRAY : TOV_ROWS_COLOR;
  const int32_t fraction = r.rowFraction[row];
  // The row buffers belong to the resampler, so calls on the same one must not overlap in time.
  TovGetRows(image, r.rowLow[row], 1, r.rowBuffer1, mode);
  const uint8_t* b = r.rowBuffer1;
  // Rows read clamped, so a high row past the top may be the low row itself.
  const int32_t lowRow = std::clamp(r.rowLow[row], 0, image->height - 1);
  const int32_t highRow = std::clamp(r.rowHigh[row], 0, image->height - 1);
  if (fraction != 0 && highRow != lowRow) {
    TovGetRows(image, highRow, 1, r.rowBuffer2, mode);
    b = r.rowBuffer2;
  }
  const TovBlendColumns cols{r.colLow, r.colHigh, r.colFraction, r.dstWidth};
  if (form == TOV_RESAMPLE_GRAY) TovBlendRow<1>(r.rowBuffer1, b, cols, fraction, destination);
  else TovBlendRow<3>(r.rowBuffer1, b, cols, fraction, destination);
  return TOV_OK;
}
