// The preview control: where its boxes and its arrow lie for each set of properties, its pixels
// on the headless screen, which property changes repaint it, its click notice, every control
// with a record of its own, and the three-dimensional boxes of each variant.
#include "dialog_fixture.h"
#include "ks/units.h"

using namespace dlgapp;

namespace {

// Checks the preview control at two levels: the geometry LayoutPreview computes, compared as text,
// and real windows whose pels are read back from the headless screen. A window test creates the
// control with MakePreview, changes one property at a time through Set, and calls WinUpdateWindow
// before Pel reads a colour, because a change leaves the repaint pending until then. Picture does
// that update itself. Boxes follow the window system's rule: y grows upwards, and the right and
// top bounds lie one pel outside.
std::string R(const RECTL& r) {
  return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "-" + std::to_string(r.xRight) + "," +
         std::to_string(r.yTop);
}
std::string P(const POINTL& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class PreviewTest : public AppDialogTest {
 protected:
  // A control of 100 x 80 pels at (20, 20) of the owner.
  HWND MakePreview(ULONG id = 77, ULONG style = 0, LONG x = 20) {
    // The style bits are added to WS_VISIBLE, so a test can pass PREVS_RGBCOLORS; x moves the
    // control so that several can stand side by side.
    return WinCreateWindow(owner, ORV_PREVIEW_CLASS, "", WS_VISIBLE | style, x, 20, 100, 80, owner, HWND_TOP, id,
                           nullptr, nullptr);
  }
  static void Set(HWND prev, USHORT property, LONG value) {
    WinSendMsg(prev, XMM_PREV_SET, MPFROMSHORT(property), MPFROMLONG(value));
  }
  // The control's pel at (x, y) of its own, as the screen shows it.
  static uint32_t Pel(HWND prev, LONG x, LONG y) {
    POINTL p{x, y};
    // ReadPixel takes screen coordinates, so the control's own point is mapped to the desktop
    // first.
    WinMapWindowPoints(prev, HWND_DESKTOP, &p, 1);
    // The top byte is masked off so the result compares directly with an 0xRRGGBB constant.
    return pm::test::ReadPixel(p.x, p.y) & 0xFFFFFF;
  }
  static std::vector<uint32_t> Picture(HWND prev) {
    WinUpdateWindow(prev);
    std::vector<uint32_t> all;
    // Rows run from the bottom up and the size is fixed at 100 x 80, so pel (x, y) is element y *
    // 100 + x. It fits just the controls that MakePreview creates.
    for (LONG y = 0; y < 80; ++y)
      for (LONG x = 0; x < 100; ++x) all.push_back(Pel(prev, x, y));
    return all;
  }
};

}  // namespace

TEST_F(PreviewTest, BoxesAndArrowForEachSetOfProperties) {
  struct Case {
    const char* what;
    PreviewProps props;
    bool margin;
    // For the A4 case the height 80 is the limit: 80 * 210 / 297 = 56.6 is cut to 56 pels of
    // width, and (100 - 56) / 2 = 22 is the left bound, hence 22 to 78.
    const char* page;
    // The image keeps its share of the page: 100 / 210 of 56 pels gives 26, 50 / 297 of 80 gives
    // 13. Centred, it starts at 22 + (56 - 26) / 2 = 37 and at (80 - 13) / 2 = 33. Without sizes
    // it is half the control, 50 x 40, and lies one pel inside an edge it is aligned to.
    const char* image;  // "" when there is no inner box
    // The part of the image that lies on the page. It differs from the image in the 3 x 3 page
    // case, where an 80 x 40 image is cut down to the page itself.
    const char* clipped;
    // The tip lies 16 pels from the centre (50, 40): above it at 0 degrees, left of it at 90,
    // below it at 180.
    const char* tip;  // "" when there is no arrow
  } cases[] = {
      {"no sizes: the page fills the control", {}, false, "0,0-100,80", "", "", ""},
      {"A4 page, 100 x 50 image, centred",
       {0x22, 0, 210, 297, 100, 50},
       true,
       "22,0-78,80",
       "37,33-63,46",
       "37,33-63,46",
       ""},
      {"only image sizes: a 3 x 3 page",
       {0x22, 0, 0, 0, 100, 50},
       true,
       "48,38-51,41",
       "9,19-89,59",
       "48,38-51,41",
       ""},
      {"left and the arrow flag: the inner box only",
       {0x101, 0, 0, 0, 0, 0},
       false,
       "0,0-100,80",
       "1,20-51,60",
       "1,20-51,60",
       ""},
      {"right wins over left, top over bottom",
       {0x55, 0, 0, 0, 0, 0},
       false,
       "0,0-100,80",
       "49,39-99,79",
       "49,39-99,79",
       ""},
      {"arrow up", {PREVF_ARROW, 0}, false, "0,0-100,80", "", "", "50,56"},
      {"arrow left", {PREVF_ARROW, 90}, false, "0,0-100,80", "", "", "34,40"},
      {"arrow down", {PREVF_ARROW, 180}, false, "0,0-100,80", "", "", "50,24"},
      {"negative sizes divide by nothing",
       {0x22, 0, 0, 0, -5, -7},
       false,
       "0,0-100,80",
       "25,20-75,60",
       "25,20-75,60",
       ""},
  };
  for (const Case& c : cases) {
    const PreviewLayout l = LayoutPreview(c.props, 100, 80);
    EXPECT_EQ(l.margin, c.margin) << c.what;
    EXPECT_EQ(R(l.page), c.page) << c.what;
    // The image and clipped boxes count just when there is an inner box; otherwise their contents
    // are not looked at. The arrow's points are treated the same way below.
    EXPECT_EQ(l.inner ? R(l.image) : "", c.image) << c.what;
    EXPECT_EQ(l.inner ? R(l.clipped) : "", c.clipped) << c.what;
    EXPECT_EQ(l.arrow ? P(l.arrowPoints[0]) : "", c.tip) << c.what;
  }
  // Half away from zero: a corner of the square at 135 degrees lies 26.16 pels left, not 27.
  const PreviewLayout up = LayoutPreview({PREVF_ARROW, 0}, 100, 80);
  // The centre is (50, 40) and both offsets round to 26, which gives 76 and 24 across and 66 up.
  // Rounding -26.16 downwards would put the second corner at 23 and make the square lopsided.
  EXPECT_EQ(P(up.square[0]), "76,66");
  EXPECT_EQ(P(up.square[1]), "24,66");
  EXPECT_EQ(P(up.arrowPoints[3]), "45,29");  // left foot
}

TEST_F(PreviewTest, PelsOfThePageAndImageBoxes) {
  HWND prev = MakePreview();
  // The later calls need a real window, so a failed creation ends the test here.
  ASSERT_NE(prev, 0u);
  // The same properties as the A4 case above, so the page is 22,0-78,80 and the image 37,33-63,46.
  Set(prev, PREV_PAGEWIDTH, 210);
  Set(prev, PREV_PAGEHEIGHT, 297);
  Set(prev, PREV_IMAGEWIDTH, 100);
  Set(prev, PREV_IMAGEHEIGHT, 50);
  Set(prev, PREV_FLAGS, PREVF_HCENTER | PREVF_VCENTER);
  Set(prev, PREV_IMAGECOLOR, CLR_RED);
  WinUpdateWindow(prev);
  // Three samples from one row serve as reference colours: x = 5 lies beside the page, 22 is its
  // left edge and 77, one less than the bound 78, its right edge.
  const uint32_t margin = Pel(prev, 5, 40), dark = Pel(prev, 22, 40), light = Pel(prev, 77, 40);
  // Without these two checks the edge comparisons below could pass on a picture where the edges do
  // not stand out.
  EXPECT_NE(margin, dark);
  EXPECT_NE(dark, light);
  // Page 22,0-78,80 sunken: top and left edges dark, bottom and right light, white inside.
  for (LONG x = 22; x < 78; ++x) EXPECT_EQ(Pel(prev, x, 79), dark) << x;
  // Starts at 23 because the corner (22, 0), where the dark left edge meets the light bottom edge,
  // is left open. The corner (77, 79) counts as dark, so the loop up the right edge stops at 78.
  for (LONG x = 23; x < 78; ++x) EXPECT_EQ(Pel(prev, x, 0), light) << x;
  for (LONG y = 0; y < 79; ++y) EXPECT_EQ(Pel(prev, 77, y), light) << y;
  // The innermost corners are already white, which shows that the edges are one pel thick.
  EXPECT_EQ(Pel(prev, 23, 78), 0xFFFFFFu);
  EXPECT_EQ(Pel(prev, 76, 1), 0xFFFFFFu);
  // The pels directly beside the page still have the margin's colour, so the box does not spill
  // over its bounds.
  EXPECT_EQ(Pel(prev, 21, 40), margin);
  EXPECT_EQ(Pel(prev, 78, 40), margin);
  // Image 37,33-63,46 raised: top and left light, bottom and right dark, red inside.
  EXPECT_EQ(Pel(prev, 40, 45), light);
  EXPECT_EQ(Pel(prev, 37, 40), light);
  EXPECT_EQ(Pel(prev, 40, 33), dark);
  EXPECT_EQ(Pel(prev, 62, 40), dark);
  // The centre and two opposite inner corners: the fill reaches right up to the one-pel edges.
  EXPECT_EQ(Pel(prev, 50, 40), 0xFF0000u);
  EXPECT_EQ(Pel(prev, 38, 34), 0xFF0000u);
  EXPECT_EQ(Pel(prev, 61, 44), 0xFF0000u);
  // A pattern overlays the fill in the pattern colour.
  Set(prev, PREV_IMAGEPATTERN, PATSYM_HALFTONE);
  Set(prev, PREV_IMAGEPATTERNCOLOR, CLR_BLUE);
  WinUpdateWindow(prev);
  // Two neighbours in a row must differ in a halftone.
  const uint32_t a = Pel(prev, 50, 40), b = Pel(prev, 51, 40);
  EXPECT_NE(a, b);
  // Either order is accepted, because the test does not depend on where the pattern starts.
  EXPECT_TRUE((a == 0xFF0000u && b == 0x0000FFu) || (a == 0x0000FFu && b == 0xFF0000u)) << std::hex << a << " " << b;
}

TEST_F(PreviewTest, TheArrowTurnsCounterClockwise) {
  HWND prev = MakePreview();
  Set(prev, PREV_FLAGS, PREVF_ARROW);
  auto halftone = [&](LONG x, LONG y) {  // the square's pattern: dark and light pels side by side
    return Pel(prev, x, y) != Pel(prev, x + 1, y);
  };
  struct Case {
    LONG angle;
    // Each pair is the one for 0 degrees turned about the centre (50, 40): 12 pels towards the tip
    // is white, 22 pels the other way is patterned. So (50, 52) becomes (38, 40) at 90 degrees.
    POINTL white, patterned;  // in the arrow's tip, and opposite it inside the square
  } cases[] = {{0, {50, 52}, {50, 18}}, {90, {38, 40}, {72, 40}}, {180, {50, 28}, {50, 62}}, {270, {62, 40}, {28, 40}}};
  for (const Case& c : cases) {
    Set(prev, PREV_ANGLE, c.angle);
    WinUpdateWindow(prev);
    EXPECT_EQ(Pel(prev, c.white.x, c.white.y), 0xFFFFFFu) << c.angle;
    EXPECT_TRUE(halftone(c.patterned.x, c.patterned.y)) << c.angle;
  }
  // The angle is kept modulo 360 of the value as an unsigned number: 450 is 90, -90 is 166.
  for (auto [given, same] : {std::pair{450, 90}, std::pair{-90, 166}}) {
    // As a 32-bit unsigned number -90 is 4294967206, and its remainder modulo 360 is 166; a signed
    // reading would have led to 270 or -90.
    Set(prev, PREV_ANGLE, same);
    const auto expected = Picture(prev);
    // Back to 0 first, so that a value the control ignored would leave the wrong picture and fail
    // the comparison.
    Set(prev, PREV_ANGLE, 0);
    Set(prev, PREV_ANGLE, given);
    EXPECT_EQ(Picture(prev), expected) << given;
  }
}

TEST_F(PreviewTest, OnlyAChangeRepaints) {
  HWND prev = MakePreview();
  Set(prev, PREV_PAGECOLOR, CLR_YELLOW);
  WinUpdateWindow(prev);
  EXPECT_EQ(Pel(prev, 50, 40), 0xFFFF00u);
  // The cases run on one control and build on each other. Yellow is already set, 360 is stored as
  // 0, the angle the control starts with, and 361 becomes 1, which is a change. Property numbers 0
  // and 13 have no effect.
  struct Case {
    USHORT property;
    LONG value;
    bool repaints;
  } cases[] = {
      {PREV_PAGECOLOR, CLR_YELLOW, false},
      {PREV_PAGECOLOR, CLR_CYAN, true},
      {PREV_ANGLE, 360, false},
      {PREV_ANGLE, 361, true},
      {0, 5, false},
      {13, 5, false},
      {PREV_FLAGS, 0, false},
      {PREV_IMAGEWIDTH, 4, true},
  };
  for (const Case& c : cases) {
    // Clears what the case before left pending, so that the query below sees the effect of this
    // one message.
    WinUpdateWindow(prev);
    Set(prev, c.property, c.value);
    EXPECT_EQ(bool(WinQueryUpdateRect(prev, nullptr)), c.repaints) << c.property << "=" << c.value;
  }
}

TEST_F(PreviewTest, ClickTellsTheOwner) {
  HWND prev = MakePreview(4242);
  POINTL p{50, 40};
  // Click works in screen coordinates, so the middle of the control is mapped first.
  WinMapWindowPoints(prev, HWND_DESKTOP, &p, 1);
  pm::test::Click(p.x, p.y);
  // The messages of the click must be handled before the notices are read.
  pm::test::RunUntilIdle();
  EXPECT_EQ(g_notices, std::vector<std::string>{"4242 1 0"});
}

TEST_F(PreviewTest, EveryControlKeepsItsOwnProperties) {
  std::vector<HWND> all;
  for (ULONG i = 0; i < 25; ++i) {  // more than the 20 the control once shared among all dialogs
    // The places repeat after four: x is 20, 130, 240, 350 and then 20 again. Controls 0 and 1
    // therefore lie side by side, 10 pels apart.
    all.push_back(MakePreview(100 + i, 0, 20 + LONG(i % 4) * 110));
    ASSERT_NE(all.back(), 0u) << i;
  }
  Set(all[0], PREV_PAGECOLOR, CLR_RED);
  // Both colours are set before either control is painted; with a shared record the first would
  // come out green too.
  Set(all[1], PREV_PAGECOLOR, CLR_GREEN);
  WinUpdateWindow(all[0]);
  WinUpdateWindow(all[1]);
  EXPECT_EQ(Pel(all[0], 50, 40), 0xFF0000u);
  EXPECT_EQ(Pel(all[1], 50, 40), 0x00FF00u);
  for (HWND h : all) WinDestroyWindow(h);
  // Colours as RGB values with the style bit.
  HWND rgb = MakePreview(200, PREVS_RGBCOLORS);
  // Read as an RGB value this is blue, while the controls above were given CLR_ colour indices.
  Set(rgb, PREV_PAGECOLOR, 0x0000FF);
  WinUpdateWindow(rgb);
  EXPECT_EQ(Pel(rgb, 50, 40), 0x0000FFu);
}

TEST_F(PreviewTest, BoxVariants) {
  // Asked of the system rather than written as constants, so the test follows the system colours.
  const LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0) & 0xFFFFFF;
  const LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0) & 0xFFFFFF;
  struct Case {
    const char* what;
    // The drawing functions take different arguments, so each case wraps its call in one common
    // form.
    std::function<void(HPS, const RECTL&)> draw;
    RECTL box;
    LONG topLeft, bottomRight, inside;  // -1: the background shows
  } cases[] = {
      {"preview, sunken",
       [](HPS h, const RECTL& r) { DrawPreviewBox(h, r, true, CLR_RED, CLR_BLACK, 0); },
       {10, 10, 30, 30},
       dark,
       light,
       0xFF0000},
      {"preview, no fill",
       [](HPS h, const RECTL& r) { DrawPreviewBox(h, r, false, CLR_FALSE, 0, 0); },
       {40, 10, 60, 30},
       light,
       dark,
       -1},
      {"sunken box",
       [](HPS h, const RECTL& r) { DrawSunkenBox(h, r, CLR_BLUE, 0, 0); },
       {70, 10, 90, 30},
       dark,
       light,
       0x0000FF},
      {"frame box, raised",
       [](HPS h, const RECTL& r) { DrawFrameBox(h, r, false, CLR_YELLOW); },
       {100, 10, 120, 30},
       light,
       dark,
       0xFFFF00},
      {"palette box, no fill",
       [](HPS h, const RECTL& r) { DrawPaletteBox(h, r, true, -1); },
       {130, 10, 150, 30},
       dark,
       light,
       -1},
      {"palette box inside out: nothing",
       [](HPS h, const RECTL& r) { DrawPaletteBox(h, r, true, CLR_RED); },
       {160, 10, 161, 30},
       -1,
       -1,
       -1},
  };
  const HPS hps = WinGetPS(owner);
  RECTL all{0, 0, 200, 40};
  // No case draws in green, so a green pel means that nothing was painted there.
  WinFillRect(hps, &all, CLR_GREEN);
  for (const Case& c : cases) c.draw(hps, c.box);
  WinReleasePS(hps);
  auto pel = [&](LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(owner, HWND_DESKTOP, &p, 1);
    return LONG(pm::test::ReadPixel(p.x, p.y) & 0xFFFFFF);
  };
  const LONG green = 0x00FF00;
  for (const Case& c : cases) {
    const RECTL& b = c.box;
    // Turns -1 into the background colour, so one comparison serves painted and untouched pels.
    auto want = [&](LONG v) { return v < 0 ? green : v; };
    EXPECT_EQ(pel(b.xLeft, b.yTop - 1), want(c.topLeft)) << c.what << " top left corner";
    // One pel above the bottom, because the bottom left corner itself is not checked.
    EXPECT_EQ(pel(b.xLeft, b.yBottom + 1), want(c.topLeft)) << c.what << " left edge";
    EXPECT_EQ(pel(b.xRight - 1, b.yBottom), want(c.bottomRight)) << c.what << " bottom right corner";
    EXPECT_EQ(pel(b.xLeft + 1, b.yBottom), want(c.bottomRight)) << c.what << " bottom edge";
    // The bounds are exclusive, so the pel at (xRight, yTop) must stay untouched.
    EXPECT_EQ(pel(b.xRight, b.yTop), green) << c.what << " outside";
    // The box from 160 to 161 is one pel wide and has no inside to look at.
    if (b.xRight - b.xLeft > 2) {
      EXPECT_EQ(pel(b.xLeft + 1, b.yTop - 2), want(c.inside)) << c.what << " inside";
      EXPECT_EQ(pel(b.xRight - 2, b.yBottom + 1), want(c.inside)) << c.what << " inside";
    }
  }
}

