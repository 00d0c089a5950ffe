// PCX reader: run-length encoded files of 1 bit in one or four planes, 4 and 8 bits in one plane,
// 8 bits in three planes and 16 bits (5-5-5) in one plane.
// Refused: unencoded files and other depths or plane counts, lines shorter than the width needs,
// files too short for the picture they declare, runs past a line, and an 8-bit palette without
// its trailer.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "pcx/pcx.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr int kTrailerMark = 0x0C;

enum class Layout { Copy, Planes4, Rgb, Rgb555 };

struct Variant {
  int bits, planes;  // per pixel of one plane, as in the file
  int imageBits;
  int32_t model;
  Layout layout;
};

constexpr std::array<Variant, 7> kVariants = {{
    {1, 1, 1, TOV_MODEL_BW, Layout::Copy},
    {1, 4, 4, TOV_MODEL_PALETTE, Layout::Planes4},
    // The library makes no 2-bit images: such a file fails with its status at creation.
    {2, 1, 2, TOV_MODEL_PALETTE, Layout::Copy},
    {4, 1, 4, TOV_MODEL_PALETTE, Layout::Copy},
    {8, 1, 8, TOV_MODEL_PALETTE, Layout::Copy},
    {8, 3, 24, TOV_MODEL_TRUECOLOR, Layout::Rgb},
    {16, 1, 24, TOV_MODEL_TRUECOLOR, Layout::Rgb555},
}};

const Variant* FindVariant(int bits, int planes) {
  for (const Variant& v : kVariants)
    if (v.bits == bits && v.planes == planes) return &v;
  return nullptr;
}

int32_t DpiToPixelsPerMetre(uint32_t dpi) { return static_cast<int32_t>((int64_t{dpi} * 10000 + 127) / 254); }

// Palette entries stored red, green, blue in the file; grey when entry i is i x 255 / (n - 1).
bool ReadPalette(const uint8_t* rgb, int count, TovColor* palette) {
  bool grey = true;
  for (int i = 0; i < count; ++i) {
    palette[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]};
    const int level = i * 255 / (count - 1);
    grey = grey && rgb[3 * i] == level && rgb[3 * i + 1] == level && rgb[3 * i + 2] == level;
  }
  return grey;
}

// Expands the run-length data one file line (all its planes) at a time. Planar files take runs as
// they come across line ends (the rest of a run starts the next line, and a run longer than the
// data still expected is corrupt); one-plane 8- and 16-bit files drop what a run has beyond its line.
class LineDecoder {
 public:
  // Room a line needs past its n bytes.
  static constexpr size_t kSlack = 8;

  LineDecoder(fmtio::ByteReader& in, bool carryRuns, uint64_t total)
      : in_(in), carry_(carryRuns), left_(total) {}

  int DecodeLine(uint8_t* line, size_t n) {
    size_t i = std::min<size_t>(pending_, n);
    std::memset(line, pendingValue_, i);
    pending_ -= static_cast<uint32_t>(i);
    while (i < n) {
      const std::span<const uint8_t> s = in_.Buffered();
      if (s.size() < 2) {
        // The last buffered byte (or the end): one code through the byte reader.
        const int b = in_.Get();
        if (b < 0) return FMT_ERR_DATA;
        if ((b & 0xC0) != 0xC0) {
          line[i++] = static_cast<uint8_t>(b);
          continue;
        }
        const int value = in_.Get();
        if (value < 0) return FMT_ERR_DATA;
        if (!Run(line, n, i, b & 0x3F, static_cast<uint8_t>(value))) return FMT_ERR_DATA;
        continue;
      }
      const uint8_t* p = s.data();
      const uint8_t* const last = p + s.size() - 1;  // a run needs its value byte too
      // Literal or run alike: one code, one 8-byte store (the line has room past its end),
      // so noisy pictures do not pay for mispredicted branches.
      while (i < n && p < last) {
        const uint8_t b = *p;
        const bool run = b >= 0xC0;
        const uint32_t count = run ? b & 0x3Fu : 1u;
        const uint8_t value = run ? p[1] : b;
        p += 1 + run;
        if (carry_ && count > left_ - stored_ - i) {
          in_.Consume(static_cast<size_t>(p - s.data()));
          return FMT_ERR_DATA;
        }
        const size_t k = std::min<size_t>(count, n - i);
        if (count <= 8) {
          const uint64_t pattern = value * 0x0101010101010101ull;
          std::memcpy(line + i, &pattern, 8);
        } else {
          std::memset(line + i, value, k);
        }
        i += k;
        if (carry_ && count > k) {
          pending_ = static_cast<uint32_t>(count - k);
          pendingValue_ = value;
        }
      }
      in_.Consume(static_cast<size_t>(p - s.data()));
    }
    stored_ += n;
    return TOV_OK;
  }

