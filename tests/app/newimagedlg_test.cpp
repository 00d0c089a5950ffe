// The new-image dialog from the shipped template: the five fields of a dimension kept in step at
// the resolutions in use, OK only from 8 x 8 pixels, "DlgNew" written on OK and nothing on Cancel,
// and the resolution dialog run from it.
#include "dialog_fixture.h"

using namespace dlgapp;

namespace {

// The members stand in the order of the fields, and the case tables fill them by position.
// Centimetres and inches are each split into a whole field and a hundredths field, so 3.93 in is
// {3, 93}.
struct Shown {
  LONG cm, cm100, in, in100, px;
};

Shown WidthFields(HWND dlg) {
  return {Value(dlg, IDC_NEW_WIDTH_CM), Value(dlg, IDC_NEW_WIDTH_CM100), Value(dlg, IDC_NEW_WIDTH_IN),
          Value(dlg, IDC_NEW_WIDTH_IN100), Value(dlg, IDC_NEW_WIDTH_PX)};
}
Shown HeightFields(HWND dlg) {
  return {Value(dlg, IDC_NEW_HEIGHT_CM), Value(dlg, IDC_NEW_HEIGHT_CM100), Value(dlg, IDC_NEW_HEIGHT_IN),
          Value(dlg, IDC_NEW_HEIGHT_IN100), Value(dlg, IDC_NEW_HEIGHT_PX)};
}
// Turning both sides into text lets one comparison cover all five fields, and a failure prints
// readable lengths. The hundredths are padded to two digits, so {2, 5} reads 2.05 and cannot be
// mistaken for 2.50.
std::string Str(const Shown& s) {
  char b[64];
  std::snprintf(b, sizeof b, "%d.%02d cm %d.%02d in %d px", int(s.cm), int(s.cm100), int(s.in), int(s.in100),
                int(s.px));
  return b;
}

using NewImageTest = AppDialogTest;

}  // namespace

TEST_F(NewImageTest, FieldsOfADimensionFollowTheOneTyped) {
  struct Case {
    const char* what;
    const char* resolution;  // "DlgResolution"
    ULONG field;
    const char* typed;
    // At 3780 pixels per metre, 378 px is 10.00 cm and 3.937 in, shown as 3.93 because inches are
    // cut off. Centimetres are rounded: 100 px is 2.6455 cm, shown as 2.65. Pixels worked out from
    // a length are cut too: 0.54 cm is 20.4 px, shown as 20.
    Shown width, height;  // height: 100 px at the start unless the case types it
  } cases[] = {
      {"pixels at 96 dpi", "3780,3780,0", IDC_NEW_WIDTH_PX, "378", {10, 0, 3, 93, 378}, {2, 65, 1, 4, 100}},
      {"one inch", "3780,3780,0", IDC_NEW_WIDTH_IN, "1", {2, 54, 1, 0, 96}, {2, 65, 1, 4, 100}},
      {"whole centimetres", "3780,3780,0", IDC_NEW_WIDTH_CM, "10", {10, 0, 3, 93, 378}, {2, 65, 1, 4, 100}},
      {"hundredths of a centimetre", "3780,3780,0", IDC_NEW_WIDTH_CM100, "54", {0, 54, 0, 21, 20}, {2, 65, 1, 4, 100}},
      {"hundredths of an inch", "3780,3780,0", IDC_NEW_WIDTH_IN100, "50", {1, 27, 0, 50, 48}, {2, 65, 1, 4, 100}},
      {"the screen's when not set", "0,0,0", IDC_NEW_WIDTH_PX, "378", {10, 0, 3, 93, 378}, {2, 65, 1, 4, 100}},
      {"the screen's for a negative one",
       "-5,3780,1",
       IDC_NEW_WIDTH_PX,
       "378",
       {10, 0, 3, 93, 378},
       {2, 65, 1, 4, 100}},
      {"the height at its own resolution",
       "3780,1890,0",
       IDC_NEW_HEIGHT_PX,
       "378",
       {0, 0, 0, 0, 0},
       {20, 0, 7, 87, 378}},
      // 999900 x 9900 does not fit 32 bits: the pixels are held at the field's 9999.
      {"no overflow at the largest resolution",
       "999900,999900,0",
       IDC_NEW_WIDTH_CM,
       "99",
       {99, 0, 38, 97, 9999},
       {0, 1, 0, 0, 100}},
      {"lengths beyond the fields held at 99.99",
       "3780,3780,0",
       IDC_NEW_WIDTH_PX,
       "9999",
       {99, 99, 99, 99, 9999},
       {2, 65, 1, 4, 100}},
  };
  for (const Case& c : cases) {
    // All cases share one test, so the settings start afresh here. Otherwise writes and values
    // from one case would show up in the next.
    g_fake = FakeSettings{};
    g_fake.values["DlgNew"] = "0,100,0";
    g_fake.values["DlgResolution"] = c.resolution;
    Shown width{}, height{};
    // The script is set up before the dialog runs, because RunNewImageDialog returns only once the
    // dialog has ended. The fields are copied out before Esc, while their windows still exist.
    WhenShown([&](HWND dlg) {
      TypeInto(dlg, c.field, c.typed);
      width = WidthFields(dlg);
      height = HeightFields(dlg);
      pm::test::PressKey(VK_ESC);
    });
    EXPECT_EQ(RunNewImageDialog(owner, nullptr), ULONG(DID_CANCEL)) << c.what;
    EXPECT_EQ(Str(width), Str(c.width)) << c.what;
    EXPECT_EQ(Str(height), Str(c.height)) << c.what;
    EXPECT_TRUE(g_fake.writes.empty()) << c.what << ": Cancel writes nothing";
  }
}

