// The registered formats, the memory presentation space, the bitmap header and the flat blocks.
#include "clipboard/exchange_common.h"

#include <cstring>

#include "clipboard/clipboard.h"
#include "tov/mask.h"

namespace {

// Looks the name up first, because adding an atom that already exists raises its use count in the
// system table. A result of 0 means no format, which QueryClipBlock and PutFlatImage both refuse.
ULONG FindOrAddAtom(PCSZ name) {
  const HATOMTBL table = WinQuerySystemAtomTable();
  if (ATOM atom = WinFindAtom(table, name)) return atom;
  return WinAddAtom(table, name);
}

}  // namespace

ULONG ClipboardImageFormat() { return FindOrAddAtom(ORV_CLIP_IMAGE_FORMAT); }
ULONG ClipboardMaskFormat() { return FindOrAddAtom(ORV_CLIP_MASK_FORMAT); }

namespace orvclip {

MemoryPS::MemoryPS(HAB hab, LONG width, LONG height) {
  DEVOPENSTRUC dop{};
  hdc_ = DevOpenDC(hab, OD_MEMORY, "*", 0, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
  if (!hdc_) return;
  SIZEL size{width, height};
  hps_ = GpiCreatePS(hab, hdc_, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
}

// The presentation space is associated with the device context, so it has to go first.
MemoryPS::~MemoryPS() {
  if (hps_) GpiDestroyPS(hps_);
  if (hdc_) DevCloseDC(hdc_);
}

BitmapHeader::BitmapHeader(LONG width, LONG height, int bits, LONG xRes, LONG yRes)
    : colors_(bits <= 8 ? 1 << bits : 0) {
  // 4 bits give 16 colour entries after the header, 24 bits none; the zero fill leaves every
  // header field not set below at 0.
  bytes_.assign(sizeof(BITMAPINFOHEADER2) + size_t(colors_) * sizeof(RGB2), 0);
  BITMAPINFOHEADER2* h = header();
  h->cbFix = sizeof(BITMAPINFOHEADER2);
  h->cx = ULONG(width);
  h->cy = ULONG(height);
  h->cPlanes = 1;
  h->cBitCount = USHORT(bits);
  h->ulCompression = BCA_UNCOMP;
  h->cxResolution = ULONG(xRes);
  h->cyResolution = ULONG(yRes);
}

ClipBlock QueryClipBlock(HAB hab, ULONG format) {
  ClipBlock b;
  if (!format) return b;
  void* p = reinterpret_cast<void*>(WinQueryClipbrdData(hab, format));
  if (!p) return b;
  // The size goes in as the largest range to ask about and comes back as the run of like pages
  // from p, so it can exceed the bytes put there.
  ULONG size = ~0u, flags = 0;
  if (DosQueryMem(p, &size, &flags) != NO_ERROR) return b;
  b.data = p;
  b.size = size;
  return b;
}

bool PutFlatImage(HAB hab, const TovImage* image, ULONG format) {
  int32_t size = 0;
  if (!format || TovQueryAttr(image, TOV_ATTR_MEMSIZE, &size) != TOV_OK || size <= 0) return false;
  void* block = nullptr;
  if (DosAllocSharedMem(&block, nullptr, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR)
    return false;
  // The block is still this process's until the clipboard accepts it, so both failures free it;
  // after success it must not be freed here.
  if (TovFlattenImage(image, block) != TOV_OK ||
      !WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), format, CFI_POINTER)) {
    DosFreeMem(block);
    return false;
  }
  return true;
}

}  // namespace orvclip
