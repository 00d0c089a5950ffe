// Bitmap objects and their bits: GpiCreateBitmap, GpiSetBitmap, GpiSetBitmapBits,
// GpiQueryBitmapBits, the header queries, GpiDeleteBitmap and GpiLoadBitmap.
#include "bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "backend/screen.h"
#include "bands.h"
#include "colors.h"
#include "core/error.h"
#include "core/handles.h"
#include "dc.h"
#include "gstate.h"
#include "nearest.h"
#include "pm/pmres.h"
#include "pm/pmwin.h"
#include "res/resfile.h"
#include "win/paint.h"

namespace pm::gpi {
namespace {

using core::SetError;

// The table takes ownership of each Bitmap in MakeBitmap. FindBitmap hands out a borrowed pointer,
// not to be used once the handle is removed.
core::HandleTable<Bitmap>& Bitmaps() {
  static core::HandleTable<Bitmap> t(core::Kind::Bitmap);
  return t;
}

// Values are put together byte by byte, low byte first, so a header or table may start at any
// address.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Entries are stored blue, green, red, with a fourth byte in the newer form: bytes 10 20 30 (hex)
// give 0x302010.
uint32_t TableRGB(const BitsFormat& f, int i) {
  const uint8_t* e = f.table + size_t(i) * (f.oldForm ? 3 : 4);
  return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}

// The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1 shifted right by 5; at 4
// bits, x = 1 is the low half of byte 0.
inline uint32_t IndexAt(const uint8_t* row, int bits, LONG x) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
  }
}

// At 1 and 4 bits the value is ORed in, so the row must be zero beforehand; ReadBits clears each
// row for this.
inline void PutIndex(uint8_t* row, int bits, LONG x, uint32_t v) {
  switch (bits) {
    case 1: row[x >> 3] = uint8_t(row[x >> 3] | (v & 1) << (7 - (x & 7))); break;
    case 4: row[x >> 1] = uint8_t(row[x >> 1] | (v & 15) << ((x & 1) ? 0 : 4)); break;
    default: row[x] = uint8_t(v); break;
  }
}

// WriteBits divides this by the row stride to get the smallest band: at 4096 bytes a row that is
// 256 rows, and ForBands turns to its pool only from twice that, 512 rows.
constexpr size_t kBandBytes = 1 << 20;  // bits from which a conversion is shared out in bands

// The colours a bitmap gets before any table is given. At 8 bits on a palette screen they are the
// screen's own, so an index means the same colour in both.
std::vector<uint32_t> DefaultTable(int bits) {
  if (bits == 1) return {0x000000, 0xFFFFFF};
  if (bits == 4) {
    std::vector<uint32_t> t;
    for (LONG i = 0; i < 16; ++i) t.push_back(DefaultColorRGB(i));
    return t;
  }
  Surface& screen = win::ScreenSurface();
  std::array<uint32_t, 256> p = screen.Bits() == 8 ? screen.Palette() : DefaultHardwarePalette();
  return std::vector<uint32_t>(p.begin(), p.end());
}

}  // namespace

Bitmap* FindBitmap(HBITMAP hbm) { return Bitmaps().Get(hbm); }

// Reads either header form, told apart by its leading size, and writes *out only on success.
// Callers that need just the layout pass needTable false and get a null table pointer: the memory
// behind the header may be absent, or be output that ReadBits has yet to fill.
bool ParseBitsFormat(const void* info, bool needTable, BitsFormat* out) {
  if (!info) {
    SetError(PMERR_INV_INFO_TABLE);
    return false;
  }
  const uint8_t* b = static_cast<const uint8_t*>(info);
  const uint32_t cbFix = U32(b);
  BitsFormat f;
  uint32_t planes, compression = 0, used = 0;
  if (cbFix == 12) {
    f.oldForm = true;
    f.cx = U16(b + 4);
    f.cy = U16(b + 6);
    planes = U16(b + 8);
    f.bits = U16(b + 10);
  } else if (cbFix >= 16 && cbFix <= 64) {
    uint32_t cx = U32(b + 4), cy = U32(b + 8);
    // Checked while still unsigned, so a negative size, which reads as a huge number, is refused
    // too.
    if (cx > 65535 || cy > 65535) {
      SetError(PMERR_INV_BITMAP_DIMENSION);
      return false;
    }
    f.cx = LONG(cx);
    f.cy = LONG(cy);
    planes = U16(b + 12);
    f.bits = U16(b + 14);
    if (cbFix >= 20) compression = U32(b + 16);
    if (cbFix >= 36) used = U32(b + 32);
  } else {
    SetError(PMERR_INV_INFO_TABLE);
    return false;
  }
  if (planes != 1 || (f.bits != 1 && f.bits != 4 && f.bits != 8 && f.bits != 24) || compression != BCA_UNCOMP) {
    SetError(PMERR_INV_INFO_TABLE);
    return false;
  }
  if (f.bits <= 8) {
    const int full = 1 << f.bits;
    // At 4 bits a used count of 10 gives 10 entries, while 0, 16 or more gives all 16. The table
    // starts straight after the cbFix bytes of the header.
    f.tableCount = used > 0 && used < uint32_t(full) ? int(used) : full;
    f.table = needTable ? b + cbFix : nullptr;
  }
  *out = f;
  return true;
}

