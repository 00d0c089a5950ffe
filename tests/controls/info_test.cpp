// The status line: values in each unit with the national separator, blanking and showing again,
// strings by id, the cycling buttons and the layout of the fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../pm/ctl_testutil.h"
#include "ks/info.h"
#include "ks/nls.h"
#include "ks/units.h"

namespace {

constexpr ULONG kLineId = 50;

class InfoTest : public ctltest::CtlTest {
 protected:
  static void SetUpTestSuite() {
    // A national separator of "," that the status line must take over.
    const std::string base = ::testing::TempDir() + "info_test_" + std::to_string(getpid());
    setenv("PM_USER_PROFILE", (base + ".user").c_str(), 1);
    setenv("PM_SYSTEM_PROFILE", (base + ".system").c_str(), 1);
    CtlTest::SetUpTestSuite();
  }
  void SetUp() override {
    CtlTest::SetUp();
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "sDecimal", ",");
    ASSERT_TRUE(RegisterStatusLineClass(hab));
    answer = [this](ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
      if (msg == WM_MENUSELECT) log.push_back("SEL " + std::to_string(SHORT1FROMMP(mp1)));
      if (msg == WM_CONTROL) log.back() += " " + std::to_string(SHORT1FROMMP(mp2)) + "," + std::to_string(SHORT2FROMMP(mp2));
      return false;
    };
    line = Make(KS_INFO_CLASS, 0, 0, 0, 700, 21, kLineId);
    ASSERT_NE(line, 0u);
    Take();
  }
  void TearDown() override {
    WinDestroyWindow(line);
    CtlTest::TearDown();
  }
  HWND Field(USHORT id) {
    if (HWND w = WinWindowFromID(line, id)) return w;
    for (HWND g = WinQueryWindow(line, QW_TOP); g; g = WinQueryWindow(g, QW_NEXT))
      if (HWND w = WinWindowFromID(g, id)) return w;
    return 0;
  }
  std::string FieldText(USHORT id) { return Text(Field(id)); }
  HWND line = 0;
};

