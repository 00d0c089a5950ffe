// Fonts and text: the face list, face-name mapping, metrics, logical fonts by local id, and the
// pixels of text under the character box, angle, shear and mix, read back from the headless
// screen and compared with the text box the layer reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gpi/font.h"
#include "gpi/raster.h"
#include "pm/pmtest.h"

namespace {

// These must match the size in the screen string passed to Start, because Ink indexes the flat
// pixel array as row * kW + x. A different width would shear every row it reads.
constexpr int kW = 400, kH = 300;
constexpr uint32_t kWhite = 0xFFFFFF;

// The corners start inverted, so the first pixel fed through min and max sets all four. With no
// pixels they stay inverted, so check Empty() before using them. Both ends are inclusive: a box
// from 10 to 12 is three pixels wide, x1 - x0 + 1.
struct Box {
  LONG x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);  // inclusive
  long count = 0;
  bool Empty() const { return count == 0; }
};

// Each test gets its own queue and desktop PS, makes a font under a local id with MakeFont,
// selects it with GpiSetCharSet, sizes it with SetBox and then draws. Results are judged either
// from the numbers the layer reports (Metrics, GpiQueryTextBox) or from the screen through Ink,
// and the more useful tests hold one against the other.
class FontTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so all its tests draw on the same screen. That is why SetUp has to
  // clear it: leftovers from an earlier test would count as ink.
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:400x300x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    hps = WinGetPS(HWND_DESKTOP);
    ASSERT_NE(hps, 0u);
    Clear();
    GpiSetColor(hps, CLR_BLACK);
  }
  void TearDown() override {
    WinReleasePS(hps);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // The right and top edges of a RECTL are exclusive, so 0, 0, 400, 300 covers columns 0 to 399
  // and rows 0 to 299, the whole screen.
  void Clear() {
    RECTL r{0, 0, kW, kH};
    WinFillRect(hps, &r, CLR_WHITE);
  }
  // Bounding box of the pixels that are not white; also collects the colours seen.
  static Box Ink(std::set<uint32_t>* colours = nullptr) {
    std::vector<uint32_t> px = pm::test::ReadScreen();
    Box b;
    for (int row = 0; row < kH; ++row)
      for (int x = 0; x < kW; ++x) {
        uint32_t c = px[size_t(row) * kW + size_t(x)];
        // Recorded before the white test below, so the background colour is in the set as well;
        // callers that count colours expect white plus the text colour.
        if (colours) colours->insert(c);
        if (c == kWhite) continue;
        // The screen comes back top row first, while PM counts y upwards from the bottom. Row 0
        // becomes y 299 and row 299 becomes y 0, so a Box can be compared directly with GPI
        // coordinates.
        LONG y = kH - 1 - row;
        b.x0 = std::min(b.x0, LONG(x)), b.x1 = std::max(b.x1, LONG(x));
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        ++b.count;
      }
    return b;
  }
  // Only creates the font and hands back the GpiCreateLogFont result, which tests compare with
  // FONT_MATCH, FONT_DEFAULT or GPI_ERROR; the caller still has to select the id. The default use
  // flags ask for an outline font sized by the character box. Image fonts need other flags and a
  // maximum baseline extent.
  LONG MakeFont(LONG lcid, const char* face, USHORT sel = 0,
                USHORT use = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE, LONG maxBaselineExt = 0) {
    // Zeroing leaves lMatch at 0, so the face is chosen by name and style and not by match number.
    FATTRS fa{};
    fa.usRecordLength = sizeof fa;
    fa.fsSelection = sel;
    std::snprintf(fa.szFacename, FACESIZE, "%s", face);
    fa.usCodePage = 850;
    fa.fsFontUse = use;
    fa.lMaxBaselineExt = maxBaselineExt;
    return GpiCreateLogFont(hps, nullptr, lcid, &fa);
  }
  // The box is in 16.16 fixed point, so 40 becomes 2621440. ASSERT_TRUE returns from this helper
  // only; after a failure the calling test carries on with the old box.
  void SetBox(double cx, double cy) {
    SIZEF box{FIXED(cx * 65536), FIXED(cy * 65536)};
    ASSERT_TRUE(GpiSetCharBox(hps, &box));
  }
  void SetAngle(double degrees) {
    // The angle is passed as a direction vector of length 10000: 30 degrees gives (8660, 5000).
    // Rounding matters, since the sine of 30 degrees comes out just under 0.5 in floating point
    // and truncation would give 4999.
    GRADIENTL g{LONG(std::lround(10000 * std::cos(degrees * M_PI / 180))),
                LONG(std::lround(10000 * std::sin(degrees * M_PI / 180)))};
    ASSERT_TRUE(GpiSetCharAngle(hps, &g));
  }
  FONTMETRICS Metrics() {
    FONTMETRICS fm{};
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. On failure the caller gets whatever is in the zeroed structure.
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    return fm;
  }
  static bool HasFamily(const std::vector<FONTMETRICS>& all, const char* family) {
    for (const FONTMETRICS& f : all)
      if (std::strcmp(f.szFamilyname, family) == 0) return true;
    return false;
  }
  // Asks twice. With a count of 0 the call returns how many fonts were left out, which is the
  // total; the second call passes that total and must return 0 left and the same count written.
  // The clamp keeps a negative error result from turning into an enormous vector size.
  std::vector<FONTMETRICS> AllFonts() {
    LONG n = 0;
    LONG total = GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, nullptr, &n, sizeof(FONTMETRICS), nullptr);
    EXPECT_GE(total, 0);
    std::vector<FONTMETRICS> all(size_t(std::max<LONG>(total, 0)));
    n = total;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, nullptr, &n, sizeof(FONTMETRICS), all.data()), 0);
    EXPECT_EQ(n, total);
    return all;
  }
  HAB hab = 0;
  HMQ hmq = 0;
  HPS hps = 0;
};

