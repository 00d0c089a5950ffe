/*
 * Packs values into length-prefixed frames and cuts an incoming byte stream back into them. Writer
 * gathers a payload and puts the header in front; on the other side FrameParser is given bytes as
 * they arrive through Feed, and Next is called until it no longer returns a frame. Reader then
 * takes the payload apart in the order it was written.
 */
#include "frame.h"

namespace pm::ipc {

bool DecodeHeader(const uint8_t* in, FrameHeader* h, std::string* why) {
  std::memcpy(&h->length, in, 4);
  std::memcpy(&h->kind, in + 4, 2);
  std::memcpy(&h->reserved, in + 6, 2);
  if (h->length > kMaxPayload) {
    if (why) *why = "frame of " + std::to_string(h->length) + " bytes is over the maximum";
    return false;
  }
  if (h->kind == 0 || h->kind > kLastKind) {
    if (why) *why = "frame of unknown kind " + std::to_string(h->kind);
    return false;
  }
  if (h->reserved != 0) {
    if (why) *why = "frame with a reserved field set";
    return false;
  }
  return true;
}

Writer& Writer::Bytes(const void* p, size_t n) {
  Put(uint32_t(n));
  const size_t at = buf_.size();
  buf_.resize(at + n);
  if (n) std::memcpy(buf_.data() + at, p, n);
  return *this;
}

std::vector<uint8_t> Writer::Frame(FrameKind kind) const {
  std::vector<uint8_t> f(kHeaderSize + buf_.size());
  EncodeHeader(FrameHeader{uint32_t(buf_.size()), uint16_t(kind), 0}, f.data());
  if (!buf_.empty()) std::memcpy(f.data() + kHeaderSize, buf_.data(), buf_.size());
  return f;
}

std::vector<uint8_t> Reader::Bytes(size_t max) {
  uint32_t n = Get<uint32_t>();
  // Compares with what is left rather than adding n to at_, which could overflow. A failure clears
  // ok_, so later calls here fail too.
  if (!ok_ || n > max || n_ - at_ < n) {
    ok_ = false;
    return {};
  }
  std::vector<uint8_t> b(p_ + at_, p_ + at_ + n);
  at_ += n;
  return b;
}

void FrameParser::Feed(const uint8_t* p, size_t n) {
  // Used bytes are dropped only when all are used or more than 1 MiB has piled up, which saves
  // moving the buffer for every frame.
  if (start_ > 0 && (start_ == buf_.size() || start_ > (1u << 20))) {
    buf_.erase(buf_.begin(), buf_.begin() + long(start_));
    start_ = 0;
  }
  buf_.insert(buf_.end(), p, p + n);
}

FrameParser::Result FrameParser::Next(FrameHeader* h, std::vector<uint8_t>* payload, std::string* why) {
  if (buf_.size() - start_ < kHeaderSize) return kNeedMore;
  // The header is judged as soon as it is there, before its payload is waited for.
  if (!DecodeHeader(buf_.data() + start_, h, why)) return kInvalid;
  if (buf_.size() - start_ - kHeaderSize < h->length) return kNeedMore;
  const uint8_t* body = buf_.data() + start_ + kHeaderSize;
  payload->assign(body, body + h->length);
  // Only a complete frame moves start_; after kNeedMore or kInvalid the next call looks at the
  // same header again.
  start_ += kHeaderSize + h->length;
  return kFrame;
}

}  // namespace pm::ipc
