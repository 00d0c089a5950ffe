// The compiled resources and their binary file (pm/res/FORMAT.md).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvrc {

// A growing byte buffer that stores numbers low byte first, whatever the host's order: U16(0x1234)
// appends 34 12. Wider values are cut to the field, so callers check ranges first.
class Bytes {
 public:
  void U8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void Append(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), c, c + n);
  }
  void Append(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void CString(const std::string& s) { Append(s.data(), s.size()), U8(0); }
  // Counts from the start of the buffer, not of the current record. An align of 0 would divide by
  // zero.
  void PadTo(size_t align) {
    while (b_.size() % align) U8(0);
  }
  // Overwrites bytes already appended, for sizes known only later; at + 1 must lie inside the
  // buffer.
  void Put16(size_t at, uint32_t v) { b_[at] = v & 0xFF, b_[at + 1] = (v >> 8) & 0xFF; }
  void Put32(size_t at, uint32_t v) { Put16(at, v & 0xFFFF), Put16(at + 2, v >> 16); }
  size_t Size() const { return b_.size(); }
  std::vector<uint8_t>& Data() { return b_; }
  const std::vector<uint8_t>& Data() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

struct Resources {
  std::map<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>> items;  // (type, id) -> data
  std::vector<uint8_t> Serialize() const;
};

std::string EmbedSource(const std::vector<uint8_t>& blob, const std::string& script);

}  // namespace orvrc
