// The image operations that read stored settings, run as the worker runs them: settings written
// through a real settings service into a temporary profile, the worker's document with a view
// that answers the selection and background queries, and a progress bar owned by the document. Each result is
// compared byte for byte with the image library's result for the arguments the settings stand for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../pm/res_testutil.h"
#include "ks/cprof.h"
#include "orvdisp/document.h"
#include "ops/operations_more.h"
#include "orvdisp/view.h"
#include "pm/pmtest.h"
#include "tov/adjust.h"
#include "tov/bw.h"
#include "tov/fill.h"
#include "tov/filter.h"
#include "tov/geometry.h"
#include "tov/reduce.h"
#include "tov/resize.h"
#include "tov/rotate.h"

// The module entry sets these; the tests stand in for it (weak, so the entry's own win when linked).
__attribute__((weak)) HMODULE g_displayNls = NULLHANDLE;
// SetUp puts a new profile window here for each test and TearDown clears it again.
__attribute__((weak)) HWND g_settingsService = NULLHANDLE;

namespace {

// The values index the name table in KindName and the form table in MakeImage, so all three must
// keep the same order.
enum Kind { kBW, kGray, kPal4, kPal8, kTrue };
constexpr std::array<Kind, 5> kKinds{kBW, kGray, kPal4, kPal8, kTrue};
const char* KindName(Kind k) {
  static const char* names[] = {"1-bit", "8-bit grey", "4-bit palette", "8-bit palette", "24-bit"};
  return names[k];
}

constexpr int32_t kW = 23, kH = 17;  // an odd width, so rows carry padding

// The pixels come from a fixed seed, so two calls with the same kind give identical images. The
// colour adjustment test relies on this when it tries the library on a second image.
TovImagePtr MakeImage(Kind kind) {
  static const struct {
    int32_t bits, model;
  } forms[] = {{1, TOV_MODEL_BW}, {8, TOV_MODEL_GRAY}, {4, TOV_MODEL_PALETTE}, {8, TOV_MODEL_PALETTE},
               {24, TOV_MODEL_TRUECOLOR}};
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCreateImage(&raw, kW, kH, forms[kind].bits, 2835, 2835, forms[kind].model), TOV_OK);
  TovImagePtr image(raw);
  // 2, 16 or 256 entries for 1, 4 and 8 bits. The cap at 8 keeps a 24-bit image at 256 instead of
  // 1 << 24.
  const int colours = 1 << std::min(forms[kind].bits, 8);
  if (forms[kind].model == TOV_MODEL_PALETTE) {
    std::vector<TovColor> pal(static_cast<size_t>(colours));
    // The casts wrap modulo 256, which scatters the entries: for i = 7 the first component is 259
    // - 256 = 3.
    for (int i = 0; i < colours; ++i) pal[size_t(i)] = {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 91)};
    TovSetPalette(image.get(), 0, colours, pal.data());
  }
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // A linear congruential step in unsigned arithmetic, where overflow wraps by definition. The
      // values below are taken from bit 8 upwards, as the lowest bits of such a generator repeat
      // after a few steps.
      seed = seed * 1103515245 + 12345;
      const uint8_t r = uint8_t(seed >> 16), g = uint8_t(x * 11 + y * 3), b = uint8_t(seed >> 24);
      // Each pixel gets both an index, kept below the number of colours by the remainder, and a
      // colour, so one loop serves indexed and true-colour images.
      TovSetPixel(image.get(), x, y, int32_t((seed >> 8) % uint32_t(colours)), TovColor{b, g, r});
    }
  return image;
}

TovImagePtr Copy(const TovImage* image) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCopyImage(image, &raw), TOV_OK);
  return TovImagePtr(raw);
}

// The record's form, palette and (with rows) every row byte, padding included.
void ExpectSameImage(const TovImage* got, const TovImage* want, bool rows = true) {
  // Two null images count as equal, which is the normal outcome for operations that change the
  // image in place and return no result.
  ASSERT_EQ(got == nullptr, want == nullptr);
  if (!got) return;
  // The form has to match before the rows are compared: the loop below uses got's height and row
  // length on both images and would read past the end of a smaller one.
  ASSERT_EQ(std::vector<int32_t>({got->width, got->height, got->bitCount, got->model, got->rowBytes}),
            std::vector<int32_t>({want->width, want->height, want->bitCount, want->model, want->rowBytes}));
  EXPECT_EQ(std::memcmp(got->palette, want->palette, sizeof got->palette), 0) << "palette";
  for (int32_t y = 0; rows && y < got->height; ++y)
    ASSERT_EQ(std::memcmp(TovGetRowAddress(got, y), TovGetRowAddress(want, y), size_t(got->rowBytes)), 0)
        << "row " << y;
}

// The view: a selection tool's answer, the background colour, the updates it was told of.
struct FakeView {
  // Left, top, right and bottom, with the right and bottom edges included. All zeros stand for
  // nothing selected.
  std::array<LONG, 4> selection{0, 0, 0, 0};
  bool answersSelection = false;
  bool hasMask = false;
  LONG bgIndex = 5;
  TovColor bgColor{10, 20, 30};
  int updates = 0;
} g_view;

