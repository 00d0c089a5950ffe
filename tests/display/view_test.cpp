// The view window on the headless screen at 24 and at 8 bits: pixels at 1/1, enlarged and reduced
// against the image's own colours, the logical palette realised on the palette screen, the
// queries, the colours, and rebuilds after the image changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <memory>
#include <set>
#include <vector>

#include "ks/cprof.h"
#include "orvdisp/view.h"
#include "pm/pmtest.h"
#include "tov/color.h"

namespace {

using ImagePtr = std::unique_ptr<TovImage, TovImageDeleter>;

constexpr LONG kW = 30, kH = 20;

uint32_t Rgb(TovColor c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// A test pattern at each depth: distinct palette colours, indexes varying with x and y.
ImagePtr MakeImage(int bits, LONG w = kW, LONG h = kH, int seed = 0) {
  TovImage* raw = nullptr;
  const int32_t model = bits == 1 ? TOV_MODEL_BW : bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  EXPECT_EQ(TovCreateImage(&raw, w, h, bits, 72, 72, model), TOV_OK);
  ImagePtr image(raw);
  const int colours = bits == 1 ? 2 : bits == 4 ? 16 : 50;
  if (bits <= 8) {
    std::vector<TovColor> pal(size_t(1) << bits, TovColor{0, 0, 0});
    for (int i = 0; i < colours; ++i)
      pal[size_t(i)] = bits == 1 ? TovColor{uint8_t(i * 255), uint8_t(i * 255), uint8_t(i * 255)}
                                 : TovColor{uint8_t(i * 37 + seed), uint8_t(255 - i * 5), uint8_t(i * 91 % 256)};
    TovSetPalette(image.get(), 0, int(pal.size()), pal.data());
  }
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      const int32_t index = (x * 7 + y * 3 + seed) % colours;
      const TovColor c{uint8_t(x * 8 + seed), uint8_t(y * 12), uint8_t((x + y) * 5)};
      TovSetPixel(image.get(), x, y, bits <= 8 ? index : 0, c);
    }
  return image;
}

// The colours the screen should show: the image's, or on a palette screen those of its cube copy.
std::vector<uint32_t> Expected(const TovImage* image, bool cube) {
  const TovImage* shown = image;
  ImagePtr copy;
  if (cube) {
    TovImage* raw = nullptr;
    EXPECT_EQ(TovDitherToCube(nullptr, image, &raw), TOV_OK);
    copy.reset(raw);
    shown = raw;
  }
  std::vector<uint32_t> out;
  for (LONG y = 0; y < shown->height; ++y)
    for (LONG x = 0; x < shown->width; ++x) {
      int32_t index = 0;
      TovColor c{};
      TovGetPixel(shown, x, y, &index, &c);
      out.push_back(Rgb(c));
    }
  return out;
}

// A document that hands its keys to its view, as the document window does.
int g_documentKeys = 0;
MRESULT EXPENTRY DocumentProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR && ++g_documentKeys < 4) return WinSendMsg(WinWindowFromID(h, ORV_VIEW_ID), msg, mp1, mp2);
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "TestDocument", DocumentProc, CS_CLIPCHILDREN, 0));
    ASSERT_TRUE(RegisterViewClass(hab));
    doc = WinCreateWindow(HWND_DESKTOP, "TestDocument", "", WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 400, 300, 0, HWND_TOP,
                          1, nullptr, nullptr);
    ASSERT_NE(doc, 0u);
    WinSetFocus(HWND_DESKTOP, doc);
    view = WinCreateWindow(doc, ORV_VIEW_CLASS, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYNCPAINT, 0, 0, kW, kH, doc,
                           HWND_BOTTOM, ORV_VIEW_ID, nullptr, nullptr);
    ASSERT_NE(view, 0u);
  }
  void TearDown() override {
    WinDestroyWindow(doc);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  ViewState& State() { return *static_cast<ViewState*>(WinQueryWindowPtr(view, QWP_VIEWSTATE)); }

  void Show(TovImage* image) {
    WinSendMsg(view, XMM_SETIMAGE, MPFROMP(image), nullptr);
    pm::test::RunUntilIdle();
  }
  // Sizes the view as the document does for a zoom and lets it paint.
  void Size(LONG cx, LONG cy) {
    WinSetWindowPos(view, 0, 0, 0, cx, cy, SWP_SIZE);
    pm::test::RunUntilIdle();
  }
  uint32_t At(LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(view, HWND_DESKTOP, &p, 1);
    return pm::test::ReadPixel(p.x, p.y);
  }

  // Each screen pixel of the view at num/den against the image pixel it covers; when reducing, one
  // of the pixels of the block it stands for.
  void CheckPixels(const std::vector<uint32_t>& want, LONG num, LONG den) {
    const LONG cx = kW * num / den, cy = kH * num / den;
    int bad = 0;
    for (LONG y = 0; y < cy && bad < 5; ++y)
      for (LONG x = 0; x < cx && bad < 5; ++x) {
        const uint32_t got = At(x, y);
        bool ok = false;
        for (LONG iy = y * den / num; iy < std::min(kH, (y + 1) * den / num + (den == 1)); ++iy)
          for (LONG ix = x * den / num; ix < std::min(kW, (x + 1) * den / num + (den == 1)); ++ix)
            ok = ok || (den > 1 ? want[size_t(iy * kW + ix)] == got
                                : ix == x * den / num && iy == y * den / num && want[size_t(iy * kW + ix)] == got);
        if (!ok) {
          ++bad;
          ADD_FAILURE() << "pixel " << x << "," << y << " at " << num << "/" << den << " is " << std::hex << got;
        }
      }
  }

  void CheckEveryZoom(int bits, bool cube) {
    ImagePtr image = MakeImage(bits);
    const std::vector<uint32_t> want = Expected(image.get(), cube);
    Show(image.get());
    struct Zoom {
      LONG num, den;
    };
    for (const Zoom z : {Zoom{1, 1}, Zoom{3, 1}, Zoom{1, 3}}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits at " << z.num << "/" << z.den);
      Size(kW * z.num / z.den, kH * z.num / z.den);
      EXPECT_EQ(State().zoomNumX, z.num);
      EXPECT_EQ(State().zoomDenX, z.den);
      EXPECT_EQ(State().zoomNumY, z.num);
      EXPECT_EQ(State().zoomDenY, z.den);
      CheckPixels(want, z.num, z.den);
    }
    WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HWND doc = 0, view = 0;
};

class TrueColourScreen : public ViewTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:800x600x24")); }
};

