// The frames processes exchange over their sockets: an 8-byte header (payload length, kind,
// and a reserved zero) and the payload. Nothing in a frame is trusted: a header with a length
// over the maximum, an unknown kind or a nonzero reserved field ends the connection (the stream
// cannot be resynchronised), and a payload that does not parse is dropped.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace pm::ipc {

enum class FrameKind : uint16_t {
  Post = 1,      // a posted message
  Send = 2,      // a sent message, answered by Reply
  Reply = 3,     // answer to a request: request id, status, value, payload
  Initiate = 4,  // WM_DDE_INITIATE to every top-level window, answered by Reply
  SwitchTo = 5,  // bring a window to the front
  GiveMem = 6,   // a memory file (passed with the frame) for the receiver, answered by Reply
  GetMem = 7,    // ask for a gettable block's memory file, answered by Reply with the file
  Ping = 8,      // answered by Reply
};
constexpr uint16_t kLastKind = 8;

constexpr size_t kHeaderSize = 8;
constexpr uint32_t kMaxPayload = 16u << 20;

struct FrameHeader {
  uint32_t length = 0;
  uint16_t kind = 0;
  uint16_t reserved = 0;
};

inline void EncodeHeader(const FrameHeader& h, uint8_t* out) {
  std::memcpy(out, &h.length, 4);
  std::memcpy(out + 4, &h.kind, 2);
  std::memcpy(out + 6, &h.reserved, 2);
}
// False when the header cannot be that of a valid frame.
bool DecodeHeader(const uint8_t* in, FrameHeader* h, std::string* why);

// Payload building: fixed-size little-endian fields and length-prefixed byte strings.
class Writer {
 public:
  template <class T>
  Writer& Put(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t at = buf_.size();
    buf_.resize(at + sizeof(T));
    std::memcpy(buf_.data() + at, &v, sizeof(T));
    return *this;
  }
  Writer& Bytes(const void* p, size_t n);
  Writer& Str(const char* s) { return Bytes(s, s ? std::strlen(s) : 0); }
  // A whole frame: header and payload.
  std::vector<uint8_t> Frame(FrameKind kind) const;
  const std::vector<uint8_t>& Payload() const { return buf_; }

 private:
  std::vector<uint8_t> buf_;
};

// Payload parsing: every read is bounds-checked; after a failed read ok() is false for good.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  template <class T>
  T Get() {
    T v{};
    if (!ok_ || n_ - at_ < sizeof(T)) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, p_ + at_, sizeof(T));
    at_ += sizeof(T);
    return v;
  }
  // A length-prefixed byte string of at most max bytes.
  std::vector<uint8_t> Bytes(size_t max = kMaxPayload);
  std::string Str(size_t max) {
    auto b = Bytes(max);
    return std::string(b.begin(), b.end());
  }
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == n_; }  // everything read, nothing left over

 private:
  const uint8_t* p_;
  size_t n_, at_ = 0;
  bool ok_ = true;
};

// Splits a byte stream into frames.
class FrameParser {
 public:
  void Feed(const uint8_t* p, size_t n);
  enum Result { kNeedMore, kFrame, kInvalid };
  // Takes the next whole frame; kInvalid (with the reason) when the stream is not valid.
  Result Next(FrameHeader* h, std::vector<uint8_t>* payload, std::string* why);
  bool Partial() const { return buf_.size() > start_; }  // bytes of an unfinished frame wait
  size_t Buffered() const { return buf_.size() - start_; }

 private:
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
};

}  // namespace pm::ipc