// The selection's mask: a diagonal band of the rectangle.
TovImagePtr MakeMask(LONG w, LONG h) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCreateImage(&raw, w, h, 8, 2835, 2835, TOV_MODEL_GRAY), TOV_OK);
  // Pixels where x + y is a multiple of 3 get 0 and the others 255, so each row mixes covered and
  // uncovered pixels and a fill that ignores the mask cannot pass.
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) TovSetPixel(raw, x, y, (x + y) % 3 ? 255 : 0, TovColor{});
  return TovImagePtr(raw);
}
// Both edges belong to the selection, hence the 1: from 3 to 9 is 7 pixels wide.
LONG SelWidth() { return g_view.selection[2] - g_view.selection[0] + 1; }
LONG SelHeight() { return g_view.selection[3] - g_view.selection[1] + 1; }

// Stands in for the view's side of the messages the operations send. The answers come from g_view,
// which a test fills before it runs an operation.
MRESULT EXPENTRY FakeViewProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case XMM_QUERYSELECTION:
      // Leaving the switch hands the message to the default procedure, so the sender finds its
      // query unanswered, as with a view that has no selection tool.
      if (!g_view.answersSelection) break;
      std::memcpy(PVOIDFROMMP(mp1), g_view.selection.data(), sizeof(LONG) * 4);
      // The mask is optional on both sides: the sender may pass no place for it, and the selection
      // may be a plain rectangle. release() gives the image up to the sender, so it is not freed
      // here.
      if (mp2 && g_view.hasMask) *static_cast<TovImage**>(PVOIDFROMMP(mp2)) = MakeMask(SelWidth(), SelHeight()).release();
      return 0;
    case XMM_QUERYBACKGROUND:
      *static_cast<LONG*>(PVOIDFROMMP(mp1)) = g_view.bgIndex;
      // Copies just the three colour bytes, so nothing beyond them is written in the sender's
      // variable.
      std::memcpy(PVOIDFROMMP(mp2), &g_view.bgColor, 3);
      return 0;
    case XMM_UPDATE:
      ++g_view.updates;
      return 0;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

bool g_cancel = false;
// A result other than 0 asks the running operation to stop, which it reports as TOV_ERR_CANCELLED.
int ProgressCallback(TovProgress*) { return g_cancel ? 1 : 0; }

using Fn = std::function<int(TovProgress*, TovImage*, TovImage**)>;

// Builds the windows an operation expects around it: a frame with the document as its client, and
// the view and the progress bar as the document's children under their fixed ids.
// SetOperationDocument names the document, and from there the operations reach the view, the title
// and the settings. All of it is made anew for each test.
class OpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Points the print system at a socket that does not exist, whatever printers the machine has.
    // The expected TOV_ERR_NOPRINTER and the null queue in the print request depend on it.
    setenv("CUPS_SERVER", "/nonexistent/orv-ops/cups.sock", 1);
    ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  }
  void SetUp() override {
    // Both profiles lie in the test's own temporary directory, so keys written by one test are not
    // seen by the next. The variables are set before WinInitialize and before the settings service
    // is created.
    setenv("PM_USER_PROFILE", temp.File("user.ini").c_str(), 1);
    setenv("PM_SYSTEM_PROFILE", temp.File("system.ini").c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "TestOpsView", FakeViewProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "TestOpsWindow", WinDefWindowProc, 0, 0));
    g_settingsService = CreateProfileWindow(hab, "OrvOS");
    ASSERT_NE(g_settingsService, 0u);
    // The frame's text is what the print request test expects as its title. The parent HWND_OBJECT
    // keeps the whole tree off the desktop.
    frame = WinCreateWindow(HWND_OBJECT, "TestOpsWindow", "Photo.bmp", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    document = WinCreateWindow(frame, "TestOpsWindow", "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT, nullptr, nullptr);
    view = WinCreateWindow(document, "TestOpsView", "", 0, 0, 0, 0, 0, document, HWND_TOP, ORV_VIEW_ID, nullptr, nullptr);
    bar = WinCreateWindow(document, "TestOpsWindow", "", 0, 0, 0, 0, 0, document, HWND_TOP, ORV_PROGRESS_ID, nullptr,
                          nullptr);
    ASSERT_TRUE(frame && document && view && bar);
    SetOperationDocument(document);  // as the worker does for the operation it runs
    // The view's state, the cancel flag and the four adjustments are globals that outlive a test,
    // so each one is put back to its neutral value here.
    g_view = FakeView{};
    g_cancel = false;
    AdjustBrightness = AdjustContrast = AdjustHue = AdjustSaturation = 0;
  }
  void TearDown() override {
    // Taken back first, so that no operation document is left naming a window that is about to go.
    // Destroying the frame takes the document, view and bar with it; the queue and the anchor go
    // last because the windows need them.
    SetOperationDocument(NULLHANDLE);
    WinDestroyWindow(frame);
    WinDestroyWindow(g_settingsService);
    g_settingsService = NULLHANDLE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  void Write(const char* key, const char* value) {
    // The send returns after the service has handled it, so an operation started on the next line
    // reads the new value.
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(g_settingsService, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(value))));
  }
  // Carries the bar's window handle as a number beside the callback. Every run takes a fresh
  // record, so nothing one run leaves in it reaches the next.
  TovProgress Progress() { return TovProgress{ProgressCallback, uintptr_t(bar), nullptr, 0, 0}; }

  // Runs op on a copy of image the way the worker does, and want on another copy; both statuses,
  // the changed images and the results must agree.
  // The pseudo-random sequence moves on with every operation, so for the operations that draw
  // from it (random) only the status and the form of the result can agree.
  void ExpectLikeLibrary(const std::string& what, OperationFn op, const Fn& want, const TovImage* image,
                         bool random = false) {
    SCOPED_TRACE(what);
    // Two separate copies, because many operations change the image they are given. The caller's
    // image stays as it was and can serve again.
    TovImagePtr got = Copy(image), expected = Copy(image);
    TovProgress p1 = Progress(), p2 = Progress();
    TovImage* r1 = nullptr;
    TovImage* r2 = nullptr;
    const int s1 = op(&p1, got.get(), &r1);
    const int s2 = want(&p2, expected.get(), &r2);
    // Taken over at once, so both results are freed even when a comparison below gives up early.
    TovImagePtr result(r1), wantResult(r2);
    // Errors have to agree as well: where the library refuses a kind of image, the operation must
    // return the same code and leave the image in the same state. This is why every case can run
    // on all five kinds.
    EXPECT_EQ(s1, s2);
    ExpectSameImage(got.get(), expected.get(), !random);
    ExpectSameImage(result.get(), wantResult.get(), !random);
  }

  pmtest::TempDir temp;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, document = 0, view = 0, bar = 0;
};

