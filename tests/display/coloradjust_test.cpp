// The colour-adjust dialogs: the rules of their scales and colours, the palette-animation variant
// on the 8-bit screen and the preview variant on the true-colour screen (both read back from the
// screen), and OK running the operation with the confirmed values.
#include <deque>
#include <tuple>

#include "commands_fixture.h"
#include "dialogs/coloradjust.h"
#include "ops/operations_more.h"
#include "tov/adjust.h"
#include "tov/color.h"

namespace doctest {
namespace {

using coladj::kBrightness;
using coladj::kHue;
using coladj::Values;

TEST(ColourAdjustRules, ScalesTicksAndTexts) {
  struct Case {
    const coladj::Kind* kind;
    int slider;
    LONG position, value;
    USHORT tick;
    const char* text;
  } cases[] = {
      {&kBrightness, 0, 100, 0, 8, "+0 %"},    {&kBrightness, 0, 0, -100, 8, "-100 %"},
      {&kBrightness, 1, 200, 100, 8, "+100 %"}, {&kBrightness, 1, 160, 60, 5, "+60 %"},
      {&kBrightness, 0, 115, 15, 3, "+15 %"},   {&kBrightness, 0, 117, 17, 0, "+17 %"},
      {&kBrightness, 0, 250, 100, 0, "+100 %"}, {&kBrightness, 0, -5, -100, 3, "-100 %"},  // out of scale
      {&kHue, 0, 90, 0, 8, "+0 \xF8"},          {&kHue, 0, 180, 180, 8, "+180 \xF8"},
      {&kHue, 0, 0, -180, 8, "-180 \xF8"},      {&kHue, 0, 100, 20, 5, "+20 \xF8"},
      {&kHue, 0, 95, 10, 3, "+10 \xF8"},        {&kHue, 1, 150, 50, 8, "+50 %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coladj::ValueOf(*c.kind, c.slider, c.position), c.value) << c.position;
    if (c.position >= 0 && c.position <= coladj::LastPosition(*c.kind, c.slider)) {
      EXPECT_EQ(coladj::TickSize(*c.kind, c.slider, c.position), c.tick) << c.position;
      EXPECT_EQ(coladj::PositionOf(*c.kind, c.slider, c.value), c.position) << c.value;
    }
    char text[32];
    coladj::FormatValue(*c.kind, c.slider, c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(ColourAdjustRules, ColoursFollowTheLibrary) {
  const TovColor mid{100, 140, 200};
  // Contrast -100 is a uniform grey, +100 a threshold at 128; brightness 1 adds 2 (255/100).
  const coladj::Recolour grey(kBrightness, {0, -100}), threshold(kBrightness, {0, 100}), plus1(kBrightness, {1, 0});
  EXPECT_EQ(grey(mid).blue, 128);
  EXPECT_EQ(grey(mid).red, 128);
  const TovColor t = threshold(TovColor{127, 128, 255});
  EXPECT_EQ(t.blue, 0);
  EXPECT_EQ(t.green, 255);
  EXPECT_EQ(plus1(mid).blue, 102);
  // +180 and -180 give the same colours; a shift to exactly 360 wraps to 0.
  const coladj::Recolour plus(kHue, {180, 0}), minus(kHue, {-180, 0});
  for (TovColor c : {mid, TovColor{0, 0, 255}, TovColor{10, 250, 30}}) {
    const TovColor a = plus(c), b = minus(c);
    EXPECT_EQ(std::tie(a.blue, a.green, a.red), std::tie(b.blue, b.green, b.red));
  }
  // A true-colour row gives what the library's operation gives on the same pixels.
  for (Values v : {Values{30, -20}, Values{-70, 45}}) {
    ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 64, 3);
    ImagePtr expect = Copy(image.get());
    ASSERT_EQ(TovAdjustBrightnessContrast(nullptr, expect.get(), v.first, v.second), TOV_OK);
    auto* row = reinterpret_cast<TovColor*>(TovGetRowAddress(image.get(), 1));
    coladj::Recolour(kBrightness, v).Row(row, 64);
    EXPECT_EQ(std::memcmp(row, TovGetRowAddress(expect.get(), 1), 64 * 3), 0);
  }
  ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 64, 3);
  ImagePtr expect = Copy(image.get());
  ASSERT_EQ(TovAdjustHueSaturation(nullptr, expect.get(), 100, -40), TOV_OK);
  auto* row = reinterpret_cast<TovColor*>(TovGetRowAddress(image.get(), 2));
  coladj::Recolour(kHue, {100, -40}).Row(row, 64);
  EXPECT_EQ(std::memcmp(row, TovGetRowAddress(expect.get(), 2), 64 * 3), 0);
}

TEST(ColourAdjustRules, ConfirmedValuesZeroTheOtherDialogs) {
  AdjustBrightness = 5, AdjustContrast = 6, AdjustHue = 7, AdjustSaturation = 8;
  EXPECT_FALSE(coladj::StoreValues(kHue, {0, 0}));  // all 0: nothing stored, nothing to run
  EXPECT_EQ(AdjustHue.load(), 7);
  EXPECT_TRUE(coladj::StoreValues(kHue, {-40, 0}));
  EXPECT_EQ((std::array<int32_t, 4>{AdjustBrightness, AdjustContrast, AdjustHue, AdjustSaturation}),
            (std::array<int32_t, 4>{0, 0, -40, 0}));
  EXPECT_TRUE(coladj::StoreValues(kBrightness, {0, 300}));  // beyond the scale: limited
  EXPECT_EQ((std::array<int32_t, 4>{AdjustBrightness, AdjustContrast, AdjustHue, AdjustSaturation}),
            (std::array<int32_t, 4>{0, 100, 0, 0}));
  AdjustBrightness = AdjustContrast = AdjustHue = AdjustSaturation = 0;
}

// Steps played inside the dialog's modal loop, one per posted message; each finds the dialog.
using Step = std::function<void(HWND dialog)>;
std::deque<Step> g_steps;
USHORT g_dialogId = 0;
constexpr ULONG kStep = WM_USER + 77;

MRESULT EXPENTRY StepProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != kStep) return WinDefWindowProc(h, msg, mp1, mp2);
  const HWND dialog = WinWindowFromID(HWND_DESKTOP, g_dialogId);
  if (!dialog || g_steps.empty()) {
    ADD_FAILURE() << "no dialog " << g_dialogId;
    g_steps.clear();
    return nullptr;
  }
  Step step = std::move(g_steps.front());
  g_steps.pop_front();
  step(dialog);
  if (!g_steps.empty()) WinPostMsg(h, kStep, nullptr, nullptr);
  return nullptr;
}

// Screen pixels of the view that the dialog does not cover, as the view's rectangle maps them.
struct ViewPixels {
  std::vector<POINTL> points;
  std::vector<uint32_t> Read() const {
    std::vector<uint32_t> out;
    for (const POINTL& p : points) out.push_back(pm::test::ReadPixel(p.x, p.y));
    return out;
  }
};

RECTL ScreenRect(HWND w) {
  RECTL r{};
  WinQueryWindowRect(w, &r);
  WinMapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
  return r;
}

class ColourAdjustTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    WinRegisterClass(hab, "AdjSteps", StepProc, 0, 0);
    stepper = WinCreateWindow(HWND_OBJECT, "AdjSteps", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    AdjustBrightness = AdjustContrast = AdjustHue = AdjustSaturation = 0;
  }
  void TearDown() override {
    g_steps.clear();
    WinDestroyWindow(stepper);
    CommandsFixture::TearDown();
  }