TEST_F(PreviewTest, AControlSizedAfterItsCreationDrawsAtItsNewSize) {
  // Created with no area at all and painted once in that state, before it gets its real size.
  HWND prev = WinCreateWindow(owner, ORV_PREVIEW_CLASS, "", WS_VISIBLE, 20, 20, 0, 0, owner, HWND_TOP, 9, nullptr,
                              nullptr);
  ASSERT_NE(prev, 0u);
  WinUpdateWindow(prev);
  WinSetWindowPos(prev, HWND_TOP, 20, 20, 100, 80, SWP_SIZE | SWP_MOVE);
  Set(prev, PREV_PAGECOLOR, CLR_RED);
  WinUpdateWindow(prev);
  EXPECT_EQ(Pel(prev, 50, 40), 0xFF0000u);
  // x = 98 is the last pel before the right edge, so the fill must span the new width.
  EXPECT_EQ(Pel(prev, 98, 40), 0xFF0000u);
  // No property is set after this resize, so the new size alone must bring the repaint; x = 150
  // lies beyond the former width of 100.
  WinSetWindowPos(prev, HWND_TOP, 20, 20, 160, 80, SWP_SIZE);
  WinUpdateWindow(prev);
  EXPECT_EQ(Pel(prev, 150, 40), 0xFF0000u) << "the picture follows a larger window";
}
