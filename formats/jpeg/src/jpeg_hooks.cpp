#include "jpeg_hooks.h"

#include <jerror.h>

#include <algorithm>

namespace {

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// The status is the report: neither warnings nor the text of a fatal error go to the terminal.
void JpegSilentMessage(j_common_ptr) {}

// libjpeg's pass counters, as rows done of rows in all; the bar restarts with each pass. The
// callback's answer is not used: a JPEG load or save cannot be cancelled.
void JpegReport(j_common_ptr cinfo) {
  const auto* monitor = reinterpret_cast<JpegMonitor*>(cinfo->progress);
  if (!monitor->progress) return;
  const long limit = std::max(cinfo->progress->pass_limit, 0L);
  const long done = std::clamp(cinfo->progress->pass_counter, 0L, limit);
  TovReportProgress(monitor->progress, static_cast<uint32_t>(done), static_cast<uint32_t>(limit));
}

void JpegCompressProgress(j_common_ptr cinfo) { JpegReport(cinfo); }

void JpegDecompressProgress(j_common_ptr cinfo) {
  const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->progressive_mode && dinfo->input_scan_number > kJpegMaxScans) {
    cinfo->err->msg_code = JERR_NOT_COMPILED;
    cinfo->err->error_exit(cinfo);
  }
  JpegReport(cinfo);
}

}  // namespace

jpeg_error_mgr* JpegUseErrors(JpegErrorManager* errors) {
  jpeg_error_mgr* pub = jpeg_std_error(&errors->pub);
  pub->error_exit = JpegErrorExit;
  pub->output_message = JpegSilentMessage;
  return pub;
}

void JpegUseMonitor(j_common_ptr cinfo, JpegMonitor* monitor, TovProgress* progress) {
  monitor->pub.progress_monitor = cinfo->is_decompressor ? JpegDecompressProgress : JpegCompressProgress;
  monitor->progress = progress;
  cinfo->progress = &monitor->pub;
}
