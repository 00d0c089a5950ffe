// Decimal spin fields: shown and read back values, typing and pasting, with the national separator
// "." here and "," in a second run of the same cases (the separator is read once per process).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "../pm/res_testutil.h"
#include "child_process.h"
#include "ks/nls.h"
#include "ks/winutil.h"
#include "pm/pmtest.h"

namespace {

// The first run leaves this variable unset and tests "."; the last test starts the suite again in
// a child process with the variable set to ",". The value feeds both sides: SetUpTestSuite writes
// it to the profile and Sep puts it into typed and expected texts, so one set of tables serves
// both runs.
constexpr const char* kSepVar = "KS_TEST_DECIMAL";

// Only the first character counts; an unset or empty variable gives '.'.
char TestSeparator() {
  const char* s = std::getenv(kSepVar);
  return s && *s ? *s : '.';
}

// "1S5" with S the separator under test.
std::string Sep(std::string text) {
  // Every 'S' is replaced, so "1SS2" becomes "1..2" or "1,,2", and a table text cannot hold a
  // literal S.
  for (char& c : text)
    if (c == 'S') c = TestSeparator();
  return text;
}

class DecimalSpin : public ::testing::Test {
 protected:
  // The profile and both variables must be in place before Start and before a test asks for the
  // separator: it is read once per process, so a later change would not be seen.
  static void SetUpTestSuite() {
    temp = std::make_unique<pmtest::TempDir>();
    const std::string dir = temp->Path();
    // A session of its own, so the clipboard is not another test's.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is published.
    std::ofstream(dir + "/system.ini") << "[PM_National]\nsDecimal=" << TestSeparator() << "\n";
    setenv("PM_SYSTEM_PROFILE", (dir + "/system.ini").c_str(), 1);
    ASSERT_TRUE(pm::test::Start("headless:640x480x24"));
  }
  static void TearDownTestSuite() { temp.reset(); }

  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 10, 10, 300, 200, 0, HWND_TOP, 1, nullptr, nullptr);
    spin = WinCreateWindow(frame, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_MASTER | SPBS_NUMERICONLY, 10, 10, 120, 24, frame,
                           HWND_TOP, 2, nullptr, nullptr);
    source = WinCreateWindow(frame, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 50, 120, 24, frame, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_NE(spin, 0u);
    // The edit part of the spin button is looked up by id 2, and failing that the first child is
    // taken. Selection, clipboard and validation messages go to it, not to the spin button.
    entry = WinWindowFromID(spin, 2);
    if (!entry) {
      HENUM e = WinBeginEnumWindows(spin);
      entry = WinGetNextWindow(e);
      WinEndEnumWindows(e);
    }
    ASSERT_NE(entry, 0u);
    CLASSINFO ci{};
    ASSERT_TRUE(WinQueryClassInfo(hab, WC_ENTRYFIELD, &ci));
    // This is the procedure registered for the class, not the window's current one, so calls
    // through it bypass any subclass of the field.
    entryProc = ci.pfnWindowProc;
    pm::test::RunUntilIdle();
    pm::test::ClearAlarms();
  }
  // The windows go first, then the queue that serves them, then the anchor block.
  void TearDown() override {
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  // What the field shows (its own text, not the integer the spin button reads).
  std::string Shown() {
    char buf[80] = "";
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = sizeof buf;
    wp.pszText = buf;
    entryProc(entry, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    return buf;
  }
  // SPBQ_DONOTUPDATE reads the number without rewriting the field, so a typed "1.5" stays as it is
  // while the value is 1500. The start value -1 is expected by no case, so a query that writes
  // nothing shows up.
  LONG Value() {
    LONG v = -1;
    WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    return v;
  }
  void Clear() {
    // 100 is past the end of the longest test text, so everything is selected. EM_CLEAR deletes
    // without using the clipboard, so what Copy put there is still available for a paste.
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 100), nullptr);
    WinSendMsg(entry, EM_CLEAR, nullptr, nullptr);
  }
  void Type(const std::string& text) {
    // Typed keys go to the focus window, hence the focus first.
    WinSetFocus(HWND_DESKTOP, entry);
    pm::test::TypeText(text.c_str());
    pm::test::RunUntilIdle();
  }
  // The text goes through a second, plain entry field, so even "abc", which the decimal field
  // refuses, can reach the clipboard.
  void Copy(const char* text) {
    WinSetWindowText(source, text);
    WinSendMsg(source, EM_SETSEL, MPFROM2SHORT(0, 100), nullptr);
    WinSendMsg(source, EM_COPY, nullptr, nullptr);
  }

