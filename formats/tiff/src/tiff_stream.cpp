#include "tiff_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>

// Per-handle message handlers arrived with libtiff 4.5. Older releases have only process-wide ones;
// there the module installs, once, handlers that drop the messages, so nothing reaches the terminal
// and no mutable state is shared between threads; the status alone reports the failure.
#ifdef TIFFLIB_AT_LEAST
#if TIFFLIB_AT_LEAST(4, 5, 0)
#define ORV_TIFF_OPEN_OPTIONS 1
#endif
#endif

namespace {

TiffStream* Self(thandle_t h) { return static_cast<TiffStream*>(h); }

// Keeps the first error's text (fixed storage: this runs inside libtiff, where nothing may throw).
void RecordError(TiffDiagnostics& d, const char* module, const char* fmt, va_list ap) {
  if (d.errors++ != 0) return;
  int n = 0;
  if (module && *module) n = std::snprintf(d.firstError, sizeof d.firstError, "%s: ", module);
  if (n < 0 || static_cast<size_t>(n) >= sizeof d.firstError) return;
  std::vsnprintf(d.firstError + n, sizeof d.firstError - static_cast<size_t>(n), fmt, ap);
}

#ifndef ORV_TIFF_OPEN_OPTIONS
void SilentHandler(thandle_t, const char*, const char*, va_list) {}
#endif

}  // namespace

TiffStream::TiffStream(FILE* stream, Mode mode) : stream_(stream), writing_(mode == Mode::Write) {
  if (writing_) std::fflush(stream_);
  const off_t position = ftello(stream_);
  base_ = position < 0 ? 0 : position;
  const int fd = fileno(stream_);
  if (fd >= 0) {
    fd_ = dup(fd);
    if (fd_ < 0 || lseek(fd_, base_, SEEK_SET) < 0) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  const char* m = writing_ ? "w" : "r";
#ifdef ORV_TIFF_OPEN_OPTIONS
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &diag_);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &diag_);
  tif_ = TIFFClientOpenExt("", m, this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc,
                           options);
  TIFFOpenOptionsFree(options);
#else
  static std::once_flag silenced;
  std::call_once(silenced, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandlerExt(SilentHandler);
    TIFFSetWarningHandlerExt(SilentHandler);
  });
  tif_ = TIFFClientOpen("", m, this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
#endif
  // A refused open does not call the close procedure: the duplicate is ours to close.
  if (!tif_ && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TiffStream::~TiffStream() { Close(); }

bool TiffStream::Close() {
  if (tif_) {
    TIFFClose(tif_);
    tif_ = nullptr;
    if (writing_ && fd_ < 0 && std::fflush(stream_) != 0) ioFailed_ = true;
  }
  return !ioFailed_;
}

tmsize_t TiffStream::ReadProc(thandle_t h, void* buf, tmsize_t size) {
  TiffStream* s = Self(h);
  if (size <= 0) return 0;
  if (s->fd_ < 0) return static_cast<tmsize_t>(std::fread(buf, 1, static_cast<size_t>(size), s->stream_));
  auto* p = static_cast<char*>(buf);
  tmsize_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(s->fd_, p + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

tmsize_t TiffStream::WriteProc(thandle_t h, void* buf, tmsize_t size) {
  TiffStream* s = Self(h);
  if (size <= 0) return 0;
  if (s->fd_ < 0) {
    const size_t n = std::fwrite(buf, 1, static_cast<size_t>(size), s->stream_);
    if (n != static_cast<size_t>(size)) s->ioFailed_ = true;
    s->written_ = std::max<int64_t>(s->written_, ftello(s->stream_));
    return static_cast<tmsize_t>(n);
  }
  const auto* p = static_cast<const char*>(buf);
  tmsize_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(s->fd_, p + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s->ioFailed_ = true;
      return done > 0 ? done : -1;
    }
    done += n;
  }
  return done;
}

toff_t TiffStream::SeekProc(thandle_t h, toff_t offset, int whence) {
  TiffStream* s = Self(h);
  constexpr toff_t kFail = static_cast<toff_t>(-1);
  int64_t target = static_cast<int64_t>(offset);
  if (whence == SEEK_SET) {
    if (offset > static_cast<toff_t>(std::numeric_limits<int64_t>::max() - s->base_)) return kFail;
    target = s->base_ + static_cast<int64_t>(offset);
  }
  int64_t position;
  if (s->fd_ >= 0) {
    position = lseek(s->fd_, target, whence);
  } else {
    if (fseeko(s->stream_, target, whence) != 0) return kFail;
    position = ftello(s->stream_);
  }
  if (position < s->base_) return kFail;
  return static_cast<toff_t>(position - s->base_);
}

// A written file leaves the stream at its end (libtiff's last write is often the header's). A
// memory stream takes its size from its position, and may not know its end: go to the furthest
// byte written.
int TiffStream::CloseProc(thandle_t h) {
  TiffStream* s = Self(h);
  if (s->fd_ < 0) {
    if (s->writing_ && s->written_ > 0) fseeko(s->stream_, s->written_, SEEK_SET);
    return 0;
  }
  // The duplicate shares the program's file position.
  if (s->writing_) lseek(s->fd_, 0, SEEK_END);
  const int rc = ::close(s->fd_);
  s->fd_ = -1;
  return rc;
}

toff_t TiffStream::SizeProc(thandle_t h) {
  TiffStream* s = Self(h);
  int64_t end;
  if (s->fd_ >= 0) {
    struct stat st;
    if (fstat(s->fd_, &st) != 0) return 0;
    end = st.st_size;
  } else {
    const off_t here = ftello(s->stream_);
    if (here < 0 || fseeko(s->stream_, 0, SEEK_END) != 0) return 0;
    end = ftello(s->stream_);
    fseeko(s->stream_, here, SEEK_SET);
  }
  return end > s->base_ ? static_cast<toff_t>(end - s->base_) : 0;
}

// Reading maps a plain file that starts at offset 0, as libtiff does on its own descriptors.
int TiffStream::MapProc(thandle_t h, void** base, toff_t* size) {
  TiffStream* s = Self(h);
  if (s->writing_ || s->fd_ < 0 || s->base_ != 0) return 0;
  struct stat st;
  if (fstat(s->fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, s->fd_, 0);
  if (p == MAP_FAILED) return 0;
  *base = p;
  *size = static_cast<toff_t>(st.st_size);
  return 1;
}

void TiffStream::UnmapProc(thandle_t, void* base, toff_t size) { munmap(base, static_cast<size_t>(size)); }

int TiffStream::OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  RecordError(*static_cast<TiffDiagnostics*>(user), module, fmt, ap);
  return 1;
}

int TiffStream::OnWarning(TIFF*, void* user, const char*, const char*, va_list) {
  ++static_cast<TiffDiagnostics*>(user)->warnings;
  return 1;
}