  // Opens the image with its frame fitted, so the whole view shows.
  void OpenFitted(ImagePtr image) {
    OpenDocument(std::move(image));
    Command(IDM_FITFRAME);
    pm::test::RunUntilIdle();
    AdjustBrightness = AdjustContrast = AdjustHue = AdjustSaturation = 0;
  }
  // Runs the dialog from the view with the steps played inside it; its result.
  ULONG RunDialog(bool hue, std::vector<Step> steps) {
    g_dialogId = hue ? IDD_HUE : IDD_BRIGHTNESS;
    g_steps.assign(steps.begin(), steps.end());
    WinPostMsg(stepper, kStep, nullptr, nullptr);
    const ULONG result = LONGFROMMR(WinSendMsg(view, hue ? XMM_HUEDIALOG : XMM_BRIGHTNESSDIALOG, nullptr, nullptr));
    EXPECT_TRUE(g_steps.empty());
    pm::test::RunUntilIdle();
    return result;
  }
  // The screen pixels where the view shows (every third column and row, for speed).
  ViewPixels Uncovered() {
    const RECTL v = ScreenRect(view);
    ViewPixels out;
    for (LONG y = v.yBottom; y < v.yTop; y += 3)
      for (LONG x = v.xLeft; x < v.xRight; x += 3) {
        POINTL p{x, y};
        if (WinWindowFromPoint(HWND_DESKTOP, &p, TRUE) == view) out.points.push_back(p);
      }
    EXPECT_GT(out.points.size(), 100u);
    return out;
  }
  static void Slide(HWND dialog, USHORT id, LONG position) {
    WinSendDlgItemMsg(dialog, id, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                      MPFROMLONG(position));
  }
  static std::vector<uint32_t> Recoloured(const coladj::Kind& kind, Values v, const std::vector<uint32_t>& pixels) {
    const coladj::Recolour recolour(kind, v);
    std::vector<uint32_t> out;
    for (uint32_t p : pixels) {
      const TovColor c = recolour(TovColor{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
      out.push_back(uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16);
    }
    return out;
  }

  ViewState& ViewRecord() { return *static_cast<ViewState*>(WinQueryWindowPtr(view, QWP_VIEWSTATE)); }

  HWND stepper = 0;
};

int g_paints = 0;
PFNWP g_countedProc = nullptr;
MRESULT EXPENTRY PaintCounter(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) ++g_paints;
  return g_countedProc(h, msg, mp1, mp2);
}

struct DialogCase {
  const char* name;
  int bits, model;
  bool hue;
  Values values;  // slider positions are derived from them
};

// Each slider step recolours the screen at once through the animated palette, with no WM_PAINT;
// Cancel puts every pixel back; OK keeps the colours and stores the values.
class AnimationTest : public ColourAdjustTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:1024x768x8")); }
};

TEST_F(AnimationTest, SlidersAnimateAndCancelRestores) {
  const DialogCase cases[] = {
      {"palette brightness", 4, TOV_MODEL_PALETTE, false, {40, -30}},
      {"cube hue", 24, TOV_MODEL_TRUECOLOR, true, {-120, 50}},
      {"grey contrast", 8, TOV_MODEL_GRAY, false, {0, 60}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFitted(MakeImage(c.bits, c.model, 120, 90));
    const coladj::Kind& kind = c.hue ? kHue : kBrightness;
    const std::vector<uint32_t> start = Uncovered().Read();
    std::vector<uint32_t> before, during;
    ViewPixels pixels;
    int paints = 0;
    for (bool ok : {false, true}) {
      const ULONG result = RunDialog(c.hue, {
          [&](HWND d) {
            EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(d, IDC_ADJ_PREVIEW)));
            WinUpdateWindow(view);
            pixels = Uncovered();
            before = pixels.Read();
            g_countedProc = WinSubclassWindow(view, PaintCounter);
            g_paints = 0;
            Slide(d, kind.sliders[0], coladj::PositionOf(kind, 0, c.values.first));
            Slide(d, kind.sliders[1], coladj::PositionOf(kind, 1, c.values.second));
            during = pixels.Read();
            paints = g_paints;
            WinSubclassWindow(view, g_countedProc);
            char text[32];
            WinQueryDlgItemText(d, kind.texts[1], sizeof text, text);
            char expect[32];
            coladj::FormatValue(kind, 1, c.values.second, expect, sizeof expect);
            EXPECT_STREQ(text, expect);
          },
          [&](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(ok ? DID_OK : DID_CANCEL), nullptr); },
      });
      EXPECT_EQ(paints, 0);
      EXPECT_EQ(during, Recoloured(kind, c.values, before));
      EXPECT_NE(during, before);
      if (!ok) {
        EXPECT_EQ(result, ULONG(DID_CANCEL));
        EXPECT_EQ(ViewRecord().hpalAnimate, 0u);  // deleted once the view's own is back
        EXPECT_EQ(Uncovered().Read(), start);  // every pixel back
        EXPECT_EQ(AdjustBrightness + AdjustContrast + AdjustHue + AdjustSaturation, 0);
      } else {
        EXPECT_EQ(result, ULONG(DID_OK));
        EXPECT_EQ(pixels.Read(), during);  // confirmed colours stay until the result arrives
        EXPECT_EQ((c.hue ? AdjustHue : AdjustBrightness).load(), c.values.first);
        EXPECT_EQ((c.hue ? AdjustSaturation : AdjustContrast).load(), c.values.second);
      }
    }
    // The view shows its own palette again once it rebuilds; the temporary one goes with it.
    const HPAL temporary = ViewRecord().hpalAnimate;
    ASSERT_NE(temporary, 0u);
    WinSendMsg(view, XMM_UPDATE, nullptr, nullptr);
    pm::test::RunUntilIdle();
    EXPECT_EQ(Uncovered().Read(), start);
    EXPECT_EQ(ViewRecord().hpalAnimate, 0u);
    EXPECT_EQ(GpiQueryPaletteInfo(temporary, 0, 0, 0, 0, nullptr), PAL_ERROR);
    WinDestroyWindow(g_lastFrame);
    pm::test::RunUntilIdle();
  }
}