// A resolution of 0 would be a divisor of zero in the conversion. Both lengths come back as 0 and
// the pixel count is kept. The function needs no window, so this test does without the fixture.
TEST(NewImageLengths, NoResolutionGivesNoLength) {
  const NewImageLength l = LengthFromPixels(378, 0);
  EXPECT_EQ(l.cm, 0);
  EXPECT_EQ(l.in, 0);
  EXPECT_EQ(l.px, 378);
}

TEST_F(NewImageTest, OkNeedsEightByEightAndWritesTheChoice) {
  g_fake.values["DlgNew"] = "100,100,2";
  g_fake.values["DlgResolution"] = "3780,3780,0";
  struct Step {
    const char* width;
    bool ok;
  } steps[] = {{"7", false}, {"8", true}, {"0", false}, {"320", true}};
  WhenShown([&](HWND dlg) {
    EXPECT_EQ(Selection(dlg, IDC_NEW_TYPE), 2);
    EXPECT_TRUE(Enabled(dlg, DID_OK));
    for (const Step& s : steps) {
      TypeInto(dlg, IDC_NEW_WIDTH_PX, s.width);
      EXPECT_EQ(Enabled(dlg, DID_OK), s.ok) << s.width;
    }
    TypeInto(dlg, IDC_NEW_WIDTH_PX, "7");
    pm::test::PressKey(VK_ENTER);  // refused: the dialog stays
    // Lets the Enter key be handled before the checks. Without this they would pass simply because
    // nothing had happened yet.
    pm::test::RunUntilIdle();
    EXPECT_TRUE(WinIsWindow(hab, dlg));
    EXPECT_TRUE(g_fake.writes.empty());
    // A valid width has to be back before the last Enter, or the dialog would refuse that one too
    // and the call below would not return.
    TypeInto(dlg, IDC_NEW_WIDTH_PX, "320");
    ChooseByKeys(dlg, IDC_NEW_TYPE, 5);
    pm::test::PressKey(VK_ENTER);
  });
  NewImageChoice choice;
  EXPECT_EQ(RunNewImageDialog(owner, &choice), ULONG(DID_OK));
  // The whole list is compared, so a second write would fail the test. The resolution was not
  // changed here and is therefore not written.
  EXPECT_EQ(g_fake.writes, std::vector<std::string>{"DlgNew=320,100,5"});
  EXPECT_EQ(choice.width, 320);
  EXPECT_EQ(choice.height, 100);
  EXPECT_EQ(choice.type, 5);
  EXPECT_EQ(choice.xRes, 3780);
  EXPECT_EQ(choice.yRes, 3780);
}

TEST_F(NewImageTest, StoredValuesOutsideTheFieldsAreHeldAtTheirLimits) {
  struct Case {
    // In "50000,-3,9" the width is held at 9999, the height at 0 and the type at 5, the last of
    // the six types. Empty text and text that is not a number both read as 0.
    const char* stored;
    LONG width, height, type;
  } cases[] = {
      {"20,30,4", 20, 30, 4}, {"50000,-3,9", 9999, 0, 5}, {"", 0, 0, 0}, {"x,y", 0, 0, 0}, {"12,13,-1", 12, 13, 0},
  };
  for (const Case& c : cases) {
    g_fake = FakeSettings{};
    g_fake.values["DlgNew"] = c.stored;
    // No field or list can show -1 as an expected value here, so a script that did not run makes
    // the comparisons fail.
    LONG w = -1, h = -1, type = -1;
    WhenShown([&](HWND dlg) {
      w = Value(dlg, IDC_NEW_WIDTH_PX);
      h = Value(dlg, IDC_NEW_HEIGHT_PX);
      type = Selection(dlg, IDC_NEW_TYPE);
      pm::test::PressKey(VK_ESC);
    });
    // Filled with recognisable numbers, so that a write to the record on Cancel would be noticed.
    NewImageChoice choice{1, 2, 3, 4, 5};
    EXPECT_EQ(RunNewImageDialog(owner, &choice), ULONG(DID_CANCEL)) << c.stored;
    EXPECT_EQ(w, c.width) << c.stored;
    EXPECT_EQ(h, c.height) << c.stored;
    EXPECT_EQ(type, c.type) << c.stored;
    EXPECT_EQ(choice.width, 1) << "Cancel leaves the record alone";
  }
}