// One stored setting and the library call it must amount to. The arguments in want are written out
// by hand and not derived from value, so a mistake in reading the setting cannot cancel itself
// out.
struct LibraryCase {
  const char* what;
  OperationFn op;
  const char* key;
  const char* value;
  Fn want;
  bool random = false;
};

// The kernel is captured by value and lives as long as the returned function. The third parameter
// is ignored because the convolution works in place.
Fn Convolve(int n, std::vector<int32_t> kernel, int32_t divisor, int32_t offset) {
  return [=](TovProgress* p, TovImage* i, TovImage**) { return TovConvolve(p, i, n, kernel.data(), divisor, offset); };
}
Fn ToBW(int method, int threshold, int kind, int loss, int random) {
  return [=](TovProgress* p, TovImage* i, TovImage** r) {
    return TovConvertToBW(p, i, r, 0, 0, method, threshold, kind, loss, random);
  };
}
Fn Reduce(int32_t method, int32_t reserved, int32_t spec) {
  return [=](TovProgress* p, TovImage* i, TovImage** r) {
    // Lives on the stack of the call, which is enough because the library is done with it when
    // TovReduceColors returns.
    const TovReduceParams params{0, 0, method, reserved, spec, 256, nullptr};
    return TovReduceColors(p, i, r, &params);
  };
}
// A 3x3 kernel, row by row, with two opposite cells of equal weight and opposite sign. With
// divisor 1000 and offset 128, as the cases use it, a flat area comes out as 128: for depth 8 the
// cells 8000 and -8000 cancel, leaving the offset.
std::vector<int32_t> Emboss(int positive, int negative, int32_t depth) {
  std::vector<int32_t> k(9, 0);
  k[size_t(positive)] = 1000 * depth;
  k[size_t(negative)] = -1000 * depth;
  return k;
}
// The weights add up to 0, so flat areas turn black and edges remain. 1414 is 1000 times the
// square root of 2. kEdgeB is the same kernel with rows and columns exchanged, for the other
// direction.
const std::vector<int32_t> kEdgeA{-1000, -1414, -1000, 0, 0, 0, 1000, 1414, 1000};
const std::vector<int32_t> kEdgeB{-1000, 0, 1000, -1414, 0, 1414, -1000, 0, 1000};

