/*
 * Exports the PNM function table, its last two slots null.
 */
#include "fmt/format.h"
#include "pnm/pnm.h"

extern const FormatModule kFormatModule = {
    FORMAT_PNM, "PNM", "PBMPLUS 'anymap' Format", PnmLoadImage, PnmSaveImage, PnmProbe, PnmQueryCompression,
    nullptr,    nullptr,
};