class PaletteScreen : public ViewTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:800x600x8")); }
};

TEST_F(TrueColourScreen, ShowsEveryDepthAtEveryZoom) {
  EXPECT_EQ(State().screenBits, 24);
  EXPECT_EQ(State().paletteManager, 0u);
  for (int bits : {1, 4, 8, 24}) CheckEveryZoom(bits, false);
}

TEST_F(PaletteScreen, ShowsEveryDepthAtEveryZoomThroughTheRealisedPalette) {
  EXPECT_EQ(State().screenBits, 8);
  for (int bits : {1, 4, 8, 24}) CheckEveryZoom(bits, bits == 24);
}

TEST_F(PaletteScreen, LogicalPaletteOnlyAboveOneBitAndSortedByUse) {
  struct Case {
    int bits;
    bool palette;    // a logical palette exists
    bool answered;   // XMM_QUERYDISPLAYHPAL gives it
    int colours;     // entries XMM_QUERYDISPLAYCOLORS writes
  };
  for (const Case c : {Case{1, false, false, 2}, Case{4, true, true, 16}, Case{8, true, true, 256},
                       Case{24, true, false, 256}}) {
    SCOPED_TRACE(c.bits);
    ImagePtr image = MakeImage(c.bits);
    Show(image.get());
    const ViewState& v = State();
    EXPECT_EQ(v.hpal != 0, c.palette);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(view, XMM_QUERYDISPLAYHPAL, nullptr, nullptr)), c.answered ? LONG(v.hpal) : 0);
    EXPECT_EQ(v.display != image.get(), c.bits == 24);
    std::vector<ULONG> out(257, 0xDEADBEEF);
    WinSendMsg(view, XMM_QUERYDISPLAYCOLORS, MPFROMP(out.data()), nullptr);
    EXPECT_EQ(out[size_t(c.colours)], 0xDEADBEEFu);
    if (c.palette) {
      // Image colour k is drawn with logical index out[k], and the most used colours come first.
      for (int k = 0; k < c.colours; ++k) {
        ASSERT_LT(out[size_t(k)], 256u);
        const TovColor col = v.display->palette[k];
        EXPECT_EQ(v.paletteRgb[out[size_t(k)]], ULONG(col.blue) + ULONG(col.green) * 256 + ULONG(col.red) * 65536) << k;
      }
      for (int i = 1; i < c.colours; ++i) EXPECT_GE(v.paletteUsage[i - 1].count, v.paletteUsage[i].count) << i;
    } else {
      EXPECT_EQ(out[0], 0x000000u);
      EXPECT_EQ(out[1], 0xFFFFFFu);
    }
    WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  }
}