TEST_F(FontTest, QueryFontsListsOutlineFacesInTwoPasses) {
  std::vector<FONTMETRICS> all = AllFonts();
  ASSERT_FALSE(all.empty()) << "no outline fonts installed";
  std::set<LONG> matches;
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(all[i].fsDefn & FM_DEFN_OUTLINE) << all[i].szFacename;
    EXPECT_GE(all[i].usWeightClass, 1);
    EXPECT_LE(all[i].usWeightClass, 9);
    EXPECT_GT(all[i].lMatch, 0);
    matches.insert(all[i].lMatch);
    // Comparing neighbours is enough to show that the whole list is sorted by family name; faces
    // of one family may follow each other in any order.
    if (i) {
      EXPECT_LE(std::strcmp(all[i - 1].szFamilyname, all[i].szFamilyname), 0);
    }
  }
  EXPECT_EQ(matches.size(), all.size()) << "match numbers are unique";
  if (HasFamily(all, "Nimbus Sans")) {
    int styles = 0;
    for (const FONTMETRICS& f : all)
      if (std::strcmp(f.szFamilyname, "Nimbus Sans") == 0) {
        ++styles;
        // Weight classes run from 1 to 9 with 5 as normal, so anything above 5 counts as bold. The
        // flags must agree with the style words in the face name, in both directions.
        bool bold = f.usWeightClass > 5, italic = f.fsSelection & FM_SEL_ITALIC;
        EXPECT_EQ(bold, std::strstr(f.szFacename, "Bold") != nullptr) << f.szFacename;
        EXPECT_EQ(italic, std::strstr(f.szFacename, "Italic") != nullptr) << f.szFacename;
      }
    EXPECT_EQ(styles, 4) << "one face per style, whatever formats are installed";
  }

  // Asking for fewer gives that many and says how many are left; a short record length
  // writes only that much of each record.
  if (all.size() >= 2) {
    // Room for two records of 40 bytes plus 8 guard bytes. The records land at offsets 0 and 40,
    // each starting with the 32-byte family name, and byte 80 is the first guard. If the layer
    // stepped or wrote by the full FONTMETRICS size, the second name or the guard would be wrong.
    std::vector<char> buf(2 * 40 + 8, '\x5a');
    LONG n = 2;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, 40, reinterpret_cast<PFONTMETRICS>(buf.data())),
              LONG(all.size()) - 2);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::memcmp(buf.data(), all[0].szFamilyname, 32), 0);
    EXPECT_EQ(std::memcmp(buf.data() + 40, all[1].szFamilyname, 32), 0);
    EXPECT_EQ(buf[80], '\x5a');
  }
  LONG n = 0;
  EXPECT_EQ(GpiQueryFonts(hps, QF_PRIVATE, nullptr, &n, sizeof(FONTMETRICS), nullptr), 0) << "no private fonts";
  // Both bad calls, one without a count pointer and one without a PS, must give GPI_ALTERROR,
  // which cannot be mistaken for a number of fonts left.
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, nullptr, 0, nullptr), GPI_ALTERROR);
  n = 0;
  EXPECT_EQ(GpiQueryFonts(0, QF_PUBLIC, nullptr, &n, 0, nullptr), GPI_ALTERROR);
}

