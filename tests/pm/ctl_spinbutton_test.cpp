// Spin buttons: values set from code and their SPBN_CHANGE, limits and wrapping, the three query
// modes, arrays, the arrows by mouse and keyboard, masters and servants, and the entry field
// inside that applications subclass.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

constexpr USHORT kUp = SPBN_UPARROW, kDown = SPBN_DOWNARROW, kEnd = SPBN_ENDSPIN, kChange = SPBN_CHANGE;

// Builds a log line from the control's id and the notice code.
std::string C(ULONG id, USHORT code) { return "C " + std::to_string(id) + " " + std::to_string(code); }

class SpinTest : public CtlTest {
 protected:
  HWND Spin(ULONG style = SPBS_MASTER | SPBS_NUMERICONLY, ULONG id = 60, LONG y = 10) {
    HWND s = Make(WC_SPINBUTTON, style, 10, y, 100, 22, id);
    // The limits are 0 to 10, the upper one passed first. The tests on wrapping and clamping count
    // on these unless they set others.
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0));
    return s;
  }
  static HWND EntryOf(HWND spin) {
    char cls[8];
    for (HWND c = WinQueryWindow(spin, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
      WinQueryClassName(c, sizeof cls, cls);
      // "#6" is the class name behind WC_ENTRYFIELD. The field is looked for by class among the
      // children, so the tests need not know its id.
      if (std::string_view(cls) == "#6") return c;
    }
    return 0;
  }
  static std::pair<BOOL, LONG> Query(HWND s, USHORT how) {
    // -99 lies outside every range used here, so a query that writes no value can be noticed.
    LONG v = -99;
    // A buffer size of 0 asks for the value as a LONG; with a size the text is returned instead.
    BOOL ok = BOOL(LONGFROMMR(WinSendMsg(s, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, how))));
    return {ok, v};
  }
  // The button is 100 wide and 22 high: x = 95 lies on the arrows at the right, with y = 17 in the
  // upper half and 4 in the lower.
  void ClickArrow(HWND s, bool up) { ClickAt(s, 95, up ? 17 : 4); }
};

TEST_F(SpinTest, SettingTheValueNotifiesEvenWhenItStaysTheSame) {
  HWND s = Spin();
  Take();
  LONG seen = -1;
  onControl = [&](USHORT, USHORT code, MPARAM) {
    // The value is read from inside the notice, where it must already be the new one. The query
    // mode is the one that changes nothing.
    if (code == kChange) seen = Query(s, SPBQ_DONOTUPDATE).second;
  };
  EXPECT_TRUE(Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(7)));
  EXPECT_EQ(TakeNow(), (Log{C(60, kChange)}));
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(data.back(), MPFROMHWND(s));
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(7));
  EXPECT_EQ(TakeNow(), (Log{C(60, kChange)}));
  EXPECT_EQ(Text(s), "7");
  // Out of range is brought to the nearest limit.
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(50));
  EXPECT_EQ(Query(s, SPBQ_UPDATEIFVALID), (std::pair<BOOL, LONG>{TRUE, 10}));
  LONG up = 0, lo = 0;
  Send(s, SPBM_QUERYLIMITS, &up, &lo);
  EXPECT_EQ(up, 10);
  EXPECT_EQ(lo, 0);
}

TEST_F(SpinTest, SpinningWrapsRoundTheLimits) {
  HWND s = Spin();
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(9));
  Send(s, SPBM_SPINUP, MPFROMLONG(1));
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 10);
  Send(s, SPBM_SPINUP, MPFROMLONG(1));
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 0);
  // After the wrap the value is 0, and three steps down go through 10 and 9 to 8.
  Send(s, SPBM_SPINDOWN, MPFROMLONG(3));
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 8);
}