TEST_F(OpsTest, EachOperationGivesTheLibrarysResultForItsStoredSettings) {
  // The numbers can be checked by hand. Sharpen 10 puts -50 on eight neighbours and 1000 + 8 * 50
  // = 1400 in the centre, so the sum equals the divisor and brightness is kept. Blur 1 adds up to
  // 49510 + 4 * 320 + 4 * 2 = 50798, its divisor. Rotation is passed in tenths of a degree, so 45
  // becomes 450; 2147483647 leaves 127 after whole turns of 360 and becomes 1270.
  const std::vector<LibraryCase> cases = {
      {"resize nearest", OpResize, "DlgResize", "30,10,1,0",
       [](TovProgress* p, TovImage* i, TovImage** r) { return TovResizeImage(p, i, r, 30, 10); }},
      {"resize smooth", OpResize, "DlgResize", "7,40,0,1",
       [](TovProgress* p, TovImage* i, TovImage** r) { return TovResizeImageSmooth(p, i, r, 7, 40); }},
      {"bw ordered, clustered 8", OpBlackWhite, "DlgConvertBW", "0,2,90,1,1,0,40,0", ToBW(2, 40, 13, 0, 0)},
      {"bw ordered, Bayer 16", OpBlackWhite, "DlgConvertBW", "0,0,0,0,2,1,60,0", ToBW(2, 60, 4, 0, 0)},
      {"bw diffusion", OpBlackWhite, "DlgConvertBW", "1,2,25,0,0,0,70,0", ToBW(3, 50, 3, 25, 0)},
      {"bw diffusion, random", OpBlackWhite, "DlgConvertBW", "1,2,25,1,0,0,70,0", ToBW(3, 50, 3, 25, 30), true},
      {"bw threshold", OpBlackWhite, "DlgConvertBW", "2,0,0,0,0,0,60,0", ToBW(1, 60, 0, 0, 0)},
      {"bw missing key: ordered, clustered 4", OpBlackWhite, "DlgConvertBW", "", ToBW(2, 0, 12, 0, 0)},
      {"256 diffusion to 6x6x6", OpColors256, "DlgConvert256", "0,1,0", Reduce(TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_CUBE666)},
      {"256 ordered to 8x8x4", OpColors256, "DlgConvert256", "1,0,0", Reduce(TOV_REDUCE_ORDERED, 4, TOV_PALSPEC_332)},
      {"256 optimised palette", OpColors256, "DlgConvert256", "0,2,0", Reduce(TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_SOURCE)},
      {"256 other palette reads 8x8x4", OpColors256, "DlgConvert256", "0,7,0",
       Reduce(TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_332)},
      {"256 keeping the palette (ignored above 8 bits)", OpColors256, "DlgConvert256", "0,1,1",
       [](TovProgress* p, TovImage* i, TovImage** r) {
         // Keeping the palette makes sense for images of up to 8 bits, which are just widened.
         // Above that the flag is ignored and the stored palette choice, here 6x6x6, applies.
         if (i->bitCount > 8) return Reduce(TOV_REDUCE_DIFFUSE, 1, TOV_PALSPEC_CUBE666)(p, i, r);
         return TovExpandTo8Bit(p, r, i);
       }},
      {"mosaic 5", OpMosaic, "DlgMosaic", "5", [](TovProgress* p, TovImage* i, TovImage**) { return TovMosaic(p, i, 5); }},
      {"mosaic 40 becomes 8", OpMosaic, "DlgMosaic", "40",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovMosaic(p, i, 8); }},
      {"mosaic 1 becomes 8", OpMosaic, "DlgMosaic", "1",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovMosaic(p, i, 8); }},
      {"median 120,7: 9x9, threshold 50", OpMedian, "DlgMedian", "120,7",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovMedianFilter(p, i, 9, 50); }},
      {"median 30,1: 5x5", OpMedian, "DlgMedian", "30,1",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovMedianFilter(p, i, 5, 30); }},
      {"edge horizontal", OpEdge, "DlgEdge", "1", Convolve(3, kEdgeA, 1000, 0)},
      {"edge vertical", OpEdge, "DlgEdge", "2", Convolve(3, kEdgeB, 1000, 0)},
      {"edge both, added", OpEdge, "DlgEdge", "0",
       [](TovProgress* p, TovImage* i, TovImage**) {
         // Copied before the first convolution, which overwrites the image: both directions must
         // start from the original pixels. The first status other than 0 ends the sequence, so a
         // refused or stopped pass never reaches the addition.
         TovImagePtr copy = Copy(i);
         if (int rc = TovConvolve(p, i, 3, kEdgeA.data(), 1000, 0)) return rc;
         if (int rc = TovConvolve(p, copy.get(), 3, kEdgeB.data(), 1000, 0)) return rc;
         return TovAddImages(p, i, copy.get());
       }},
      {"emboss 0,4: depth 8", OpEmboss, "DlgEmboss", "0,4", Convolve(3, Emboss(8, 0, 8), 1000, 128)},
      {"emboss 3,1", OpEmboss, "DlgEmboss", "3,1", Convolve(3, Emboss(1, 7, 3), 1000, 128)},
      {"emboss 16,7", OpEmboss, "DlgEmboss", "16,7", Convolve(3, Emboss(3, 5, 16), 1000, 128)},
      {"emboss 20,9: depth 8, direction 0", OpEmboss, "DlgEmboss", "20,9", Convolve(3, Emboss(0, 8, 8), 1000, 128)},
      {"sharpen 10", OpSharpen, "DlgSharpen", "10",
       Convolve(3, {-50, -50, -50, -50, 1400, -50, -50, -50, -50}, 1000, 0)},
      {"sharpen 3 (integer division)", OpSharpen, "DlgSharpen", "3",
       Convolve(3, {-15, -15, -15, -15, 1120, -15, -15, -15, -15}, 1000, 0)},
      {"smoothen 1: 5x5", OpSmoothen, "DlgSmoothen", "1", Convolve(5, std::vector<int32_t>(25, 100), 2500, 0)},
      {"smoothen 3: 9x9", OpSmoothen, "DlgSmoothen", "3", Convolve(9, std::vector<int32_t>(81, 100), 8100, 0)},
      {"blur 1", OpBlur, "DlgBlurr", "1",
       Convolve(5, {0, 0, 0, 0, 0, 0, 2, 320, 2, 0, 0, 320, 49510, 320, 0, 0, 2, 320, 2, 0, 0, 0, 0, 0, 0}, 50798, 0)},
      {"blur 100", OpBlur, "DlgBlurr", "100",
       Convolve(5, {290, 462, 539, 462, 290, 462, 734, 856, 734, 462, 539, 856, 1000,
                    856, 539, 462, 734, 856, 734, 462, 290, 462, 539, 462, 290},
                14372, 0)},
      {"diffuse 0 becomes 3", OpDiffuse, "DlgDiffuse", "0",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovDiffuse(p, i, 3, 3); }, true},
      {"diffuse 7", OpDiffuse, "DlgDiffuse", "7",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovDiffuse(p, i, 7, 7); }, true},
      {"noise 0 becomes 32", OpNoise, "DlgNoise", "0",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAddNoise(p, i, 32); }, true},
      {"noise 200", OpNoise, "DlgNoise", "200",
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAddNoise(p, i, 200); }, true},
      {"rotate by the dialog's angle", OpRotateByDialog, "DlgRotate", "45,1",
       [](TovProgress* p, TovImage* i, TovImage** r) { return TovRotateImage(p, i, r, 450, {10, 20, 30}); }},
      {"rotate by a hand-edited angle", OpRotateByDialog, "DlgRotate", "2147483647",
       [](TovProgress* p, TovImage* i, TovImage** r) { return TovRotateImage(p, i, r, 1270, {10, 20, 30}); }},
      {"print without a printer", OpPrint, "DlgPrint", "0,0,1",
       [](TovProgress*, TovImage*, TovImage**) { return int(TOV_ERR_NOPRINTER); }},
  };
  for (const LibraryCase& c : cases) {
    // One write serves all five kinds, since the operations read the setting afresh on every run.
    Write(c.key, c.value);
    for (Kind k : kKinds) {
      const TovImagePtr image = MakeImage(k);
      ExpectLikeLibrary(std::string(c.what) + " on " + KindName(k), c.op, c.want, image.get(), c.random);
    }
  }
}