TEST_F(PaletteScreen, RealisesOnlyForTheFocusedDocumentUnlessDynamic) {
  ImagePtr image = MakeImage(8);
  Show(image.get());
  // Another window takes the focus and realises a palette of its own over every free slot.
  HWND other = WinCreateWindow(HWND_DESKTOP, "TestDocument", "", WS_VISIBLE, 500, 10, 40, 40, 0, HWND_TOP, 2, nullptr,
                               nullptr);
  WinSetFocus(HWND_DESKTOP, other);
  SIZEL page{0, 0};
  HPS ops = GpiCreatePS(hab, WinOpenWindowDC(other), &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  std::vector<ULONG> grey(256);
  for (ULONG i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  HPAL pal = GpiCreatePalette(hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, 256, grey.data());
  GpiSelectPalette(ops, pal);
  ULONG changed = 0;
  WinRealizePalette(other, ops, &changed);
  pm::test::RunUntilIdle();
  const std::vector<uint32_t> want = Expected(image.get(), false);
  auto exact = [&] {
    int n = 0;
    for (LONG x = 0; x < kW; ++x) n += At(x, 0) == want[size_t(x)];
    return n;
  };
  const int before = exact();
  EXPECT_LT(before, kW);  // the view's colours lost their slots
  WinSendMsg(view, WM_REALIZEPALETTE, nullptr, nullptr);
  pm::test::RunUntilIdle();
  EXPECT_EQ(exact(), before);  // not focused, not dynamic: nothing
  WinSetFocus(HWND_DESKTOP, doc);
  WinSendMsg(view, WM_REALIZEPALETTE, nullptr, nullptr);
  pm::test::RunUntilIdle();
  EXPECT_EQ(exact(), kW);
  for (USHORT value : {1, 0}) {
    WinSendMsg(view, XMM_SETDYNPALETTE, MPFROMSHORT(value), nullptr);
    EXPECT_EQ(State().dynPalette, value);
  }
  WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  GpiSelectPalette(ops, 0);
  GpiDeletePalette(pal);
  GpiDestroyPS(ops);
  WinDestroyWindow(other);
}

TEST_F(TrueColourScreen, ZoomFollowsTheSizeAndAMoveKeepsIt) {
  ImagePtr image = MakeImage(8, 101, 70);
  Show(image.get());
  struct Case {
    LONG cx, cy, numX, denX, numY, denY;
  };
  for (const Case c : {Case{25, 17, 1, 4, 1, 4}, Case{303, 210, 3, 1, 3, 1}, Case{101, 70, 1, 1, 1, 1},
                       Case{1, 1, 1, 101, 1, 70}, Case{202, 35, 2, 1, 1, 2}}) {
    SCOPED_TRACE(c.cx);
    Size(c.cx, c.cy);
    const ViewState& v = State();
    EXPECT_EQ(v.zoomNumX, c.numX);
    EXPECT_EQ(v.zoomDenX, c.denX);
    EXPECT_EQ(v.zoomNumY, c.numY);
    EXPECT_EQ(v.zoomDenY, c.denY);
    WinSetWindowPos(view, 0, -7, -9, 0, 0, SWP_MOVE);
    pm::test::RunUntilIdle();
    EXPECT_EQ(State().zoomNumX, c.numX);
    EXPECT_EQ(State().zoomDenY, c.denY);
    WinSendMsg(view, XMM_UPDATE, nullptr, nullptr);  // a rebuild derives the same from the size
    EXPECT_EQ(State().zoomDenX, c.denX);
    WinSetWindowPos(view, 0, 0, 0, 0, 0, SWP_MOVE);
  }
  // A view sized to nothing (a tiny image at a small zoom) keeps the last factors through a rebuild.
  Size(0, 0);
  WinSendMsg(view, XMM_UPDATE, nullptr, nullptr);
  EXPECT_EQ(State().zoomNumX, 2);
  EXPECT_EQ(State().zoomDenY, 2);
  LONG w = 0, h = 0;
  WinSendMsg(view, XMM_QUERYSIZE, MPFROMP(&w), MPFROMP(&h));
  EXPECT_EQ(w, 101);
  EXPECT_EQ(h, 70);
  WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
}

TEST_F(TrueColourScreen, ColoursResetOnlyWhenTheGeometryChanges) {
  struct Case {
    int bits;
    LONG bg, fg;
  };
  for (const Case c : {Case{1, 1, 0}, Case{4, 15, 0}, Case{8, 255, 0}, Case{24, -1, -1}}) {
    SCOPED_TRACE(c.bits);
    ImagePtr image = MakeImage(c.bits);
    Show(image.get());
    LONG index = 99;
    TovColor colour{1, 2, 3};
    WinSendMsg(view, XMM_QUERYBACKGROUND, MPFROMP(&index), MPFROMP(&colour));
    EXPECT_EQ(index, c.bg);
    EXPECT_EQ(Rgb(colour), 0xFFFFFFu);
    WinSendMsg(view, XMM_QUERYFOREGROUND, MPFROMP(&index), MPFROMP(&colour));
    EXPECT_EQ(index, c.fg);
    EXPECT_EQ(Rgb(colour), 0x000000u);
    // An index takes the display copy's colour; -1 takes the bytes given.
    const TovColor given{10, 20, 30};
    WinSendMsg(view, XMM_SETFOREGROUND, MPFROMLONG(-1), MPFROMP(&given));
    WinSendMsg(view, XMM_SETBACKGROUND, MPFROMLONG(c.bits == 24 ? -1 : 1), MPFROMP(&given));
    const uint32_t bgWant = c.bits == 24 ? Rgb(given) : Rgb(image->palette[1]);
    // Another image of the same kind and size keeps colours and bitmap.
    ImagePtr same = MakeImage(c.bits, kW, kH, 1);
    const HBITMAP hbm = State().hbm;
    Show(same.get());
    EXPECT_EQ(State().hbm, hbm);
    WinSendMsg(view, XMM_QUERYFOREGROUND, MPFROMP(&index), MPFROMP(&colour));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Rgb(colour), Rgb(given));
    WinSendMsg(view, XMM_QUERYBACKGROUND, MPFROMP(&index), MPFROMP(&colour));
    EXPECT_EQ(index, c.bits == 24 ? -1 : 1);
    EXPECT_EQ(Rgb(colour), bgWant);
    CheckPixels(Expected(same.get(), false), 1, 1);
    // A different size resets them.
    ImagePtr other = MakeImage(c.bits, kW + 1, kH);
    Show(other.get());
    WinSendMsg(view, XMM_QUERYFOREGROUND, MPFROMP(&index), MPFROMP(&colour));
    EXPECT_EQ(index, c.fg);
    EXPECT_EQ(Rgb(colour), 0x000000u);
    WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  }
}

TEST_F(PaletteScreen, RebuildShowsPixelAndPaletteChangesMadeInPlace) {
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    ImagePtr image = MakeImage(bits);
    Show(image.get());
    const TovImage* copy = State().display;
    for (LONG x = 0; x < kW; ++x) TovSetPixel(image.get(), x, 5, bits == 8 ? 49 : 0, TovColor{0, 0, 255});
    if (bits == 8) {
      const TovColor red{0, 0, 255};
      TovSetPalette(image.get(), 49, 1, &red);
    }
    WinSendMsg(view, XMM_UPDATE, nullptr, nullptr);
    pm::test::RunUntilIdle();
    EXPECT_EQ(State().display, copy);  // the cube copy is refreshed in place
    CheckPixels(Expected(image.get(), bits == 24), 1, 1);
    EXPECT_EQ(At(3, 5), 0xFF0000u);
    WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
  }
}