  uint64_t stored() const { return stored_; }

 private:
  // A run of count bytes at line position i; false when it is longer than the picture has left.
  bool Run(uint8_t* line, size_t n, size_t& i, uint32_t count, uint8_t value) {
    if (carry_ && count > left_ - stored_ - i) return false;
    const size_t k = std::min<size_t>(count, n - i);
    std::memset(line + i, value, k);
    i += k;
    if (carry_) {
      pending_ = static_cast<uint32_t>(count - k);
      pendingValue_ = value;
    }
    return true;
  }

  fmtio::ByteReader& in_;
  bool carry_;
  uint64_t left_;  // bytes of the whole picture
  uint64_t stored_ = 0;
  uint32_t pending_ = 0;
  uint8_t pendingValue_ = 0;
};

// Four 1-bit planes into 4-bit pixels, even pixels in the high nibble.
void CombinePcxPlanes(uint8_t* row, const uint8_t* planes, size_t bpl, int32_t width) {
  const size_t bytes = std::min<size_t>(bpl, (static_cast<size_t>(width) + 7) / 8);
  for (size_t j = 0; j < bytes; ++j) {
    const uint8_t p0 = planes[j], p1 = planes[bpl + j], p2 = planes[2 * bpl + j], p3 = planes[3 * bpl + j];
    const int count = static_cast<int>(std::min<size_t>(8, static_cast<size_t>(width) - j * 8));
    for (int b = 0; b < count; ++b) {
      const int s = 7 - b;
      const int v = ((p0 >> s) & 1) | (((p1 >> s) & 1) << 1) | (((p2 >> s) & 1) << 2) | (((p3 >> s) & 1) << 3);
      row[j * 4 + b / 2] |= static_cast<uint8_t>(b % 2 ? v : v << 4);
    }
  }
}

void BuildRow(const Variant& v, uint8_t* row, const uint8_t* line, size_t bpl, int32_t width) {
  switch (v.layout) {
    case Layout::Copy:
      std::memcpy(row, line, std::min<size_t>(bpl, (static_cast<size_t>(width) * v.bits + 7) / 8));
      break;
    case Layout::Planes4:
      CombinePcxPlanes(row, line, bpl, width);
      break;
    case Layout::Rgb: {
      const size_t n = std::min<size_t>(bpl, width);
      for (size_t k = 0; k < n; ++k) {
        row[3 * k] = line[2 * bpl + k];
        row[3 * k + 1] = line[bpl + k];
        row[3 * k + 2] = line[k];
      }
      break;
    }
    case Layout::Rgb555: {
      const size_t n = std::min<size_t>(bpl / 2, width);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t p = fmtio::LoadLE16(line + 2 * i);
        row[3 * i] = static_cast<uint8_t>((p << 3) & 0xF8);
        row[3 * i + 1] = static_cast<uint8_t>((p >> 2) & 0xF8);
        row[3 * i + 2] = static_cast<uint8_t>((p >> 7) & 0xF8);
      }
      break;
    }
  }
}