// The preview button recolours the view's display bitmap; a second press with the same values
// draws nothing; Cancel restores the bitmap; all sliders at 0 close as Cancel does.
class PreviewTest : public ColourAdjustTest {};

TEST_F(PreviewTest, PreviewOnDemandAndCancelRestores) {
  const DialogCase cases[] = {
      {"true colour brightness", 24, TOV_MODEL_TRUECOLOR, false, {25, 40}},
      {"true colour hue", 24, TOV_MODEL_TRUECOLOR, true, {150, -60}},
      {"palette hue", 8, TOV_MODEL_PALETTE, true, {-90, 30}},
      {"grey contrast", 4, TOV_MODEL_GRAY, false, {0, -100}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFitted(MakeImage(c.bits, c.model, 120, 90));
    const coladj::Kind& kind = c.hue ? kHue : kBrightness;
    const std::vector<uint32_t> start = Uncovered().Read();
    std::vector<uint32_t> before, moved, previewed;
    ViewPixels pixels;
    bool invalidAfterSecond = true;
    const ULONG result = RunDialog(c.hue, {
        [&](HWND d) {
          EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(d, IDC_ADJ_PREVIEW)));
          for (USHORT id : {kind.sliders[0], kind.sliders[1], kind.texts[0], kind.texts[1], USHORT(DID_OK), USHORT(DID_CANCEL)})
            EXPECT_NE(WinWindowFromID(d, id), 0u) << id;  // the template holds every item the code uses
          WinUpdateWindow(view);
          pixels = Uncovered();
          before = pixels.Read();
          Slide(d, kind.sliders[0], coladj::PositionOf(kind, 0, c.values.first));
          Slide(d, kind.sliders[1], coladj::PositionOf(kind, 1, c.values.second));
          WinUpdateWindow(view);
          moved = pixels.Read();
          WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
          WinUpdateWindow(view);
          previewed = pixels.Read();
          WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
          RECTL r{};
          invalidAfterSecond = WinQueryUpdateRect(view, &r);
        },
        [&](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr); },
    });
    EXPECT_EQ(result, ULONG(DID_CANCEL));
    EXPECT_EQ(moved, before);  // the sliders alone draw nothing
    EXPECT_EQ(previewed, Recoloured(kind, c.values, before));
    EXPECT_FALSE(invalidAfterSecond);
    EXPECT_EQ(Uncovered().Read(), start);
    // All sliders at 0 (moved and back) close as Cancel does and store nothing.
    AdjustContrast = 3;
    EXPECT_EQ(RunDialog(c.hue, {[&](HWND d) {
                Slide(d, kind.sliders[1], 0);
                WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
                Slide(d, kind.sliders[1], coladj::PositionOf(kind, 1, 0));
                WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
              }}),
              ULONG(DID_CANCEL));
    EXPECT_EQ(AdjustContrast.load(), 3);
    EXPECT_EQ(Uncovered().Read(), start);
    // A dialog destroyed without an answer takes its preview back as well.
    RunDialog(c.hue, {[&](HWND d) {
      Slide(d, kind.sliders[0], coladj::PositionOf(kind, 0, c.values.first));
      Slide(d, kind.sliders[1], coladj::PositionOf(kind, 1, c.values.second));
      WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
      WinDestroyWindow(d);
    }});
    EXPECT_EQ(Uncovered().Read(), start);
    AdjustContrast = 0;
    WinDestroyWindow(g_lastFrame);
    pm::test::RunUntilIdle();
  }
}

