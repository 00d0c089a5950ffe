#include <bit>
#include <cstring>

#include "tov/mask.h"

static_assert(std::endian::native == std::endian::little, "the flat form is little-endian");

namespace {

constexpr size_t kFlagOffset = offsetof(TovImage, mask);

bool IsMaskFor(const TovImage* mask, const TovImage* image) {
  return mask->bitCount == 8 && mask->model == TOV_MODEL_GRAY && mask->width == image->width &&
         mask->height == image->height;
}

// Writes one record as the 3132-byte header and its rows; the mask reference becomes a flag.
uint8_t* WriteRecord(const TovImage* image, uint8_t* out) {
  std::memcpy(out, image, kFlagOffset);
  const uint32_t flag = image->mask ? 1 : 0;
  std::memcpy(out + kFlagOffset, &flag, sizeof flag);
  std::memcpy(out + TOV_HEADER_SIZE, TovGetRowAddress(image, 0), static_cast<size_t>(image->pixelBytes));
  return out + TOV_HEADER_SIZE + image->pixelBytes;
}

struct FlatHeader {
  TovImage fields;  // the header bytes up to the flag; the mask pointer is unused
  uint32_t flag;
};

// Reads and checks one record's header at p with `avail` bytes left in the block.
bool ReadHeader(const uint8_t* p, size_t avail, FlatHeader& h) {
  if (avail < static_cast<size_t>(TOV_HEADER_SIZE)) return false;
  std::memcpy(&h.fields, p, kFlagOffset);
  h.fields.mask = nullptr;
  std::memcpy(&h.flag, p + kFlagOffset, sizeof h.flag);
  const TovImage& f = h.fields;
  const bool depthOk = f.bitCount == 1 || f.bitCount == 4 || f.bitCount == 8 || f.bitCount == 24;
  const bool modelOk = f.model >= TOV_MODEL_BW && f.model <= TOV_MODEL_TRUECOLOR &&
                       (f.model == TOV_MODEL_TRUECOLOR) == (f.bitCount == 24);
  if (!depthOk || !modelOk || f.width <= 0 || f.height <= 0) return false;
  const int64_t rowBytes = TovRowBytes(f.width, f.bitCount);
  const int64_t pixelBytes = rowBytes * f.height;
  return f.rowBytes == rowBytes && f.pixelBytes == pixelBytes && f.totalSize == TOV_HEADER_SIZE + pixelBytes &&
         static_cast<uint64_t>(f.totalSize) <= avail;
}

// The image header and, when flagged, the mask header of a whole block.
bool CheckBlock(const void* block, size_t length, FlatHeader& image, FlatHeader& mask) {
  if (!block) return false;
  const auto* p = static_cast<const uint8_t*>(block);
  if (!ReadHeader(p, length, image)) return false;
  if (image.flag == 0) return true;
  const auto offset = static_cast<size_t>(image.fields.totalSize);
  return ReadHeader(p + offset, length - offset, mask) && IsMaskFor(&mask.fields, &image.fields) && mask.flag == 0;
}

// Makes a record from a checked header and copies the header and rows over it.
int Rebuild(const uint8_t* p, const FlatHeader& h, TovImage** out) {
  const TovImage& f = h.fields;
  TovImage* img = nullptr;
  const int rc = TovCreateImage(&img, f.width, f.height, f.bitCount, 0, 0, f.model);
  if (rc != TOV_OK) return rc;
  std::memcpy(img, p, kFlagOffset);
  img->mask = nullptr;
  std::memcpy(TovGetRowAddress(img, 0), p + TOV_HEADER_SIZE, static_cast<size_t>(f.pixelBytes));
  *out = img;
  return TOV_OK;
}

}  // namespace

uint8_t* TovGetMaskRow(const TovImage* image, int32_t row) {
  return image->mask ? TovGetRowAddress(image->mask, row) : nullptr;
}

int TovGetMask(const TovImage* image, TovImage** mask) {
  *mask = nullptr;
  if (!image->mask) return TOV_ERR_NOMASK;
  return TovCopyImage(image->mask, mask);
}

int TovDeleteMask(TovImage* image) {
  if (!image->mask) return TOV_ERR_NOMASK;
  TovDeleteImage(image->mask);
  image->mask = nullptr;
  return TOV_OK;
}

int TovSetMask(TovImage* image, const TovImage* mask) {
  if (mask && !IsMaskFor(mask, image)) return TOV_ERR_INVALID;
  // Copy before deleting: the given mask may be the image's own.
  TovImage* copy = nullptr;
  const int rc = mask ? TovCopyImage(mask, &copy) : TOV_OK;
  if (image->mask) TovDeleteMask(image);
  image->mask = copy;
  return rc;
}

int TovFlattenImage(const TovImage* image, void* destination) {
  uint8_t* out = WriteRecord(image, static_cast<uint8_t*>(destination));
  if (image->mask) WriteRecord(image->mask, out);  // an attached mask has no mask of its own
  return TOV_OK;
}

int TovUnflattenImage(TovImage** image, const void* block, size_t length) {
  *image = nullptr;
  FlatHeader head{}, maskHead{};
  if (!CheckBlock(block, length, head, maskHead)) return TOV_ERR_INVALID;
  const auto* p = static_cast<const uint8_t*>(block);
  TovImage* img = nullptr;
  int rc = Rebuild(p, head, &img);
  if (rc != TOV_OK) return rc;
  if (head.flag != 0) {
    rc = Rebuild(p + head.fields.totalSize, maskHead, &img->mask);
    if (rc != TOV_OK) {
      TovDeleteImage(img);
      return rc;
    }
  }
  *image = img;
  return TOV_OK;
}

int TovQueryFlatImageInfo(const void* block, size_t length, TovImageInfo* info) {
  FlatHeader head{}, maskHead{};
  if (!CheckBlock(block, length, head, maskHead)) return TOV_ERR_INVALID;
  return TovQueryImageInfo(&head.fields, info);
}
