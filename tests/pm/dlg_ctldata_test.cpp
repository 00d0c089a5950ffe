// Control data in a template: each class is handed the data with the length the template holds,
// whatever the data's own length field claims (run under the address sanitizer, a trusted claim
// reads past the template's bytes).
#include <string>

#include "dlg_fixtures.h"
#include "dlg_testutil.h"

using namespace dlgtest;

namespace {

std::string Typed(HWND dlg, ULONG id, const char* keys) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
  pm::test::TypeText(keys);
  pm::test::RunUntilIdle();
  char buf[64] = {};
  WinQueryDlgItemText(dlg, id, sizeof buf, buf);
  return buf;
}

}  // namespace

TEST_F(DlgTest, ShortControlDataIsRefusedAndWholeDataTaken) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, IDD_SHORTDATA, nullptr);
  ASSERT_NE(dlg, 0u);
  for (ULONG id : {IDC_SHORT_BUTTON, IDC_SHORT_ENTRY, IDC_SHORT_SCROLL, IDC_SHORT_SLIDER, IDC_SHORT_SPIN,
                   IDC_SHORT_VALUESET, IDC_SHORT_FRAME, IDC_SHORT_ONEBYTE, IDC_WHOLE_ENTRY})
    EXPECT_NE(WinWindowFromID(dlg, id), 0u) << id;
  WinShowWindow(dlg, TRUE);
  // The short records leave the defaults (an entry field takes 32 characters); a whole record
  // is read (a limit of 5).
  EXPECT_EQ(Typed(dlg, IDC_SHORT_ENTRY, "abcdefgh"), "abcdefgh");
  EXPECT_EQ(Typed(dlg, IDC_SHORT_ONEBYTE, "abcdefgh"), "abcdefgh");
  EXPECT_EQ(Typed(dlg, IDC_WHOLE_ENTRY, "abcdefgh"), "abcde");
  WinDestroyWindow(dlg);
}
