// The job-properties dialog on a queue made up in the test: its rows, choosing by keyboard and
// mouse, OK and Cancel, and the owner it is modal to.
#include <string>

#include "dlg_testutil.h"
#include "spl/jobprops.h"

using namespace dlgtest;
using pm::spl::Options;
using pm::spl::OptionChoice;
using pm::spl::QueueInfo;

namespace {

// Drives the modal job-properties dialog on one invented queue and judges it by the options it
// hands back. Each test first gives WhenShown a lambda that plays the user, because
// RunJobProperties does not return until the dialog has ended; the lambda therefore has to press
// OK, Cancel or Esc itself. Control finds a row's control by way of its label, and Press clicks a
// button by its id. What the lambda sees is copied to locals of the test and checked after the
// run.
QueueInfo FakeQueue() {
  QueueInfo q;
  q.name = "Office-Laser";
  q.options = {
      OptionChoice{"media", {"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm"}, "iso_a4_210x297mm"},
      OptionChoice{"bad name", {"x"}, "x"},                           // never shown: not a plain name
      OptionChoice{"sides", {"one-sided", "bad\nvalue", "two-sided-long-edge"}, "one-sided"},
      OptionChoice{"copies", {}, "1", 1, 99},
      OptionChoice{"output-bin", {}, ""},                             // nothing to choose: no row
  };
  return q;
}

class JobPropsTest : public ModalDlgTest {
 protected:
  // The control of the row whose label names the option.
  static HWND Control(HWND dlg, const std::string& option) {
    // Labels and controls are numbered in parallel, so a label reading "sides:" at offset i leads
    // to the control at offset i. An id without text is passed over, and 20 is well above the
    // three rows this queue gives.
    for (USHORT i = 0; i < 20; ++i) {
      char text[80] = "";
      if (!WinQueryDlgItemText(dlg, pm::spl::kJobPropLabelId + i, sizeof text, text)) continue;
      if (option + ":" == text) return WinWindowFromID(dlg, pm::spl::kJobPropControlId + i);
    }
    return 0;
  }
  static void Press(HWND dlg, USHORT id) {
    const POINTL p = CenterOnScreen(WinWindowFromID(dlg, id));
    pm::test::Click(p.x, p.y);
  }
};

TEST_F(JobPropsTest, OkReturnsTheChosenValuesAndKeepsOptionsItDoesNotShow) {
  const QueueInfo q = FakeQueue();
  // The queue has no "finishings" option, so that pair has no row and must come back as it went
  // in. "sides" starts away from the queue's own default, which shows that a given value wins.
  const Options start = pm::spl::StartingChoices(q, {{"sides", "two-sided-long-edge"}, {"finishings", "3"}});
  std::string title;
  int rows = 0;
  std::vector<std::string> sides;
  WhenShown([&](HWND dlg) {
    char buf[64] = "";
    WinQueryWindowText(dlg, sizeof buf, buf);
    title = buf;
    // The comparison adds 1 for a label that exists and 0 for one that does not.
    for (USHORT i = 0; i < 20; ++i) rows += WinWindowFromID(dlg, pm::spl::kJobPropLabelId + i) != 0;
    HWND s = Control(dlg, "sides");
    for (LONG i = 0; i < WinQueryLboxCount(s); ++i) {
      WinSendMsg(s, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
      sides.push_back(buf);
    }
    // The first row has the focus: one down is the second paper; then up twice on the copies.
    pm::test::PressKey(VK_DOWN);
    // The click moves the focus from the first row to the copies, so the next two keys count
    // there: 1 becomes 3.
    const POINTL copies = CenterOnScreen(Control(dlg, "copies"));
    pm::test::Click(copies.x, copies.y);
    pm::test::PressKey(VK_UP);
    pm::test::PressKey(VK_UP);
    Press(dlg, DID_OK);
  });
  Options chosen;
  // Starts as true so that the check below proves the dialog cleared it.
  bool failed = true;
  ASSERT_TRUE(pm::spl::RunJobProperties(0, q, start, &chosen, &failed));
  EXPECT_FALSE(failed);
  EXPECT_EQ(title, "Office-Laser");
  EXPECT_EQ(rows, 3);  // media, sides, copies
  // The queue lists three values, but the one with a line break in it is left out.
  EXPECT_EQ(sides, (std::vector<std::string>{"one-sided", "two-sided-long-edge"}));
  const Options want{{"sides", "two-sided-long-edge"}, {"finishings", "3"}, {"media", "na_letter_8.5x11in"},
                     {"copies", "3"}};
  EXPECT_EQ(chosen, want);
}

TEST_F(JobPropsTest, CancelAndEscChangeNothing) {
  const QueueInfo q = FakeQueue();
  const Options start = pm::spl::StartingChoices(q, {});
  for (bool byEsc : {false, true}) {
    WhenShown([&](HWND dlg) {
      // Changes the paper first, so that there is a choice for Cancel or Esc to throw away.
      pm::test::PressKey(VK_DOWN);
      if (byEsc) pm::test::PressKey(VK_ESC);
      else Press(dlg, DID_CANCEL);
    });
    // A pair the queue knows nothing of: if cancelling wrote to the result, it would be gone.
    Options chosen{{"untouched", "yes"}};
    bool failed = true;
    EXPECT_FALSE(pm::spl::RunJobProperties(0, q, start, &chosen, &failed)) << byEsc;
    EXPECT_FALSE(failed);
    EXPECT_EQ(chosen, (Options{{"untouched", "yes"}}));
    pm::test::RunUntilIdle();
  }
}

TEST_F(JobPropsTest, AValueTheQueueNoLongerListsStaysChosenAndCopiesStayInRange) {
  const QueueInfo q = FakeQueue();
  // The paper is not in the queue's list and 500 is above its limit of 99. The first is kept as it
  // is, the second is cut to 99, and "sides", not given here, takes the queue's default.
  const Options start = pm::spl::StartingChoices(q, {{"media", "custom_99x99mm"}, {"copies", "500"}});
  std::string first;
  WhenShown([&](HWND dlg) {
    char buf[64] = "";
    WinQueryWindowText(Control(dlg, "media"), sizeof buf, buf);
    first = buf;
    Press(dlg, DID_OK);
  });
  Options chosen;
  bool failed = true;
  ASSERT_TRUE(pm::spl::RunJobProperties(0, q, start, &chosen, &failed));
  EXPECT_EQ(first, "custom_99x99mm");
  EXPECT_EQ(chosen, (Options{{"media", "custom_99x99mm"}, {"copies", "99"}, {"sides", "one-sided"}}));
}

TEST_F(JobPropsTest, TheOwnerIsDisabledWhileTheDialogRuns) {
  Rec& ownerRec = NewRec("owner");
  HWND owner = Make(ownerRec, HWND_DESKTOP, 100, 100, 200, 150);
  WinSetActiveWindow(HWND_DESKTOP, owner);
  pm::test::RunUntilIdle();
  // Both locals start with the opposite of what is expected, so the test fails if the lambda never
  // runs. They are read inside it because the owner is enabled again once the dialog has ended.
  bool enabledInside = true;
  HWND ownerInside = 0;
  WhenShown([&](HWND dlg) {
    enabledInside = WinIsWindowEnabled(owner);
    ownerInside = WinQueryWindow(dlg, QW_OWNER);
    Press(dlg, DID_CANCEL);
  });
  Options chosen;
  bool failed = true;
  EXPECT_FALSE(pm::spl::RunJobProperties(owner, FakeQueue(), {}, &chosen, &failed));
  EXPECT_FALSE(enabledInside);
  EXPECT_EQ(ownerInside, owner);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  WinDestroyWindow(owner);
}

}  // namespace
