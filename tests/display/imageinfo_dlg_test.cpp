// The image information dialog: the title, format and compression names from the main program,
// the kind with its colour count, bits and data size, the size and resolution in the units of its
// lists (clamped from "Units"), images without a resolution, and "Units" written on OK only.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

// Holds the window procedure that NamingMain replaces, so that all messages it does not answer
// still reach the fixture's main window.
PFNWP g_mainBase = nullptr;
MRESULT EXPENTRY NamingMain(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The low word of mp1 is 0 when a format name is wanted, and the high word is the format id. The
  // name goes into the caller's buffer behind mp2, taken here as 128 bytes. Any other query leaves
  // the buffer alone, and the dialog must then show an empty compression.
  if (msg == XMM_QUERYFORMATNAME) {
    // Format 7 has a name; no compression has one.
    if (SHORT1FROMMP(mp1) == 0 && SHORT2FROMMP(mp1) == 7) std::snprintf(static_cast<char*>(PVOIDFROMMP(mp2)), 128, "Bitmap");
    return nullptr;
  }
  return g_mainBase(h, msg, mp1, mp2);
}

class ImageInfoDlgTest : public OpDialogTest {
 protected:
  void SetUp() override {
    OpDialogTest::SetUp();
    // The main client exists only after the base class's SetUp, so the subclassing has to follow
    // it.
    g_mainBase = WinSubclassWindow(mainClient, NamingMain);
  }
};

// At 3780 pixels per metre, 400 pixels are 10.58 cm or 4.17 inches and 200 pixels are 5.29 cm or
// 2.08 inches. The resolution reads 96 per inch, or 37.8 rounded to 38 per centimetre.
TEST_F(ImageInfoDlgTest, KindSizesAndUnits) {
  struct Case {
    const char* what;
    int bits, model;
    LONG res;
    // The first number picks the size unit (0 centimetres, 1 inches, 2 pixels), the second the
    // resolution unit (0 per inch, 1 per centimetre). So "7,9" is held at "2,1".
    const char* units;
    std::function<void(HWND)> steps;
    ULONG kind, label;
    const char* colors;
    std::string width, height, xres;
    const char* written;  // nullptr: cancelled, "Units" untouched
  } cases[] = {
      {"1 bit, inches and dots per inch", 1, TOV_MODEL_BW, 3780, "1,0", [](HWND) {}, IDC_INFO_BW, IDC_INFO_COLORSLABEL,
       "2", Dec("4", "17"), Dec("2", "08"), "96", "1,0"},
      {"grey, centimetres chosen", 8, TOV_MODEL_GRAY, 3780, "1,1", [](HWND d) { Choose(d, IDC_INFO_SIZEUNIT, 0); },
       IDC_INFO_GRAY, IDC_INFO_GRAYSLABEL, "256", Dec("10", "58"), Dec("5", "29"), "38", "0,1"},
      {"units beyond the lists are held at their ends", 4, TOV_MODEL_PALETTE, 3780, "7,9", [](HWND) {},
       IDC_INFO_PALETTE, IDC_INFO_COLORSLABEL, "16", "400", "200", "38", "2,1"},
      {"true colour has no colour count", 24, TOV_MODEL_TRUECOLOR, 3780, "0,0", [](HWND) {}, IDC_INFO_TRUECOLOR,
       IDC_INFO_COLORSLABEL, "", Dec("10", "58"), Dec("5", "29"), "96", nullptr},
      {"no resolution: lengths 0", 24, TOV_MODEL_TRUECOLOR, 0, "1,0", [](HWND) {}, IDC_INFO_TRUECOLOR,
       IDC_INFO_COLORSLABEL, "", Dec("0", "00"), Dec("0", "00"), "0", "1,0"},
  };
  for (const Case& c : cases) {
    ImagePtr image = MakeImage(c.bits, c.model, 400, 200);
    image->xResolution = image->yResolution = c.res;
    image->formatId = 7;
    // Read before the image is moved into the document, since the pointer is empty afterwards.
    const int32_t bytes = image->pixelBytes;
    OpenDocument(std::move(image));
    Set("Units", c.units);
    // The texts are copied while the dialog is open, because its controls are gone once Run
    // returns.
    std::string title, format, compression, colors, bits, size, width, height, xres;
    std::vector<ULONG> kinds;
    ULONG label = 0;
    When(IDD_IMAGEINFO, [&](HWND d) {
      c.steps(d);
      title = Text(d, IDC_INFO_TITLE);
      format = Text(d, IDC_INFO_FORMAT);
      compression = Text(d, IDC_INFO_COMPRESSION);
      // The loop relies on the kind ids being consecutive. It collects all that are visible, so a
      // second visible kind fails the comparison as well.
      for (ULONG id = IDC_INFO_BW; id <= IDC_INFO_TRUECOLOR; ++id)
        if (Visible(d, id)) kinds.push_back(id);
      label = Visible(d, IDC_INFO_GRAYSLABEL) ? IDC_INFO_GRAYSLABEL : Visible(d, IDC_INFO_COLORSLABEL) ? IDC_INFO_COLORSLABEL : 0;
      colors = Text(d, IDC_INFO_COLORS);
      bits = Text(d, IDC_INFO_BITS);
      size = Text(d, IDC_INFO_DATASIZE);
      width = Text(d, IDC_INFO_WIDTH);
      height = Text(d, IDC_INFO_HEIGHT);
      xres = Text(d, IDC_INFO_XRES);
      Close(c.written != nullptr);
    });
    EXPECT_EQ(Run(ImageInfoDlgProc, IDD_IMAGEINFO), ULONG(c.written ? DID_OK : DID_CANCEL)) << c.what;
    EXPECT_EQ(title, Title(g_lastFrame)) << c.what;
    EXPECT_EQ(format, "Bitmap") << c.what;
    EXPECT_EQ(compression, "") << c.what;
    EXPECT_EQ(kinds, std::vector<ULONG>{c.kind}) << c.what;
    EXPECT_EQ(label, c.label) << c.what;
    EXPECT_EQ(colors, c.colors) << c.what;
    EXPECT_EQ(bits, std::to_string(c.bits)) << c.what;
    char expectedSize[32];
    // The size is shown in thousands of bytes with three decimals: 80050 bytes become 80, the
    // national separator and 050. The padding to three digits keeps the leading zero.
    std::snprintf(expectedSize, sizeof expectedSize, "%d%c%03d", bytes / 1000, NlsDecimalSeparator(), bytes % 1000);
    EXPECT_EQ(size, expectedSize) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
    EXPECT_EQ(xres, c.xres) << c.what;
    EXPECT_EQ(Key("Units"), c.written ? c.written : c.units) << c.what;
    WinDestroyWindow(g_lastFrame);
  }
}

}  // namespace
