// The save-as dialog: the formats that can write the image, the variants of the chosen one, the
// file name's extension, the module's options, and what OK writes into the image.
#include "modal_script.h"

namespace progtest {
namespace {

// Plays scripts against the save-as dialog and checks the rows it lists, the file name it builds
// and the attributes it leaves in the image. A script is queued with Play before RunSaveAsDialog,
// which returns when the script has sent OK or Cancel. It copies what it sees into local variables
// that are checked afterwards, together with the name buffer and the image. Two tests exchange the
// module table for modules of their own, so the rows and variants are known exactly. Images are
// held by a smart pointer that releases them through TovDeleteImage.
struct ImageFree {
  void operator()(TovImage* i) const { TovDeleteImage(i); }
};
using Image = std::unique_ptr<TovImage, ImageFree>;

Image TrueColourImage(int32_t format, int32_t compression) {
  TovImage* image = nullptr;
  // A fatal assertion would need a function that returns nothing, so a failure here is recorded
  // and the function goes on.
  EXPECT_EQ(TovCreateImage(&image, 4, 3, 24, 3780, 3780, 4), 0);
  TovSetAttr(image, TOV_ATTR_FORMAT, format);
  // Format and compression decide which row and which variant the dialog selects when it opens.
  TovSetAttr(image, TOV_ATTR_COMPRESSION, compression);
  return Image(image);
}

// A writer of the test's own: offers none and run-length, names LZW as its default.
int AnySave(TovProgress*, TovImage*, FILE*) { return 0; }
uint32_t OddCompression(TovImage*, int selector) {
  // The offer is a set of bits, none and run-length; any other selector gets LZW, which is
  // deliberately not among them.
  return selector == COMPQUERY_OFFERED ? COMPRESSION_NONE | COMPRESSION_RLE : COMPRESSION_LZW;
}
// An offer of 0 means that the module cannot write the image, so it gets no row.
uint32_t WritesNothing(TovImage*, int) { return 0; }
std::vector<TovImage*> g_optionsFor;
int RecordOptions(TovImage* image, OrvWindow) {
  g_optionsFor.push_back(image);
  return 0;
}

class SaveAsDlgTest : public ProgramTest {
 protected:
  void TearDown() override {
    // A step left in the queue means that a dialog it waited for never appeared.
    EXPECT_EQ(Unplayed(), 0u);
    ProgramTest::TearDown();
  }
  bool Run(TovImage* image, const std::string& file, std::function<void(HWND)> fn) {
    Play({When(IDD_SAVEAS, std::move(fn))});
    // The buffer goes both ways: it holds the proposed path on entry and the chosen one after OK.
    std::snprintf(name, sizeof name, "%s", file.c_str());
    return RunSaveAsDialog(g_mainClient, image, name, sizeof name);
  }
  // Sent straight to the dialog, so it arrives even while the button is disabled; the dialog
  // itself has to refuse it.
  static void Ok(HWND dlg) { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr); }
  static bool OkEnabled(HWND dlg) { return WinIsWindowEnabled(WinWindowFromID(dlg, DID_OK)); }
  char name[CCHMAXPATH] = "";
};

TEST_F(SaveAsDlgTest, JpegImageShowsTheJpegRowWithItsOneVariantAndOkWritesTheChoice) {
  Image image = TrueColourImage(FORMAT_JPG, COMPRESSION_JPEG);
  std::string row, field, fieldAfterBmp;
  std::vector<std::string> variants, variantsBack;
  LONG variant = -1, variantBack = -1;
  // Starting values are the opposite of what is expected, so a script that did not run cannot
  // pass.
  bool ok = false, options = true;
  const bool done = Run(image.get(), (dir / "photo.jpg").string(), [&](HWND dlg) {
    const LONG sel = Selection(dlg, IDC_SAVEAS_FORMATS);
    // No selection is -1, which must not be used as an index.
    row = sel >= 0 ? ListItems(dlg, IDC_SAVEAS_FORMATS)[size_t(sel)] : "";
    variants = ListItems(dlg, IDC_SAVEAS_COMPRESSION);
    variant = Selection(dlg, IDC_SAVEAS_COMPRESSION);
    field = ItemText(dlg, DID_FILENAME_ED);
    ok = OkEnabled(dlg);
    options = WinIsWindowEnabled(WinWindowFromID(dlg, IDC_OPTIONS));
    // Another format and back: its extension, and the variant chosen at the start again.
    Select(dlg, IDC_SAVEAS_FORMATS, ItemWith(dlg, IDC_SAVEAS_FORMATS, "(BMP)"));
    fieldAfterBmp = ItemText(dlg, DID_FILENAME_ED);
    Select(dlg, IDC_SAVEAS_FORMATS, ItemWith(dlg, IDC_SAVEAS_FORMATS, "(JPG)"));
    variantsBack = ListItems(dlg, IDC_SAVEAS_COMPRESSION);
    variantBack = Selection(dlg, IDC_SAVEAS_COMPRESSION);
    // TIFF with LZW it is.
    Select(dlg, IDC_SAVEAS_FORMATS, ItemWith(dlg, IDC_SAVEAS_FORMATS, "(TIF)"));
    // The variant is found by its text from the language module, so the test does not depend on
    // its position.
    Select(dlg, IDC_SAVEAS_COMPRESSION, ItemWith(dlg, IDC_SAVEAS_COMPRESSION, String(IDS_COMPRESSION_LZW)));
    Ok(dlg);
  });
  EXPECT_NE(row.find("(JPG)"), std::string::npos) << row;
  EXPECT_EQ(variants, std::vector<std::string>{String(IDS_COMPRESSION_JPEG)});
  EXPECT_EQ(variant, 0);
  EXPECT_EQ(field, "photo.jpg") << "an extension that differs only in case is kept";
  EXPECT_TRUE(ok);
  EXPECT_FALSE(options) << "Options starts disabled";
  EXPECT_EQ(fieldAfterBmp, "photo.BMP");
  EXPECT_EQ(variantsBack, variants);
  EXPECT_EQ(variantBack, 0);
  ASSERT_TRUE(done);
  // The field showed the bare file name, yet the result has the folder in front again.
  EXPECT_EQ(std::string(name), (dir / "photo.TIF").string());
  int32_t format = 0, compression = 0;
  TovQueryAttr(image.get(), TOV_ATTR_FORMAT, &format);
  TovQueryAttr(image.get(), TOV_ATTR_COMPRESSION, &compression);
  EXPECT_EQ(format, FORMAT_TIF);
  EXPECT_EQ(compression, int32_t(COMPRESSION_LZW));
}

// The extension after the last "." of the file name, never of a folder; appended when there is none.
TEST_F(SaveAsDlgTest, ChoosingAFormatReplacesTheExtensionOfTheFileName) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"name", "name.BMP"},
      {"a.b.c", "a.b.BMP"},
      {"img.v2/photo", "img.v2/photo.BMP"},
      {"img.v2/photo.gif", "img.v2/photo.BMP"},
      {"old.bmp", "old.bmp"},
  };
  Image image = TrueColourImage(0, 0);  // no format yet: nothing is selected at the start
  std::vector<std::string> got;
  Run(image.get(), (dir / "x").string(), [&](HWND dlg) {
    // The row stays the same for all cases, so it is looked up once.
    const LONG bmp = ItemWith(dlg, IDC_SAVEAS_FORMATS, "(BMP)");
    EXPECT_FALSE(OkEnabled(dlg)) << "no format chosen";
    for (const Case& c : cases) {
      WinSetDlgItemText(dlg, DID_FILENAME_ED, c.typed);
      Select(dlg, IDC_SAVEAS_FORMATS, bmp);
      got.push_back(ItemText(dlg, DID_FILENAME_ED));
      // Taken back so that choosing the same row in the next round is a change again.
      Select(dlg, IDC_SAVEAS_FORMATS, bmp, false);
    }
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
  });
  // The loop below uses one index for both lists, so their lengths must agree first.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << cases[i].typed;
}