TEST_F(FontTest, PlatformFaceNamesMapToInstalledFaces) {
  std::vector<FONTMETRICS> all = AllFonts();
  // The expected families depend on what the machine has. A set counts only when its sans, serif
  // and monospaced families are all there, and the URW set wins when both are complete.
  bool urw = HasFamily(all, "Nimbus Sans") && HasFamily(all, "Nimbus Roman") && HasFamily(all, "Nimbus Mono PS");
  bool dejavu = HasFamily(all, "DejaVu Sans") && HasFamily(all, "DejaVu Serif") && HasFamily(all, "DejaVu Sans Mono");
  if (!urw && !dejavu) GTEST_SKIP() << "neither the URW base fonts nor DejaVu are installed";
  const char* sans = urw ? "Nimbus Sans" : "DejaVu Sans";
  const char* serif = urw ? "Nimbus Roman" : "DejaVu Serif";
  const char* mono = urw ? "Nimbus Mono PS" : "DejaVu Sans Mono";
  struct Case {
    const char* face;
    USHORT sel;
    const char* family;
    bool bold, italic;
  } cases[] = {
      {"Helv", 0, sans, false, false},
      {"helv", 0, sans, false, false},
      {"System Proportional", 0, sans, false, false},
      {"Helv", FATTR_SEL_BOLD, sans, true, false},
      {"Tms Rmn", 0, serif, false, false},
      {"Tms Rmn", FATTR_SEL_BOLD | FATTR_SEL_ITALIC, serif, true, true},
      {"Courier", 0, mono, false, false},
      {"Courier", FATTR_SEL_ITALIC, mono, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " sel " + std::to_string(c.sel));
    EXPECT_EQ(MakeFont(1, c.face, c.sel), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    FONTMETRICS fm = Metrics();
    EXPECT_STREQ(fm.szFamilyname, c.family);
    // The family's own bold and italic faces stand in; nothing is simulated.
    EXPECT_EQ(fm.usWeightClass > 5, c.bold) << fm.szFacename;
    EXPECT_EQ(bool(fm.fsSelection & FM_SEL_ITALIC), c.italic) << fm.szFacename;
    // Goes back to the default font so that the next case remakes id 1 while it is not selected.
    // Remaking the selected id is a separate matter, tested in LocalIdsAndTheirErrors.
    GpiSetCharSet(hps, LCID_DEFAULT);
  }
  EXPECT_EQ(MakeFont(1, "Courier"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  EXPECT_TRUE(Metrics().fsType & FM_TYPE_FIXED);

  // An installed face by its own name; an unknown name gets the default face.
  EXPECT_EQ(MakeFont(2, all.back().szFacename), FONT_MATCH);
  GpiSetCharSet(hps, 2);
  EXPECT_STREQ(Metrics().szFacename, all.back().szFacename);
  // FONT_DEFAULT is not a failure: the id is still created and can be selected, and it draws with
  // the sans family.
  EXPECT_EQ(MakeFont(3, "No Such Face"), FONT_DEFAULT);
  GpiSetCharSet(hps, 3);
  EXPECT_STREQ(Metrics().szFamilyname, sans);

  // lMatch picks the face it numbers.
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  fa.lMatch = all.front().lMatch;
  std::snprintf(fa.szFacename, FACESIZE, "%s", all.front().szFacename);
  fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 4, &fa), FONT_MATCH);
  GpiSetCharSet(hps, 4);
  EXPECT_EQ(Metrics().lMatch, all.front().lMatch);
}

TEST_F(FontTest, OutlineMetricsFollowTheCharacterBox) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  SetBox(40, 40);
  FONTMETRICS fm = Metrics();
  // The em height comes from the box height and the em increment from the box width. The 20 by 80
  // box further down tells the two apart, which a square box cannot.
  EXPECT_EQ(fm.lEmHeight, 40);
  EXPECT_EQ(fm.lEmInc, 40);
  EXPECT_GT(fm.lMaxAscender, fm.lMaxDescender);
  EXPECT_GT(fm.lMaxDescender, 0);
  EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
  EXPECT_GE(fm.lMaxBaselineExt, 40);
  EXPECT_GT(fm.lXHeight, 0);
  EXPECT_LT(fm.lXHeight, fm.lMaxAscender);
  EXPECT_GT(fm.lAveCharWidth, 10);
  EXPECT_LT(fm.lAveCharWidth, 40);
  EXPECT_GT(fm.lUnderscorePosition, 0);
  SetBox(20, 80);
  FONTMETRICS tall = Metrics();
  EXPECT_EQ(tall.lEmHeight, 80);
  // Against the 40 by 40 box the height doubles and the width halves. The metrics are whole
  // numbers, so doubling one doubles its rounding error too, hence the slack of 2.
  EXPECT_NEAR(tall.lMaxBaselineExt, 2 * fm.lMaxBaselineExt, 2);
  EXPECT_NEAR(tall.lAveCharWidth, fm.lAveCharWidth / 2, 1);
}

