// One fuzz input through a format module's load and, when it loads, back through its save: the
// bytes come from a memory stream, a progress record cancels some loads part-way, and the image
// is deleted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tov/image.h"

namespace fuzz {

using LoadFn = int (*)(TovProgress*, TovImage**, FILE*);
using SaveFn = int (*)(TovProgress*, TovImage*, FILE*);

inline int LoadAndSave(const uint8_t* data, size_t size, LoadFn load, SaveFn save) {
  if (size == 0) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  // Inputs of odd length are cancelled after their third row, so the cancel paths run too.
  TovProgress progress{};
  progress.callback = [](TovProgress* p) { return p->done == 3 ? 1 : 0; };
  TovImage* image = nullptr;
  if (load(size % 2 ? &progress : nullptr, &image, in) == 0) {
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
