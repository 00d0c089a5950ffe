// The image operations beside OpenCV's imgproc and libvips in one process on the same 24-bit
// picture, each on one thread and on all threads: the best of RUNS runs of each, the ratios
// (peer time / ours: above 1 means ours is faster), and whether a peer that computes the same
// thing gave the same bytes. The PPM load row times the module's load against stb_image and
// libvips. A peer that was not found when building prints "-".
//   bench_ops_peers [RUNS] [WIDTH HEIGHT]
// OPS_PEERS_ONLY=WORD runs only the rows whose name holds WORD; OPS_PEERS_OURS=1 times ours alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format_bench.h"
#include "tov/color.h"
#include "tov/filter.h"
#include "tov/floodfill.h"
#include "tov/geometry.h"
#include "tov/gray.h"
#include "tov/image.h"
#include "tov/resize.h"
#include "tov/rotate.h"
#include "tov/threads.h"

#if ORV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if ORV_HAVE_VIPS
#include <vips/vips.h>
#endif
#if ORV_HAVE_STB
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNM
#include <stb/stb_image.h>
#endif

namespace {

// How many times Best repeats each piece of work. main keeps it at 1 or more; at 0, Best would
// hand back its 1e30 starting value as a time.
int g_runs = 5;
int g_threads = 1;  // of the machine, set in main

// Best wall time of `runs` runs; `setup` (untimed) runs before each.
double Best(const std::function<void()>& setup, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < g_runs; ++i) {
    // An empty std::function tests false, so a caller with nothing to prepare passes {}; calling
    // an empty one would throw.
    if (setup) setup();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// A photo-like picture: smooth ramps, a checker of blocks and a little noise.
TovImagePtr Picture(int w, int h) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, w, h, 24, 0, 0, TOV_MODEL_TRUECOLOR) != TOV_OK) std::exit(1);
  TovImagePtr image(raw);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = TovGetRowAddress(image.get(), y);
    for (int x = 0; x < w; ++x) {
      // The fixed seed and the 32-bit wraparound give the same picture on every run, so times and
      // bytes can be compared between runs.
      seed = seed * 1664525 + 1013904223;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7. The clamps below need to
      // catch it at the ends: at x = 0 a noise of -8 would otherwise wrap to 248.
      const int noise = static_cast<int>(seed >> 28) - 8;
      // Bytes go blue, green, red. Blue is the checker of 64-pixel blocks: 40 plus noise at (0,
      // 0), 200 plus noise at (64, 0).
      row[3 * x] = static_cast<uint8_t>(std::clamp(((x / 64 + y / 64) & 1) * 160 + 40 + noise, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
    }
  }
  return image;
}

TovImagePtr CopyOf(const TovImage* image) {
  TovImage* copy = nullptr;
  if (TovCopyImage(image, &copy) != TOV_OK) std::exit(1);
  return TovImagePtr(copy);
}

// Pixel bytes of an image row by row, without the padding, for comparing with the peers.
std::vector<uint8_t> Packed(const TovImage* image) {
  // Holds for depths of whole bytes: 24 bits at width 6000 give 18000 bytes a row, and a grey
  // result of 8 bits gives 6000.
  const size_t len = static_cast<size_t>(image->width) * static_cast<size_t>(image->bitCount / 8);
  std::vector<uint8_t> out(len * static_cast<size_t>(image->height));
  // Rows go out in memory order, row 0 first. The peers are given the picture in that same order,
  // so equal results line up byte for byte.
  for (int y = 0; y < image->height; ++y) std::memcpy(out.data() + len * static_cast<size_t>(y), TovGetRowAddress(image, y), len);
  return out;
}

// Our side of a row: the operation on the picture, on one thread or all; the result's bytes.
struct Ours {
  std::function<void()> setup;
  std::function<void()> work;
  std::function<std::vector<uint8_t>()> result;
};