  static std::unique_ptr<pmtest::TempDir> temp;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, spin = 0, entry = 0, source = 0;
  PFNWP entryProc = nullptr;
};
std::unique_ptr<pmtest::TempDir> DecimalSpin::temp;

TEST_F(DecimalSpin, SeparatorComesFromTheNationalProfile) { EXPECT_EQ(NlsDecimalSeparator(), TestSeparator()); }

TEST_F(DecimalSpin, LimitsAndShownValues) {
  // The spin button holds an integer scaled by the decimals: five digits give the limit 99999, and
  // with three decimals 12345 is shown as 12.345.
  SetupDecimalSpin(spin, 5, 3);
  LONG upper = 0, lower = -1;
  WinSendMsg(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
  EXPECT_EQ(upper, 99999);
  EXPECT_EQ(lower, 0);
  struct Case {
    LONG value;
    const char* shown;
  };
  // The decimals are padded to their full count and the integer part has at least one digit: 7
  // becomes "0.007".
  for (const Case& c : {Case{12345, "12S345"}, Case{7, "0S007"}, Case{0, "0S000"}, Case{99999, "99S999"}}) {
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(c.value), nullptr);
    EXPECT_EQ(Shown(), Sep(c.shown)) << c.value;
    EXPECT_EQ(Value(), c.value);
  }
  SetupDecimalSpin(spin, 4, 0);
  WinSendMsg(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
  EXPECT_EQ(upper, 9999);
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(42), nullptr);
  EXPECT_EQ(Shown(), "42");
  // Zero digits count as one, so the limit is 9 and not 0.
  SetupDecimalSpin(spin, 0, 0);
  WinSendMsg(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
  EXPECT_EQ(upper, 9);
}

// Characters are judged one by one: a refused one sounds one alarm, leaves the text alone, and the
// next is tried on what remains. In "123S" the 3 is refused, then the separator still fits, giving
// "12.".
TEST_F(DecimalSpin, TypingAcceptsOnlyWhatTheNumberCanHold) {
  struct Case {
    ULONG digits, decimals;
    const char* typed;  // into an empty field; S is the separator
    const char* shown;
    size_t alarms;
    // Missing decimals count as zeros: "12." with three decimals reads 12000.
    LONG value;  // as the spin button reads it
  };
  const Case cases[] = {
      {5, 3, "1S5", "1S5", 0, 1500},
      {5, 3, "7", "7", 0, 7000},
      {5, 3, "12S345", "12S345", 0, 12345},
      {5, 3, "1S2345", "1S234", 1, 1234},  // a fourth decimal
      {5, 3, "123S", "12S", 1, 12000},  // only two digits may precede the separator
      {5, 3, "1a2", "12", 1, 12000},
      {5, 3, "1SS2", "1S2", 1, 1200},
      {5, 3, "S5", "S5", 0, 500},  // an empty integer part is 0
      {5, 3, "", "", 0, 0},
      {3, 0, "1S2", "12", 1, 12},
      {3, 0, "1234", "123", 1, 123},
  };
  for (const Case& c : cases) {
    SetupDecimalSpin(spin, c.digits, c.decimals);
    // The field is emptied after the setup, so only the typed text is in it, and the alarms are
    // dropped last, so only typing is counted.
    Clear();
    pm::test::ClearAlarms();
    Type(Sep(c.typed));
    EXPECT_EQ(Shown(), Sep(c.shown)) << c.typed;
    EXPECT_EQ(pm::test::Alarms().size(), c.alarms) << c.typed;
    for (ULONG a : pm::test::Alarms()) EXPECT_EQ(a, ULONG(WA_WARNING));
    EXPECT_EQ(Value(), c.value) << c.typed;
  }
  // The other common separator is never the accepted one.
  SetupDecimalSpin(spin, 5, 3);
  Clear();
  pm::test::ClearAlarms();
  Type(TestSeparator() == '.' ? "1,5" : "1.5");
  EXPECT_EQ(Shown(), "15");
  EXPECT_EQ(pm::test::Alarms().size(), 1u);
}

// The message returns a verdict on the text before the selection, plus the insertion, plus the
// text after it. "5" at the end of "12.34" makes "12.345" and passes; a further "6" would be a
// fourth decimal.
TEST_F(DecimalSpin, ValidatorJudgesTheTextTheInsertionWouldMake) {
  struct Case {
    const char* text;  // the field's own text
    USHORT first, last;  // selection
    const char* insert;
    LONG accepted;
  };
  const Case cases[] = {
      {"123", 3, 3, "S", 0},  // three digits before the separator
      {"12", 2, 2, "S", 1},
      {"12S34", 5, 5, "5", 1},
      {"12S345", 6, 6, "6", 0},
      {"12S345", 0, 6, "9", 1},
      {"12S345", 2, 2, "S", 0},  // a second separator
      {"", 0, 0, "S5", 1},
      {"1", 1, 1, "-", 0},
      {"1", 1, 1, " ", 0},
  };
  SetupDecimalSpin(spin, 5, 3);
  for (const Case& c : cases) {
    const std::string text = Sep(c.text);
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(text.c_str());
    wp.cchText = ULONG(text.size());
    // Written through the class procedure, so the field can start from "123", which typing would
    // not allow with these settings.
    entryProc(entry, WM_SETWINDOWPARAMS, &wp, nullptr);
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(c.first, c.last), nullptr);
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(entry, XMM_DEC_VALIDATE, MPFROMP(Sep(c.insert).c_str()), nullptr))), c.accepted)
        << c.text << " + " << c.insert;
  }
}