TEST_F(OpsTest, ColourAdjustmentFollowsTheConfirmedDialog) {
  struct Case {
    const char* what;
    int32_t brightness, contrast, hue, saturation;
    Fn want;
  };
  // Brightness and contrast form one pair, hue and saturation the other, and a single run applies
  // one pair. If either value of the first pair is set, the second is ignored: 10, 0, 40, 0
  // changes brightness alone.
  const std::vector<Case> cases = {
      {"brightness and contrast", 20, -30, 0, 0,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAdjustBrightnessContrast(p, i, 20, -30); }},
      {"contrast alone", 0, 45, 0, 0,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAdjustBrightnessContrast(p, i, 0, 45); }},
      {"hue and saturation", 0, 0, 40, -25,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAdjustHueSaturation(p, i, 40, -25); }},
      {"brightness wins over hue", 10, 0, 40, 0,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAdjustBrightnessContrast(p, i, 10, 0); }},
      {"nothing to do", 0, 0, 0, 0, [](TovProgress*, TovImage*, TovImage**) { return 0; }},
  };
  int refused = 0;  // a refused adjustment shows the unchanged image again (a preview may be up)
  for (const Case& c : cases) {
    AdjustBrightness = c.brightness, AdjustContrast = c.contrast, AdjustHue = c.hue, AdjustSaturation = c.saturation;
    for (Kind k : kKinds) {
      const TovImagePtr image = MakeImage(k);
      ExpectLikeLibrary(std::string(c.what) + " on " + KindName(k), OpAdjustColors, c.want, image.get());
      // The library is asked directly whether it refuses this kind, on a throwaway image because
      // an accepted adjustment changes it. A case with nothing to do returns 0 and is not counted.
      const TovImagePtr probe = MakeImage(k);
      if (c.want(nullptr, probe.get(), nullptr) != TOV_OK) ++refused;
    }
  }
  // Compared once for the whole table, as the counter runs on through all cases. An update sent
  // after an accepted adjustment would make it too high.
  EXPECT_EQ(g_view.updates, refused);
}

