// A forward reader over a stdio stream with its own large buffer: the decoders take bytes one at a
// time in their hot loops, and bulk reads of whole rows bypass the buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace bmp {

class ByteSource {
 public:
  explicit ByteSource(FILE* stream, int64_t position) : stream_(stream), bufferStart_(position), buffer_(kSize) {}

  // Absolute stream position of the next byte.
  int64_t Tell() const { return bufferStart_ + static_cast<int64_t>(pos_); }

  // The next byte, or -1 at the end of the stream (or on a read error).
  int Get() {
    if (pos_ == end_ && !Refill()) return -1;
    return buffer_[pos_++];
  }

  // Reads up to n bytes; returns how many arrived.
  size_t Read(uint8_t* dst, size_t n) {
    size_t got = std::min(n, end_ - pos_);
    std::memcpy(dst, buffer_.data() + pos_, got);
    pos_ += got;
    if (got == n) return got;
    if (n - got >= kSize) {
      // Large reads go straight into the caller's memory.
      const size_t direct = std::fread(dst + got, 1, n - got, stream_);
      bufferStart_ += static_cast<int64_t>(end_) + static_cast<int64_t>(direct);
      pos_ = end_ = 0;
      return got + direct;
    }
    while (got < n && Refill()) {
      const size_t take = std::min(n - got, end_ - pos_);
      std::memcpy(dst + got, buffer_.data() + pos_, take);
      pos_ += take;
      got += take;
    }
    return got;
  }

  // Skips n bytes forward; false when the stream ends first.
  bool Skip(size_t n) {
    while (n > end_ - pos_) {
      n -= end_ - pos_;
      pos_ = end_;
      if (!Refill()) return false;
    }
    pos_ += n;
    return true;
  }

  // Moves to an absolute position; false when the stream cannot seek there.
  bool SeekTo(int64_t target) {
    if (target >= bufferStart_ && target <= bufferStart_ + static_cast<int64_t>(end_)) {
      pos_ = static_cast<size_t>(target - bufferStart_);
      return true;
    }
    if (std::fseek(stream_, static_cast<long>(target), SEEK_SET) != 0) return false;
    bufferStart_ = target;
    pos_ = end_ = 0;
    return true;
  }

 private:
  static constexpr size_t kSize = 64 * 1024;

  bool Refill() {
    bufferStart_ += static_cast<int64_t>(end_);
    pos_ = 0;
    end_ = std::fread(buffer_.data(), 1, kSize, stream_);
    return end_ > 0;
  }

  FILE* stream_;
  int64_t bufferStart_;  // stream position of buffer_[0]
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0, end_ = 0;
};

}  // namespace bmp