// Each press recolours the true-colour bitmap to exactly what the library's operation makes of
// the display copy, over the whole scale of both sliders and at its ends.
TEST_F(PreviewTest, PreviewedBitmapIsTheLibrarysResult) {
  struct Case {
    bool hue;
    std::vector<Values> values;
    int (*adjust)(TovProgress*, TovImage*, int32_t, int32_t);
  } cases[] = {
      {false,
       {{100, 0}, {-100, 0}, {0, 100}, {0, -100}, {100, 100}, {-100, -100}, {100, -100}, {-100, 100}, {1, -1},
        {-37, 63}, {58, 99}, {-99, -58}},
       TovAdjustBrightnessContrast},
      {true, {{180, 0}, {-180, 100}, {2, -100}, {-64, 37}}, TovAdjustHueSaturation},
  };
  const LONG w = 151, h = 120;  // odd width: padded rows
  OpenFitted(MakeImage(24, TOV_MODEL_TRUECOLOR, w, h));
  const ViewState& v = ViewRecord();
  ASSERT_EQ(v.display->bitCount, 24);
  const auto bitmapBits = [&] {
    ViewBitmapInfo info = v.bitmapInfo;
    std::vector<BYTE> bits(size_t(v.display->rowBytes) * size_t(h));
    EXPECT_EQ(GpiQueryBitmapBits(v.hpsMemory, 0, h, bits.data(), reinterpret_cast<PBITMAPINFO2>(&info)), h);
    return bits;
  };
  for (const Case& c : cases) {
    const coladj::Kind& kind = c.hue ? kHue : kBrightness;
    RunDialog(c.hue, {[&](HWND d) {
                for (Values values : c.values) {
                  SCOPED_TRACE(testing::Message() << values.first << ", " << values.second);
                  Slide(d, kind.sliders[0], coladj::PositionOf(kind, 0, values.first));
                  Slide(d, kind.sliders[1], coladj::PositionOf(kind, 1, values.second));
                  WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
                  ImagePtr expect = Copy(v.display);
                  ASSERT_EQ(c.adjust(nullptr, expect.get(), values.first, values.second), TOV_OK);
                  const std::vector<BYTE> bits = bitmapBits();
                  for (LONG y = 0; y < h; ++y)
                    ASSERT_EQ(std::memcmp(bits.data() + size_t(y) * size_t(v.display->rowBytes),
                                          TovGetRowAddress(expect.get(), y), size_t(w) * 3), 0) << "row " << y;
                }
              },
              [&](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr); }});
    const std::vector<BYTE> restored = bitmapBits();
    for (LONG y = 0; y < h; ++y)
      EXPECT_EQ(std::memcmp(restored.data() + size_t(y) * size_t(v.display->rowBytes),
                            TovGetRowAddress(v.display, y), size_t(w) * 3), 0) << "row " << y;
  }
}

