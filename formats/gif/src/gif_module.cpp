/*
 * Fills the table through which the common entry code reaches GIF.
 */
#include "fmt/format.h"
#include "gif/gif.h"

extern const FormatModule kFormatModule = {
    FORMAT_GIF, "GIF", "Graphics Interchange Format", GifLoadImage, GifSaveImage, GifProbe, GifQueryCompression,
    nullptr,    nullptr,
};