int LoadPcx(TovProgress* progress, TovImage** image, FILE* stream) {
  fmtio::ByteReader in(stream);
  uint8_t h[kHeaderSize];
  const size_t got = in.Read(h, kHeaderSize);
  if (got >= 1 && h[0] != 0x0A) return TOV_ERR_NOTFORMAT;
  if (got >= 3 && h[2] != 1) return FMT_ERR_DEPTH;
  if (got < kHeaderSize) return FMT_ERR_READ;

  const int bits = h[3], planes = h[65];
  const size_t bpl = fmtio::LoadLE16(h + 66);
  const int32_t width = int32_t{fmtio::LoadLE16(h + 8)} - fmtio::LoadLE16(h + 4) + 1;
  const int32_t height = int32_t{fmtio::LoadLE16(h + 10)} - fmtio::LoadLE16(h + 6) + 1;
  std::array<TovColor, 256> palette{};
  bool grey = ReadPalette(h + 16, 16, palette.data());

  const Variant* v = FindVariant(bits, planes);
  if (!v) return FMT_ERR_DEPTH;
  // Lines shorter than the width needs cannot hold the picture (and would let a small file
  // claim a huge one): a structure fault, not a partly empty image.
  if (width > 0 && height > 0 && bpl < (static_cast<size_t>(width) * bits + 7) / 8) return FMT_ERR_STRUCTURE;

  const bool planar = !(v->planes == 1 && v->bits >= 8);
  const size_t lineBytes = bpl * static_cast<size_t>(planes);
  const uint64_t total = uint64_t{lineBytes} * static_cast<uint64_t>(std::max(height, 0));
  // Refuse a picture the rest of the file cannot hold before anything is allocated: n bytes take
  // at least 2n / 63 bytes of code (a run of 63 is two bytes).
  if (width > 0 && height > 0) {
    auto codeBytes = [](uint64_t n) { return (2 * n + 62) / 63; };
    const uint64_t minimum = planar ? codeBytes(total) : uint64_t(height) * codeBytes(lineBytes);
    const auto remaining = in.Remaining();
    if (remaining && *remaining < minimum) return FMT_ERR_DATA;
  }

  TovImage* created = nullptr;
  int rc = TovCreateImage(&created, width, height, v->imageBits, DpiToPixelsPerMetre(fmtio::LoadLE16(h + 12)),
                          DpiToPixelsPerMetre(fmtio::LoadLE16(h + 14)), v->model);
  if (rc != TOV_OK) return rc;
  TovImagePtr img(created);

  if (planar) {
    std::printf("READPCX : allocating %ld bytes for pcximage\n", static_cast<long>(lineBytes));
    std::fflush(stdout);
  }
  std::vector<uint8_t> line(lineBytes + LineDecoder::kSlack);

  LineDecoder decoder(in, planar, total);
  rc = TOV_OK;
  for (int32_t j = 0; j < height && rc == TOV_OK; ++j) {
    rc = decoder.DecodeLine(line.data(), lineBytes);
    if (rc != TOV_OK) break;
    BuildRow(*v, TovGetRowAddress(img.get(), height - 1 - j), line.data(), bpl, width);
    if (FormatRowDone(progress, static_cast<uint32_t>(j + 1), static_cast<uint32_t>(height))) rc = TOV_ERR_CANCELLED;
  }
  if (planar && rc != FMT_ERR_DATA) {
    std::printf("READPCX : last offset in pcx_decode : %ld\n", static_cast<long>(decoder.stored()));
    std::fflush(stdout);
  }
  if (rc != TOV_OK) return rc;

  if (v->bits == 8 && v->planes == 1) {
    uint8_t rgb[768];
    if (in.Get() != kTrailerMark || in.Read(rgb, sizeof rgb) != sizeof rgb) return FMT_ERR_STRUCTURE;
    grey = ReadPalette(rgb, 256, palette.data());
  }
  TovSetAttr(img.get(), TOV_ATTR_FORMAT, FORMAT_PCX);
  if (v->model == TOV_MODEL_PALETTE) {
    TovSetPalette(img.get(), 0, 1 << v->imageBits, palette.data());
    if (grey) TovSetAttr(img.get(), TOV_ATTR_MODEL, TOV_MODEL_GRAY);
  }
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, COMPRESSION_RLE);
  *image = img.release();
  return TOV_OK;
}

}  // namespace

int PcxLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  TovProgressEnd scope(progress);
  try {
    return LoadPcx(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
