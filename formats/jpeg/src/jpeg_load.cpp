// JPEG reader (libjpeg): baseline and progressive files of one component (grey, 8 bits) or three
// (colour, 24 bits). Refused: CMYK and YCCK files, data libjpeg reports as corrupt, and images whose
// decoding would need more memory than twice the image plus 64 MiB.
#include <algorithm>

#include "fmt/format.h"
#include "jpeg_hooks.h"
#include "jpeg_image.h"

namespace {

// The working record of a load: libjpeg's objects and the module's own three values.
struct JpegLoadWork {
  jpeg_decompress_struct cinfo;
  JpegErrorManager errors;
  JpegMonitor monitor;
  TovProgress* progress;
  TovImage* image;   // made by the load, handed out only on success
  uint32_t rows;     // rows stored so far
};

// Above what the image holds, libjpeg may keep whole-image coefficient buffers for progressive
// files (two bytes per sample) and its working rows; more than that is refused, not paged.
long MemoryBudget(const TovImage* image) { return 2L * image->pixelBytes + (64L << 20); }

// The decoded rows go straight into the image (the top row first, so decoded row k of a batch is
// image row height - counter - k - 1): 24-bit output is blue, green, red, the image's own order.
//
// C-style: nothing with a destructor lives across the setjmp (see jpeg_hooks.h).
int DecodeJpeg(JpegLoadWork* w, FILE* stream) {
  w->cinfo.err = JpegUseErrors(&w->errors);
  if (setjmp(w->errors.jump)) {
    jpeg_destroy_decompress(&w->cinfo);
    TovDeleteImage(w->image);
    w->image = nullptr;
    return FMT_ERR_DATA;
  }
  jpeg_create_decompress(&w->cinfo);
  jpeg_stdio_src(&w->cinfo, stream);
  jpeg_read_header(&w->cinfo, TRUE);
  // The image takes one component (grey) or three (colour); CMYK and YCCK files are refused.
  if (w->cinfo.num_components != 1 && w->cinfo.num_components != 3) {
    jpeg_destroy_decompress(&w->cinfo);
    return FMT_ERR_DEPTH;
  }
  const bool gray = w->cinfo.num_components == 1;
  w->cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  w->cinfo.quantize_colors = FALSE;
  jpeg_calc_output_dimensions(&w->cinfo);

  // The image is made before decompression starts: its size check refuses a huge declared size
  // before libjpeg allocates anything in proportion to it.
  const int rc = TovCreateImage(&w->image, static_cast<int32_t>(w->cinfo.output_width),
                                static_cast<int32_t>(w->cinfo.output_height), gray ? 8 : 24, 0, 0,
                                gray ? TOV_MODEL_GRAY : TOV_MODEL_TRUECOLOR);
  if (rc != TOV_OK) {
    jpeg_destroy_decompress(&w->cinfo);
    return rc;
  }
  TovSetAttr(w->image, TOV_ATTR_COMPRESSION, COMPRESSION_JPEG);
  TovSetAttr(w->image, TOV_ATTR_FORMAT, FORMAT_JPG);
  w->rows = 0;
  w->cinfo.mem->max_memory_to_use = MemoryBudget(w->image);
  JpegUseMonitor(reinterpret_cast<j_common_ptr>(&w->cinfo), &w->monitor, w->progress);
  jpeg_start_decompress(&w->cinfo);

  const uint32_t height = static_cast<uint32_t>(w->image->height);
  while (w->cinfo.output_scanline < w->cinfo.output_height && w->rows < height) {
    JSAMPROW batch[16];
    const uint32_t n = std::min<uint32_t>(16, height - w->rows);
    for (uint32_t k = 0; k < n; ++k)
      batch[k] = TovGetRowAddress(w->image, static_cast<int32_t>(height - 1 - (w->rows + k)));
    const JDIMENSION got = jpeg_read_scanlines(&w->cinfo, batch, n);
    if (got == 0) break;
    w->rows += got;
  }
  if (w->rows < height) {
    // Only a suspending source returns no rows; ours never does, but do not loop on it.
    jpeg_destroy_decompress(&w->cinfo);
    TovDeleteImage(w->image);
    w->image = nullptr;
    return FMT_ERR_DATA;
  }
  jpeg_finish_decompress(&w->cinfo);
  jpeg_destroy_decompress(&w->cinfo);
  return TOV_OK;
}

}  // namespace

int JpegLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  JpegLoadWork work{};
  work.progress = progress;
  const int rc = DecodeJpeg(&work, stream);
  if (rc == TOV_OK) *image = work.image;
  TovEndProgress(progress);
  return rc;
}
