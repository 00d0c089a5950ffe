/*
 * Binds the Targa functions into one descriptor; extern gives it external linkage.
 */
#include "fmt/format.h"
#include "tga/tga.h"

extern const FormatModule kFormatModule = {
    FORMAT_TGA, "TGA", "TrueVision Targa Format", TgaLoadImage, TgaSaveImage, TgaProbe, TgaQueryCompression, nullptr,
    nullptr,
};