// A default that is not offered selects no variant, and OK waits for one; Options runs the
// module's own dialog on the image.
TEST_F(SaveAsDlgTest, DefaultNotOfferedLeavesOkDoingNothingUntilAVariantIsChosen) {
  ModuleTableSwap swap;
  ModuleDescriptor& odd = swap.Add(MODULE_KIND_FORMAT, 42, "Odd", "ODD");
  odd.save = AnySave;
  odd.queryCompression = OddCompression;
  odd.options = RecordOptions;
  ModuleDescriptor& other = swap.Add(MODULE_KIND_FORMAT, 43, "Other", "OTH");
  other.save = AnySave;
  other.queryCompression = OddCompression;
  // It offers variants but has no save function, so it must not appear among the rows.
  swap.Add(MODULE_KIND_FORMAT, 44, "Reader only", "RO").queryCompression = OddCompression;
  // 42 is the number of the first module, so its row is selected at the start, while LZW is not in
  // its offer.
  Image image = TrueColourImage(42, COMPRESSION_LZW);
  g_optionsFor.clear();
  std::vector<std::string> rows, variants;
  LONG variant = 0;
  bool stayed = false, optionsAfterReselect = false;
  // Two steps for the same dialog: the second can run just because the OK of the first did not
  // close it.
  Play({When(IDD_SAVEAS,
             [&](HWND dlg) {
               rows = ListItems(dlg, IDC_SAVEAS_FORMATS);
               variants = ListItems(dlg, IDC_SAVEAS_COMPRESSION);
               variant = Selection(dlg, IDC_SAVEAS_COMPRESSION);
               Ok(dlg);  // no variant: the dialog stays
             }),
        When(IDD_SAVEAS,
             [&](HWND dlg) {
               stayed = true;
               // Away to the other format and back, after which Options must be enabled for the
               // module that has its own dialog.
               Select(dlg, IDC_SAVEAS_FORMATS, 1);
               Select(dlg, IDC_SAVEAS_FORMATS, 0);
               optionsAfterReselect = WinIsWindowEnabled(WinWindowFromID(dlg, IDC_OPTIONS));
               WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OPTIONS), nullptr);
               // Row 1 is run-length, the second of the two variants offered.
               Select(dlg, IDC_SAVEAS_COMPRESSION, 1);
               Ok(dlg);
             })});
  std::snprintf(name, sizeof name, "%s", (dir / "odd.ODD").string().c_str());
  ASSERT_TRUE(RunSaveAsDialog(g_mainClient, image.get(), name, sizeof name));
  EXPECT_EQ(rows, (std::vector<std::string>{"Odd (ODD)", "Other (OTH)"}));
  EXPECT_EQ(variants, (std::vector<std::string>{String(IDS_COMPRESSION_NONE), String(IDS_COMPRESSION_RLE)}));
  EXPECT_EQ(variant, -1);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(optionsAfterReselect);
  // One call with the very image given to the dialog, not a copy of it.
  EXPECT_EQ(g_optionsFor, std::vector<TovImage*>{image.get()});
  int32_t compression = 0;
  TovQueryAttr(image.get(), TOV_ATTR_COMPRESSION, &compression);
  EXPECT_EQ(compression, int32_t(COMPRESSION_RLE));
}

TEST_F(SaveAsDlgTest, NoModuleCanWriteTheImage) {
  ModuleTableSwap swap;
  ModuleDescriptor& none = swap.Add(MODULE_KIND_FORMAT, 42, "None", "NON");
  none.save = AnySave;
  none.queryCompression = WritesNothing;
  Image image = TrueColourImage(42, COMPRESSION_NONE);
  // 9 and true cannot be the outcome here, so they reveal a script that never ran.
  size_t rows = 9;
  bool ok = true;
  const bool done = Run(image.get(), (dir / "x.NON").string(), [&](HWND dlg) {
    rows = ListItems(dlg, IDC_SAVEAS_FORMATS).size();
    ok = OkEnabled(dlg);
    // Were this OK accepted, the run would return true and the check of done below would fail.
    Ok(dlg);  // does nothing
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(rows, 0u);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace progtest
