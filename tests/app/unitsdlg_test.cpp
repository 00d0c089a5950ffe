// The units and printer dialog from the shipped template: the stored units (clamped as unsigned
// numbers), the printer list and its information in each unit, job properties, and what OK and
// Cancel leave in the settings and the settings service.
#include "dialog_fixture.h"
#include "ks/nls.h"

using namespace dlgapp;

namespace {

using UnitsTest = AppDialogTest;

// Joins the parts with the separator NLS reports, so the expected texts hold under any country
// setting.
std::string Hundredths(const char* whole, const char* fraction) {
  return std::string(whole) + NlsDecimalSeparator() + fraction;
}

// The texts as the dialog shows them. The two PostScript flags are kept apart so that a dialog
// showing both labels, or neither, is told from a correct one.
struct Info {
  std::string height, width, yRes, xRes, colours;
  bool postscript, notPostscript;
};
Info ReadInfo(HWND dlg) {
  return {Text(dlg, IDC_UNITS_PAGEHEIGHT),
          Text(dlg, IDC_UNITS_PAGEWIDTH),
          Text(dlg, IDC_UNITS_YRES),
          Text(dlg, IDC_UNITS_XRES),
          Text(dlg, IDC_UNITS_RESOLUTION),
          bool(WinIsWindowVisible(WinWindowFromID(dlg, IDC_UNITS_POSTSCRIPT))),
          bool(WinIsWindowVisible(WinWindowFromID(dlg, IDC_UNITS_NOTPOSTSCRIPT)))};
}
// Puts the whole reading into one string, so that a single comparison covers each field and a
// failure prints them together.
std::string Str(const Info& i) {
  return i.height + " x " + i.width + ", " + i.yRes + " x " + i.xRes + ", " + i.colours + " colours, " +
         (i.postscript ? "PS" : "") + (i.notPostscript ? "not PS" : "");
}

}  // namespace

// Each number is limited to the last entry of its list, 2 for sizes and 1 for resolutions. "-1"
// read as unsigned is huge and so ends at the last entry, not at 0, while text without a number
// gives 0. OK writes the corrected pair back.
TEST_F(UnitsTest, StoredUnitsAreSelectedAndWrittenBackOnOk) {
  struct Case {
    const char* stored;
    LONG size, res;
    const char* written;
  } cases[] = {
      {"2,1", 2, 1, "Units=2,1"}, {"7,9", 2, 1, "Units=2,1"}, {"-1,-1", 2, 1, "Units=2,1"},
      {"1,0", 1, 0, "Units=1,0"}, {"", 0, 0, "Units=0,0"},    {"junk", 0, 0, "Units=0,0"},
  };
  for (const Case& c : cases) {
    // A fresh service for each case keeps the writes and calls of the previous one out of the
    // checks.
    g_fake = FakeSettings{};
    // OK is disabled without a printer, so Enter needs one here.
    g_fake.printers = {{"Laser", "7014,4958,23622,23622,1,2"}};
    g_fake.current = 0;
    g_fake.values["Units"] = c.stored;
    // -1 is no expected selection, so a callback that never ran fails the comparison.
    LONG size = -1, res = -1;
    // The callback is set up first because WinDlgBox returns only once the dialog has been ended,
    // here by the key pressed inside the callback.
    WhenShown([&](HWND dlg) {
      size = Selection(dlg, IDC_UNITS_SIZEUNIT);
      res = Selection(dlg, IDC_UNITS_RESUNIT);
      pm::test::PressKey(VK_ENTER);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, UnitsDlgProc, g_languageModule, IDD_UNITS, nullptr), ULONG(DID_OK));
    EXPECT_EQ(size, c.size) << c.stored;
    EXPECT_EQ(res, c.res) << c.stored;
    EXPECT_EQ(g_fake.writes, std::vector<std::string>{c.written}) << c.stored;
    EXPECT_EQ(g_fake.calls.back(), "select 0") << c.stored;
  }
}

