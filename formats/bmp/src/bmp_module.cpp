/*
 * Ties the bitmap functions to the shared module slots, without options or handle hook.
 */
#include "fmt/bmp.h"
#include "fmt/format.h"

extern const FormatModule kFormatModule = {
    FORMAT_BMP,
    "BMP",
    "OS/2 (Windows) Bitmap Format",
    BmpLoadImage,
    BmpSaveImage,
    BmpProbe,
    BmpQueryCompression,
    nullptr,
    nullptr,
};