TEST_F(TrueColourScreen, PaintsEveryRectangleOfALargeUpdateRegion) {
  ImagePtr image = MakeImage(24);
  Show(image.get());
  Size(kW * 3, kH * 3);
  // Paint over the view, then invalidate a checkerboard of more than twenty pieces.
  HPS hps = WinGetPS(view);
  RECTL all{0, 0, kW * 3, kH * 3};
  WinFillRect(hps, &all, CLR_BLACK);
  std::vector<RECTL> pieces;
  for (LONG y = 0; y < kH * 3; y += 6)
    for (LONG x = (y / 6) % 2 * 6; x < kW * 3; x += 12) pieces.push_back(RECTL{x, y, x + 5, y + 5});
  ASSERT_GT(pieces.size(), 20u);
  HRGN region = GpiCreateRegion(hps, LONG(pieces.size()), pieces.data());
  WinInvalidateRegion(view, region, FALSE);
  GpiDestroyRegion(hps, region);
  WinReleasePS(hps);
  pm::test::RunUntilIdle();
  const std::vector<uint32_t> want = Expected(image.get(), false);
  for (LONG y = 0; y < kH * 3; y += 6)
    for (LONG x = (y / 6) % 2 * 6; x < kW * 3; x += 12) EXPECT_EQ(At(x, y), want[size_t(y / 3 * kW + x / 3)]) << x << "," << y;
  WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
}