TEST_F(FontTest, ImageFontsKeepTheirSizeAndIgnoreTheBox) {
  // As a palette window asks for it: "Helv" with a maximum baseline extent of 13, no outline use.
  ASSERT_EQ(MakeFont(1, "Helv", 0, FATTR_FONTUSE_NOMIX, 13), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  FONTMETRICS fm = Metrics();
  EXPECT_NEAR(fm.lMaxBaselineExt, 13, 1);
  // A new box and a right angle would both change an outline font. Here the height must stay as it
  // was, and the advance must stay on the x axis, although 90 degrees would put it on the y axis.
  SetBox(60, 60);
  SetAngle(90);
  EXPECT_EQ(Metrics().lMaxBaselineExt, fm.lMaxBaselineExt);
  POINTL box[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(hps, 4, "Text", TXTBOX_COUNT, box));
  EXPECT_EQ(box[TXTBOX_CONCAT].y, 0) << "the default character mode keeps image text upright";
  EXPECT_GT(box[TXTBOX_CONCAT].x, 0);

  // The default font of a PS is such a font too.
  GpiSetCharSet(hps, LCID_DEFAULT);
  FONTMETRICS def = Metrics();
  EXPECT_GT(def.lMaxBaselineExt, 10);
  EXPECT_LT(def.lMaxBaselineExt, 24);
}

// Text at an angle: the pixels it sets lie within the text box, rotated about the start point,
// and are all of the one text colour.
TEST_F(FontTest, TextPixelsFollowTheAngleAndStayInTheTextBox) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  GpiSetCharMode(hps, CM_MODE3);
  SetBox(32, 32);
  // The centre of the screen, so the string has room in every direction it is turned. If it ran
  // off an edge, the cut-off ink would fail the fill checks below.
  const POINTL start{200, 150};
  const char* text = "Hxgd";
  for (double angle : {0.0, 90.0, 180.0, 30.0}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    Clear();
    SetAngle(angle);
    POINTL tb[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps, 4, text, TXTBOX_COUNT, tb));
    // The advance runs along the angle.
    double len = std::hypot(tb[TXTBOX_CONCAT].x, tb[TXTBOX_CONCAT].y);
    EXPECT_GT(len, 60);
    EXPECT_NEAR(tb[TXTBOX_CONCAT].x, len * std::cos(angle * M_PI / 180), 2);
    EXPECT_NEAR(tb[TXTBOX_CONCAT].y, len * std::sin(angle * M_PI / 180), 2);
    ASSERT_EQ(GpiCharStringAt(hps, &start, 4, text), GPI_OK);
    std::set<uint32_t> colours;
    Box ink = Ink(&colours);
    ASSERT_FALSE(ink.Empty());
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, kWhite})) << "no anti-aliasing";
    // The first four points of the text box are its corners, relative to the start point. Turned
    // by 30 degrees they no longer form an upright rectangle, so their extremes are taken as an
    // upright box that must hold the ink, give or take a pixel.
    LONG bx0 = start.x, bx1 = start.x, by0 = start.y, by1 = start.y;
    for (int i = 0; i < 4; ++i) {
      bx0 = std::min(bx0, start.x + tb[i].x), bx1 = std::max(bx1, start.x + tb[i].x);
      by0 = std::min(by0, start.y + tb[i].y), by1 = std::max(by1, start.y + tb[i].y);
    }
    EXPECT_GE(ink.x0, bx0 - 1);
    EXPECT_LE(ink.x1, bx1 + 1);
    EXPECT_GE(ink.y0, by0 - 1);
    EXPECT_LE(ink.y1, by1 + 1);
    // ... and fill most of it: the box is no bigger than the characters need.
    EXPECT_GT(ink.x1 - ink.x0 + 1, (bx1 - bx0) * 6 / 10);
    EXPECT_GT(ink.y1 - ink.y0 + 1, (by1 - by0) * 6 / 10);
  }
  // The current position ends at the concatenation point.
  SetAngle(0);
  POINTL tb[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 4, text, TXTBOX_COUNT, tb);
  POINTL next{10, 10};
  GpiCharStringAt(hps, &next, 4, text);
  // GpiQueryCharStringPos starts from the current position and fills one more point than there are
  // characters, hence two for "H". The first point is where the previous string left off.
  std::vector<POINTL> pos(2);
  ASSERT_TRUE(GpiQueryCharStringPos(hps, 0, 1, "H", nullptr, pos.data()));
  EXPECT_EQ(pos[0].x, 10 + tb[TXTBOX_CONCAT].x);
  EXPECT_EQ(pos[0].y, 10);
}