// A peer's side: the operation with the given thread count and the bytes it gave (empty: not
// comparable, the peer computes something else).
struct Peer {
  // Must be set in every Peer, as TimePeer calls it unchecked; setup and result may stay empty.
  std::function<void(int threads)> threads;
  std::function<void()> setup;
  std::function<void()> work;
  std::function<std::vector<uint8_t>()> result;
};

// Milliseconds on one thread and on all. The -1 marks a side that was not timed, which Ms and
// Ratio print as "-".
struct Times {
  double one = -1, all = -1;
  std::string same = "-";
};

Times TimeOurs(const Ours& o, std::vector<uint8_t>* bytes) {
  Times t;
  // The one-thread series comes first, then 0 selects all threads. The bytes are taken after both,
  // so the peers are compared with the last all-threads run. The setting stays at 0 on return.
  TovSetThreads(1);
  t.one = Best(o.setup, o.work);
  TovSetThreads(0);
  t.all = Best(o.setup, o.work);
  *bytes = o.result();
  return t;
}

Times TimePeer(const Peer* p, const std::vector<uint8_t>& ours) {
  Times t;
  // Only the presence of the variable counts, so OPS_PEERS_OURS=0 also turns the peers off. A null
  // peer is one that was not built in.
  if (!p || std::getenv("OPS_PEERS_OURS")) return t;
  p->threads(1);
  t.one = Best(p->setup, p->work);
  p->threads(g_threads);
  t.all = Best(p->setup, p->work);
  // The vectors differ in length as well as in content, so a result of another size or depth also
  // counts as DIFFERS.
  if (p->result) t.same = p->result() == ours ? "same" : "DIFFERS";
  return t;
}

// The field widths here must match those in Row, or the columns drift apart.
void Header() {
  std::printf("%-32s %8s %8s | %8s %8s %6s %6s %-7s | %8s %8s %6s %-7s\n", "operation (24-bit)", "ours1", "oursN", "cv1",
              "cvN", "cv1/1", "cvN/N", "cv", "vips1", "vipsN", "vN/N", "vips");
}