// Stores rows of outside data in the bitmap, with the data's first row going to row first, and
// returns the number of rows written. For 8 bits or less f must carry its table. There are three
// ways through: a true-colour surface takes colours, a monochrome one takes 0 or 1, and an indexed
// one takes palette indexes.
LONG WriteBits(Bitmap& bm, const BitsFormat& f, const uint8_t* data, LONG first, LONG count, uint32_t backRgb) {
  Surface& s = bm.surface;
  const LONG cy = s.Height();
  if (first < 0 || first >= cy || count <= 0) return 0;
  // Rows past the end are cut off: with height 100, first 90 and count 20, ten rows are written.
  // Columns beyond the narrower of the two widths stay as they were.
  count = std::min(count, cy - first);
  const LONG cx = std::min<LONG>(f.cx, s.Width());
  // Taken from the data's format and not from the clipped cx, so rows wider than the surface are
  // still stepped over whole.
  const size_t stride = f.Stride();
  backRgb &= 0xffffff;
  // Starts as zeros, so an index beyond a short table gives entry 0's default and never reads past
  // the table.
  std::array<uint32_t, 256> lut{};
  if (s.Bits() != 8) {
    for (int i = 0; i < f.tableCount; ++i) lut[size_t(i)] = TableRGB(f, i);
    const bool packed = s.Bits() == 24;  // the bits' own layout: 24-bit rows are copied
    auto put = [packed](uint8_t* row, LONG x, uint32_t rgb) {
      if (!packed) {
        reinterpret_cast<uint32_t*>(row)[x] = rgb;
        return;
      }
      row[3 * x] = uint8_t(rgb), row[3 * x + 1] = uint8_t(rgb >> 8), row[3 * x + 2] = uint8_t(rgb >> 16);
    };
    // Rows are independent: a large image is converted in bands over the band threads.
    ForBands(0, count, std::max<LONG>(16, LONG(kBandBytes / std::max<size_t>(stride, 1))), [&](LONG r0, LONG r1) {
      for (LONG r = r0; r < r1; ++r) {
        const uint8_t* src = data + size_t(r) * stride;
        uint8_t* dst = s.Row(first + r);
        if (f.bits == 24 && packed)
          std::memcpy(dst, src, size_t(cx) * 3);
        else if (f.bits == 24)
          Row24To32(reinterpret_cast<uint32_t*>(dst), src, cx);
        else if (f.bits == 8)
          for (LONG x = 0; x < cx; ++x) put(dst, x, lut[src[x]]);
        else
          for (LONG x = 0; x < cx; ++x) put(dst, x, lut[IndexAt(src, f.bits, x)]);
      }
    });
    return count;
  }
  // Colour data becomes monochrome by one test: the background colour gives 0 and every other
  // colour gives 1. ReadBits applies the same test when it writes 1-bit data from colours.
  if (bm.Mono()) {
    if (f.bits != 1)
      for (int i = 0; i < f.tableCount; ++i) lut[size_t(i)] = TableRGB(f, i) == backRgb ? 0 : 1;
    else
      lut[0] = 0, lut[1] = 1;  // 1-bit data keeps its bits: 1 draws in the foreground colour
    for (LONG r = 0; r < count; ++r) {
      const uint8_t* src = data + size_t(r) * stride;
      uint8_t* dst = s.Row(first + r);
      if (f.bits == 24)
        for (LONG x = 0; x < cx; ++x, src += 3)
          dst[x] = (uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0]) == backRgb ? 0 : 1;
      else
        for (LONG x = 0; x < cx; ++x) dst[x] = uint8_t(lut[IndexAt(src, f.bits, x)]);
    }
    return count;
  }
  // An indexed bitmap: the same depth takes the table over when it rewrites everything or keeps
  // the table, so indexes stay as they are; otherwise colours map to the nearest entry.
  bool same = f.bits == bm.bitCount;
  // A partial write must not recolour the rows it leaves alone, so the indexes are kept only if
  // the data's table agrees with the present palette over the entries both have.
  if (same && !(first == 0 && count == cy)) {
    const auto& pal = s.Palette();
    for (int i = 0; i < std::min(f.tableCount, bm.tableSize) && same; ++i) same = pal[size_t(i)] == TableRGB(f, i);
  }
  if (same) {
    std::vector<uint32_t> t(size_t(f.tableCount));
    for (int i = 0; i < f.tableCount; ++i) t[size_t(i)] = TableRGB(f, i);
    s.SetPalette(t.data(), f.tableCount);
    bm.tableSize = f.tableCount;
    // Indexes the new table does not cover become 0: with 16 entries, 200 is stored as 0.
    for (int i = 0; i < 256; ++i) lut[size_t(i)] = uint32_t(i < f.tableCount ? i : 0);
  } else if (f.bits <= 8) {
    for (int i = 0; i < f.tableCount; ++i) lut[size_t(i)] = s.MapRGB(TableRGB(f, i));
  }
  // Only 24-bit rows ask for this search. Lower depths go through lut, which costs one MapRGB for
  // each table entry instead of one for each pixel.
  Nearest nearest(s);
  for (LONG r = 0; r < count; ++r) {
    const uint8_t* src = data + size_t(r) * stride;
    uint8_t* dst = s.Row(first + r);
    if (f.bits == 24)
      for (LONG x = 0; x < cx; ++x, src += 3) dst[x] = nearest(uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0]);
    else if (f.bits == 8)
      for (LONG x = 0; x < cx; ++x) dst[x] = uint8_t(lut[src[x]]);
    else
      for (LONG x = 0; x < cx; ++x) dst[x] = uint8_t(lut[IndexAt(src, f.bits, x)]);
  }
  return count;
}

