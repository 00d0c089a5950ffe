// The clipboard's codec for CF_BITMAP and CF_PALETTE (layout in clip_codec.h), installed at the
// first WinInitialize of the process.
#include "clip_codec.h"

#include <cstring>
#include <mutex>
#include <new>
#include <span>

#include "bitmap.h"
#include "palette.h"
#include "pm/pmipc.h"
#include "pm/pmwin.h"
#include "ps.h"
#include "win/window.h"

namespace pm::gpi {
namespace {

// Turns a bitmap or palette handle into a self-contained byte block, and builds a new handle from
// such a block. Encode, Decode and Destroy choose the object by clipboard format; for other
// formats Encode returns false, Decode returns 0 and Destroy does nothing. The three sit in one
// table, which a static registrar arranges to have handed to the ipc layer. Encoders hold the GPI
// lock while they read the object; decoders match the block against its exact expected size before
// they ask GPI to create anything.
constexpr char kBitmapMagic[4] = {'O', 'B', 'M', '1'};
constexpr char kPaletteMagic[4] = {'O', 'P', 'L', '1'};
constexpr size_t kBitmapHeader = 20, kPaletteHeader = 12;
constexpr uint64_t kMaxRecordBytes = 0x7fffffffu;

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool EncodeBitmap(HBITMAP hbm, std::vector<uint8_t>* out) {
  std::lock_guard g(GpiLock());
  Bitmap* bm = FindBitmap(hbm);
  if (!bm) return false;
  const LONG cx = bm->surface.Width(), cy = bm->surface.Height();
  const int bits = bm->bitCount;
  // Only tableSize colours go into the block, while info has room for all 1 << bits: an 8-bit
  // bitmap with 16 colours sends 64 bytes of table, but ReadBits is given 1024.
  const uint32_t entries = bits <= 8 ? uint32_t(bm->tableSize) : 0;
  // The rows and table as GpiQueryBitmapBits gives them; a 1-bit bitmap keeps its bits.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER2) + (bits <= 8 ? (size_t(1) << bits) * 4 : 0));
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = ULONG(cx);
  h.cy = ULONG(cy);
  h.cPlanes = 1;
  h.cBitCount = USHORT(bits);
  std::memcpy(info.data(), &h, sizeof h);
  // Rows are padded to 32 bits: 10 pels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so 32
  // bytes.
  const size_t stride = ((size_t(cx) * size_t(bits) + 31) / 32) * 4;
  const size_t table = size_t(entries) * 4;
  out->clear();
  out->reserve(kBitmapHeader + table + stride * size_t(cy));
  out->insert(out->end(), kBitmapMagic, kBitmapMagic + 4);
  Put32(out, uint32_t(cx));
  Put32(out, uint32_t(cy));
  Put32(out, uint32_t(bits));  // bit count, then the reserved half
  Put32(out, entries);
  const size_t tableAt = out->size();
  out->resize(tableAt + table + stride * size_t(cy));
  std::lock_guard lk(bm->surface.Lock());
  if (ReadBits(*bm, info.data(), out->data() + tableAt + table, 0, cy, 0x000000, 0xFFFFFF) != cy) return false;
  // Must follow ReadBits: until it has run, the table part of info is still zero.
  if (table) std::memcpy(out->data() + tableAt, info.data() + sizeof h, table);
  return true;
}

HBITMAP DecodeBitmap(std::span<const uint8_t> b) {
  if (b.size() < kBitmapHeader || std::memcmp(b.data(), kBitmapMagic, 4) != 0) return 0;
  const uint32_t cx = Get32(&b[4]), cy = Get32(&b[8]), bitsWord = Get32(&b[12]), entries = Get32(&b[16]);
  const uint32_t bits = bitsWord & 0xffff;
  if (bitsWord >> 16 || cx == 0 || cy == 0 || cx > 65535 || cy > 65535) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
  const uint32_t full = bits <= 8 ? 1u << bits : 0;
  // An indexed block needs 1 to 1 << bits colours and a 24-bit block none, so 17 entries at 4 bits
  // are refused.
  if (bits <= 8 ? entries == 0 || entries > full : entries != 0) return 0;
  // Needs 64 bits: 65535 by 65535 at 24 bits gives a stride of 196608 and about 12.9 billion bytes
  // of rows, which would wrap in 32.
  const uint64_t stride = ((uint64_t(cx) * bits + 31) / 32) * 4;
  const uint64_t table = uint64_t(entries) * 4;
  if (uint64_t(b.size()) != kBitmapHeader + table + stride * cy) return 0;
  // What an image record can hold: the rows and an 8-bit mask of the picture within 31 bits.
  const uint64_t mask = ((uint64_t(cx) + 3) / 4 * 4) * cy;
  if (kBitmapHeader + table + stride * cy + mask > kMaxRecordBytes) return 0;
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = cx;
  h.cy = cy;
  h.cPlanes = 1;
  h.cBitCount = USHORT(bits);
  h.cclrUsed = entries;
  // Sized for the full table even when the block has fewer colours; the rest stay zero, so reading
  // 1 << bits entries remains inside the buffer.
  std::vector<uint8_t> info(sizeof h + size_t(full) * 4);
  std::memcpy(info.data(), &h, sizeof h);
  std::memcpy(info.data() + sizeof h, b.data() + kBitmapHeader, size_t(table));
  return GpiCreateBitmap(0, &h, CBM_INIT, b.data() + kBitmapHeader + table,
                         reinterpret_cast<const BITMAPINFO2*>(info.data()));
}

bool EncodePalette(HPAL hpal, std::vector<uint8_t>* out) {
  std::lock_guard g(GpiLock());
  const Palette* pal = FindPalette(hpal);
  if (!pal) return false;
  out->assign(kPaletteMagic, kPaletteMagic + 4);
  Put32(out, uint32_t(pal->options));
  Put32(out, uint32_t(pal->entries.size()));
  for (uint32_t e : pal->entries) Put32(out, e);
  return true;
}

// The count is capped before it is used in the size sum or the allocation. Two colours need
// exactly 12 + 8 = 20 bytes; a longer block is refused as well as a shorter one.
HPAL DecodePalette(std::span<const uint8_t> b) {
  if (b.size() < kPaletteHeader || std::memcmp(b.data(), kPaletteMagic, 4) != 0) return 0;
  const uint32_t options = Get32(&b[4]), count = Get32(&b[8]);
  if (count > 256 || b.size() != kPaletteHeader + size_t(count) * 4) return 0;
  std::vector<ULONG> entries(count);
  for (uint32_t i = 0; i < count; ++i) entries[i] = Get32(&b[kPaletteHeader + size_t(i) * 4]);
  return GpiCreatePalette(0, options, LCOLF_CONSECRGB, count, entries.data());  // checks the options
}

// Running out of memory becomes an ordinary false, with the partly built block dropped.
bool Encode(ULONG fmt, uintptr_t handle, std::vector<uint8_t>* bytes) {
  try {
    if (fmt == CF_BITMAP) return EncodeBitmap(HBITMAP(handle), bytes);
    if (fmt == CF_PALETTE) return EncodePalette(HPAL(handle), bytes);
  } catch (const std::bad_alloc&) {
    bytes->clear();
  }
  return false;
}

uintptr_t Decode(ULONG fmt, const uint8_t* bytes, size_t size) {
  if (!bytes) return 0;
  const std::span<const uint8_t> b(bytes, size);
  try {
    if (fmt == CF_BITMAP) return DecodeBitmap(b);
    if (fmt == CF_PALETTE) return DecodePalette(b);
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

void Destroy(ULONG fmt, uintptr_t handle) {
  if (fmt == CF_BITMAP) GpiDeleteBitmap(HBITMAP(handle));
  if (fmt == CF_PALETTE) GpiDeletePalette(HPAL(handle));
}

const ipc::ClipboardHandleCodec codec{Encode, Decode, Destroy};

// The codec is passed by address, so it must have static lifetime.
void Install(HAB) { ipc::SetClipboardHandleCodec(&codec); }
const win::SystemClassRegistrar registrar(Install);

}  // namespace

const ipc::ClipboardHandleCodec& ClipboardCodec() { return codec; }

}  // namespace pm::gpi
