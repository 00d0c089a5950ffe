// Buffered byte access to the program's stream and little-endian fields for the readers and writers.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tov/image.h"

// Bytes per read and write block. Fuzz builds make it small and odd, so that every input
// crosses block ends at every alignment and every overrun of reserved room shows.
#ifndef FMTIO_BLOCK
#define FMTIO_BLOCK (1 << 16)
#endif

namespace fmtio {

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void StoreLE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  StoreLE16(p, v & 0xFFFF);
  StoreLE16(p + 2, v >> 16);
}

// Reads the stream in large blocks; stdio's per-call locking would dominate byte-wise decoding.
// Bytes read ahead are given back to the stream (when it can seek) when the reader goes.
class ByteReader {
 public:
  explicit ByteReader(FILE* stream, size_t bufferSize = FMTIO_BLOCK)
      : stream_(stream), buf_(std::make_unique_for_overwrite<uint8_t[]>(bufferSize)), size_(bufferSize) {}
  ~ByteReader() {
    if (end_ > pos_) fseeko(stream_, -static_cast<off_t>(end_ - pos_), SEEK_CUR);
  }
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // The next byte, or -1 at the end of the stream.
  int Get() {
    if (pos_ == end_ && !Refill()) return -1;
    return buf_[pos_++];
  }

  // The bytes buffered from the read position on, refilled when none are left; empty at the end.
  // Hot decoders work on these in place and Consume what they used.
  std::span<const uint8_t> Buffered() {
    if (pos_ == end_) Refill();
    return {buf_.get() + pos_, end_ - pos_};
  }
  void Consume(size_t n) { pos_ += n; }

  // Copies up to n bytes; fewer only at the end of the stream.
  size_t Read(uint8_t* dst, size_t n) {
    if (n == 0) return 0;
    size_t got = std::min(n, end_ - pos_);
    std::memcpy(dst, buf_.get() + pos_, got);
    pos_ += got;
    if (got == n) return got;
    // Large reads (whole rows) go straight to their place rather than through the buffer.
    if (n - got >= size_ / 4) return got + std::fread(dst + got, 1, n - got, stream_);
    while (got < n && Refill()) {
      const size_t k = std::min(n - got, end_ - pos_);
      std::memcpy(dst + got, buf_.get() + pos_, k);
      pos_ += k;
      got += k;
    }
    return got;
  }

  // Passes over n bytes; false when the stream ends first.
  bool Skip(uint64_t n) {
    if (n <= end_ - pos_) {  // the common short skip (run padding) within the buffer
      pos_ += static_cast<size_t>(n);
      return true;
    }
    while (n > 0) {
      if (pos_ == end_ && !Refill()) return false;
      const size_t k = static_cast<size_t>(std::min<uint64_t>(n, end_ - pos_));
      pos_ += k;
      n -= k;
    }
    return true;
  }

  // The bytes left after the read position, when the stream can tell (files and memory streams).
  std::optional<uint64_t> Remaining() {
    const off_t here = ftello(stream_);
    if (here < 0 || fseeko(stream_, 0, SEEK_END) != 0) return std::nullopt;
    const off_t size = ftello(stream_);
    if (fseeko(stream_, here, SEEK_SET) != 0 || size < here) return std::nullopt;
    return static_cast<uint64_t>(size - here) + (end_ - pos_);
  }

 private:
  bool Refill() {
    pos_ = 0;
    end_ = std::fread(buf_.get(), 1, size_, stream_);
    return end_ > 0;
  }

  FILE* stream_;
  // Left uninitialised: a reader of a small file touches only the bytes it reads.
  std::unique_ptr<uint8_t[]> buf_;
  size_t size_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Collects output in a block and hands it to the stream in large writes; Finish reports whether
// every byte reached it.
class ByteWriter {
 public:
  explicit ByteWriter(FILE* stream, size_t bufferSize = FMTIO_BLOCK) : stream_(stream), buf_(bufferSize) {}
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;
  ~ByteWriter() { Drain(); }

  void Put(uint8_t b) {
    if (pos_ == buf_.size()) Drain();
    buf_[pos_++] = b;
  }
  void Write(const uint8_t* p, size_t n) {
    if (n > buf_.size() - pos_) {
      Drain();
      if (n >= buf_.size()) {
        ok_ = ok_ && std::fwrite(p, 1, n, stream_) == n;
        return;
      }
    }
    std::memcpy(buf_.data() + pos_, p, n);
    pos_ += n;
  }
  // Room for n more bytes to fill in place; Commit says how many were used.
  uint8_t* Reserve(size_t n) {
    if (n > buf_.size() - pos_) {
      Drain();
      if (n > buf_.size()) buf_.resize(n);
    }
    return buf_.data() + pos_;
  }
  void Commit(size_t n) { pos_ += n; }

  // Writes out what is held and flushes the stream; false when any write failed.
  bool Finish() {
    Drain();
    return ok_ && std::fflush(stream_) == 0;
  }

 private:
  void Drain() {
    if (pos_ > 0) ok_ = ok_ && std::fwrite(buf_.data(), 1, pos_, stream_) == pos_;
    pos_ = 0;
  }

  FILE* stream_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace fmtio