TEST_F(DecimalSpin, TypingReplacesTheSelection) {
  SetupDecimalSpin(spin, 5, 3);
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(12345), nullptr);  // "12S345"
  WinSetFocus(HWND_DESKTOP, entry);
  // The selection covers "345", so the 9 makes "12.9", which reads 12900.
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(3, 6), nullptr);
  pm::test::ClearAlarms();
  Type("9");
  EXPECT_EQ(Shown(), Sep("12S9"));
  EXPECT_EQ(Value(), 12900);
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 0), nullptr);
  // The alarms were cleared before the 9, so the single one counted below also shows that the 9
  // raised none.
  Type("5");  // a third digit before the separator
  EXPECT_EQ(Shown(), Sep("12S9"));
  EXPECT_EQ(pm::test::Alarms().size(), 1u);
}

// A paste is taken whole or not at all: "12.3456" leaves the field empty, where typing would keep
// "12.345", and "abc" sounds one alarm, not three.
TEST_F(DecimalSpin, PastingIsValidatedAsOneInsertion) {
  struct Case {
    const char* clip;  // null: an empty clipboard
    const char* shown;
    bool alarm;
  };
  const Case cases[] = {
      {"2S5", "2S5", false},
      {"12S345", "12S345", false},
      {"12S3456", "", true},
      {"abc", "", true},
      {nullptr, "", true},
  };
  SetupDecimalSpin(spin, 5, 3);
  for (const Case& c : cases) {
    if (c.clip) {
      Copy(Sep(c.clip).c_str());
    } else {
      // The clipboard must be open to be emptied, and closed again before the field can paste from
      // it.
      ASSERT_TRUE(WinOpenClipbrd(hab));
      WinEmptyClipbrd(hab);
      WinCloseClipbrd(hab);
    }
    Clear();
    pm::test::ClearAlarms();
    WinSendMsg(entry, EM_PASTE, nullptr, nullptr);
    EXPECT_EQ(Shown(), Sep(c.shown)) << (c.clip ? c.clip : "none");
    EXPECT_EQ(pm::test::Alarms().size(), c.alarm ? 1u : 0u) << (c.clip ? c.clip : "none");
  }
}

TEST_F(DecimalSpin, SameCasesWithACommaSeparator) {
  if (TestSeparator() != '.') GTEST_SKIP() << "this is the second run";
  // The filter leaves out the names with "Comma", so the child does not start a further child. A
  // new process is needed because this one has already read its separator.
  EXPECT_EQ(childproc::RunTests("DecimalSpin.*:-*Comma*", {std::string(kSepVar) + "=,"}), 0);
}

}  // namespace
