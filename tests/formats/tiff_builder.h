// Hand-made TIFF files: one directory of the given fields over given strips, in either byte
// order, for the layouts and codings that no tool here writes and for broken files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace fmt_test {

// Collects tag values and strip data through chained setters, then serialises them in one pass as
// header, strips, directory and out-of-line values. Nothing is checked against the format, so
// contradictory or broken files come out as readily as valid ones. The setters may run in any
// order, and a later value for a tag replaces the earlier one, which lets a caller start from the
// basic picture and override single fields. Building leaves the object unchanged, so it can be
// repeated.
class TiffBuilder {
 public:
  enum Type : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

  explicit TiffBuilder(bool bigEndian = false) : big_(bigEndian) {}

  TiffBuilder& Short(uint16_t tag, std::vector<uint32_t> values) { return Field(tag, kShort, std::move(values)); }
  TiffBuilder& Long(uint16_t tag, std::vector<uint32_t> values) { return Field(tag, kLong, std::move(values)); }
  // Numerator and denominator pairs.
  TiffBuilder& Rational(uint16_t tag, std::vector<uint32_t> pairs) { return Field(tag, kRational, std::move(pairs)); }
  // An absent tag is ignored. Removing 273 or 279 has no effect while there are strips, because
  // Build() sets both again.
  TiffBuilder& Remove(uint16_t tag) {
    fields_.erase(tag);
    return *this;
  }
  // The strips; their offsets and byte counts are filled in.
  TiffBuilder& Strips(std::vector<std::vector<uint8_t>> strips) {
    strips_ = std::move(strips);
    return *this;
  }
  // Where the directory points next (0: no further directory; 8: back to itself).
  TiffBuilder& NextDirectory(uint32_t offset) {
    next_ = offset;
    return *this;
  }

  // An uncompressed picture's usual fields: width, height, bits and samples, photometric, one strip.
  static TiffBuilder Basic(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples, uint32_t photometric,
                           std::vector<uint8_t> data, bool bigEndian = false) {
    TiffBuilder b(bigEndian);
    b.Long(256, {width}).Long(257, {height}).Short(259, {1}).Short(262, {photometric}).Short(277, {samples});
    // BitsPerSample needs one value per sample: 3 samples of 8 bits give {8, 8, 8}. RowsPerStrip
    // equal to the height puts all rows in the single strip.
    b.Short(258, std::vector<uint32_t>(samples, bits)).Long(278, {height});
    b.Strips({std::move(data)});
    return b;
  }

  std::vector<uint8_t> Build() const {
    // A copy, so the strip fields added below stay out of the builder. The map's order also gives
    // the ascending tags that TIFF requires.
    std::map<uint16_t, FieldValue> fields = fields_;
    std::vector<uint8_t> out;
    out.push_back(big_ ? 'M' : 'I');
    out.push_back(big_ ? 'M' : 'I');
    Put16(out, 42);
    Put32(out, 0);  // directory offset, set below
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips_) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      counts.push_back(static_cast<uint32_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      // Keeps the next strip or the directory at an even offset; the recorded byte count leaves
      // the padding out.
      if (out.size() % 2) out.push_back(0);
    }
    if (!strips_.empty()) {
      fields[273] = {kLong, offsets};
      fields[279] = {kLong, counts};
    }
    const uint32_t dir = static_cast<uint32_t>(out.size());
    Set32(out, 4, dir);
    Put16(out, static_cast<uint16_t>(fields.size()));
    // File offset just past the directory: entry count, 12 bytes per entry, next-directory offset.
    // With the directory at 14 and 9 fields, that is 14 + 2 + 108 + 4 = 128.
    uint32_t extra = dir + 2 + 12 * static_cast<uint32_t>(fields.size()) + 4;
    std::vector<uint8_t> tail;
    for (const auto& [tag, f] : fields) {
      Put16(out, tag);
      Put16(out, f.type);
      // A rational counts as one value but takes two numbers, so {72, 1} has count 1 and fills 8
      // bytes.
      const uint32_t count = f.type == kRational ? static_cast<uint32_t>(f.values.size() / 2)
                                                 : static_cast<uint32_t>(f.values.size());
      Put32(out, count);
      std::vector<uint8_t> bytes;
      for (uint32_t v : f.values) {
        if (f.type == kShort) {
          Put16(bytes, static_cast<uint16_t>(v));
        } else if (f.type == kAscii) {
          bytes.push_back(static_cast<uint8_t>(v));
        } else {
          Put32(bytes, v);
        }
      }
      if (bytes.size() <= 4) {
        // Short values sit in the entry itself, padded at the end in both byte orders: a
        // big-endian short 8 becomes 00 08 00 00.
        bytes.resize(4, 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
      } else {
        Put32(out, extra + static_cast<uint32_t>(tail.size()));
        tail.insert(tail.end(), bytes.begin(), bytes.end());
        if (tail.size() % 2) tail.push_back(0);
      }
    }
    Put32(out, next_);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }

 private:
  struct FieldValue {
    uint16_t type;
    std::vector<uint32_t> values;
  };
  TiffBuilder& Field(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
    fields_[tag] = {type, std::move(values)};
    return *this;
  }
  void Put16(std::vector<uint8_t>& o, uint16_t v) const {
    if (big_) {
      o.push_back(static_cast<uint8_t>(v >> 8));
      o.push_back(static_cast<uint8_t>(v));
    } else {
      o.push_back(static_cast<uint8_t>(v));
      o.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  void Put32(std::vector<uint8_t>& o, uint32_t v) const {
    if (big_) {
      Put16(o, static_cast<uint16_t>(v >> 16));
      Put16(o, static_cast<uint16_t>(v));
    } else {
      Put16(o, static_cast<uint16_t>(v));
      Put16(o, static_cast<uint16_t>(v >> 16));
    }
  }
  // Overwrites four existing bytes, so the placeholder must already have been written.
  void Set32(std::vector<uint8_t>& o, size_t at, uint32_t v) const {
    std::vector<uint8_t> b;
    Put32(b, v);
    std::copy(b.begin(), b.end(), o.begin() + static_cast<std::ptrdiff_t>(at));
  }

  bool big_;
  std::map<uint16_t, FieldValue> fields_;
  std::vector<std::vector<uint8_t>> strips_;
  uint32_t next_ = 0;
};

}  // namespace fmt_test
