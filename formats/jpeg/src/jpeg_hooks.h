// What a load and a save share around libjpeg: the error manager whose fatal-error routine hands
// control back to the module, and the progress monitor.
//
// libjpeg is C: a fatal error leaves it by longjmp to the setjmp of the function that drives it.
// Those functions are C-style: no object with a destructor lives between their setjmp and any
// libjpeg call, so the jump skips no C++ clean-up. Everything with a destructor is made by the
// callers around them.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "tov/image.h"

struct JpegErrorManager {
  jpeg_error_mgr pub;   // first: libjpeg sees only this part
  std::jmp_buf jump;
};

// Sets up the manager (libjpeg's defaults, fatal errors jump, messages stay silent) and returns
// what goes into the libjpeg object's err field.
jpeg_error_mgr* JpegUseErrors(JpegErrorManager* errors);

struct JpegMonitor {
  jpeg_progress_mgr pub;   // first: libjpeg sees only this part
  TovProgress* progress;
};

// Installs the progress hook on a compression or decompression object.
void JpegUseMonitor(j_common_ptr cinfo, JpegMonitor* monitor, TovProgress* progress);

// A progressive file with more scans than this is refused: each scan makes the decoder go over
// the whole image again, so a small file could keep it busy for hours.
inline constexpr int kJpegMaxScans = 1000;