TEST_F(FontTest, CharacterBoxScalesAndMirrors) {
  ASSERT_EQ(MakeFont(1, "Tms Rmn"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  const POINTL start{100, 150};
  // Clears, sets the box and draws the same string from the same point, so differences between the
  // returned boxes come from the character box alone.
  auto draw = [&](double cx, double cy) {
    Clear();
    SetBox(cx, cy);
    GpiCharStringAt(hps, &start, 3, "HHH");
    return Ink();
  };
  Box base = draw(30, 30);
  Box wide = draw(60, 30);
  Box tall = draw(30, 60);
  EXPECT_NEAR(wide.x1 - wide.x0, 2 * (base.x1 - base.x0), 4);
  EXPECT_NEAR(wide.y1 - wide.y0, base.y1 - base.y0, 1);
  EXPECT_NEAR(tall.y1 - tall.y0, 2 * (base.y1 - base.y0), 3);
  EXPECT_NEAR(tall.x1 - tall.x0, base.x1 - base.x0, 2);
  // "H" sits on the baseline: its bottom row is the start point's row.
  EXPECT_EQ(base.y0, start.y);
  Box flipped = draw(30, -30);  // upside down: below the baseline
  // Mirroring happens about the lower edge of the baseline row, not about its middle. Upright ink
  // starts at row 150, so upside-down ink has its top row at 149.
  EXPECT_EQ(flipped.y1, start.y - 1);
  EXPECT_NEAR(flipped.y1 - flipped.y0, base.y1 - base.y0, 1);
  Box mirrored = draw(-30, 30);  // runs to the left
  EXPECT_LE(mirrored.x1, start.x);
  EXPECT_TRUE(draw(0, 30).Empty()) << "a zero box draws nothing";

  // Shear leans the characters: the top moves right by the shear per unit of height.
  SetBox(30, 30);
  POINTL sh{1, 1};
  ASSERT_TRUE(GpiSetCharShear(hps, &sh));
  Clear();
  GpiCharStringAt(hps, &start, 1, "l");
  Box leaning = Ink();
  // An upright "l" is a thin stem, far narrower than it is tall. At a shear of 1 to 1 the top
  // moves right by the full height, so the ink becomes about as wide as it is high.
  EXPECT_GT(leaning.x1 - leaning.x0, leaning.y1 - leaning.y0 - 4);
  // A shear vector with no height would lean the characters infinitely far, so it must be refused.
  POINTL bad{1, 0};
  EXPECT_FALSE(GpiSetCharShear(hps, &bad));
}

TEST_F(FontTest, MixesBackgroundAndStyles) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  SetBox(24, 24);
  const POINTL start{50, 100};
  // White is all ones on this 24-bit screen, so XOR turns white pixels black and a second pass
  // turns them back. Black would be no use as the colour here, since XOR with zero changes
  // nothing.
  std::vector<uint32_t> before = pm::test::ReadScreen();
  GpiSetMix(hps, FM_XOR);
  GpiSetColor(hps, CLR_WHITE);
  GpiCharStringAt(hps, &start, 5, "Mixed");
  EXPECT_NE(pm::test::ReadScreen(), before);
  GpiCharStringAt(hps, &start, 5, "Mixed");
  EXPECT_EQ(pm::test::ReadScreen(), before) << "XOR text drawn twice leaves nothing";
  GpiSetMix(hps, FM_DEFAULT);

  // An overpainting background fills the text box.
  GpiSetColor(hps, CLR_BLACK);
  GpiSetBackColor(hps, CLR_RED);
  GpiSetBackMix(hps, BM_OVERPAINT);
  POINTL tb[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 5, "Mixed", TXTBOX_COUNT, tb);
  GpiCharStringAt(hps, &start, 5, "Mixed");
  // The samples sit just inside the text box where "M" and "d" leave no ink. The top edge is
  // exclusive, hence the - 1, while the bottom edge is the lowest row filled. The third sample,
  // just past the advance, must still be white.
  EXPECT_EQ(pm::test::ReadPixel(start.x + 1, start.y + tb[TXTBOX_TOPLEFT].y - 1), 0xFF0000u);
  EXPECT_EQ(pm::test::ReadPixel(start.x + tb[TXTBOX_CONCAT].x - 1, start.y + tb[TXTBOX_BOTTOMLEFT].y), 0xFF0000u);
  EXPECT_EQ(pm::test::ReadPixel(start.x + tb[TXTBOX_CONCAT].x + 1, start.y), kWhite);
  // Without this the red box would be drawn behind the strings below too, and Ink would count it.
  GpiSetBackMix(hps, BM_LEAVEALONE);

  // Underscore: a line under the whole string; outline: hollow strokes.
  Clear();
  ASSERT_EQ(MakeFont(2, "Helv", FATTR_SEL_UNDERSCORE), FONT_MATCH);
  GpiSetCharSet(hps, 2);
  GpiCharStringAt(hps, &start, 5, "Mi ed");
  GpiQueryTextBox(hps, 5, "Mi ed", TXTBOX_COUNT, tb);
  Box ink = Ink();
  // None of these letters goes below the baseline, so ink lower than that can only be the
  // underscore, and ink.y0 is its bottom row.
  EXPECT_LT(ink.y0, start.y - 1);
  int under = 0;
  // Leaves out one pixel at each end. With an advance of 60 it visits offsets 1 to 58, which is 58
  // pixels or advance - 2, and all of them must be black for the counts to agree.
  for (LONG x = start.x + 1; x < start.x + tb[TXTBOX_CONCAT].x - 1; ++x) under += pm::test::ReadPixel(x, ink.y0) == 0;
  EXPECT_EQ(under, tb[TXTBOX_CONCAT].x - 2) << "the line runs through the space too";
  Clear();
  // Enlarged so that the stem of "I" is wide enough to have a visible inside. The letter is a
  // single stem, so the middle of its ink box falls within the stroke: white when hollow, black
  // when solid.
  SetBox(60, 60);
  GpiSetCharSet(hps, 1);
  GpiCharStringAt(hps, &start, 1, "I");
  long solid = Ink().count;
  Clear();
  ASSERT_EQ(MakeFont(3, "Helv", FATTR_SEL_OUTLINE), FONT_MATCH);
  GpiSetCharSet(hps, 3);
  GpiCharStringAt(hps, &start, 1, "I");
  Box hollow = Ink();
  EXPECT_LT(hollow.count, solid * 7 / 10);
  EXPECT_EQ(pm::test::ReadPixel((hollow.x0 + hollow.x1) / 2, (hollow.y0 + hollow.y1) / 2), kWhite);
}

TEST_F(FontTest, LocalIdsAndTheirErrors) {
  ASSERT_EQ(MakeFont(1, "Courier"), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  EXPECT_EQ(GpiQueryCharSet(hps), 1);
  SetBox(20, 20);
  POINTL a[TXTBOX_COUNT], b[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 4, "iiii", TXTBOX_COUNT, a);
  // Making id 1 again while it is current gives the new font at once.
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiQueryTextBox(hps, 4, "iiii", TXTBOX_COUNT, b);
  EXPECT_LT(b[TXTBOX_CONCAT].x, a[TXTBOX_CONCAT].x) << "Courier's i is as wide as any letter, Helv's is narrow";
  // Deleting the selected id drops the PS back to the default font, and the id is gone, so a
  // second delete fails.
  EXPECT_TRUE(GpiDeleteSetId(hps, 1));
  EXPECT_EQ(GpiQueryCharSet(hps), LCID_DEFAULT);
  EXPECT_FALSE(GpiDeleteSetId(hps, 1));
  EXPECT_FALSE(GpiSetCharSet(hps, 7));
  EXPECT_EQ(MakeFont(0, "Helv"), GPI_ERROR);
  EXPECT_EQ(MakeFont(255, "Helv"), GPI_ERROR);
  FATTRS fa{};
  // Too short to hold a FATTRS, so the record must be refused whatever its other fields say.
  fa.usRecordLength = 10;
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), GPI_ERROR);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiCharStringAt(hps, nullptr, 1, "x"), GPI_ERROR);
  POINTL p{0, 0};
  EXPECT_EQ(GpiCharStringAt(hps, &p, -1, "x"), GPI_ERROR);
  // An empty string is valid even with a null pointer, unlike the negative count above.
  EXPECT_EQ(GpiCharStringAt(hps, &p, 0, nullptr), GPI_OK);
  EXPECT_FALSE(GpiSetCharMode(hps, 4));
  EXPECT_TRUE(GpiSetCharMode(hps, CM_MODE3));
  EXPECT_EQ(GpiQueryCharMode(hps), CM_MODE3);
  // A zero vector has no direction; it is accepted and resets the angle to the default, which
  // reads back as (1, 0).
  GRADIENTL zero{0, 0}, g;
  EXPECT_TRUE(GpiSetCharAngle(hps, &zero));
  GpiQueryCharAngle(hps, &g);
  EXPECT_EQ(g.x, 1);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(GpiCharStringAt(0, &p, 1, "x"), GPI_ERROR);
}