std::string Ms(double v) {
  char b[32];
  if (v < 0) return "-";
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
std::string Ratio(double peer, double ours) {
  char b[32];
  // Keeps an untimed peer from giving a negative ratio and a zero time of ours from being divided
  // by. A peer at 30 ms against ours at 20 ms gives 1.50.
  if (peer < 0 || ours <= 0) return "-";
  std::snprintf(b, sizeof b, "%.2f", peer / ours);
  return b;
}

void Row(const char* name, const Times& ours, const Times& cv, const Times& vips) {
  std::printf("%-32s %8s %8s | %8s %8s %6s %6s %-7s | %8s %8s %6s %-7s\n", name, Ms(ours.one).c_str(),
              Ms(ours.all).c_str(), Ms(cv.one).c_str(), Ms(cv.all).c_str(), Ratio(cv.one, ours.one).c_str(),
              Ratio(cv.all, ours.all).c_str(), cv.same.c_str(), Ms(vips.one).c_str(), Ms(vips.all).c_str(),
              Ratio(vips.all, ours.all).c_str(), vips.same.c_str());
  std::fflush(stdout);
}

// Ours is timed first because its bytes are the reference both peers are checked against. The
// filter is a plain case-sensitive substring test: "resize" keeps both resize rows, and a skipped
// row costs no timing.
void Compare(const char* name, const Ours& ours, const Peer* cv, const Peer* vips) {
  if (const char* only = std::getenv("OPS_PEERS_ONLY"); only && !std::strstr(name, only)) return;
  std::vector<uint8_t> bytes;
  const Times o = TimeOurs(ours, &bytes);
  const Times c = TimePeer(cv, bytes);
  const Times v = TimePeer(vips, bytes);
  Row(name, o, c, v);
}

#if ORV_HAVE_OPENCV
cv::Mat View(const TovImage* image) {
  // A header over the image's own pixels, not a copy, so the image must outlive the Mat. Passing
  // rowBytes as the step lets OpenCV skip the row padding.
  return cv::Mat(image->height, image->width, image->bitCount == 24 ? CV_8UC3 : CV_8UC1,
                 TovGetRowAddress(image, 0), static_cast<size_t>(image->rowBytes));
}
std::vector<uint8_t> MatBytes(const cv::Mat& m) {
  const size_t len = static_cast<size_t>(m.cols) * m.elemSize();
  std::vector<uint8_t> out(len * static_cast<size_t>(m.rows));
  // Going through ptr(y) copies each row from its real start, so a Mat with padded rows packs as
  // tightly as Packed does.
  for (int y = 0; y < m.rows; ++y) std::memcpy(out.data() + len * static_cast<size_t>(y), m.ptr(y), len);
  return out;
}
// An OpenCV side; `setup` (untimed) drops the last result, so that each run makes a new image as ours does.
Peer CvPeer(std::function<void()> work, std::function<std::vector<uint8_t>()> result, std::function<void()> setup) {
  return {[](int n) { cv::setNumThreads(n); }, std::move(setup), std::move(work), std::move(result)};
}
#endif

#if ORV_HAVE_VIPS
// The picture as a vips memory image, the result of the last run, made in memory.
struct VipsSide {
  // Set once in main and shared by all the vips peers; Clear leaves it alone and frees only the
  // last result.
  VipsImage* in = nullptr;
  VipsImage* out = nullptr;
  void* pixels = nullptr;
  size_t size = 0;
  void Clear() {
    // g_object_unref does not accept null, while g_free does, hence one check and not two.
    if (out) g_object_unref(out);
    out = nullptr;
    g_free(pixels);
    pixels = nullptr;
  }
  // Runs an operation that makes `out` and computes its pixels into memory.
  void Run(const std::function<int(VipsImage*, VipsImage**)>& op) {
    Clear();
    // vips is lazy: the operation only builds a pipeline, and writing to memory is what computes
    // the pixels. Both calls must be timed together.
    if (op(in, &out) != 0 || !(pixels = vips_image_write_to_memory(out, &size))) {
      std::fprintf(stderr, "vips: %s\n", vips_error_buffer());
      std::exit(1);
    }
  }
  // Copies the pixels out, as the next Run or Clear frees them.
  std::vector<uint8_t> Bytes() const {
    const auto* p = static_cast<const uint8_t*>(pixels);
    return {p, p + size};
  }
};
// Peers hold the side by reference and share it, so a result must be read before another vips peer
// runs; TimePeer does so straight after its own runs.
Peer VipsPeer(VipsSide& side, std::function<int(VipsImage*, VipsImage**)> op, bool comparable) {
  Peer p{[](int n) { vips_concurrency_set(n); }, {}, [&side, op] { side.Run(op); }, {}};
  if (comparable) p.result = [&side] { return side.Bytes(); };
  return p;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and becomes one run.
  if (argc > 1) g_runs = std::max(1, std::atoi(argv[1]));
  // The size counts only when both numbers are given: with "5 800" the picture is still 6000 x
  // 4000.
  const int w = argc > 3 ? std::atoi(argv[2]) : 6000, h = argc > 3 ? std::atoi(argv[3]) : 4000;
  // hardware_concurrency may return 0 when the count is unknown.
  g_threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const TovImagePtr picture = Picture(w, h);
  const TovImage* src = picture.get();
  // Declared before the lambdas that capture them by reference, and alive for all the rows.
  TovImagePtr result, work;  // ours: a made image, or the copy an in-place operation changes
  auto made = [&](std::function<int(TovImage**)> f) {
    return Ours{{}, [&result, f] {
                  TovImage* out = nullptr;
                  if (f(&out) != TOV_OK) std::exit(1);
                  // Frees the image of the run before, within the timed work.
                  result.reset(out);
                }, [&result] { return Packed(result.get()); }};
  };
  // In place on a fresh copy (untimed), as the peers read one image and write another.
  auto inPlace = [&](std::function<int(TovImage*)> f) {
    // Without a fresh copy each run would work on the last one's output: two mirrors cancel out,
    // and the bytes compared would depend on the number of runs.
    return Ours{[&work, src] { work = CopyOf(src); }, [&work, f] {
                  if (f(work.get()) != TOV_OK) std::exit(1);
                }, [&work] { return Packed(work.get()); }};
  };
  // The weights add up to 1, so flat areas keep their value: 5 x 100 - 4 x 100 = 100. The OpenCV
  // kernel and the vips mask below hold the same nine weights and must change with them.
  static const int32_t kSharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

  std::printf("%d x %d, best of %d runs, %d threads for \"all\"; ratios are peer / ours (above 1: ours faster)\n", w,
              h, g_runs, g_threads);
  Header();

#if ORV_HAVE_OPENCV
  const cv::Mat cvSrc = View(src);
  cv::Mat cvOut, cvWork;
  auto cvResult = [&cvOut] { return MatBytes(cvOut); };
  // OpenCV reuses an output of the right size and type, so only a released Mat makes the next run
  // allocate.
  auto cvFresh = [&cvOut] { cvOut.release(); };
  const cv::Mat cvKernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
  // The empty result marks the output as not comparable, so the row shows "-" there.
  Peer cvHalf = CvPeer([&] { cv::resize(cvSrc, cvOut, cv::Size(w / 2, h / 2), 0, 0, cv::INTER_LINEAR); }, {}, cvFresh);
  Peer cvDouble = CvPeer([&] { cv::resize(cvSrc, cvOut, cv::Size(w * 2, h * 2), 0, 0, cv::INTER_LINEAR); }, {}, cvFresh);
  Peer cvGrey = CvPeer([&] { cv::cvtColor(cvSrc, cvOut, cv::COLOR_BGR2GRAY); }, {}, cvFresh);
  Peer cvConvolve = CvPeer([&] { cv::filter2D(cvSrc, cvOut, -1, cvKernel, {-1, -1}, 0, cv::BORDER_REPLICATE); }, cvResult, cvFresh);
  Peer cvMedian = CvPeer([&] { cv::medianBlur(cvSrc, cvOut, 3); }, cvResult, cvFresh);
  // Into memory written by the run before, as ours works in place.
  Peer cvInvert = CvPeer([&] { cv::bitwise_not(cvSrc, cvOut); }, cvResult, {});
  // Flip code 1 swaps left and right; code 0 on the next line swaps top and bottom.
  Peer cvMirror = CvPeer([&] { cv::flip(cvSrc, cvOut, 1); }, cvResult, {});
  Peer cvFlip = CvPeer([&] { cv::flip(cvSrc, cvOut, 0); }, cvResult, {});
  // OpenCV takes row 0 as the top, while WritePpm treats it as the bottom row, so clockwise here
  // is anticlockwise in the picture as written to a PPM.
  Peer cvRotate = CvPeer([&] { cv::rotate(cvSrc, cvOut, cv::ROTATE_90_CLOCKWISE); }, cvResult, cvFresh);
  // Fills in place, so the setup makes a new one-colour image each time; otherwise the next run
  // would start on pixels that already have the ink.
  Peer cvFlood = CvPeer([&] { cv::floodFill(cvWork, cv::Point(0, 0), cv::Scalar(9, 99, 199)); },
                        [&cvWork] { return MatBytes(cvWork); }, [&] { cvWork = cv::Mat(h, w, CV_8UC3, cv::Scalar(1, 2, 3)); });
#define CV(p) (&(p))
#else
// The argument is dropped unused, so the Compare calls below compile even where the named peer
// does not exist.
#define CV(p) static_cast<const Peer*>(nullptr)
#endif

#if ORV_HAVE_VIPS
  if (VIPS_INIT(argv[0])) return 1;
  vips_cache_set_max(0);  // every run computes
  // vips does not copy this memory, so the vector must live as long as vs.in. It expects rows
  // without padding, hence Packed.
  std::vector<uint8_t> packed = Packed(src);
  VipsSide vs;
  vs.in = vips_image_new_from_memory(packed.data(), packed.size(), w, h, 3, VIPS_FORMAT_UCHAR);
  // The weights pass through a variadic call that reads doubles, so each must be written as 0.0
  // and not 0.
  VipsImage* mask = vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 5.0, -1.0, 0.0, -1.0, 0.0);
  Peer vHalf = VipsPeer(vs, [](VipsImage* in, VipsImage** out) {
    // vips takes a scale, not a size; the closing nullptr ends the list of named options, here and
    // in the calls below.
    return vips_resize(in, out, 0.5, "kernel", VIPS_KERNEL_LINEAR, nullptr);
  }, false);
  Peer vDouble = VipsPeer(vs, [](VipsImage* in, VipsImage** out) {
    return vips_resize(in, out, 2.0, "kernel", VIPS_KERNEL_LINEAR, nullptr);
  }, false);
  Peer vGrey = VipsPeer(vs, [](VipsImage* in, VipsImage** out) {
    return vips_colourspace(in, out, VIPS_INTERPRETATION_B_W, nullptr);
  }, false);
  Peer vConvolve = VipsPeer(vs, [mask](VipsImage* in, VipsImage** out) {
    return vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
  }, false);
  Peer vMedian = VipsPeer(vs, [](VipsImage* in, VipsImage** out) { return vips_median(in, out, 3, nullptr); }, false);
  Peer vInvert = VipsPeer(vs, [](VipsImage* in, VipsImage** out) { return vips_invert(in, out, nullptr); }, true);
  Peer vMirror = VipsPeer(vs, [](VipsImage* in, VipsImage** out) {
    return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr);
  }, true);
  Peer vFlip = VipsPeer(vs, [](VipsImage* in, VipsImage** out) {
    return vips_flip(in, out, VIPS_DIRECTION_VERTICAL, nullptr);
  }, true);
  Peer vRotate = VipsPeer(vs, [](VipsImage* in, VipsImage** out) { return vips_rot(in, out, VIPS_ANGLE_D90, nullptr); }, true);
  VipsImage* floodImage = nullptr;
  // Built by hand as vips_draw_flood changes its image in place: it needs an untimed setup and
  // makes no output for VipsSide to hold.
  Peer vFlood{[](int n) { vips_concurrency_set(n); },
              [&] {
                if (floodImage) g_object_unref(floodImage);
                floodImage = vips_image_new_memory();
                VipsImage* plain = nullptr;
                vips_black(&plain, w, h, "bands", 3, nullptr);
                // Computes the black pixels into the memory image, which the flood can then draw
                // on; the pipeline itself can go afterwards.
                vips_image_write(plain, floodImage);
                g_object_unref(plain);
              },
              [&] {
                double ink[3] = {9, 99, 199};
                vips_draw_flood(floodImage, ink, 3, 0, 0, nullptr);
              },
              {}};
