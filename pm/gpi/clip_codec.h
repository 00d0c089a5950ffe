// How bitmaps and palettes travel on the clipboard between processes. A bitmap block is a
// 20-byte header ("OBM1", width, height, bit count, reserved 0, colour table entries), the
// table as RGB2 entries, then the rows as GpiQueryBitmapBits gives them (bottom-up, padded to
// 4 bytes). A palette block is "OPL1", its options, its entry count and its entries. Integers
// are little-endian. A block comes from another process: decode checks every size first.
#pragma once

#include "ipc/hooks.h"

namespace pm::gpi {

// The codec the layer installs on the clipboard when it starts.
const ipc::ClipboardHandleCodec& ClipboardCodec();

}  // namespace pm::gpi