// The reverse of WriteBits: fills data with rows in the layout that info asks for and, at 8 bits
// or less, writes the colour table behind the header in info. The caller must provide room for a
// full table of 2, 16 or 256 entries, whatever used count the header gives, and for count rows of
// the stride.
LONG ReadBits(const Bitmap& bmc, void* info, uint8_t* data, LONG first, LONG count, uint32_t foreRgb,
              uint32_t backRgb) {
  Bitmap& bm = const_cast<Bitmap&>(bmc);  // MapRGB caches; the pixels are not changed
  BitsFormat f;
  if (!ParseBitsFormat(info, false, &f)) return GPI_ALTERROR;
  Surface& s = bm.surface;
  const LONG cy = s.Height();
  if (first < 0 || first >= cy || count <= 0) return 0;
  count = std::min(count, cy - first);
  if (f.cx <= 0) f.cx = s.Width();
  const LONG cx = std::min<LONG>(f.cx, s.Width());
  const size_t stride = f.Stride();
  foreRgb &= 0xffffff;
  backRgb &= 0xffffff;
  // The table written out, and how stored pixels become output values.
  std::vector<uint32_t> table;
  Surface scratch;
  Surface* target = nullptr;  // nearest-colour search over the output table
  if (f.bits <= 8) {
    // Index 0 is the background and 1 the foreground, the meaning stored monochrome pixels have,
    // so those can be written out unchanged.
    if (bm.Mono() || f.bits == 1) {
      table = {backRgb, foreRgb};
    } else if (s.Bits() == 8 && f.bits >= bm.bitCount) {
      table.assign(s.Palette().begin(), s.Palette().begin() + bm.tableSize);
    } else {
      table = f.bits == 4 ? DefaultTable(4) : std::vector<uint32_t>(DefaultHardwarePalette().begin(), DefaultHardwarePalette().end());
      // A one-pixel surface that exists only to carry the output palette, so that Nearest can
      // search it.
      scratch.Create(1, 1, 8);
      scratch.SetPalette(table.data(), int(table.size()));
      target = &scratch;
    }
    // Padded with black to the full size: a 4-bit bitmap read at 8 bits gives its 16 colours and
    // then 240 zeros.
    table.resize(size_t(1) << f.bits, 0);
    uint8_t* t = static_cast<uint8_t*>(info) + U32(static_cast<uint8_t*>(info));
    for (size_t i = 0; i < table.size(); ++i) {
      uint8_t* e = t + i * (f.oldForm ? 3 : 4);
      e[0] = uint8_t(table[i]);
      e[1] = uint8_t(table[i] >> 8);
      e[2] = uint8_t(table[i] >> 16);
      if (!f.oldForm) e[3] = 0;
    }
  }
  auto rgbOf = [&](uint32_t px) -> uint32_t {
    if (bm.Mono()) return px ? foreRgb : backRgb;
    return s.ToRGB(px);
  };
  std::optional<Nearest> nearest;
  if (target) nearest.emplace(*target);
  for (LONG r = 0; r < count; ++r) {
    uint8_t* dst = data + size_t(r) * stride;
    // PutIndex needs a zero row, and this also leaves padding and columns beyond the bitmap's
    // width at 0.
    std::memset(dst, 0, stride);
    const uint8_t* row = s.Row(first + r);
    if (f.bits == 24 && s.Bits() == 24) {
      std::memcpy(dst, row, size_t(cx) * 3);
      continue;
    }
    for (LONG x = 0; x < cx; ++x) {
      // On an 8-bit surface each pixel has a byte of its own, even for 1-bit and 4-bit bitmaps;
      // packing happens only in the output.
      uint32_t px = s.Bits() == 8 ? row[x] : s.RawPixel(x, first + r);
      if (f.bits == 24) {
        uint32_t c = rgbOf(px);
        dst[3 * x] = uint8_t(c);
        dst[3 * x + 1] = uint8_t(c >> 8);
        dst[3 * x + 2] = uint8_t(c >> 16);
      } else if (bm.Mono()) {
        PutIndex(dst, f.bits, x, px);
      } else if (f.bits == 1) {
        PutIndex(dst, 1, x, rgbOf(px) == backRgb ? 0 : 1);
      } else if (target) {
        PutIndex(dst, f.bits, x, (*nearest)(rgbOf(px)));
      } else {
        PutIndex(dst, f.bits, x, px);
      }
    }
  }
  return count;
}