TEST_F(OpsTest, ClearFillsTheSelectionOrTheWholeImageWithTheBackground) {
  struct Case {
    const char* what;
    bool answers, mask;
    std::array<LONG, 4> selection;
    Fn want;
    bool noDocument = false;  // run off a worker: nobody to ask
  };
  // The selection holds inclusive corners while the library takes a position and a size: 3, 2, 9,
  // 6 becomes 7 by 5 at 3, 2, and the lasso's 4, 3, 15, 11 needs a mask of 12 by 9. The colour is
  // the view's background, index 5 or 10, 20, 30, unless there is no document to ask.
  const std::vector<Case> cases = {
      {"no document to ask: white, index 0", true, true, {3, 2, 9, 6},
       [](TovProgress* p, TovImage* i, TovImage**) { return TovFillRect(p, i, 0, 0, kW, kH, 0, {255, 255, 255}); },
       true},
      {"no selection tool", false, false, {0, 0, 0, 0},
       [](TovProgress* p, TovImage* i, TovImage**) { return TovFillRect(p, i, 0, 0, kW, kH, 5, {10, 20, 30}); }},
      {"a selection tool with nothing selected", true, false, {0, 0, 0, 0},
       [](TovProgress* p, TovImage* i, TovImage**) { return TovFillRect(p, i, 0, 0, kW, kH, 5, {10, 20, 30}); }},
      {"a rectangle", true, false, {3, 2, 9, 6},
       [](TovProgress* p, TovImage* i, TovImage**) { return TovFillRect(p, i, 3, 2, 7, 5, 5, {10, 20, 30}); }},
      {"a lasso's mask", true, true, {4, 3, 15, 11},
       [](TovProgress* p, TovImage* i, TovImage**) {
         // The temporary mask lives until the end of the full expression, so the pointer stays
         // valid throughout the fill.
         return TovFillMasked(p, i, MakeMask(12, 9).get(), 4, 3, 5, {10, 20, 30});
       }},
  };
  for (const Case& c : cases) {
    g_view.answersSelection = c.answers, g_view.hasMask = c.mask, g_view.selection = c.selection;
    // Set on every pass, so the case without a document does not affect those after it.
    SetOperationDocument(c.noDocument ? NULLHANDLE : document);
    for (Kind k : kKinds) {
      const TovImagePtr image = MakeImage(k);
      ExpectLikeLibrary(std::string(c.what) + " on " + KindName(k), OpClearSelection, c.want, image.get());
    }
  }
}

// Values only a hand-edited profile holds: what would size a kernel, a window or a buffer past
// the dialogs' ranges, or leave no divisor, is refused, and the image stays as it was.
TEST_F(OpsTest, StoredValuesTheOperationCannotUseAreRefused) {
  struct Case {
    OperationFn op;
    const char* key;
    const char* value;
  };
  // Numbers too large for a LONG are read as its limit, so 99999999999 arrives as 2147483647 and
  // must fail the range check. A size of 100000 by 100000 has positive sides but 10,000,000,000
  // pixels. The print case must be refused for its value: a usable request would give
  // TOV_ERR_NOPRINTER here.
  const std::vector<Case> cases = {
      {OpMedian, "DlgMedian", "-1,0"},       {OpMedian, "DlgMedian", "30,-2"},
      {OpSmoothen, "DlgSmoothen", "4"},      {OpSmoothen, "DlgSmoothen", "-1"},
      {OpSmoothen, "DlgSmoothen", "99999999999"},
      {OpDiffuse, "DlgDiffuse", "-1"},       {OpDiffuse, "DlgDiffuse", "256"},
      {OpDiffuse, "DlgDiffuse", "2147483647"},
      {OpEdge, "DlgEdge", "3"},              {OpEdge, "DlgEdge", "-1"},
      {OpBlur, "DlgBlurr", "-20"},           {OpBlur, "DlgBlurr", "2000000000"},
      {OpSharpen, "DlgSharpen", "99999999999"},
      {OpBlackWhite, "DlgConvertBW", "-1,0,0,0,0,0,0,0"},
      {OpBlackWhite, "DlgConvertBW", "1,-1,0,0,0,0,0,0"},
      {OpBlackWhite, "DlgConvertBW", "0,0,0,0,-3,0,0,0"},
      {OpBlackWhite, "DlgConvertBW", "2,0,0,0,0,0,-5,0"},
      {OpResize, "DlgResize", ""},           {OpResize, "DlgResize", "0,10,1,0"},
      {OpResize, "DlgResize", "10,-5,0,0"},  {OpResize, "DlgResize", "100000,100000,0,0"},
      {OpResize, "DlgResize", "100000,100000,0,1"},
      {OpPrint, "DlgPrint", "-1,0,1"},
  };
  for (const Case& c : cases) {
    Write(c.key, c.value);
    // Two kinds that the filters accept, so the refusal comes from the stored value and not from
    // the form of the image.
    for (Kind k : {kGray, kTrue}) {
      SCOPED_TRACE(std::string(c.key) + " \"" + c.value + "\" on " + KindName(k));
      const TovImagePtr image = MakeImage(k);
      const TovImagePtr before = Copy(image.get());
      TovProgress p = Progress();
      // A marker that is never dereferenced or freed. An operation may leave the pointer alone or
      // clear it; any other value means that it produced an image in spite of the refusal.
      TovImage* result = reinterpret_cast<TovImage*>(1);
      EXPECT_EQ(c.op(&p, image.get(), &result), TOV_ERR_INVALID);
      EXPECT_TRUE(result == nullptr || result == reinterpret_cast<TovImage*>(1));
      ExpectSameImage(image.get(), before.get());
    }
  }
}

