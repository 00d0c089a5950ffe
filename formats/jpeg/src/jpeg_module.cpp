#include <atomic>

#include "fmt/format.h"
#include "jpeg_image.h"

namespace {
std::atomic<OrvModuleHandle> moduleHandle{0};
}  // namespace

void JpegKeepHandle(OrvModuleHandle module) { moduleHandle.store(module); }
OrvModuleHandle JpegModuleHandle() { return moduleHandle.load(); }

// The options dialog needs the window layer's dialogs; until then the slot stays empty.
extern const FormatModule kFormatModule = {
    FORMAT_JPG, "JPG", "JPEG (JFIF) Format", JpegLoadImage, JpegSaveImage, JpegProbe, JpegQueryCompression,
    nullptr, JpegKeepHandle,
};