// Creates a bitmap with its default palette and returns its handle, or 0 with the error set. The
// depth is not checked here, so bits must be one that ParseBitsFormat accepts. Depths up to 8 are
// all stored one byte a pixel; bitCount keeps the depth that was asked for.
HBITMAP MakeBitmap(LONG cx, LONG cy, int bits, const BITMAPINFOHEADER2* info) {
  if (cx <= 0 || cy <= 0 || cx > 65535 || cy > 65535) {
    SetError(PMERR_INV_BITMAP_DIMENSION);
    return 0;
  }
  auto bm = std::make_unique<Bitmap>();
  try {
    bm->surface.Create(cx, cy, bits == 24 ? 24 : 8);
  } catch (const std::exception&) {  // bad_alloc or length_error: too large
    SetError(PMERR_HEAP_OUT_OF_MEMORY);
    return 0;
  }
  bm->bitCount = USHORT(bits);
  // Keeps pixel values within the depth although a byte could hold more: the mask is 1 at 1 bit
  // and 15 at 4 bits.
  if (bits < 8) bm->surface.SetPixelMask((1u << bits) - 1);
  if (bits <= 8) {
    std::vector<uint32_t> t = DefaultTable(bits);
    bm->tableSize = int(t.size());
    bm->surface.SetPalette(t.data(), bm->tableSize);
  }
  BITMAPINFOHEADER2& h = bm->info;
  // Only a header long enough to hold more than the basic fields is copied. The assignments below
  // must come after it, so that size, depth and cbFix describe the bitmap as made and not as the
  // caller filled them in.
  if (info && info->cbFix >= 32 && info->cbFix <= 64) {
    std::memcpy(&h, info, info->cbFix);
  }
  h.cbFix = sizeof(BITMAPINFOHEADER2);
  h.cx = ULONG(cx);
  h.cy = ULONG(cy);
  h.cPlanes = 1;
  h.cBitCount = USHORT(bits);
  h.ulCompression = BCA_UNCOMP;
  // Rows are rounded up to 4 bytes: 33 pixels at 1 bit take 8 bytes, and 5 pixels at 24 bits take
  // 16.
  h.cbImage = ULONG(((size_t(cx) * size_t(bits) + 31) / 32) * 4 * size_t(cy));
  // Taken before the move empties bm, since the handle to store in the object is known only after
  // Add.
  Bitmap* raw = bm.get();
  HBITMAP handle = Bitmaps().Add(std::move(bm));
  if (!handle) {
    SetError(PMERR_HEAP_OUT_OF_MEMORY);
    return 0;
  }
  raw->hbm = handle;
  return handle;
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

namespace {

// Without a presentation space the background is white, and ForeRGB gives black.
uint32_t BackRGB(PresSpace* ps) {
  uint32_t rgb = 0xffffff;
  if (ps) ResolveRGB(ps, ps->backColor, true, &rgb);
  return rgb;
}
uint32_t ForeRGB(PresSpace* ps) {
  uint32_t rgb = 0;
  if (ps) ResolveRGB(ps, ps->color, false, &rgb);
  return rgb;
}

}  // namespace

// hps may be 0; otherwise it is checked and supplies the background colour for initial bits. The
// second header, pbmiInfoTable, describes the initial data, whose depth and size may differ from
// the new bitmap's.
PM_EXTERN_C HBITMAP APIENTRY GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                                             const BYTE* pbInitData, const BITMAPINFO2* pbmiInfoTable) {
  BitsFormat h;
  if (!ParseBitsFormat(pbmpNew, false, &h)) return 0;
  std::lock_guard g(GpiLock());
  PresSpace* ps = nullptr;
  if (hps && !(ps = UsePS(hps))) return 0;
  const BITMAPINFOHEADER2* full = h.oldForm ? nullptr : pbmpNew;
  HBITMAP hbm = MakeBitmap(h.cx, h.cy, h.bits, full);
  if (!hbm || !(flOptions & CBM_INIT)) return hbm;
  BitsFormat f;
  if (!pbInitData || !ParseBitsFormat(pbmiInfoTable, true, &f)) {
    if (!pbInitData) SetError(PMERR_INV_INFO_TABLE);
    // The bitmap is already in the table here, so a failed initialisation has to remove it or the
    // handle would be lost to the caller.
    Bitmaps().Remove(hbm);
    return 0;
  }
  Bitmap* bm = FindBitmap(hbm);
  // A zero width or height in the data's header means the bitmap's own.
  f.cx = f.cx > 0 ? f.cx : h.cx;
  WriteBits(*bm, f, pbInitData, 0, std::min(f.cy > 0 ? f.cy : h.cy, h.cy), BackRGB(ps));
  return hbm;
}