TEST_F(OpsTest, ACancelStopsTheOperationAndLeavesNoResult) {
  struct Case {
    const char* what;
    OperationFn op;
    const char* key;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"resize", OpResize, "DlgResize", "40,30,0,1"},
      {"black and white", OpBlackWhite, "DlgConvertBW", "1,0,0,0,0,0,0,0"},
      {"256 colours", OpColors256, "DlgConvert256", "0,1,0"},
      {"median", OpMedian, "DlgMedian", "10,1"},
      {"edge, both directions", OpEdge, "DlgEdge", "0"},
      {"blur", OpBlur, "DlgBlurr", "50"},
      {"clear", OpClearSelection, "DlgNone", ""},
      {"colour adjustment", OpAdjustColors, "DlgNone", ""},
  };
  // Without a value the colour adjustment would have nothing to do and return 0 before it could be
  // cancelled.
  AdjustBrightness = 30;
  g_cancel = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two operations read no settings; DlgNone merely fills the field for them.
    Write(c.key, c.value);
    const TovImagePtr image = MakeImage(kTrue);
    TovProgress p = Progress();
    TovImage* result = nullptr;
    // Checks the status and that no image is handed out. The pixels are not compared, so the test
    // makes no promise about an image that was being changed in place.
    EXPECT_EQ(c.op(&p, image.get(), &result), TOV_ERR_CANCELLED);
    EXPECT_EQ(result, nullptr);
  }
  // The colour-adjust dialogs may have animated the palette: the view shows the image again.
  EXPECT_EQ(g_view.updates, 1);
}

// The settings service, the view and the confirmed adjustments belong to the main thread, which
// answers the worker's sends while it waits.
TEST_F(OpsTest, OperationsOnAWorkerThreadAskTheMainThreadsWindows) {
  struct Case {
    const char* what;
    OperationFn op;
    Fn want;
  };
  const std::vector<Case> cases = {
      {"median from the settings", OpMedian,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovMedianFilter(p, i, 5, 30); }},
      {"clear of the view's selection", OpClearSelection,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovFillRect(p, i, 3, 2, 7, 5, 5, {10, 20, 30}); }},
      {"adjustment confirmed on the main thread", OpAdjustColors,
       [](TovProgress* p, TovImage* i, TovImage**) { return TovAdjustBrightnessContrast(p, i, 25, 0); }},
  };
  Write("DlgMedian", "30,1");
  g_view.answersSelection = true, g_view.selection = {3, 2, 9, 6};
  AdjustBrightness = 25;
  const TovImagePtr image = MakeImage(kTrue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TovImagePtr got = Copy(image.get()), want = Copy(image.get());
    std::atomic<bool> done{false};
    // A plain int is enough: the worker writes it before it ends, and the main thread reads it
    // after join.
    int status = -1;
    std::thread worker([&] {
      // A thread needs its own anchor block and message queue before it can send messages to
      // windows of another thread.
      const HAB workerHab = WinInitialize(0);
      const HMQ workerHmq = WinCreateMsgQueue(workerHab, 0);
      SetOperationDocument(document);
      TovProgress p = Progress();
      // These three operations work in place, so there is no result to receive.
      status = c.op(&p, got.get(), nullptr);
      WinDestroyMsgQueue(workerHmq);
      WinTerminate(workerHab);
      // Set before the message is posted. The other way round, the main thread could take the
      // message, still find the flag false and wait again with nothing left to wake it.
      done = true;
      WinPostMsg(frame, WM_NULL, nullptr, nullptr);  // wakes the main thread's wait
    });
    // Sends from the worker are answered while this thread waits in WinGetMsg; joining straight
    // away would leave both threads waiting for each other. If the flag is seen before the last
    // WM_NULL is fetched, that message stays queued and just causes one extra turn in the next
    // case.
    QMSG m;
    while (!done && WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
    worker.join();
    TovProgress p = Progress();
    EXPECT_EQ(status, c.want(&p, want.get(), nullptr));
    ExpectSameImage(got.get(), want.get());
  }
}