TEST_F(SpinTest, QueryModesDecideWhatATypedValueDoes) {
  // SPBS_NUMERICONLY is left out, so that texts which are no numbers can be tried in the field.
  HWND s = Spin(SPBS_MASTER);
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(3));
  HWND e = EntryOf(s);
  WinSetWindowText(e, "8");
  // The typed 8 is reported but not taken over, so the button's own value is still 3.
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE), (std::pair<BOOL, LONG>{TRUE, 8}));
  WinSetWindowText(e, "junk");
  EXPECT_EQ(Query(s, SPBQ_UPDATEIFVALID), (std::pair<BOOL, LONG>{FALSE, 3}));  // 8 was never taken
  EXPECT_EQ(Text(e), "junk");
  EXPECT_EQ(Query(s, SPBQ_ALWAYSUPDATE), (std::pair<BOOL, LONG>{FALSE, 3}));
  EXPECT_EQ(Text(e), "3");  // put back
  WinSetWindowText(e, "11");  // above the limit: not a value
  EXPECT_FALSE(Query(s, SPBQ_UPDATEIFVALID).first);
  // Blanks around the number do no harm.
  WinSetWindowText(e, " 6 ");
  EXPECT_EQ(Query(s, SPBQ_UPDATEIFVALID), (std::pair<BOOL, LONG>{TRUE, 6}));
  // Spinning starts from a valid typed value.
  WinSetWindowText(e, "9");
  Send(s, SPBM_SPINUP, MPFROMLONG(1));
  EXPECT_EQ(Text(s), "10");
}

TEST_F(SpinTest, ArraysSpinThroughTheirTexts) {
  HWND s = Spin();
  const char* names[] = {"Pixel", "Point", "Pica"};
  EXPECT_TRUE(Send(s, SPBM_SETARRAY, names, MPFROMLONG(3)));
  EXPECT_EQ(Text(s), "Pixel");
  EXPECT_TRUE(Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(2)));
  // An array index that does not exist is refused, unlike a number out of range, which is brought
  // to the limit.
  EXPECT_FALSE(Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(3)));
  char buf[16] = "";
  EXPECT_TRUE(Send(s, SPBM_QUERYVALUE, buf, MPFROM2SHORT(sizeof buf, SPBQ_UPDATEIFVALID)));
  EXPECT_STREQ(buf, "Pica");
  EXPECT_EQ(Query(s, SPBQ_UPDATEIFVALID).second, 2);  // no buffer: the index
  // From the last entry, index 2, spinning up goes round to the first.
  Send(s, SPBM_SPINUP, MPFROMLONG(1));
  EXPECT_EQ(Text(s), "Pixel");
}

TEST_F(SpinTest, ArrowsByMouseNotifyArrowChangeAndEnd) {
  HWND s = Spin();
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(4));
  Take();
  ClickArrow(s, true);
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 5);
  Log got = Take();
  // The click may bring the focus with it. That notice is taken out, so that the order of the
  // other three can be compared exactly.
  got.erase(std::remove_if(got.begin(), got.end(), [](const std::string& l) { return l == C(60, SPBN_SETFOCUS); }),
            got.end());
  EXPECT_EQ(got, (Log{C(60, kUp), C(60, kChange), C(60, kEnd)}));
  ClickArrow(s, false);
  ClickArrow(s, false);
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 3);
}

TEST_F(SpinTest, HoldingAnArrowRepeats) {
  HWND s = Spin();
  // The range is widened, so that the repeats cannot wrap round at 10 and end on a small number.
  Send(s, SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(0));
  POINTL p{95, 17};
  WinMapWindowPoints(s, HWND_DESKTOP, &p, 1);
  pm::test::MouseMove(p.x, p.y);
  pm::test::MouseDown(1);
  pm::test::RunUntilIdle();
  // The press itself spins once from 0, before any repeat is due.
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 1);
  pm::test::AdvanceClock(1000);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
  // Three is a loose lower bound: the test asks that the value repeats, not how fast.
  EXPECT_GT(Query(s, SPBQ_DONOTUPDATE).second, 3);
  Log got = Take();
  EXPECT_EQ(got.back(), C(60, kEnd));
}