TEST_F(TrueColourScreen, WithoutAnImageFillsWithTheWindowColour) {
  WinInvalidateRect(view, nullptr, FALSE);
  pm::test::RunUntilIdle();
  EXPECT_EQ(State().hbm, 0u);
  EXPECT_EQ(At(0, 0), At(kW - 1, kH - 1));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(view, XMM_QUERYDISPLAYHPAL, nullptr, nullptr)), 0);
}

// Notices of the settings service reach the view, which hands them to the tool as settings.
std::vector<std::string> g_toolSettings;
PFNWP g_viewProc = nullptr;
MRESULT EXPENTRY RecordingTool(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_TOOLSETTINGS) g_toolSettings.push_back(static_cast<const char*>(mp1));
  return g_viewProc(h, msg, mp1, mp2);
}

TEST_F(TrueColourScreen, SettingNoticesReachTheToolAndKeysStayWithTheView) {
  const std::string base = ::testing::TempDir() + "view_test_" + std::to_string(getpid());
  setenv("PM_USER_PROFILE", (base + ".user").c_str(), 1);
  setenv("PM_SYSTEM_PROFILE", (base + ".system").c_str(), 1);
  HWND prof = CreateProfileWindow(hab, "ViewTest");
  ASSERT_NE(prof, 0u);
  HWND second = WinCreateWindow(doc, ORV_VIEW_CLASS, "", WS_VISIBLE, 0, 0, kW, kH, doc, HWND_BOTTOM, 4, nullptr, nullptr);
  ASSERT_NE(second, 0u);
  g_viewProc = WinSubclassWindow(second, RecordingTool);
  g_toolSettings.clear();
  WinSendMsg(prof, XMM_PROF_WRITESTRING, MPFROMP("DlgBrush"), MPFROMP("5"));
  pm::test::RunUntilIdle();
  EXPECT_EQ(g_toolSettings, std::vector<std::string>{"DlgBrush"});
  // Keys the view does not take go on to its owner, the document, once (the document keeps them
  // from coming back; this stand-in hands nothing back from its fourth key on).
  g_documentKeys = 3;
  WinSendMsg(second, WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT('a', 0));
  EXPECT_EQ(g_documentKeys, 4);
  WinDestroyWindow(second);
  WinDestroyWindow(prof);
  unlink((base + ".user").c_str());
  unlink((base + ".system").c_str());
}

