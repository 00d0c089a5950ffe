// Layout constants of the binary resource file (see FORMAT.md). Shared by the resource compiler
// and the layer's loader so that both sides use one definition. No dependencies.
#pragma once

#include <cstdint>

namespace pm::res::fmt {

// File header: magic, u16 version, u16 header size, u32 entry count, u32 directory offset,
// u32 total size. Directory entries: u16 type, u16 id, u32 offset, u32 size.
inline constexpr char kMagic[4] = {'O', 'R', 'V', 'R'};
inline constexpr uint16_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 20;
inline constexpr uint32_t kEntrySize = 12;
inline constexpr uint32_t kAlign = 4;

// RT_STRING bundle: u16 code page, then 16 slots of (u16 length including the NUL, bytes);
// length 0 marks a missing string. Bundle id = string id / 16 + 1.
inline constexpr uint32_t kStringsPerBundle = 16;

// RT_MENU: u32 length, u16 code page, u16 reserved, u16 item count; items from byte 10.
inline constexpr uint32_t kMenuHeaderSize = 10;
inline constexpr uint8_t kMenuBitmapIdMarker = 0xFF;

// RT_ACCELTABLE: u16 count, u16 code page, count x (u16 fs, u16 key, u16 cmd).
inline constexpr uint32_t kAccelHeaderSize = 4;
inline constexpr uint32_t kAccelEntrySize = 6;

// RT_DIALOG: u32 length, u16 item count, u16 reserved; items in pre-order from byte 8.
inline constexpr uint32_t kDialogHeaderSize = 8;
inline constexpr uint32_t kDialogItemFixedSize = 36;
inline constexpr uint16_t kDialogItemHasFrameFlags = 0x0001;

// RT_POINTER: u16 cx, u16 cy, i16 x hot spot, i16 y hot spot, u32 reserved, then the mask as the
// platform lays it out: 2*cy rows of 1-bit pels (bit 7 the leftmost, rows padded to 4 bytes,
// bottom-up), the XOR mask first and the AND mask above it; then the colour, cy rows of B, G, R
// padded to 4 bytes, bottom-up. AND 0: the colour; AND 1, XOR 0: clear; AND 1, XOR 1: the screen
// inverted.
inline constexpr uint32_t kPointerHeaderSize = 12;
inline constexpr size_t PointerMaskStride(uint32_t cx) { return (size_t{cx} + 31) / 32 * 4; }
inline constexpr size_t PointerColorStride(uint32_t cx) { return (size_t{cx} * 24 + 31) / 32 * 4; }
inline constexpr uint32_t kMaxImageSide = 4096;

// RT_BITMAP: u16 cx, u16 cy, u16 bit count (1, 4, 8, 24), u16 colours, u32 reserved, colours x
// (B, G, R, 0), then the rows bottom-up, each padded to 4 bytes.
inline constexpr uint32_t kBitmapHeaderSize = 12;

// RT_HELPTABLE: u16 count, count x (u16 window id, u16 subtable id, u16 extended help panel).
// RT_HELPSUBTABLE: u16 words per item (>= 2), u16 count, count x words.
inline constexpr uint32_t kHelpEntrySize = 6;

}  // namespace pm::res::fmt
