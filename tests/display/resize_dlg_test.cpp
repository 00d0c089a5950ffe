// The resize dialog: the linked fields of each axis (percent, centimetres, inches, pixels) at the
// image's resolutions, the kept proportions, the limits of the fields, images without a
// resolution, OK only for a new size of at least 8 x 8, and "DlgResize" on OK only.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

using ResizeDlgTest = OpDialogTest;

// One snapshot of the dialog, taken while it is still open. The height in inches is not part of
// it, so no case checks that field.
struct Fields {
  LONG wPx, hPx, wPct, hPct, wCm, hCm, wIn;  // lengths in hundredths
  bool ok;
};
// Comparing text instead of members lets a failed check print every field of both sides at once.
std::string Str(const Fields& f) {
  char b[128];
  std::snprintf(b, sizeof b, "%dx%d px, %d%% x %d%%, %d x %d cm/100, %d in/100, OK %s", int(f.wPx), int(f.hPx),
                int(f.wPct), int(f.hPct), int(f.wCm), int(f.hCm), int(f.wIn), f.ok ? "on" : "off");
  return b;
}
Fields Read(HWND d) {
  return {Value(d, IDC_RSZ_W_PX),
          Value(d, IDC_RSZ_H_PX),
          Value(d, IDC_RSZ_W_PERCENT),
          Value(d, IDC_RSZ_H_PERCENT),
          Value(d, IDC_RSZ_W_CM) * 100 + Value(d, IDC_RSZ_W_CM100),
          Value(d, IDC_RSZ_H_CM) * 100 + Value(d, IDC_RSZ_H_CM100),
          Value(d, IDC_RSZ_W_IN) * 100 + Value(d, IDC_RSZ_W_IN100),
          Live(d, DID_OK)};
}