TEST_F(NewImageTest, ResolutionDialogChangesTheLengthsNotThePixels) {
  g_fake.values["DlgNew"] = "378,378,0";
  g_fake.values["DlgResolution"] = "3780,3780,0";
  Shown before{}, after{}, cancelled{};
  WhenShown([&](HWND dlg) {
    before = WidthFields(dlg);
    // The step for the inner dialog is queued and posted before the command is sent. WinSendMsg
    // does not return until the resolution dialog has closed, so a step posted after it would come
    // too late to close that dialog.
    g_steps.push_back([&](HWND res) {
      EXPECT_EQ(WinQueryWindowUShort(res, QWS_ID), IDD_RESOLUTION);
      ChooseByKeys(res, IDC_RES_PRESETS, 3);  // 300 dpi
      pm::test::PressKey(VK_ENTER);
    });
    WinPostMsg(owner, kStep, nullptr, nullptr);
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OPTIONS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    after = WidthFields(dlg);
    // The second run ends with Esc, so the lengths must stay as the first run left them.
    g_steps.push_back([&](HWND) { pm::test::PressKey(VK_ESC); });
    WinPostMsg(owner, kStep, nullptr, nullptr);
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OPTIONS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    cancelled = WidthFields(dlg);
    pm::test::PressKey(VK_ENTER);
  });
  NewImageChoice choice;
  EXPECT_EQ(RunNewImageDialog(owner, &choice), ULONG(DID_OK));
  EXPECT_EQ(Str(before), Str(Shown{10, 0, 3, 93, 378}));
  // 300 dpi is 11811 pixels per metre. The same 378 px are then 3.20 cm and 1.259 in, shown as
  // 1.25.
  EXPECT_EQ(Str(after), Str(Shown{3, 20, 1, 25, 378}));
  EXPECT_EQ(Str(cancelled), Str(after));
  // The resolution is written when its own dialog is accepted, so it comes before the image size.
  // The cancelled second run adds no entry.
  EXPECT_EQ(g_fake.writes, (std::vector<std::string>{"DlgResolution=11811,11811,0", "DlgNew=378,378,0"}));
  EXPECT_EQ(choice.xRes, 11811);
}

TEST_F(NewImageTest, HundredthsArrowsSpinTheFocusedWholeField) {
  g_fake.values["DlgNew"] = "378,100,0";
  g_fake.values["DlgResolution"] = "3780,3780,0";
  Shown byArrow{}, byKey{};
  WhenShown([&](HWND dlg) {
    // The whole centimetres (a servant) have the focus; the up arrow of the hundredths spins them.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDC_NEW_WIDTH_CM));
    HWND master = WinWindowFromID(dlg, IDC_NEW_WIDTH_CM100);
    RECTL r;
    WinQueryWindowRect(master, &r);
    // Window coordinates start at the bottom left, and xRight and yTop lie just outside the
    // window. Two pixels in from both is the upper right corner, where the up arrow is. The point
    // is then mapped, because the click is given in screen coordinates.
    POINTL up{r.xRight - 2, r.yTop - 2};
    WinMapWindowPoints(master, HWND_DESKTOP, &up, 1);
    pm::test::Click(up.x, up.y);
    pm::test::RunUntilIdle();
    byArrow = WidthFields(dlg);
    pm::test::PressKey(VK_DOWN);  // the arrow keys spin the field that has the focus
    pm::test::RunUntilIdle();
    byKey = WidthFields(dlg);
    pm::test::PressKey(VK_ESC);
  });
  EXPECT_EQ(RunNewImageDialog(owner, nullptr), ULONG(DID_CANCEL));
  // 11 cm is 415.8 px, cut to 415. The centimetres stay at 11.00 although 415 px would be only
  // 10.98 cm: the field being spun is not worked out again from the pixels.
  EXPECT_EQ(Str(byArrow), Str(Shown{11, 0, 4, 33, 415}));
  // Down takes the whole centimetres from 11 to 10 with the hundredths still 0, so the pixels
  // return to exactly 378 and the earlier cut leaves no trace.
  EXPECT_EQ(Str(byKey), Str(Shown{10, 0, 3, 93, 378}));
}