TEST_F(FontTest, FixedPitchPositionsAndIncrements) {
  ASSERT_EQ(MakeFont(1, "Courier"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  SetBox(20, 20);
  POINTL origin{30, 40};
  GpiCharStringAt(hps, &origin, 0, "");  // moves the current position only
  // Five characters need six points, the last being the position after the string. The vector
  // query further down reuses the array and fills only its first four.
  std::vector<POINTL> pos(6);
  ASSERT_TRUE(GpiQueryCharStringPos(hps, 0, 5, "Wi.mW", nullptr, pos.data()));
  LONG step = pos[1].x - pos[0].x;
  EXPECT_EQ(pos[0].x, 30);
  EXPECT_GT(step, 8);
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(pos[i].x - pos[i - 1].x, step);
    EXPECT_EQ(pos[i].y, 40);
  }
  // With CHS_VECTOR the increments replace the character widths and add up from the current
  // position at 30: 35, 45, 65. Without an array the call has nothing to add and must fail.
  LONG inc[3] = {5, 10, 20};
  ASSERT_TRUE(GpiQueryCharStringPos(hps, CHS_VECTOR, 3, "abc", inc, pos.data()));
  EXPECT_EQ(pos[1].x, 35);
  EXPECT_EQ(pos[2].x, 45);
  EXPECT_EQ(pos[3].x, 65);
  EXPECT_FALSE(GpiQueryCharStringPos(hps, CHS_VECTOR, 3, "abc", nullptr, pos.data()));
}

TEST_F(FontTest, CodePageBytesSelectTheirCharacters) {
  // 0x82 is e-acute in code page 850 and 0xE9 in Latin-1; both draw the same pixels.
  auto draw = [&](USHORT cp, const char* s) {
    // Built afresh on each call, so id 1 is remade with the new code page and everything else
    // stays equal. The whole screen is returned, so equality covers every pixel. The comparison
    // with plain "e" shows that the accent is really drawn.
    FATTRS fa{};
    fa.usRecordLength = sizeof fa;
    std::snprintf(fa.szFacename, FACESIZE, "Helv");
    fa.usCodePage = cp;
    fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    SetBox(30, 30);
    Clear();
    POINTL p{50, 50};
    GpiCharStringAt(hps, &p, 1, s);
    return pm::test::ReadScreen();
  };
  std::vector<uint32_t> cp850 = draw(850, "\x82");
  EXPECT_EQ(cp850, draw(1004, "\xE9"));
  EXPECT_NE(cp850, draw(850, "e"));
  EXPECT_EQ(draw(0, "\x82"), cp850) << "code page 0 is the process code page, 850";
}

// The presentation parameter font of a window is the default font of its cached PS, inherited
// by children, as WinDrawText relies on.
TEST_F(FontTest, WindowFontParameterIsTheCachedPSFont) {
  ASSERT_TRUE(WinRegisterClass(hab, "FontTestWin", WinDefWindowProc, 0, 0));
  HWND parent = WinCreateWindow(HWND_DESKTOP, "FontTestWin", "", WS_VISIBLE, 10, 10, 200, 100, 0, HWND_TOP, 1,
                                nullptr, nullptr);
  HWND child = WinCreateWindow(parent, "FontTestWin", "", WS_VISIBLE, 5, 5, 50, 50, 0, HWND_TOP, 2, nullptr, nullptr);
  ASSERT_TRUE(parent && child);
  // The form is point size, dot, face name. The length passed along includes the terminating zero.
  const char* pp = "10.Tms Rmn";
  ASSERT_TRUE(WinSetPresParam(parent, PP_FONTNAMESIZE, ULONG(std::strlen(pp) + 1), const_cast<char*>(pp)));
  HPS wps = WinGetPS(child);
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(wps, sizeof fm, &fm));
  WinReleasePS(wps);
  FONTMETRICS helv{};
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof helv, &helv));
  EXPECT_STRNE(fm.szFamilyname, helv.szFamilyname);
  // 10 * 96 / 72 is 13.33, which rounds to 13.
  EXPECT_EQ(fm.lEmHeight, 13) << "10 points at 96 dots per inch";
  EXPECT_EQ(fm.usWeightClass, 5);

  // Text drawn through a window's PS stays inside the window.
  HPS cps = WinGetPS(child);
  POINTL p{0, 10};
  GpiSetColor(cps, CLR_BLACK);
  GpiCharStringAt(cps, &p, 20, "far too long for it");
  WinReleasePS(cps);
  Box ink = Ink();
  ASSERT_FALSE(ink.Empty());
  // The parent is at 10 and the child 5 further in and 50 wide, so the child covers screen columns
  // 15 to 64. The string is much longer than that and has to be cut at the right edge.
  EXPECT_GE(ink.x0, 15);
  EXPECT_LE(ink.x1, 64);
  // Destroying the parent destroys the child with it.
  WinDestroyWindow(parent);
}