#define VIPS(p) (&(p))
#else
#define VIPS(p) static_cast<const Peer*>(nullptr)
#endif

  Compare("smooth resize to half", made([&](TovImage** o) { return TovResizeImageSmooth(nullptr, src, o, w / 2, h / 2); }),
          CV(cvHalf), VIPS(vHalf));
  Compare("smooth resize to double",
          made([&](TovImage** o) { return TovResizeImageSmooth(nullptr, src, o, w * 2, h * 2); }), CV(cvDouble),
          VIPS(vDouble));
  Compare("grey", made([&](TovImage** o) { return TovConvertToGray(nullptr, src, o, 0, 0, 256); }), CV(cvGrey),
          VIPS(vGrey));
  Compare("convolve 3 x 3 (new image)", made([&](TovImage** o) {
            // The copy is inside the timed work on purpose of the comparison: the filter works in
            // place, while the peers write a new image.
            TovImagePtr copy = CopyOf(src);
            const int rc = TovConvolve(nullptr, copy.get(), 3, kSharpen, 1, 0);
            *o = copy.release();
            return rc;
          }),
          CV(cvConvolve), VIPS(vConvolve));
  Compare("median 3 x 3 (new image)", made([&](TovImage** o) {
            TovImagePtr copy = CopyOf(src);
            const int rc = TovMedianFilter(nullptr, copy.get(), 3, 0);
            *o = copy.release();
            return rc;
          }),
          CV(cvMedian), VIPS(vMedian));
  {
    TovImagePtr plain;
    // The three steps share `plain`: setup replaces it with a one-colour image, so the fill from
    // (0, 0) reaches every pixel.
    Ours flood{[&] {
                 TovImage* raw = nullptr;
                 TovCreateImage(&raw, w, h, 24, 0, 0, TOV_MODEL_TRUECOLOR);
                 plain.reset(raw);
                 TovColor c{1, 2, 3};
                 TovFillRect(nullptr, plain.get(), 0, 0, w, h, 0, c);
               },
               [&] {
                 if (TovFloodFill(nullptr, plain.get(), 0, 0, 0, 0, 0, 0, {9, 99, 199}) != TOV_OK) std::exit(1);
               },
               [&] { return Packed(plain.get()); }};
    Compare("flood fill of the whole image", flood, CV(cvFlood), VIPS(vFlood));
  }
  Compare("invert", inPlace([](TovImage* i) { return TovInvertImage(nullptr, i); }), CV(cvInvert), VIPS(vInvert));
  Compare("mirror", inPlace([](TovImage* i) { return TovMirrorImage(nullptr, i); }), CV(cvMirror), VIPS(vMirror));
  Compare("flip", inPlace([](TovImage* i) { return TovFlipImage(nullptr, i); }), CV(cvFlip), VIPS(vFlip));
  // The angle is in tenths of a degree: 900 is 90 degrees.
  Compare("rotate 90", made([&](TovImage** o) { return TovRotateImage(nullptr, src, o, 900, {}); }), CV(cvRotate),
          VIPS(vRotate));

  // PPM load: the module's load of a file against stb_image and libvips reading the same file.
  if (const char* only = std::getenv("OPS_PEERS_ONLY"); only && !std::strstr("PPM load", only)) return 0;
  const std::string ppm = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ops_peers.ppm";
  format_bench::WritePpm(src, ppm);
  const format_bench::Module pnm("ORVFPNM.so");
  TovImagePtr loaded;
  // The rows above leave the library on all threads, so it is set back to one for this row.
  TovSetThreads(1);
  const double oursLoad = Best({}, [&] { loaded.reset(format_bench::Load(pnm, ppm)); });
  // Stays at -1 for a peer that is not built in, which prints as "-".
  double stbLoad = -1, vipsLoad = -1;
#if ORV_HAVE_STB
  stbLoad = Best({}, [&] {
    int x, y, n;
    stbi_uc* p = stbi_load(ppm.c_str(), &x, &y, &n, 0);
    if (!p) std::exit(1);
    stbi_image_free(p);
  });
#endif
#if ORV_HAVE_VIPS
  vips_concurrency_set(1);
  vipsLoad = Best({}, [&] {
    // Opening reads little more than the header; the pixels are read by the write to memory, so
    // the timing has to cover both.
    VipsImage* in = vips_image_new_from_file(ppm.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    size_t size = 0;
    void* p = in ? vips_image_write_to_memory(in, &size) : nullptr;
    if (!p) std::exit(1);
    g_free(p);
    g_object_unref(in);
  });
#endif
  std::remove(ppm.c_str());
  std::printf("%-32s %8s          | stb_image %8s %6s | vips %8s %6s\n", "PPM load (one thread)", Ms(oursLoad).c_str(),
              Ms(stbLoad).c_str(), Ratio(stbLoad, oursLoad).c_str(), Ms(vipsLoad).c_str(),
              Ratio(vipsLoad, oursLoad).c_str());
  return 0;
}