// Commands 440 and 450: the dialog, driven by the keyboard, confirms its values and the document
// runs the operation with them; the result is the library's, and undo gives the original back.
TEST_F(PreviewTest, OkRunsTheOperationWithTheConfirmedValues) {
  struct Case {
    USHORT command;
    bool hue;
    int rights;  // arrow presses on the second slider after a Tab
    std::function<int(TovImage*)> expect;
  } cases[] = {
      {IDM_BRIGHTNESS, false, 7, [](TovImage* i) { return TovAdjustBrightnessContrast(nullptr, i, 0, 7); }},
      {IDM_HUE, true, 12, [](TovImage* i) { return TovAdjustHueSaturation(nullptr, i, 0, 12); }},
  };
  for (const Case& c : cases) {
    OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 90, 70));
    ImagePtr expect = Copy(State().image);
    ImagePtr original = Copy(State().image);
    ASSERT_EQ(c.expect(expect.get()), TOV_OK);
    g_dialogId = c.hue ? IDD_HUE : IDD_BRIGHTNESS;
    g_steps = {[&](HWND d) {
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, c.hue ? IDC_ADJ_HUE : IDC_ADJ_BRIGHTNESS));
      pm::test::PressKey(VK_TAB);
      for (int k = 0; k < c.rights; ++k) pm::test::PressKey(VK_RIGHT);
    },
               [&](HWND) { pm::test::PressKey(VK_ENTER); }};
    WinPostMsg(stepper, kStep, nullptr, nullptr);
    Command(c.command);
    WaitForOperation();
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ((c.hue ? AdjustSaturation : AdjustContrast).load(), c.rights);
    EXPECT_TRUE(SameImage(State().image, expect.get()));
    Command(IDM_UNDO);
    pm::test::RunUntilIdle();
    EXPECT_TRUE(SameImage(State().image, original.get()));
    WinDestroyWindow(g_lastFrame);
    pm::test::RunUntilIdle();
  }
}

// An operation that fails after a confirmed preview shows the unchanged image again.
TEST_F(PreviewTest, FailedOperationTakesThePreviewBack) {
  OpenFitted(MakeImage(8, TOV_MODEL_GRAY, 120, 90));  // hue and saturation refuse grey images
  const std::vector<uint32_t> start = Uncovered().Read();
  std::vector<uint32_t> previewed;
  g_dialogId = IDD_HUE;
  g_steps = {[&](HWND d) {
    Slide(d, IDC_ADJ_SATURATION, coladj::PositionOf(kHue, 1, -80));
    Slide(d, IDC_ADJ_HUE, coladj::PositionOf(kHue, 0, 60));
    WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
    WinUpdateWindow(view);
    previewed = Uncovered().Read();
    WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
  }};
  WinPostMsg(stepper, kStep, nullptr, nullptr);
  Command(IDM_HUE);
  WaitForOperation();
  EXPECT_NE(previewed, start);
  EXPECT_EQ(Uncovered().Read(), start);
}

}  // namespace
}  // namespace doctest
