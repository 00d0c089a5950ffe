/*
 * Binds the TIFF functions into one descriptor; extern gives it external linkage.
 */
#include "fmt/format.h"
#include "tiff_image.h"

extern const FormatModule kFormatModule = {
    FORMAT_TIF, "TIF", "Tagged Image File Format", TiffLoadImage, TiffSaveImage, TiffProbe, TiffQueryCompression,
    nullptr, nullptr,
};
