// What copy and paste share: the memory presentation space a bitmap is made or read in, the
// bitmap header with its colour table, and the open clipboard.
#pragma once

#include <vector>

#include "pm/pm.h"
#include "tov/image.h"

namespace orvclip {

// A memory device context ("*") with a micro presentation space in pixels of the given size.
class MemoryPS {
 public:
  MemoryPS(HAB hab, LONG width, LONG height);
  ~MemoryPS();
  MemoryPS(const MemoryPS&) = delete;
  MemoryPS& operator=(const MemoryPS&) = delete;
  HPS get() const { return hps_; }
  explicit operator bool() const { return hps_ != NULLHANDLE; }

 private:
  HDC hdc_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
};

// The second-version header (cbFix 64) and 2^bits colour entries for up to 8 bits.
class BitmapHeader {
 public:
  BitmapHeader(LONG width, LONG height, int bits, LONG xRes, LONG yRes);
  BITMAPINFOHEADER2* header() { return reinterpret_cast<BITMAPINFOHEADER2*>(bytes_.data()); }
  BITMAPINFO2* info() { return reinterpret_cast<BITMAPINFO2*>(bytes_.data()); }
  RGB2* colors() { return reinterpret_cast<RGB2*>(bytes_.data() + sizeof(BITMAPINFOHEADER2)); }
  int colorCount() const { return colors_; }

 private:
  std::vector<BYTE> bytes_;
  int colors_ = 0;
};

// The clipboard held open for one call.
class OpenClipboard {
 public:
  explicit OpenClipboard(HAB hab) : hab_(hab), open_(WinOpenClipbrd(hab) != FALSE) {}
  ~OpenClipboard() {
    if (open_) WinCloseClipbrd(hab_);
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  HAB hab_;
  bool open_;
};

// A pointer item's block and its size as the memory manager knows it (never the block's own
// claims); empty when the format is not there.
struct ClipBlock {
  const void* data = nullptr;
  size_t size = 0;
};
ClipBlock QueryClipBlock(HAB hab, ULONG format);

// A flat copy of the image in new giveable shared memory, put on the clipboard as format
// (which takes the block over); false when it could not be made or put.
bool PutFlatImage(HAB hab, const TovImage* image, ULONG format);

}  // namespace orvclip
