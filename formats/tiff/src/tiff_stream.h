// libtiff opened on the program's stream without taking it over. A stream with a descriptor is
// read and written through a duplicate of it, so that closing the handle leaves the program's
// stream and descriptor open; a stream without one (a memory stream) is used directly. libtiff's
// messages stay with the handle: the module's status is what reports a failure.
#pragma once

#include "tiff_image.h"  // before tiffio.h: see there

#include <tiffio.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// What libtiff said while the handle was open.
struct TiffDiagnostics {
  int errors = 0;
  int warnings = 0;
  char firstError[256] = {};
};

class TiffStream {
 public:
  enum class Mode { Read, Write };

  // Opens libtiff on the stream at its current position; tiff() is null when libtiff refused.
  TiffStream(FILE* stream, Mode mode);
  ~TiffStream();
  TiffStream(const TiffStream&) = delete;
  TiffStream& operator=(const TiffStream&) = delete;

  TIFF* tiff() const { return tif_; }
  const TiffDiagnostics& diagnostics() const { return diag_; }

  // Closes the handle now (a pending directory is written first); false when the output failed.
  bool Close();

  // The largest single allocation libtiff may make for one file.
  static constexpr int64_t kMaxSingleAlloc = int64_t{256} << 20;

 private:
  static tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size);
  static tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t size);
  static toff_t SeekProc(thandle_t h, toff_t offset, int whence);
  static int CloseProc(thandle_t h);
  static toff_t SizeProc(thandle_t h);
  static int MapProc(thandle_t h, void** base, toff_t* size);
  static void UnmapProc(thandle_t h, void* base, toff_t size);
  static int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap);
  static int OnWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap);

  TIFF* tif_ = nullptr;
  FILE* stream_;
  int fd_ = -1;        // the duplicate, or -1 for a stream without a descriptor
  int64_t base_ = 0;   // where the file starts in the stream
  int64_t written_ = 0;  // the end of the furthest write to a stream without a descriptor
  bool writing_;
  bool ioFailed_ = false;
  TiffDiagnostics diag_;
};