PM_EXTERN_C BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  std::lock_guard g(GpiLock());
  Bitmap* bm = FindBitmap(hbm);
  if (!bm) {
    SetError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  // selectedIn may still name a presentation space that is gone; FindPS keeps such a leftover from
  // blocking the deletion.
  if (bm->selectedIn && FindPS(bm->selectedIn)) {
    SetError(PMERR_BITMAP_IS_SELECTED);
    return FALSE;
  }
  Bitmaps().Remove(hbm);
  return TRUE;
}

// Selects hbm, or nothing when it is 0, and returns the bitmap that was selected before. Every
// check comes ahead of the first change, so after an error the old selection still stands.
PM_EXTERN_C HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
  return WithGpi(hps, [&](PresSpace* ps) -> HBITMAP {
    GpiState& gs = GS(ps);
    Bitmap* bm = nullptr;
    if (hbm) {
      if (!(bm = FindBitmap(hbm))) {
        SetError(PMERR_INV_HBITMAP);
        return HBM_ERROR;
      }
      // Selecting a bitmap again where it already is counts as no conflict.
      if (bm->selectedIn && bm->selectedIn != hps && FindPS(bm->selectedIn)) {
        SetError(PMERR_BITMAP_IS_SELECTED);
        return HBM_ERROR;
      }
    }
    DevContext* dc = FindDC(gs.hdc);
    if (!dc || dc->type != OD_MEMORY) {  // only memory presentation spaces hold bitmaps
      SetError(PMERR_INV_DC_TYPE);
      return HBM_ERROR;
    }
    HBITMAP old = 0;
    // The old bitmap is released before the new one is marked. With the same bitmap on both sides,
    // the other order would leave it selected but marked free.
    if (Bitmap* o = SelectedBitmap(ps)) {
      o->selectedIn = 0;
      old = o->hbm;
    }
    gs.hbm = hbm;
    if (bm) {
      bm->selectedIn = hps;
      ps->surface = &bm->surface;
      // Surface and clip change together, so drawing is bounded by the bitmap now selected; with
      // none, the clip is empty.
      ps->clip = Region(RECTL{0, 0, bm->surface.Width(), bm->surface.Height()});
    } else {
      ps->surface = nullptr;
      ps->clip.Clear();
    }
    ps->origin = POINTL{0, 0};
    return old;
  }, HBM_ERROR);
}