TEST(FontEngine, DrawsThroughAComplexClipOnAnEightBitSurface) {
  using namespace pm::gpi;
  Surface s;
  s.Create(200, 100, 8);
  {
    std::lock_guard g(s.Lock());
    FillRect(s, RECTL{0, 0, 200, 100}, Region(RECTL{0, 0, 200, 100}), s.MapRGB(0xFFFFFF));
  }
  Font f;
  bool exact;
  f.face = MapFaceName("Helv", false, false, &exact);
  ASSERT_NE(f.face, nullptr);
  f.scalable = true;
  Placement p;
  // The a vector is the character's x axis and the b vector its y axis, both scaled by the em
  // size. Setting only ax and by to 40 gives upright text with an em of 40 pixels.
  p.ax = p.by = 40;
  // Despite the name, these are the areas where drawing is allowed. Columns 60 to 89 between them,
  // and those left of 10, are shut out. The layout check below makes sure the text is long enough
  // to cross the gap into the second rectangle.
  RECTL holes[2] = {{10, 0, 60, 100}, {90, 0, 200, 100}};
  Region clip(holes, 2);
  TextLayout lay;
  {
    std::lock_guard g(s.Lock());
    DrawText(s, clip, 12, 30, f, p, "WWWWW", 5, s.MapRGB(0x0000FF), FM_OVERPAINT, nullptr, &lay);
  }
  EXPECT_GT(lay.x.back(), 150);
  int inside = 0;
  std::set<uint32_t> seen;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // Pixels on an 8-bit surface are palette indexes, so each is turned back into a colour
      // before comparing. Just two colours may turn up, the white fill and the text colour.
      uint32_t rgb = s.ToRGB(s.RawPixel(x, y));
      seen.insert(rgb);
      if (rgb == 0xFFFFFF) continue;
      EXPECT_TRUE(clip.Contains(x, y)) << x << "," << y;
      ++inside;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(seen.size(), 2u);
  RECTL dirty;
  EXPECT_TRUE(s.TakeDirty(&dirty));
}

TEST(FontEngine, PresentationParameterNames) {
  using namespace pm::gpi;
  Font f;
  ASSERT_TRUE(FontFromNameSize("8.Helv", &f));
  EXPECT_FALSE(f.scalable);
  // Points become pixels at 96 dots per inch: 8 * 96 / 72 is 10.67, rounded to 11, and 12 points
  // below give exactly 16.
  EXPECT_EQ(f.em, 11);
  ASSERT_TRUE(FontFromNameSize("12.Tms Rmn.Bold.Underscore", &f));
  EXPECT_EQ(f.em, 16);
  EXPECT_TRUE(f.underscore);
  ASSERT_NE(f.face, nullptr);
  EXPECT_GT(f.face->weightClass, 5) << "the family's bold face, not a simulation";
  // The bold face was found in the family, so the flag for thickening a normal face has to stay
  // off.
  EXPECT_FALSE(f.bold);
  // In turn: nothing at all, no size, an empty size, a size that is not a number, no face name,
  // and a size of zero.
  for (const char* bad : {"", "Helv", ".Helv", "x.Helv", "8.", "0.Helv"})
    EXPECT_FALSE(FontFromNameSize(bad, &f)) << bad;
}

