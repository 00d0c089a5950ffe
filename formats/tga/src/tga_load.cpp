// Targa reader: colour-mapped, true-colour and grey files, uncompressed or run-length encoded,
// 8, 15, 16, 24 or 32 bits per pixel, either origin, rows plain or two- or four-way interleaved.
// Refused: files without pixels (type 0) and the Huffman-coded types 32 and 33, colour-mapped files
// without a map, maps reaching entry 16383, 8-bit true colour and deeper grey, and files too
// short for the picture they declare.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "tga/tga.h"

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint32_t kMaxMapEnd = 16384;
constexpr uint32_t kPacketPixels = 128;

struct TgaHeader {
  int idLength, mapType, type;
  uint32_t mapFirst, mapLength;
  int mapEntryBits;
  int32_t width, height;
  int depth, descriptor;
};

// Bytes of one pixel or map entry of the given bits; 0 for sizes that have no decoding.
size_t EntryBytes(int bits) {
  switch (bits) {
    case 8: return 1;
    case 15: case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

int ReadTgaHeader(TgaHeader& hd, fmtio::ByteReader& in) {
  uint8_t h[kHeaderSize];
  if (in.Read(h, kHeaderSize) != kHeaderSize) return FMT_ERR_READ;
  hd.idLength = h[0];
  hd.mapType = h[1];
  hd.type = h[2];
  hd.mapFirst = fmtio::LoadLE16(h + 3);
  hd.mapLength = fmtio::LoadLE16(h + 5);
  hd.mapEntryBits = h[7];
  hd.width = fmtio::LoadLE16(h + 12);
  hd.height = fmtio::LoadLE16(h + 14);
  hd.depth = h[16];
  hd.descriptor = h[17];
  return in.Skip(hd.idLength) ? int{TOV_OK} : int{FMT_ERR_READ};
}

// 5-5-5 in two bytes, the top bit ignored.
TovColor Decode16(uint8_t lo, uint8_t hi) {
  return {static_cast<uint8_t>((lo & 0x1F) << 3), static_cast<uint8_t>(((hi & 3) << 6) | ((lo & 0xE0) >> 2)),
          static_cast<uint8_t>((hi & 0x7C) << 1)};
}

int ReadTgaColorMap(std::vector<TovColor>& map, uint32_t count, int entryBits, fmtio::ByteReader& in) {
  const size_t bytes = EntryBytes(entryBits);
  std::vector<uint8_t> raw(count * bytes);
  if (in.Read(raw.data(), raw.size()) != raw.size()) return FMT_ERR_READ;
  map.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = &raw[i * bytes];
    switch (bytes) {
      case 1: map[i] = {e[0], e[0], e[0]}; break;
      case 2: map[i] = Decode16(e[0], e[1]); break;
      default: map[i] = {e[0], e[1], e[2]}; break;
    }
  }
  return TOV_OK;
}

// How the pixel bytes of the file become the bytes of an image pixel.
struct PixelDecoder {
  int depth;
  size_t inBytes;   // per file pixel
  size_t outBytes;  // per image pixel: 1 or 3
  const std::vector<TovColor>* lookup;  // 15- and 16-bit indices of colour-mapped files
  uint32_t first;                       // index of the map's first entry

  void Convert(const uint8_t* src, size_t n, uint8_t* dst) const {
    switch (depth) {
      case 8: std::memcpy(dst, src, n); break;
      case 24: std::memcpy(dst, src, 3 * n); break;
      case 32:
        for (size_t i = 0; i < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
        break;
      default:
        for (size_t i = 0; i < n; ++i) {
          TovColor c = Decode16(src[2 * i], src[2 * i + 1]);
          if (lookup) {
            // An index outside the map must not be looked up; black stands in.
            const uint32_t v = fmtio::LoadLE16(src + 2 * i);
            c = v >= first && v - first < lookup->size() ? (*lookup)[v - first] : TovColor{0, 0, 0};
          }
          dst[3 * i] = c.blue;
          dst[3 * i + 1] = c.green;
          dst[3 * i + 2] = c.red;
        }
        break;
    }
  }
};

// A raw row holds exactly width pixels; 8- and 24-bit ones are already image bytes.
int ReadTgaRawRow(uint8_t* row, int32_t width, const PixelDecoder& d, std::vector<uint8_t>& scratch,
                  fmtio::ByteReader& in) {
  const size_t n = static_cast<size_t>(width) * d.inBytes;
  const bool direct = d.depth == 8 || d.depth == 24;
  if (!direct) scratch.resize(n);
  uint8_t* dst = direct ? row : scratch.data();
  if (in.Read(dst, n) != n) return FMT_ERR_READ;
  if (!direct) d.Convert(scratch.data(), width, row);
  return TOV_OK;
}

// Packets run on from one row into the next, so their state outlives the row.
struct PacketState {
  uint32_t left = 0;
  bool run = false;
  uint8_t value[3] = {};
};

int ReadTgaRleRow(uint8_t* row, int32_t width, const PixelDecoder& d, PacketState& st, fmtio::ByteReader& in) {
  uint8_t raw[kPacketPixels * 4];
  for (size_t x = 0; x < static_cast<size_t>(width);) {
    if (st.left == 0) {
      const int h = in.Get();
      if (h < 0) return FMT_ERR_READ;
      st.left = (h & 0x7F) + 1;
      st.run = (h & 0x80) != 0;
      if (st.run) {
        if (in.Read(raw, d.inBytes) != d.inBytes) return FMT_ERR_READ;
        d.Convert(raw, 1, st.value);
      }
    }
    const size_t k = std::min<size_t>(st.left, width - x);
    uint8_t* dst = row + x * d.outBytes;
    if (st.run) {
      if (d.outBytes == 1) {
        std::memset(dst, st.value[0], k);
      } else {
        for (size_t i = 0; i < k; ++i) std::memcpy(dst + 3 * i, st.value, 3);
      }
    } else if (const auto s = in.Buffered(); s.size() >= k * d.inBytes) {
      d.Convert(s.data(), k, dst);
      in.Consume(k * d.inBytes);
    } else {
      if (in.Read(raw, k * d.inBytes) != k * d.inBytes) return FMT_ERR_READ;
      d.Convert(raw, k, dst);
    }
    x += k;
    st.left -= static_cast<uint32_t>(k);
  }
  return TOV_OK;
}

int LoadTga(TovProgress* progress, TovImage** image, FILE* stream) {
  fmtio::ByteReader in(stream);
  TgaHeader hd;
  int rc = ReadTgaHeader(hd, in);
  if (rc != TOV_OK) return rc;

  enum class Kind { Mapped, TrueColor, Grey } kind;
  switch (hd.type) {
    case 1: case 9: kind = Kind::Mapped; break;
    case 2: case 10: kind = Kind::TrueColor; break;
    case 3: case 11: kind = Kind::Grey; break;
    // 0 has no pixels; 32 and 33 are compressed in ways this reader does not decode.
    default: return FMT_ERR_VARIANT;
  }
  if (kind == Kind::Mapped && hd.mapType != 1) return FMT_ERR_STRUCTURE;
  const size_t inBytes = EntryBytes(hd.depth);
  if (inBytes == 0) return FMT_ERR_DEPTH;
  // True colour is 24 bits and grey and palette images at most 8, whatever the file says.
  int bits = 24;
  int32_t model = TOV_MODEL_TRUECOLOR;
  if (hd.depth == 8) {
    if (kind == Kind::TrueColor) return FMT_ERR_DEPTH;
    bits = 8;
    model = kind == Kind::Grey ? TOV_MODEL_GRAY : TOV_MODEL_PALETTE;
  } else if (kind == Kind::Grey) {
    return FMT_ERR_DEPTH;
  }
  const bool hasMap = hd.mapType != 0;
  if (hasMap && (hd.mapFirst + hd.mapLength + 1 >= kMaxMapEnd || (hd.mapLength > 0 && !EntryBytes(hd.mapEntryBits))))
    return FMT_ERR_STRUCTURE;
  // Interleave: two-way, four-way, or (0 and the unassigned 3) none.
  static constexpr int kInterleave[4] = {1, 2, 4, 1};
  const int step = kInterleave[(hd.descriptor >> 6) & 3];
  const bool rle = hd.type >= 9;

  // A picture the rest of the file cannot hold is refused before anything is allocated.
  if (hd.width > 0 && hd.height > 0) {
    const uint64_t pixels = uint64_t(hd.width) * uint64_t(hd.height);
    uint64_t need = rle ? (pixels + kPacketPixels - 1) / kPacketPixels * (1 + inBytes) : pixels * inBytes;
    if (hasMap) need += uint64_t{hd.mapLength} * EntryBytes(hd.mapEntryBits);
    const auto remaining = in.Remaining();
    if (remaining && *remaining < need) return FMT_ERR_READ;
  }

  TovImage* created = nullptr;
  rc = TovCreateImage(&created, hd.width, hd.height, bits, 0, 0, model);
  if (rc != TOV_OK) return rc;
  TovImagePtr img(created);
  TovSetAttr(img.get(), TOV_ATTR_FORMAT, FORMAT_TGA);

  std::vector<TovColor> map;
  if (hasMap && (rc = ReadTgaColorMap(map, hd.mapLength, hd.mapEntryBits, in)) != TOV_OK) return rc;
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, rle ? COMPRESSION_RLE : COMPRESSION_NONE);

  const PixelDecoder decoder{hd.depth, inBytes, bits == 8 ? 1u : 3u,
                             kind == Kind::Mapped && inBytes == 2 ? &map : nullptr, hd.mapFirst};
  const bool topFirst = (hd.descriptor & 0x20) != 0;
  const int32_t height = hd.height;
  std::vector<uint8_t> scratch;
  PacketState packets;
  int32_t y = 0, pass = 0;
  for (int32_t k = 0; k < height; ++k) {
    uint8_t* row = TovGetRowAddress(img.get(), topFirst ? height - 1 - y : y);
    rc = rle ? ReadTgaRleRow(row, hd.width, decoder, packets, in)
             : ReadTgaRawRow(row, hd.width, decoder, scratch, in);
    if (rc != TOV_OK) return rc;
    y += step;
    if (y >= height) y = ++pass;
    if (FormatRowDone(progress, static_cast<uint32_t>(k + 1), static_cast<uint32_t>(height))) return TOV_ERR_CANCELLED;
  }

  if (model == TOV_MODEL_PALETTE) {
    // The map covers the indices from its first entry on.
    std::array<TovColor, 256> palette{};
    for (uint32_t i = 0; i < map.size() && hd.mapFirst + i < palette.size(); ++i) palette[hd.mapFirst + i] = map[i];
    TovSetPalette(img.get(), 0, 256, palette.data());
  }
  *image = img.release();
  return TOV_OK;
}

}  // namespace

int TgaLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  TovProgressEnd scope(progress);
  try {
    return LoadTga(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
