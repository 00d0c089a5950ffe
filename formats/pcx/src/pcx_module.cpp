/*
 * Exports the PCX function table; extern gives the const external linkage.
 */
#include "fmt/format.h"
#include "pcx/pcx.h"

extern const FormatModule kFormatModule = {
    FORMAT_PCX, "PCX", "Z-Soft PCX Format", PcxLoadImage, PcxSaveImage, PcxProbe, PcxQueryCompression, nullptr,
    nullptr,
};
