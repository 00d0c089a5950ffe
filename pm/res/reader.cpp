/*
 * Reads little-endian numbers, byte runs and NUL-ended strings from a span while moving one
 * position forward. A read that does not fit clears ok_, and every later read then fails too, so a
 * parser can read a whole header and check Ok() once.
 */
#include "res/resfile.h"

namespace pm::res {

uint8_t Reader::U8() {
  if (!ok_ || Left() < 1) return ok_ = false, 0;
  return data_[pos_++];
}

uint16_t Reader::U16() {
  if (!ok_ || Left() < 2) return ok_ = false, 0;
  const uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

uint32_t Reader::U32() {
  const uint32_t lo = U16();
  const uint32_t hi = U16();
  return ok_ ? lo | hi << 16 : 0;
}

Bytes Reader::Take(size_t n) {
  if (!ok_ || Left() < n) {
    ok_ = false;
    return {};
  }
  Bytes out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

std::string Reader::CString() {
  if (!ok_) return {};
  for (size_t i = pos_; i < data_.size(); ++i) {
    if (data_[i] == 0) {
      std::string s(reinterpret_cast<const char*>(data_.data() + pos_), i - pos_);
      pos_ = i + 1;
      return s;
    }
  }
  ok_ = false;
  return {};
}

}  // namespace pm::res