// The capabilities are height and width in pixels, vertical and horizontal dots per metre, the
// PostScript flag and the colours. Results are rounded, not cut: 4958 / 23622 m is 20.989 cm and
// shows as 20.99, and 3780 per metre is 37.8 per centimetre and shows as 38.
TEST_F(UnitsTest, PrinterInformationInEachUnit) {
  struct Case {
    const char* what;
    const char* caps;
    const char* units;
    Info info;
  } cases[] = {
      {"A4 at 600 dpi in centimetres",
       "7014,4958,23622,23622,1,2",
       "0,0",
       {Hundredths("29", "69"), Hundredths("20", "99"), "600", "600", "2", true, false}},
      {"in inches and dots per centimetre",
       "7014,4958,23622,23622,1,2",
       "1,1",
       {Hundredths("11", "69"), Hundredths("8", "26"), "236", "236", "2", true, false}},
      {"in pixels", "7014,4958,23622,11811,0,16", "2,0", {"7014", "4958", "600", "300", "16", false, true}},
      // 30000 x 100000 does not fit 32 bits.
      {"a long page",
       "30000,4958,23622,23622,0,2",
       "0,0",
       {Hundredths("127", "00"), Hundredths("20", "99"), "600", "600", "2", false, true}},
      {"a failed query: values 0, resolutions 1",
       "",
       "0,0",
       {Hundredths("0", "00"), Hundredths("0", "00"), "0", "0", "0", false, true}},
      {"colours as an unsigned number",
       "10,10,3780,3780,0,-1",
       "2,1",
       {"10", "10", "38", "38", "4294967295", false, true}},
  };
  for (const Case& c : cases) {
    g_fake = FakeSettings{};
    g_fake.printers = {{"Laser", c.caps}};
    g_fake.current = 0;
    g_fake.values["Units"] = c.units;
    Info info;
    WhenShown([&](HWND dlg) {
      info = ReadInfo(dlg);
      // Escape leaves through Cancel, which must write nothing even though units were loaded.
      pm::test::PressKey(VK_ESC);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, UnitsDlgProc, g_languageModule, IDD_UNITS, nullptr), ULONG(DID_CANCEL));
    EXPECT_EQ(Str(info), Str(c.info)) << c.what;
    EXPECT_TRUE(g_fake.writes.empty()) << c.what;
  }
}

TEST_F(UnitsTest, ChoosingAPrinterByKeyboardAndItsJobProperties) {
  g_fake.printers = {{"Laser", "7014,4958,23622,23622,1,2"}, {"Inkjet", "3508,2480,11811,11811,0,16777216"}};
  g_fake.current = 1;
  g_fake.values["Units"] = "2,0";
  WhenShown([&](HWND dlg) {
    EXPECT_EQ(Selection(dlg, IDC_UNITS_PRINTERS), 1);
    EXPECT_EQ(Text(dlg, IDC_UNITS_PAGEHEIGHT), "3508");
    EXPECT_TRUE(Enabled(dlg, DID_OK));
    EXPECT_TRUE(Enabled(dlg, IDC_OPTIONS));
    // The page height changes at once with the selection, from the Inkjet's 3508 to the Laser's
    // 7014, before OK is pressed.
    ChooseByKeys(dlg, IDC_UNITS_PRINTERS, 0);
    EXPECT_EQ(Text(dlg, IDC_UNITS_PAGEHEIGHT), "7014");
    ChooseByKeys(dlg, IDC_UNITS_SIZEUNIT, 0);
    EXPECT_EQ(Text(dlg, IDC_UNITS_PAGEHEIGHT), Hundredths("29", "69"));
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OPTIONS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    EXPECT_TRUE(WinIsWindow(hab, dlg)) << "job properties keep the dialog";
    pm::test::PressKey(VK_ENTER);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, UnitsDlgProc, g_languageModule, IDD_UNITS, nullptr), ULONG(DID_OK));
  // Index 0 shows that job properties use the printer chosen in the list, not the one that was
  // current when the dialog opened.
  EXPECT_NE(std::find(g_fake.calls.begin(), g_fake.calls.end(), "jobprops 0"), g_fake.calls.end());
  EXPECT_EQ(g_fake.calls.back(), "select 0");
  EXPECT_EQ(g_fake.current, 0u);
  // The stored "2,0" becomes "0,0": only the size unit was changed.
  EXPECT_EQ(g_fake.writes, std::vector<std::string>{"Units=0,0"});
}

TEST_F(UnitsTest, WithoutPrintersOnlyCancelEndsIt) {
  g_fake.values["Units"] = "1,1";
  WhenShown([&](HWND dlg) {
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_UNITS_PRINTERS, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0);
    EXPECT_FALSE(Enabled(dlg, DID_OK));
    EXPECT_FALSE(Enabled(dlg, IDC_OPTIONS));
    // Changes a unit so that a write on Cancel would have something to store.
    ChooseByKeys(dlg, IDC_UNITS_SIZEUNIT, 2);
    pm::test::PressKey(VK_ENTER);
    // Sends the command past the disabled button, so the dialog procedure itself has to refuse it.
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    // Lets anything still queued run first, so a dialog that was about to end would be gone by the
    // check.
    pm::test::RunUntilIdle();
    EXPECT_TRUE(WinIsWindow(hab, dlg));
    pm::test::PressKey(VK_ESC);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, UnitsDlgProc, g_languageModule, IDD_UNITS, nullptr), ULONG(DID_CANCEL));
  EXPECT_TRUE(g_fake.writes.empty());
  for (const std::string& call : g_fake.calls) EXPECT_EQ(call.rfind("select", 0), std::string::npos) << call;
}
