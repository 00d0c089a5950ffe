#include <algorithm>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "jpeg_hooks.h"
#include "jpeg_image.h"

namespace {

// The working record of a save: libjpeg's objects and the module's own three values.
struct JpegSaveWork {
  jpeg_compress_struct cinfo;
  JpegErrorManager errors;
  JpegMonitor monitor;
  TovProgress* progress;
  TovImage* image;
  uint32_t rows;         // rows passed to the compressor so far
  bool gray;             // one grey component, else three in blue, green, red order
  uint8_t* rowBuffer;    // a converted row, for images whose rows the compressor cannot take as stored
  int quality;
};

// The compressor's next row, from the top. 8-bit grey and 24-bit rows go as stored; grey images of
// other depths go through their grey ramp (so a 4-bit level reaches the file scaled to 0..255, and
// a 1-bit one as 0 or 255), and every other image through its palette.
JSAMPROW JpegImageSource(JpegSaveWork* w) {
  TovImage* image = w->image;
  const int32_t row = image->height - 1 - static_cast<int32_t>(w->rows++);
  if (w->gray ? image->bitCount == 8 : image->bitCount == 24) return TovGetRowAddress(image, row);
  TovGetRows(image, row, 1, w->rowBuffer, w->gray ? TOV_ROWS_GRAY : TOV_ROWS_COLOR);
  return w->rowBuffer;
}

// C-style: nothing with a destructor lives across the setjmp (see jpeg_hooks.h).
int EncodeJpeg(JpegSaveWork* w, FILE* stream) {
  w->cinfo.err = JpegUseErrors(&w->errors);
  if (setjmp(w->errors.jump)) {
    jpeg_destroy_compress(&w->cinfo);
    return FMT_ERR_WRITE;
  }
  jpeg_create_compress(&w->cinfo);
  jpeg_stdio_dest(&w->cinfo, stream);
  // The input description goes first: libjpeg's defaults depend on the colour space.
  w->cinfo.image_width = static_cast<JDIMENSION>(w->image->width);
  w->cinfo.image_height = static_cast<JDIMENSION>(w->image->height);
  w->cinfo.input_components = w->gray ? 1 : 3;
  w->cinfo.in_color_space = w->gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&w->cinfo);
  jpeg_set_quality(&w->cinfo, w->quality, FALSE);
  JpegUseMonitor(reinterpret_cast<j_common_ptr>(&w->cinfo), &w->monitor, w->progress);
  jpeg_start_compress(&w->cinfo, TRUE);
  while (w->cinfo.next_scanline < w->cinfo.image_height) {
    JSAMPROW row = JpegImageSource(w);
    jpeg_write_scanlines(&w->cinfo, &row, 1);
  }
  jpeg_finish_compress(&w->cinfo);
  jpeg_destroy_compress(&w->cinfo);
  return TOV_OK;
}

}  // namespace

int JpegSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  int32_t quality = 0;
  TovQueryAttr(image, TOV_ATTR_SAVEOPTION, &quality);
  JpegSaveWork work{};
  work.progress = progress;
  work.image = image;
  work.gray = image->model == TOV_MODEL_GRAY;
  work.quality = quality == 0 ? 75 : quality;
  std::vector<uint8_t> buffer;
  if (work.gray ? image->bitCount != 8 : image->bitCount != 24) {
    try {
      buffer.resize(std::max<size_t>(static_cast<size_t>(image->rowBytes), 3 * static_cast<size_t>(image->width)));
    } catch (const std::bad_alloc&) {
      TovEndProgress(progress);
      return FMT_ERR_NOMEMORY;
    }
    work.rowBuffer = buffer.data();
  }
  const int rc = EncodeJpeg(&work, stream);
  TovEndProgress(progress);
  return rc;
}
