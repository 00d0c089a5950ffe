// The image record and what every library function shares: colours, models, attributes,
// status codes, the progress record, and the allocation pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" {

// Status codes of the library, the program and the display module.
enum : int {
  TOV_OK = 0,
  TOV_ERR_NOPRINTER = 0x1002,
  TOV_ERR_OPEN = 0x1003,
  TOV_ERR_NOMEMORY = 0x1008,
  TOV_ERR_UNSUPPORTED = 0x100B,
  TOV_ERR_NOMODULE = 0x100E,
  TOV_ERR_INVALID = 0x1010,
  TOV_ERR_NOTFORMAT = 0x1011,
  TOV_ERR_CANCELLED = 0x1013,
  TOV_ERR_OUTSIDE = 0x1014,
  TOV_ERR_MISMATCH = 0x1016,
  TOV_ERR_NOMASK = 0x1017,
};

enum : int32_t {
  TOV_MODEL_BW = 1,
  TOV_MODEL_GRAY = 2,
  TOV_MODEL_PALETTE = 3,
  TOV_MODEL_TRUECOLOR = 4,
};

enum : int {
  TOV_ATTR_XRES = 1,
  TOV_ATTR_YRES = 2,
  TOV_ATTR_WIDTH = 3,
  TOV_ATTR_HEIGHT = 4,
  TOV_ATTR_BITCOUNT = 5,
  TOV_ATTR_ROWBYTES = 6,
  TOV_ATTR_MODEL = 7,
  TOV_ATTR_FORMAT = 8,
  TOV_ATTR_COMPRESSION = 9,
  TOV_ATTR_SAVEOPTION = 10,
  TOV_ATTR_MEMSIZE = 11,
};

// Modes of TovGetRows.
enum : int { TOV_ROWS_RAW = 0, TOV_ROWS_GRAY = 1, TOV_ROWS_COLOR = 2 };

struct TovColor {
  uint8_t blue, green, red;
};
static_assert(sizeof(TovColor) == 3);

// Size of the header where the record travels as bytes (the flat form); totalSize counts it.
inline constexpr int32_t TOV_HEADER_SIZE = 3132;

// In memory the header is the byte layout with the mask reference widened to a real pointer;
// the pixel rows follow at TOV_PIXEL_OFFSET. totalSize keeps its byte-layout value.
struct TovImage {
  int32_t bitCount;
  int32_t width;
  int32_t height;
  int32_t compression;
  int32_t rowBytes;
  int32_t xResolution;
  int32_t yResolution;
  int32_t saveOption;
  int32_t model;
  int32_t formatId;
  int32_t totalSize;
  int32_t pixelBytes;
  TovColor palette[256];
  uint8_t grayTable[256];
  uint8_t reserved[2056];
  TovImage* mask;
};
static_assert(offsetof(TovImage, palette) == 48);
static_assert(offsetof(TovImage, grayTable) == 816);
static_assert(offsetof(TovImage, reserved) == 1072);
static_assert(offsetof(TovImage, mask) == 3128);
inline constexpr size_t TOV_PIXEL_OFFSET = sizeof(TovImage);

struct TovImageInfo {
  int32_t bitCount;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t xResolution;
  int32_t yResolution;
  int32_t compression;
  int32_t formatId;
  int32_t model;
  int32_t pixelBytes;
};
static_assert(sizeof(TovImageInfo) == 40);

struct TovProgress;
typedef int (*TovProgressCallback)(TovProgress* progress);

// Progress and cancel record: the library reads only callback and writes only done and total.
struct TovProgress {
  TovProgressCallback callback;
  uintptr_t window;   // the caller's progress window (an HWND)
  void* userData;     // the caller's
  uint32_t done;
  uint32_t total;
};

// Rows (or steps) finished: stores done/total and asks the callback; nonzero means cancel.
int TovReportProgress(TovProgress* progress, uint32_t done, uint32_t total);
// The closing call with 0 and 0 whose answer is ignored.
void TovEndProgress(TovProgress* progress);

void* _getmem(size_t size);
void _freemem(void* block);

int TovCreateImage(TovImage** image, int32_t width, int32_t height, int32_t bitCount,
                   int32_t xResolution, int32_t yResolution, int32_t model);
int TovDeleteImage(TovImage* image);
int TovCopyImage(const TovImage* image, TovImage** copy);
int TovGetPalette(const TovImage* image, int first, int count, TovColor* colors);
int TovSetPalette(TovImage* image, int first, int count, const TovColor* colors);
int TovQueryImageInfo(const TovImage* image, TovImageInfo* info);
int TovQueryAttr(const TovImage* image, int code, int32_t* value);
int TovSetAttr(TovImage* image, int code, int32_t value);
uint8_t* TovGetRowAddress(const TovImage* image, int32_t row);
int TovSetPixel(TovImage* image, int32_t x, int32_t row, int32_t value, TovColor color);
int TovGetPixel(const TovImage* image, int32_t x, int32_t row, int32_t* index, TovColor* color);
int TovGetRows(const TovImage* image, int32_t firstRow, int32_t rowCount, uint8_t* destination, int mode);
int TovPutRows(TovImage* image, int32_t firstRow, int32_t rowCount, const uint8_t* source);
int TovTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // extern "C"

// Bytes per row of a depth and width, as every record and format stores it.
constexpr int64_t TovRowBytes(int64_t width, int64_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Luminance tables of grey rows: (Lr[red] + Lg[green] + Lb[blue]) >> 8, white giving 255.
constexpr std::array<int32_t, 256> TovLumTable(int weight) {
  std::array<int32_t, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = v * weight * 256 / 255;
  return t;
}
inline constexpr std::array<int32_t, 256> TovLumRed = TovLumTable(76);
inline constexpr std::array<int32_t, 256> TovLumGreen = TovLumTable(150);
inline constexpr std::array<int32_t, 256> TovLumBlue = TovLumTable(29);
static_assert((TovLumRed[255] + TovLumGreen[255] + TovLumBlue[255]) >> 8 == 255);

// Owns an image being built; release() hands it to the caller, any other exit deletes it.
struct TovImageDeleter {
  void operator()(TovImage* image) const { TovDeleteImage(image); }
};
using TovImagePtr = std::unique_ptr<TovImage, TovImageDeleter>;

// Makes the closing progress call (0 and 0) when an operation, load or save leaves its scope,
// whatever the path.
class TovProgressEnd {
 public:
  explicit TovProgressEnd(TovProgress* progress) : progress_(progress) {}
  TovProgressEnd(const TovProgressEnd&) = delete;
  TovProgressEnd& operator=(const TovProgressEnd&) = delete;
  ~TovProgressEnd() {
    if (progress_) TovEndProgress(progress_);
  }
  // For a path that hands the closing call to an operation it ends with.
  void dismiss() { progress_ = nullptr; }

 private:
  TovProgress* progress_;
};