TEST_F(SpinTest, ArrowKeysSpinTheFocusedField) {
  HWND s = Spin();
  Focus(EntryOf(s));
  pm::test::KeyDown(VK_UP);
  pm::test::RunUntilIdle();
  // While the key is down there is no SPBN_ENDSPIN yet.
  EXPECT_EQ(TakeNow(), (Log{C(60, kUp), C(60, kChange)}));
  pm::test::KeyUp(VK_UP);
  Key(VK_DOWN);
  // The first SPBN_ENDSPIN belongs to the release of the up key, the other three to the press and
  // release of the down key.
  EXPECT_EQ(Take(), (Log{C(60, kEnd), C(60, kDown), C(60, kChange), C(60, kEnd)}));
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 0);
}

TEST_F(SpinTest, MasterArrowsSpinTheFocusedServant) {
  HWND master = Spin(SPBS_MASTER, 61, 10);
  // The servant is placed higher up, so that it does not cover the master's arrows.
  HWND servant = Spin(SPBS_SERVANT, 62, 40);
  EXPECT_TRUE(Send(servant, SPBM_SETMASTER, MPFROMHWND(master)));
  Send(servant, SPBM_SETCURRENTVALUE, MPFROMLONG(5));
  Focus(EntryOf(servant));
  ClickArrow(master, true);
  EXPECT_EQ(Query(servant, SPBQ_DONOTUPDATE).second, 6);
  EXPECT_EQ(Query(master, SPBQ_DONOTUPDATE).second, 0);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), EntryOf(servant));  // the arrows leave the focus alone
  // The notices carry the servant's id, 62, although the master's arrows were clicked, so the
  // owner learns which value has changed.
  EXPECT_EQ(Take(), (Log{C(62, kUp), C(62, kChange), C(62, kEnd)}));
  // With the focus elsewhere the master spins itself.
  Focus(EntryOf(master));
  ClickArrow(master, true);
  EXPECT_EQ(Query(master, SPBQ_DONOTUPDATE).second, 1);
  EXPECT_EQ(Query(servant, SPBQ_DONOTUPDATE).second, 6);
}

TEST_F(SpinTest, ControlDataGivesLimitsTextLimitAndMaster) {
  HWND master = Spin(SPBS_MASTER, 61);
  // The control data gives a text limit of 2, the limits 5 and 50, and 61 as the master's id. The
  // master therefore has to exist before this button is made.
  SPBCDATA cd{sizeof(SPBCDATA), 2, 5, 50, 61, nullptr};
  HWND s = Make(WC_SPINBUTTON, SPBS_SERVANT, 10, 40, 100, 22, 63, &cd);
  // With no value set, the button starts at its lower limit.
  EXPECT_EQ(Text(s), "5");
  LONG up = 0, lo = 0;
  Send(s, SPBM_QUERYLIMITS, &up, &lo);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(up, 50);
  Focus(EntryOf(s));
  // The end is past the text, so all of it is selected and typing replaces the 5.
  Send(EntryOf(s), EM_SETSEL, MPFROM2SHORT(0, 100));
  Type("123");
  EXPECT_EQ(Text(s), "12");  // two characters at most
  ClickArrow(master, false);
  // The typed 12 lies within the limits, so one step down gives 11.
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 11);  // spinning starts from the typed value
  WinSetWindowText(EntryOf(s), "51");
  ClickArrow(master, false);
  EXPECT_EQ(Query(s, SPBQ_DONOTUPDATE).second, 10);  // 51 is no value: from the last one
}