TEST_F(OpsTest, ProfileIntegersAreReadAsTheDialogsWroteThem) {
  struct Case {
    const char* value;
    int count;
    LONG first, second;
  };
  // Blanks and a sign may precede a number, but what follows it must be a comma for the next one
  // to be read: "5 ,7" gives 5 and 0. Text that does not start with a number gives 0 for itself
  // and the rest, and numbers that are too large stop at the limits of 32 bits. With a count of 1
  // the second variable keeps its 99.
  const std::vector<Case> cases = {
      {"", 2, 0, 0},
      {"5", 1, 5, 99},
      {"5,7", 1, 5, 99},
      {"5,7", 2, 5, 7},
      {"5", 2, 5, 0},
      {" +5, -7", 2, 5, -7},
      {"5 ,7", 2, 5, 0},
      {"x,7", 2, 0, 0},
      {"12abc", 1, 12, 99},
      {"99999999999,-99999999999", 2, INT32_MAX, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\" count " + std::to_string(c.count));
    Write("DlgTest", c.value);
    // No stored value is 99, so a variable that was not written can be told from one set to 0.
    LONG first = 99, second = 99;
    EXPECT_EQ(ReadProfileInts("DlgTest", c.count, &first, &second), 0);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  LONG first = 99;
  // A missing key reads as 0, like an empty one, and is no error. With a count of 1 the second
  // pointer may be null.
  EXPECT_EQ(ReadProfileInts("DlgNeverWritten", 1, &first, nullptr), 0);
  EXPECT_EQ(first, 0);
}

TEST_F(OpsTest, HalftoneOptionsMapToTheConversionsArguments) {
  // None of the outputs can properly take this value, so finding it afterwards proves that the
  // function did not write that one.
  constexpr LONG kUnset = -7;
  struct Case {
    const char* value;
    int status;
    LONG method, kind, threshold, loss, random, extra;
  };
  // The first number picks the method, and each method uses its own part of the rest. In
  // "1,1,35,1,0,0,80,0" diffusion takes kind 2, loss 35 and random 30, and its threshold is 50
  // whatever the 80 says. Percentages stop at 100: 140 and 150 both become 100. An unknown
  // positive method yields 0 without an error, while a negative number is refused before anything
  // is written.
  const std::vector<Case> cases = {
      {"", 0, TOV_BW_ORDERED, 12, 0, 0, kUnset, 0},
      {"0,0,0,0,1,0,40,1", 0, TOV_BW_ORDERED, 13, 40, 0, kUnset, 1},
      {"0,0,0,0,9,5,40,0", 0, TOV_BW_ORDERED, 4, 40, 0, kUnset, 0},
      {"0,0,0,0,0,1,140,0", 0, TOV_BW_ORDERED, 2, 100, 0, kUnset, 0},
      {"1,1,35,1,0,0,80,0", 0, TOV_BW_DIFFUSE, 2, 50, 35, 30, 0},
      {"1,7,150,0,0,0,0,0", 0, TOV_BW_DIFFUSE, 3, 50, 100, 0, 0},
      {"2,0,20,0,0,0,60,3", 0, TOV_BW_THRESHOLD, kUnset, 60, 0, kUnset, 3},
      {"3,0,0,0,0,0,60,0", 0, 0, kUnset, 60, 0, kUnset, 0},
      {"9", 0, 0, kUnset, 0, 0, kUnset, 0},
      {"-1", TOV_ERR_INVALID, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {"1,0,-4", TOV_ERR_INVALID, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    Write("DlgConvertBW", c.value);
    LONG method = kUnset, kind = kUnset, threshold = kUnset, loss = kUnset, random = kUnset, extra = kUnset;
    EXPECT_EQ(ReadHalftoneOptions("DlgConvertBW", &method, &kind, &threshold, &loss, &random, &extra), c.status);
    // Comparing all six as one list shows the complete set when any of them differs.
    EXPECT_EQ(std::vector<LONG>({method, kind, threshold, loss, random, extra}),
              std::vector<LONG>({c.method, c.kind, c.threshold, c.loss, c.random, c.extra}));
  }
}

TEST_F(OpsTest, APrintRequestCarriesTheStoredChoicesAndTheTitle) {
  struct Case {
    const char* print;
    LONG sizeMode, placement, copies;
  };
  // Out-of-range choices are replaced, not refused: size mode 5 becomes 2, and copies of 0, -3 or
  // 1000 become 1. An empty setting gives 0, 0 and one copy.
  const std::vector<Case> cases = {
      {"0,0,5", 0, 0, 5}, {"5,3,0", 2, 3, 1}, {"1,12,1000", 1, 12, 1}, {"2,0,-3", 2, 0, 1}, {"", 0, 0, 1},
  };
  // Written once, as the halftone part is the same for every case. It is read by the rules of the
  // conversion dialog, but from a key of its own.
  Write("DlgPrintOptions", "1,1,35,1,0,0,80,1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print);
    Write("DlgPrint", c.print);
    TovProgress p = Progress();
    PrintRequest r;
    EXPECT_EQ(ReadPrintRequest(&p, &r), 0);
    EXPECT_EQ(std::vector<LONG>({r.sizeMode, r.placement, r.copies}), std::vector<LONG>({c.sizeMode, c.placement, c.copies}));
    EXPECT_EQ(std::vector<LONG>({r.method, r.kind, r.threshold, r.loss, r.random, r.noColour}),
              std::vector<LONG>({TOV_BW_DIFFUSE, 2, 50, 35, 30, 1}));
    EXPECT_STREQ(r.title, "Photo.bmp");
    EXPECT_EQ(r.hab, hab);
    EXPECT_EQ(r.queue, nullptr);  // no print system here
  }
}

}  // namespace