TEST_F(InfoTest, ValuesInEachUnitWithTheNationalSeparator) {
  ASSERT_EQ(NlsDecimalSeparator(), ',');
  struct Case { USHORT unit; ULONG res; LONG value; const char* shown; };
  const Case cases[] = {
      {SIZEUNIT_CM, 2834, 123, "4,35"},     // 434.02 hundredths: the remainder counts as one more
      {SIZEUNIT_INCH, 2834, 123, "1,71"},   // 170.87
      {SIZEUNIT_PIXEL, 2834, 123, "123"},
      {SIZEUNIT_CM, 10000, 100, "1,00"},    // exact: nothing added
      {SIZEUNIT_INCH, 3937, 100, "1,00"},
      {SIZEUNIT_CM, 2834, -123, "-4,35"},
      {SIZEUNIT_PIXEL, 2834, -3, "-3"},
      {SIZEUNIT_CM, 0, 50, "0,00"},         // no resolution
      {SIZEUNIT_CM, 1000, 300000, "30000,00"},  // past 32 bits in the product
      {SIZEUNIT_INCH, 1, 2000000, "78740000,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Send(line, XMM_INFO_SETRESOLUTION, MPFROMLONG(c.res), MPFROMLONG(c.res));
    Send(line, XMM_INFO_SETUNITS, MPFROMLONG(c.unit));
    Send(line, XMM_INFO_SETPOS, MPFROMLONG(c.value), MPFROMLONG(c.value));
    Send(line, XMM_INFO_SETSIZE, MPFROMLONG(c.value), MPFROMLONG(c.value));
    for (USHORT id : {INFO_POSX, INFO_POSY, INFO_SIZEX, INFO_SIZEY}) EXPECT_EQ(FieldText(id), c.shown) << id;
    Send(line, XMM_INFO_SETPOS, MPFROMLONG(INFO_VALUE_BLANK), MPFROMLONG(INFO_VALUE_BLANK));
    Send(line, XMM_INFO_SETSIZE, MPFROMLONG(INFO_VALUE_BLANK), MPFROMLONG(INFO_VALUE_BLANK));
  }
}

// Against the length units: the line's hundredths of a centimetre round up what the unit
// conversion gives to the nearest thousandth, so 10 x shown lies within [thousandths, + 10].
TEST_F(InfoTest, CentimetresAgreeWithTheLengthUnits) {
  Send(line, XMM_INFO_SETUNITS, MPFROMLONG(SIZEUNIT_CM));
  for (ULONG res : {2834u, 3780u, 11811u, 1000u}) {
    Send(line, XMM_INFO_SETRESOLUTION, MPFROMLONG(res), MPFROMLONG(res));
    for (LONG v = 1; v < 3000; v += 137) {
      Send(line, XMM_INFO_SETPOS, MPFROMLONG(v), MPFROMLONG(v));
      std::string shown = FieldText(INFO_POSX);
      shown.erase(shown.find(','), 1);
      const LONG tenTimes = 10 * std::stol(shown);
      const LONG thousandths = LONG(ConvertLengthPixels(ULONG(v), res, LENGTH_PIXEL, LENGTH_CM));
      EXPECT_GE(tenTimes, thousandths) << v << " at " << res;
      EXPECT_LE(tenTimes, thousandths + 10) << v << " at " << res;
    }
  }
}

TEST_F(InfoTest, BlankAgainAndTheResolutionOfEachAxis) {
  Send(line, XMM_INFO_SETRESOLUTION, MPFROMLONG(2834), MPFROMLONG(10000));
  Send(line, XMM_INFO_SETPOS, MPFROMLONG(123), MPFROMLONG(100));
  EXPECT_EQ(FieldText(INFO_POSX), "4,35");
  EXPECT_EQ(FieldText(INFO_POSY), "1,00");
  // The same value again does not set the text again.
  WinSetWindowText(Field(INFO_POSX), "mark");
  Send(line, XMM_INFO_SETVALUE, MPFROM2SHORT(INFO_POSX, 1), MPFROMLONG(123));
  EXPECT_EQ(FieldText(INFO_POSX), "mark");
  // -2 shows the stored value again, in the unit of now; 3 is no unit.
  Send(line, XMM_INFO_SETUNITS, MPFROMLONG(SIZEUNIT_PIXEL));
  EXPECT_EQ(FieldText(INFO_POSX), "123");
  Send(line, XMM_INFO_SETUNITS, MPFROMLONG(3));
  EXPECT_EQ(FieldText(INFO_POSX), "123");
  Send(line, XMM_INFO_SETVALUE, MPFROM2SHORT(INFO_POSX, 1), MPFROMLONG(INFO_VALUE_AGAIN));
  EXPECT_EQ(FieldText(INFO_POSX), "123");
  Send(line, XMM_INFO_SETVALUE, MPFROM2SHORT(INFO_POSX, 1), MPFROMLONG(INFO_VALUE_BLANK));
  EXPECT_EQ(FieldText(INFO_POSX), "");
  EXPECT_EQ(LONG(WinQueryWindowULong(Field(INFO_POSX), 0)), INFO_VALUE_BLANK);
  // Ids without a field do nothing.
  Send(line, XMM_INFO_SETVALUE, MPFROM2SHORT(42, 1), MPFROMLONG(5));
  Send(line, XMM_INFO_SETTEXT, MPFROMSHORT(42), MPFROMP("x"));
}

TEST_F(InfoTest, TextsAndStringsById) {
  Send(line, XMM_INFO_SETTEXT, MPFROMSHORT(INFO_TEXT), MPFROMP("free text"));
  EXPECT_EQ(FieldText(INFO_TEXT), "free text");
  Send(line, XMM_INFO_SETMSG, MPFROMSHORT(INFO_MESSAGE), MPFROMLONG(9031));
  EXPECT_EQ(FieldText(INFO_MESSAGE), "MSG_9031");
  Send(line, XMM_INFO_SETUNITSTEXT, MPFROMLONG(9106));
  EXPECT_EQ(Text(Field(INFO_UNITS)), "MSG_9106");
}

TEST_F(InfoTest, ButtonsCycleAndTellTheOwner) {
  Send(line, XMM_INFO_SETRESOLUTION, MPFROMLONG(2834), MPFROMLONG(2834));
  Send(line, XMM_INFO_SETPOS, MPFROMLONG(123), MPFROMLONG(123));
  HWND units = Field(INFO_UNITS);
  const char* shown[] = {"1,71", "123", "4,35"};
  for (int i = 0; i < 3; ++i) {
    ClickAt(units, 20, 10);
    EXPECT_EQ(Take(), (ctltest::Log{"SEL 7", "SEL 65535", "C 50 1 7," + std::to_string((i + 1) % 3)}));
    EXPECT_EQ(FieldText(INFO_POSX), shown[i]);
  }
  // The information button has no choices: it stays at 0 and still notifies.
  ClickAt(Field(INFO_BUTTON), 10, 10);
  EXPECT_EQ(Take(), (ctltest::Log{"SEL 2", "SEL 65535", "C 50 1 2,0"}));
  // Pressed, then released outside: no click.
  POINTL p{10, 10};
  WinMapWindowPoints(units, HWND_DESKTOP, &p, 1);
  pm::test::MouseMove(p.x, p.y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(p.x + 200, p.y);
  pm::test::MouseUp(1);
  EXPECT_EQ(Take(), (ctltest::Log{"SEL 7", "SEL 65535"}));
}

TEST_F(InfoTest, FieldsAreLaidOutLeftToRight) {
  const LONG group = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) * 40 / 100, line = 20, inGroup = 20 - 5;
  struct Place { USHORT id; LONG x, y, cx, cy; };
  const Place places[] = {
      {INFO_BUTTON, group, 0, 30, line},  {INFO_UNITS, group + 30 + 183, 0, 40, line},  // on the line
      {INFO_POSX, 2, 2, 44, inGroup},     {INFO_POSY, 47, 2, 44, inGroup},              // in their groups
      {INFO_SIZEX, 92, 2, 44, inGroup},   {INFO_SIZEY, 137, 2, 44, inGroup},
      {INFO_MESSAGE, 2, 2, group - 4, inGroup},
      {INFO_TEXT, 2, 2, 700 - (group + 30 + 183 + 40) - 4, inGroup},  // the rest of the line
  };
  for (const Place& p : places) {
    SWP swp;
    WinQueryWindowPos(Field(p.id), &swp);
    EXPECT_EQ(swp.x, p.x) << p.id;
    EXPECT_EQ(swp.y, p.y) << p.id;
    EXPECT_EQ(swp.cx, p.cx) << p.id;
    EXPECT_EQ(swp.cy, p.cy) << p.id;
  }
}

}  // namespace