TEST_F(PaletteScreen, MostUsedColoursOfAFullPaletteAreExact) {
  // 256 colours, more than the screen has free: 255 the most used, 254..56 twice each, the rest
  // once, so that the frequent ones sit at the end of the image's palette.
  ImagePtr image = MakeImage(8);
  std::vector<TovColor> pal(256);
  for (int i = 0; i < 256; ++i) pal[size_t(i)] = TovColor{uint8_t(i), uint8_t(i * 7), uint8_t(255 - i)};
  TovSetPalette(image.get(), 0, 256, pal.data());
  std::vector<int32_t> indexes;
  for (int i = 1; i < 256; ++i) indexes.insert(indexes.end(), i < 200 ? 2 : 1, 255 - i);
  indexes.resize(size_t(kW * kH), 255);
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) TovSetPixel(image.get(), x, y, indexes[size_t(y * kW + x)], TovColor{});
  Show(image.get());
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) {
      const int32_t index = indexes[size_t(y * kW + x)];
      if (index > 55) {
        ASSERT_EQ(At(x, y), Rgb(pal[size_t(index)])) << x << "," << y;
      }
    }
  WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
}

// A true-colour image far taller than its document: its bitmap is written by bands as they come
// into sight, so what is shown, before and after a change made in place, is the image.
TEST_F(TrueColourScreen, RowsComingIntoSightShowTheImageBeforeAndAfterAChange) {
  constexpr LONG w = 24, h = 1000, docH = 300;
  ImagePtr image = MakeImage(24, w, h);
  auto paint = [&](uint32_t seed) {
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        const uint32_t c = (uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u) + seed;
        TovSetPixel(image.get(), x, y, 0, TovColor{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
      }
  };
  paint(0);
  Show(image.get());
  Size(w, h);
  ASSERT_EQ(State().zoomNumY, 1);
  // The view's bottom at y in the document shows its rows -y .. docH - y - 1.
  auto check = [&](LONG y) {
    SCOPED_TRACE(::testing::Message() << "view at " << y);
    WinSetWindowPos(view, 0, 0, y, 0, 0, SWP_MOVE);
    pm::test::RunUntilIdle();
    const std::vector<uint32_t> want = Expected(image.get(), false);
    for (LONG row = std::max<LONG>(0, -y); row < std::min(h, docH - y); ++row)
      for (LONG x = 0; x < w; x += 5) ASSERT_EQ(At(x, row), want[size_t(row * w + x)]) << x << "," << row;
  };
  for (LONG y : {0L, -650L, -700L}) check(y);
  paint(0x123456);
  WinSendMsg(view, XMM_UPDATE, nullptr, nullptr);
  for (LONG y : {-700L, -350L, 0L}) check(y);
  WinSendMsg(view, XMM_SETIMAGE, nullptr, nullptr);
}

}  // namespace