// Returns the rows actually written, which may be fewer than lScans, or 0 when the start lies
// beyond the bitmap. The background is resolved before the surface is locked, and the lock is held
// for the whole copy.
PM_EXTERN_C LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer,
                                           const BITMAPINFO2* pbmiInfoTable) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    Bitmap* bm = SelectedBitmap(ps);
    if (!bm) {
      SetError(PMERR_BITMAP_NOT_SELECTED);
      return GPI_ALTERROR;
    }
    BitsFormat f;
    if (!ParseBitsFormat(pbmiInfoTable, true, &f)) return GPI_ALTERROR;
    if (lScanStart < 0 || lScans < 0 || (lScans > 0 && !pbBuffer)) {
      SetError(PMERR_INV_SCAN_START);
      return GPI_ALTERROR;
    }
    if (f.cx <= 0) f.cx = bm->surface.Width();
    uint32_t back = BackRGB(ps);
    std::lock_guard lk(bm->surface.Lock());
    return WriteBits(*bm, f, pbBuffer, lScanStart, lScans, back);
  }, GPI_ALTERROR);
}

// pbmiInfoTable is input and output: its header chooses the layout, and ReadBits fills in the
// colours behind it. The current foreground and background decide how monochrome pixels come out.
PM_EXTERN_C LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                                             PBITMAPINFO2 pbmiInfoTable) {
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    Bitmap* bm = SelectedBitmap(ps);
    if (!bm) {
      SetError(PMERR_BITMAP_NOT_SELECTED);
      return GPI_ALTERROR;
    }
    if (lScanStart < 0 || lScans < 0 || (lScans > 0 && !pbBuffer)) {
      SetError(PMERR_INV_SCAN_START);
      return GPI_ALTERROR;
    }
    uint32_t fore = ForeRGB(ps), back = BackRGB(ps);
    std::lock_guard lk(bm->surface.Lock());
    return ReadBits(*bm, pbmiInfoTable, pbBuffer, lScanStart, lScans, fore, back);
  }, GPI_ALTERROR);
}