TEST_F(SpinTest, NumericOnlyRefusesOtherCharacters) {
  HWND s = Spin(SPBS_MASTER | SPBS_NUMERICONLY);
  Focus(EntryOf(s));
  Send(EntryOf(s), EM_SETSEL, MPFROM2SHORT(0, 100));
  pm::test::ClearAlarms();
  // The letter is refused with a warning, the digit is taken, and so there is exactly one alarm.
  Type("a1");
  EXPECT_EQ(Text(s), "1");
  EXPECT_EQ(pm::test::Alarms(), (std::vector<ULONG>{WA_WARNING}));
}

// An application's procedure over the entry field, as decimal spin fields use: the spin button
// reads and writes its value through the field's window text.
PFNWP g_entryClass = nullptr;
// The field holds its text with a decimal comma, while callers going through the window text see
// plain digits. Writing adds the comma and reading removes it, so the spin button keeps
// calculating with whole numbers.
MRESULT EXPENTRY TenthsProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETWINDOWPARAMS) {
    auto* wp = static_cast<PWNDPARAMS>(mp1);
    std::string v(wp->pszText, wp->cchText);
    // "125" becomes "12,5". A single digit gets a zero in front, so "3" becomes "0,3".
    std::string shown = v.size() > 1 ? v.substr(0, v.size() - 1) + "," + v.back() : "0," + v;
    // The sender's structure stays as it was, and the copy points to the new text. That string
    // lives until the call below has returned.
    WNDPARAMS copy = *wp;
    copy.pszText = shown.data();
    copy.cchText = ULONG(shown.size());
    return g_entryClass(h, msg, &copy, mp2);
  }
  if (msg == WM_QUERYWINDOWPARAMS) {
    auto* wp = static_cast<PWNDPARAMS>(mp1);
    char buf[32];
    // The field's own text is fetched into a separate buffer, because the caller's may be too
    // short for the text with the comma or may not have been given at all.
    WNDPARAMS mine{WPM_TEXT, sizeof buf, buf, 0, nullptr, 0, nullptr};
    g_entryClass(h, msg, &mine, mp2);
    std::string t(buf);
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    if (wp->fsStatus & WPM_TEXT) {
      // The caller's size counts the terminator, so at most one character less is copied. A caller
      // asking for text must therefore pass at least 1.
      size_t n = std::min<size_t>(t.size(), wp->cchText - 1);
      t.copy(wp->pszText, n);
      wp->pszText[n] = 0;
      wp->cchText = ULONG(n);
    } else {
      // A caller asking for the length gets it without the comma, in agreement with the text it
      // would receive.
      wp->cchText = ULONG(t.size());
    }
    return MRFROMLONG(TRUE);
  }
  return g_entryClass(h, msg, mp1, mp2);
}

TEST_F(SpinTest, SubclassedFieldFormatsWhatTheSpinButtonWrites) {
  CLASSINFO ci;
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_ENTRYFIELD, &ci));
  // The class procedure has to be stored before the field is subclassed, since TenthsProc passes
  // its messages on to it.
  g_entryClass = ci.pfnWindowProc;
  HWND s = Spin(SPBS_MASTER);
  // 125 has to be within the limits, or it would be brought down to 10.
  Send(s, SPBM_SETLIMITS, MPFROMLONG(999), MPFROMLONG(0));
  HWND e = EntryOf(s);
  WinSubclassWindow(e, TenthsProc);
  Send(s, SPBM_SETCURRENTVALUE, MPFROMLONG(125));
  char shown[16];
  WNDPARAMS wp{WPM_TEXT, sizeof shown, shown, 0, nullptr, 0, nullptr};
  // The class procedure is called directly, past TenthsProc, to see what the field really holds.
  // Through WinQueryWindowText the comma would be gone.
  g_entryClass(e, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  EXPECT_STREQ(shown, "12,5");
  WinSetWindowText(e, "30");  // shown as 3,0
  // The text goes in as "30", is held as "3,0" and is read back as "30", which the spin button
  // accepts as a valid number.
  EXPECT_EQ(Query(s, SPBQ_UPDATEIFVALID), (std::pair<BOOL, LONG>{TRUE, 30}));
}

}  // namespace
