// One fuzz input through a format module's reader and, when it reads, back through its writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_limits.h"
#include "tov/image.h"

namespace fuzz {

using LoadFn = int (*)(TovProgress*, TovImage**, FILE*);
using SaveFn = int (*)(TovProgress*, TovImage*, FILE*);

// The input as a stream; none for an empty one (fmemopen refuses an empty buffer).
inline FILE* OpenInput(const uint8_t* data, size_t size) {
  SetInputSize(size);
  return size == 0 ? nullptr : fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// Only small pictures go on to the writer.
inline bool SmallEnoughToSave(const TovImage* image) {
  return int64_t{image->width} * image->height <= kMaxSavedPixels;
}

// A progress record that cancels after the third row.
inline TovProgress CancelAfterThreeRows() {
  TovProgress progress{};
  progress.callback = [](TovProgress* p) { return p->done == 3 ? 1 : 0; };
  return progress;
}

// Writes into /dev/null what was read. A picture of more than three rows is read once more and
// cancelled after its third, so the cancel paths run on inputs that reach them.
inline int ReadThenWrite(const uint8_t* data, size_t size, LoadFn load, SaveFn save) {
  FILE* in = OpenInput(data, size);
  if (!in) return 0;
  TovImage* image = nullptr;
  if (load(nullptr, &image, in) == 0) {
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (sink && SmallEnoughToSave(image)) save(nullptr, image, sink);
    if (image->height > 3) {
      std::rewind(in);
      TovProgress progress = CancelAfterThreeRows();
      TovImage* again = nullptr;
      load(&progress, &again, in);
      TovDeleteImage(again);
    }
  }
  TovDeleteImage(image);
  std::fclose(in);
  return 0;
}

// Writes what was read into memory; inputs of odd length are cancelled after their third row,
// so the cancel paths run too.
inline int LoadAndSave(const uint8_t* data, size_t size, LoadFn load, SaveFn save) {
  FILE* in = OpenInput(data, size);
  if (!in) return 0;
  TovProgress progress = CancelAfterThreeRows();
  TovImage* image = nullptr;
  if (load(size % 2 ? &progress : nullptr, &image, in) == 0 && SmallEnoughToSave(image)) {
    char* buf = nullptr;
    size_t len = 0;
    if (FILE* out = open_memstream(&buf, &len)) {
      save(nullptr, image, out);
      std::fclose(out);
    }
    std::free(buf);
  }
  TovDeleteImage(image);
  std::fclose(in);
  return 0;
}

}  // namespace fuzz