// The caller's cbFix picks the form and limits how much is written, so it must be set before the
// call.
PM_EXTERN_C BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 p) {
  if (!p) return FALSE;
  std::lock_guard g(GpiLock());
  Bitmap* bm = FindBitmap(hbm);
  if (!bm) {
    SetError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  if (p->cbFix == sizeof(BITMAPINFOHEADER)) {
    auto* o = reinterpret_cast<PBITMAPINFOHEADER>(p);
    // The narrowing loses nothing, because MakeBitmap refuses sizes above 65535.
    o->cx = USHORT(bm->info.cx);
    o->cy = USHORT(bm->info.cy);
    o->cPlanes = 1;
    o->cBitCount = bm->info.cBitCount;
    return TRUE;
  }
  if (p->cbFix < 16 || p->cbFix > sizeof(BITMAPINFOHEADER2)) {
    SetError(PMERR_INV_INFO_TABLE);
    return FALSE;
  }
  // The copy overwrites cbFix with the full header's size, so the caller's own value is kept and
  // put back.
  ULONG cb = p->cbFix;
  std::memcpy(p, &bm->info, cb);
  p->cbFix = cb;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER p) {
  if (!p) return FALSE;
  std::lock_guard g(GpiLock());
  Bitmap* bm = FindBitmap(hbm);
  if (!bm) {
    SetError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  p->cbFix = sizeof(BITMAPINFOHEADER);
  p->cx = USHORT(bm->info.cx);
  p->cy = USHORT(bm->info.cy);
  p->cPlanes = 1;
  p->cBitCount = bm->info.cBitCount;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray) {
  if (lCount < 0 || (lCount > 0 && !alArray)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace*) -> BOOL {
    const LONG device = pm::win::ScreenSurface().Bits() == 8 ? 8 : 24;
    // Pairs of planes and bits, the screen's own format first: a 24-bit screen gives 1,24, 1,1,
    // 1,4, 1,8. Array elements past these eight are set to 0.
    LONG formats[8] = {1, device, 1, 1, 1, 4, 1, device == 8 ? 24 : 8};
    for (LONG i = 0; i < lCount; ++i) alArray[i] = i < 8 ? formats[i] : 0;
    return TRUE;
  }, FALSE);
}

// Builds the bitmap at the resource's own size first, then makes a scaled copy if another size was
// asked for. The resource is read and parsed before the lock is taken.
PM_EXTERN_C HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  auto data = pm::res::LoadResource(hmod, RT_BITMAP, uint16_t(idBitmap));
  std::optional<pm::res::BitmapImage> img;
  if (data) img = pm::res::ParseBitmap(*data);
  if (!img) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  std::lock_guard g(GpiLock());
  PresSpace* ps = nullptr;
  if (hps && !(ps = UsePS(hps))) return 0;
  // The resource's layout is the second header form with RGB2 entries.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER2) + img->palette.size());
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof(BITMAPINFOHEADER2);
  h.cx = img->cx;
  h.cy = img->cy;
  h.cPlanes = 1;
  h.cBitCount = img->bitCount;
  // An entry has four bytes, so a 64-byte palette counts 16 colours.
  h.cclrUsed = ULONG(img->palette.size() / 4);
  std::memcpy(info.data(), &h, sizeof h);
  if (!img->palette.empty())  // a 24-bit bitmap has none
    std::memcpy(info.data() + sizeof h, img->palette.data(), img->palette.size());
  BitsFormat f;
  // f.table points into info, which therefore has to live until WriteBits is done.
  if (!ParseBitsFormat(info.data(), true, &f)) return 0;
  HBITMAP hbm = MakeBitmap(img->cx, img->cy, img->bitCount, &h);
  if (!hbm) return 0;
  Bitmap* bm = FindBitmap(hbm);
  WriteBits(*bm, f, img->bits.data(), 0, img->cy, BackRGB(ps));
  // A width or height of zero or less keeps the resource's own, each on its own account.
  const LONG w = lWidth > 0 ? lWidth : img->cx, ht = lHeight > 0 ? lHeight : img->cy;
  if (w == img->cx && ht == img->cy) return hbm;
  // Asked for another size: a stretched copy, nearest pels.
  HBITMAP out = MakeBitmap(w, ht, img->bitCount, &h);
  if (!out) {
    Bitmaps().Remove(hbm);
    return 0;
  }
  Bitmap* o = FindBitmap(out);
  Surface& src = bm->surface;
  // The loop below copies raw pixel bytes, so the copy needs the same palette for its indexes to
  // mean the same colours.
  if (src.Bits() == 8) o->surface.SetPalette(src.Palette().data(), bm->tableSize);
  const size_t px = src.Bits() / 8;
  for (LONG y = 0; y < ht; ++y) {
    // Going from 10 rows to 4 takes source rows 0, 2, 5 and 7. The product is formed in 64 bits
    // because two sizes near 65535 overflow a 32-bit LONG.
    const uint8_t* sr = src.Row(LONG(int64_t(y) * img->cy / ht));
    uint8_t* dr = o->surface.Row(y);
    for (LONG x = 0; x < w; ++x) std::memcpy(dr + size_t(x) * px, sr + size_t(int64_t(x) * img->cx / w) * px, px);
  }
  // The first bitmap goes only now, since src refers to its surface throughout the loop.
  Bitmaps().Remove(hbm);
  return out;
}