// Outline text follows the default view matrix (a zoomed view draws its text so); the text box
// stays in world units. Image fonts keep their size.
TEST_F(FontTest, OutlineTextFollowsTheViewMatrix) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  SetBox(20, 20);
  const POINTL start{20, 40};
  GpiCharStringAt(hps, &start, 4, "Zoom");
  Box plain = Ink();
  POINTL tb[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 4, "Zoom", TXTBOX_COUNT, tb);
  Clear();
  // Scale factors are 16.16 fixed point, 3 across and 2 up, while the last element is a plain 1.
  // The start point (20, 40) therefore lands at (60, 80) on the screen.
  MATRIXLF m{3 * 65536, 0, 0, 0, 2 * 65536, 0, 0, 0, 1};
  ASSERT_TRUE(GpiSetDefaultViewMatrix(hps, 9, &m, TRANSFORM_REPLACE));
  GpiCharStringAt(hps, &start, 4, "Zoom");
  Box zoomed = Ink();
  POINTL tz[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 4, "Zoom", TXTBOX_COUNT, tz);
  EXPECT_EQ(tz[TXTBOX_CONCAT].x, tb[TXTBOX_CONCAT].x);
  // The start point maps too; bearings and overshoots scale with the characters.
  EXPECT_NEAR(zoomed.x0, 3 * start.x + 3 * (plain.x0 - start.x), 2);
  EXPECT_NEAR(zoomed.y0, 2 * start.y + 2 * (plain.y0 - start.y), 1);
  EXPECT_NEAR(zoomed.x1 - zoomed.x0, 3 * (plain.x1 - plain.x0), 6);
  EXPECT_NEAR(zoomed.y1 - zoomed.y0, 2 * (plain.y1 - plain.y0), 3);
  // The current position moves on in world units.
  std::vector<POINTL> pos(2);
  GpiQueryCharStringPos(hps, 0, 1, "x", nullptr, pos.data());
  EXPECT_EQ(pos[0].x, start.x + tb[TXTBOX_CONCAT].x);
  MATRIXLF id{65536, 0, 0, 0, 65536, 0, 0, 0, 1};
  GpiSetDefaultViewMatrix(hps, 9, &id, TRANSFORM_REPLACE);
}

// With drawing off, text only moves the current position; boundary data takes its text box.
TEST_F(FontTest, DrawControlAndBoundaryData) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  SetBox(20, 20);
  ASSERT_TRUE(GpiSetDrawControl(hps, DCTL_DISPLAY, DCTL_OFF));
  ASSERT_TRUE(GpiSetDrawControl(hps, DCTL_BOUNDARY, DCTL_ON));
  // Empties the collected bounds, so that they describe the one string drawn below.
  GpiResetBoundaryData(hps);
  POINTL start{30, 50};
  GpiCharStringAt(hps, &start, 3, "Box");
  EXPECT_TRUE(Ink().Empty());
  POINTL tb[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 3, "Box", TXTBOX_COUNT, tb);
  RECTL bounds{};
  ASSERT_TRUE(GpiQueryBoundaryData(hps, &bounds));
  EXPECT_EQ(bounds.xLeft, start.x);
  EXPECT_EQ(bounds.yBottom, start.y + tb[TXTBOX_BOTTOMLEFT].y);
  EXPECT_EQ(bounds.xRight, start.x + tb[TXTBOX_TOPRIGHT].x);
  EXPECT_EQ(bounds.yTop, start.y + tb[TXTBOX_TOPLEFT].y);
  GpiSetDrawControl(hps, DCTL_DISPLAY, DCTL_ON);
  GpiSetDrawControl(hps, DCTL_BOUNDARY, DCTL_OFF);
}

// Very large characters render clipped to what can be seen instead of whole.
TEST_F(FontTest, HugeCharactersAreClipped) {
  ASSERT_EQ(MakeFont(1, "Helv"), FONT_MATCH);
  GpiSetCharSet(hps, 1);
  // Close to the largest size the format takes: a 16.16 value in a signed 32-bit number must stay
  // below 32768.
  SetBox(20000, 20000);
  POINTL p{-2000, -1000};
  EXPECT_EQ(GpiCharStringAt(hps, &p, 1, "W"), GPI_OK);
  std::set<uint32_t> colours;
  Ink(&colours);
  // The start point is far off the lower left corner, so the screen shows a small piece from
  // inside the letter. That piece may be all stroke, all background or some of both, so one colour
  // is as valid as two.
  EXPECT_LE(colours.size(), 2u);
}

}  // namespace