// At 3780 pixels per metre, 400 pixels are 10.58 cm and 4.16 in. Typing whole units leaves the
// hundredths standing: 5 over 10.58 gives 5.58 cm, which is 210.9 pixels, cut to 210. In the same
// way 2 over 4.16 gives 2.16 in, then 548 and 207 pixels.
TEST_F(ResizeDlgTest, LinkedFieldsAndKeptProportions) {
  struct Case {
    const char* what;
    LONG width, height, res;
    const char* stored;
    std::function<void(HWND)> steps;
    // The result depends on the field typed into. A height of 100 pixels reached by 50 % shows
    // 264, half of the 529 shown before, not the 265 that 100 pixels alone would give. At the
    // limits, 500 % of 9000 pixels stops at 9999, while the height still gets its full 150.
    Fields shown;
    const char* written;  // after Enter; nullptr: Esc, the key untouched
  } cases[] = {
      {"opens at 100 %: the image's own size refuses OK", 400, 200, 3780, "0,0,1,0", [](HWND) {},
       {400, 200, 100, 100, 1058, 529, 416, false}, nullptr},
      {"100 pixels of width, proportions kept", 400, 200, 3780, "0,0,1,0",
       [](HWND d) { TypeInto(d, IDC_RSZ_W_PX, "100"); }, {100, 50, 25, 25, 265, 132, 104, true}, "100,50,1,0"},
      {"7 x 3 is too small", 400, 200, 3780, "0,0,1,0", [](HWND d) { TypeInto(d, IDC_RSZ_W_PX, "7"); },
       {7, 3, 1, 1, 19, 8, 7, false}, nullptr},
      {"a height percent alone", 400, 200, 3780, "0,0,0,0", [](HWND d) { TypeInto(d, IDC_RSZ_H_PERCENT, "50"); },
       {400, 100, 100, 50, 1058, 264, 416, true}, "400,100,0,0"},
      {"whole centimetres typed, proportions kept", 400, 200, 3780, "0,0,1,0",
       [](HWND d) { TypeInto(d, IDC_RSZ_W_CM, "5"); }, {210, 105, 52, 52, 558, 279, 219, true}, "210,105,1,0"},
      {"whole inches typed: 2.16 in", 400, 200, 3780, "0,0,0,0", [](HWND d) { TypeInto(d, IDC_RSZ_W_IN, "2"); },
       {207, 200, 51, 100, 548, 529, 216, true}, "207,200,0,0"},
      {"no resolution: lengths 0, pixels still linked", 400, 200, 0, "0,0,1,0",
       [](HWND d) { TypeInto(d, IDC_RSZ_W_PX, "200"); }, {200, 100, 50, 50, 0, 0, 0, true}, "200,100,1,0"},
      {"beyond the fields: held at their limits", 9000, 30, 3780, "0,0,1,0",
       [](HWND d) { TypeInto(d, IDC_RSZ_W_PERCENT, "500"); }, {9999, 150, 500, 500, 9999, 395, 9999, true},
       "9999,150,1,0"},
  };
  for (const Case& c : cases) {
    ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, c.width, c.height);
    // Both axes get the same resolution, and 0 stands for an image without one.
    image->xResolution = image->yResolution = c.res;
    OpenDocument(std::move(image));
    Set("DlgResize", c.stored);
    Fields shown{};
    // The steps are handed over before Run, which returns only the dialog's result; the fields
    // have to be read before Close ends the dialog.
    When(IDD_RESIZE, [&](HWND d) {
      c.steps(d);
      shown = Read(d);
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(ResizeDlgProc, IDD_RESIZE), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(Str(shown), Str(c.shown)) << c.what;
    // After Esc the key must still hold the text set above, even where the steps changed fields.
    EXPECT_EQ(Key("DlgResize"), c.written ? c.written : c.stored) << c.what;
    WinDestroyWindow(g_lastFrame);
  }
}

// Smoothing is offered for grey and true-colour images only; the preview shows the page at the
// image's size and the new size inside it, both in hundredths of a centimetre.
TEST_F(ResizeDlgTest, SmoothingByKindAndThePreview) {
  // Depth alone does not decide: 8 bits appear once as grey, with smoothing, and once as palette,
  // without.
  struct Case {
    int bits, model;
    bool live, checked;
  } cases[] = {{24, TOV_MODEL_TRUECOLOR, true, true}, {8, TOV_MODEL_GRAY, true, true},
               {8, TOV_MODEL_PALETTE, false, false}, {1, TOV_MODEL_BW, false, false}};
  for (const Case& c : cases) {
    OpenDocument(MakeImage(c.bits, c.model, 400, 200));
    // The stored 1 x 1 must not survive, while the stored smoothing flag, the last number, shows
    // as checked only where smoothing is offered.
    Set("DlgResize", "1,1,1,1");
    bool live = false, checked = false;
    When(IDD_RESIZE, [&](HWND d) {
      live = Live(d, IDC_RSZ_SMOOTH);
      checked = On(d, IDC_RSZ_SMOOTH);
      TypeInto(d, IDC_RSZ_W_PX, "200");
      Close(true);
    });
    EXPECT_EQ(Run(ResizeDlgProc, IDD_RESIZE), ULONG(DID_OK));
    EXPECT_EQ(live, c.live) << c.bits;
    EXPECT_EQ(checked, c.checked) << c.bits;
    // Only the width was typed; the height of 100 follows from the kept proportions. Where
    // smoothing is not offered, the stored 1 is written back as 0.
    EXPECT_EQ(Key("DlgResize"), std::string("200,100,1,") + (c.checked ? "1" : "0"));
    EXPECT_EQ(Preview(IDC_RSZ_PREVIEW, PREV_PAGEWIDTH), 1058);
    EXPECT_EQ(Preview(IDC_RSZ_PREVIEW, PREV_PAGEHEIGHT), 529);
    EXPECT_EQ(Preview(IDC_RSZ_PREVIEW, PREV_IMAGEWIDTH), 529);
    // 100 pixels are 2.646 cm, rounded to 265.
    EXPECT_EQ(Preview(IDC_RSZ_PREVIEW, PREV_IMAGEHEIGHT), 265);
    WinDestroyWindow(g_lastFrame);
  }
}

}  // namespace
