// Dialogs from templates: creation, WM_INITDLG, the dialog id, keyboard navigation over tab and
// arrow groups, the default push button, Enter and Esc, and the modal loop.
#include <cstring>
#include <string>
#include <vector>

#include "dlg_fixtures.h"
#include "dlg_testutil.h"

using namespace dlgtest;

namespace {

constexpr ULONG kNav = IDD_NAV, kBadClass = IDD_BADCLASS;

struct Step {
  USHORT focus;
  bool okDefault, applyDefault, threeChecked;
};

}  // namespace

TEST_F(DlgTest, TemplateGivesDialogWithItsIdInitParamsAndUnits) {
  int param = 42;
  MPARAM seenMp1 = nullptr, seenMp2 = nullptr;
  int inits = 0;
  CurrentHook() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    if (msg == WM_INITDLG) {
      ++inits;
      seenMp1 = mp1;
      seenMp2 = mp2;
    }
    return false;
  };
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, &param);
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(seenMp2, &param);
  // mp1 names the first tab stop, which gets the focus unless the procedure sets it.
  EXPECT_EQ(HWNDFROMMP(seenMp1), WinWindowFromID(dlg, IDC_NAV_NAME));
  // The dialog's window id is the template's id, not the root item's (7).
  EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), kNav);
  char cls[16] = {};
  WinQueryClassName(dlg, sizeof cls, cls);
  EXPECT_STREQ(cls, "#1");
  // Hidden until shown or processed: the template has no WS_VISIBLE.
  EXPECT_FALSE(WinIsWindowVisible(dlg));

  // The application class got its control data and presentation parameters.
  HWND app = WinWindowFromID(dlg, IDC_NAV_APP);
  ASSERT_NE(app, 0u);
  EXPECT_TRUE(Seen().created);
  EXPECT_EQ(Seen().ctlData, (std::vector<uint8_t>{8, 0, 0x34, 0x12, 7, 0, 0, 0}));
  ULONG rgb = 0, found = 0;
  EXPECT_EQ(WinQueryPresParam(app, PP_FOREGROUNDCOLOR, 0, &found, sizeof rgb, &rgb, QPF_NOINHERIT), 4u);
  EXPECT_EQ(rgb, 0x00FF0000u);
  EXPECT_EQ(WinQueryWindow(app, QW_OWNER), dlg);

  // Dialog units: x 100 and cx 40 keep their ratio exactly (a quarter of the character width).
  SWP swp;
  WinQueryWindowPos(app, &swp);
  EXPECT_GT(swp.cx, 0);
  EXPECT_EQ(swp.x * 2, swp.cx * 5);
  // The dialog font is the default dialog font unless the template gives one.
  char font[64] = {};
  EXPECT_GT(WinQueryPresParam(dlg, PP_FONTNAMESIZE, 0, &found, sizeof font, font, QPF_NOINHERIT), 0u);
  EXPECT_STREQ(font, "8.Helv");
  WinDestroyWindow(dlg);
}

TEST_F(DlgTest, UnregisteredClassFailsCleanly) {
  auto count = [] {
    int n = 0;
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) ++n;
    return n;
  };
  const int before = count();
  int inits = 0;
  CurrentHook() = [&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    inits += msg == WM_INITDLG;
    return false;
  };
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kBadClass, nullptr), 0u);
  EXPECT_NE(WinGetLastError(hab), 0u);
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(count(), before);
  // A template that is not there is an error as well.
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, 999, nullptr), 0u);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, 999, nullptr), ULONG(DID_ERROR));
}

TEST_F(DlgTest, TabArrowsAndDefaultButtonFollowTheGroups) {
  std::vector<Step> steps;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    if (msg == WM_INITDLG) WinSendDlgItemMsg(h, IDC_NAV_TWO, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    if (IsMarkKey(msg, mp1, mp2)) {
      auto isDefault = [&](ULONG id) { return (WinQueryWindowULong(WinWindowFromID(h, id), QWL_STYLE) & BS_DEFAULT) != 0; };
      steps.push_back({IdOf(WinQueryFocus(HWND_DESKTOP)), isDefault(DID_OK), isDefault(IDC_NAV_APPLY),
                       SHORT1FROMMR(WinSendDlgItemMsg(h, IDC_NAV_THREE, BM_QUERYCHECK, nullptr, nullptr)) != 0});
      return true;
    }
    return false;
  };
  using pm::test::PressKey;
  Mark();             // the first tab stop has the focus
  PressKey(VK_TAB);   // into the radio group: its checked button
  Mark();
  PressKey(VK_DOWN);  // arrows move within the group and check
  Mark();
  PressKey(VK_DOWN);  // and wrap
  Mark();
  PressKey(VK_UP);
  Mark();
  PressKey(VK_TAB);  // the radio group is one stop
  Mark();
  PressKey(VK_TAB);  // the application window
  PressKey(VK_TAB);  // OK
  PressKey(VK_TAB);  // Cancel
  PressKey(VK_TAB);  // Apply takes the default emphasis from OK
  Mark();
  PressKey(VK_TAB);  // wraps to the entry field; OK is the default again
  Mark();
  ShiftTab();
  Mark();
  PressKey(VK_LEFT);  // the push buttons are a group too
  Mark();
  PressKey(VK_ESC);
  const ULONG result = WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr);
  EXPECT_EQ(result, ULONG(DID_CANCEL));
  ASSERT_EQ(steps.size(), 10u);
  const std::vector<USHORT> focus{IDC_NAV_NAME, IDC_NAV_TWO, IDC_NAV_THREE, IDC_NAV_ONE, IDC_NAV_THREE, IDC_NAV_CHECK, IDC_NAV_APPLY, IDC_NAV_NAME, IDC_NAV_APPLY, DID_CANCEL};
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].focus, focus[i]) << "step " << i;
  EXPECT_TRUE(steps[0].okDefault);
  EXPECT_FALSE(steps[0].applyDefault);
  EXPECT_TRUE(steps[2].threeChecked);
  EXPECT_FALSE(steps[3].threeChecked);
  EXPECT_FALSE(steps[6].okDefault);
  EXPECT_TRUE(steps[6].applyDefault);
  EXPECT_TRUE(steps[7].okDefault);
  EXPECT_FALSE(steps[7].applyDefault);
}

TEST_F(DlgTest, EnterPressesFocusedOrDefaultButton) {
  struct Case {
    const char* what;
    std::vector<USHORT> keys;
    ULONG result;
  } cases[] = {
      {"Enter in the entry field: the default button", {VK_ENTER}, DID_OK},
      {"Enter on a push button: that button", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_NEWLINE}, IDC_NAV_APPLY},
      {"Esc: cancel", {VK_ESC}, DID_CANCEL},
  };
  for (const Case& c : cases) {
    for (USHORT k : c.keys) pm::test::PressKey(k);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr), c.result) << c.what;
    pm::test::RunUntilIdle();
  }
}

TEST_F(DlgTest, InitDlgFocusResultAndModalOwner) {
  Rec& owner = NewRec("owner");
  HWND hOwner = Make(owner, HWND_DESKTOP, 300, 300, 100, 100);
  WinSetActiveWindow(HWND_DESKTOP, hOwner);
  bool ownerEnabledInside = true;
  USHORT focusInside = 0;
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* r) {
    if (msg == WM_INITDLG) {
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(h, IDC_NAV_APPLY));
      *r = MRFROMLONG(TRUE);  // the procedure placed the focus itself
      return true;
    }
    if (IsMarkKey(msg, mp1, mp2)) {
      ownerEnabledInside = WinIsWindowEnabled(hOwner);
      focusInside = IdOf(WinQueryFocus(HWND_DESKTOP));
      WinDismissDlg(h, 1234);
      return true;
    }
    return false;
  };
  Mark();
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, hOwner, ScriptedDlgProc, 0, kNav, nullptr), 1234u);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(focusInside, IDC_NAV_APPLY);
  EXPECT_TRUE(WinIsWindowEnabled(hOwner));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hOwner);
}

TEST_F(DlgTest, ClickAndCloseEndTheDialog) {
  // A click on Apply, aimed once the dialog exists; then WM_CLOSE on a second dialog.
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) {
      const POINTL p = CenterOnScreen(WinWindowFromID(h, IDC_NAV_APPLY));
      pm::test::Click(p.x, p.y);
    }
    return false;
  };
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr), 50u);
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
    return false;
  };
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr), ULONG(DID_CANCEL));
}

// A dialog dismissed while it is made (in WM_INITDLG) ends with that result at once, never shown
// and never waiting for input; run again after that, it waits as any dialog does.
TEST_F(DlgTest, DismissedInInitDlgEndsAtOnce) {
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_INITDLG) WinDismissDlg(h, 77);
    return false;
  };
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr), 77u);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr);
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(WinProcessDlg(dlg), 77u);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  CurrentHook() = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    if (IsMarkKey(msg, mp1, mp2)) WinDismissDlg(h, 5);
    return false;
  };
  Mark();
  EXPECT_EQ(WinProcessDlg(dlg), 5u);
  WinDestroyWindow(dlg);
}

TEST_F(DlgTest, EnumDlgItemWalksTabStopsAndGroups) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, kNav, nullptr);
  ASSERT_NE(dlg, 0u);
  auto id = [&](ULONG of, ULONG code) { return IdOf(WinEnumDlgItem(dlg, of ? WinWindowFromID(dlg, of) : 0, code)); };
  struct Case {
    ULONG of, code;
    USHORT want;
  } cases[] = {
      {0, EDI_FIRSTTABITEM, IDC_NAV_NAME},    {0, EDI_LASTTABITEM, IDC_NAV_APPLY},     {IDC_NAV_APPLY, EDI_NEXTTABITEM, IDC_NAV_NAME},
      {IDC_NAV_NAME, EDI_PREVTABITEM, IDC_NAV_APPLY},    {IDC_NAV_TWO, EDI_NEXTTABITEM, IDC_NAV_THREE},    {IDC_NAV_TWO, EDI_FIRSTGROUPITEM, IDC_NAV_ONE},
      {IDC_NAV_TWO, EDI_LASTGROUPITEM, IDC_NAV_THREE},  {IDC_NAV_THREE, EDI_NEXTGROUPITEM, IDC_NAV_ONE},  {IDC_NAV_ONE, EDI_PREVGROUPITEM, IDC_NAV_THREE},
      {DID_CANCEL, EDI_FIRSTGROUPITEM, DID_OK}, {DID_OK, EDI_LASTGROUPITEM, IDC_NAV_APPLY}, {IDC_NAV_LABEL, EDI_LASTGROUPITEM, IDC_NAV_NAME},
  };
  for (const Case& c : cases) EXPECT_EQ(id(c.of, c.code), c.want) << "of " << c.of << " code " << c.code;
  // Disabled and hidden items are passed over.
  WinEnableWindow(WinWindowFromID(dlg, DID_CANCEL), FALSE);
  WinShowWindow(WinWindowFromID(dlg, IDC_NAV_NAME), FALSE);
  EXPECT_EQ(id(DID_OK, EDI_NEXTTABITEM), IDC_NAV_APPLY);
  EXPECT_EQ(id(DID_OK, EDI_NEXTGROUPITEM), IDC_NAV_APPLY);
  EXPECT_EQ(id(IDC_NAV_APPLY, EDI_NEXTTABITEM), IDC_NAV_ONE);
  EXPECT_EQ(WinEnumDlgItem(dlg, 0, 99), 0u);
  WinDestroyWindow(dlg);
}

TEST_F(DlgTest, ItemTextAndShorts) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, kNav, nullptr);
  ASSERT_NE(dlg, 0u);
  struct Case {
    const char* text;
    BOOL fSigned;
    BOOL ok;
    SHORT value;
  } cases[] = {
      {"123", FALSE, TRUE, 123},   {" 42 ", TRUE, TRUE, 42},    {"-5", TRUE, TRUE, -5},
      {"-5", FALSE, FALSE, 0},     {"65535", FALSE, TRUE, -1},  {"40000", TRUE, FALSE, 0},
      {"70000", FALSE, FALSE, 0},  {"12a", TRUE, FALSE, 0},     {"", TRUE, FALSE, 0},
      {"-", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WinSetDlgItemText(dlg, IDC_NAV_APP, c.text));
    SHORT v = 0;
    EXPECT_EQ(WinQueryDlgItemShort(dlg, IDC_NAV_APP, &v, c.fSigned), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
  EXPECT_TRUE(WinSetDlgItemShort(dlg, IDC_NAV_APP, USHORT(-7), TRUE));
  char buf[16];
  EXPECT_EQ(WinQueryDlgItemText(dlg, IDC_NAV_APP, sizeof buf, buf), 2u);
  EXPECT_STREQ(buf, "-7");
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, IDC_NAV_APP), 2);
  EXPECT_TRUE(WinSetDlgItemShort(dlg, IDC_NAV_APP, USHORT(-7), FALSE));
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, IDC_NAV_APP), 5);
  // Items that are not there.
  std::strcpy(buf, "x");
  EXPECT_EQ(WinQueryDlgItemText(dlg, 999, sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(WinSetDlgItemText(dlg, 999, "y"));
  EXPECT_EQ(WinSendDlgItemMsg(dlg, 999, WM_QUERYDLGCODE, nullptr, nullptr), nullptr);
  // Without a procedure of its own the dialog runs on the default one.
  EXPECT_TRUE(WinDismissDlg(dlg, 3));
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  WinDestroyWindow(dlg);
  EXPECT_FALSE(WinDismissDlg(dlg, 3));
  EXPECT_EQ(WinProcessDlg(dlg), ULONG(DID_ERROR));
}

TEST_F(DlgTest, CreateDlgFromTemplateInMemory) {
  PVOID tmpl = nullptr;
  ASSERT_EQ(DosGetResource(0, RT_DIALOG, kNav, &tmpl), 0u);
  int param = 7;
  MPARAM seen = nullptr;
  CurrentHook() = [&](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT*) {
    if (msg == WM_INITDLG) seen = mp2;
    return false;
  };
  HWND dlg = WinCreateDlg(HWND_DESKTOP, 0, ScriptedDlgProc, static_cast<PDLGTEMPLATE>(tmpl), &param);
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(seen, &param);
  EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), IDC_NAV_ROOT);  // the root item's id
  WinDestroyWindow(dlg);
  DosFreeResource(tmpl);
  // A broken template (its items do not fit its length) is refused.
  std::vector<uint8_t> junk(16, 0xff);
  junk[0] = 16, junk[1] = junk[2] = junk[3] = 0;
  EXPECT_EQ(WinCreateDlg(HWND_DESKTOP, 0, nullptr, reinterpret_cast<PDLGTEMPLATE>(junk.data()), nullptr), 0u);
}

TEST_F(DlgTest, MnemonicsReachTheirItems) {
  std::vector<USHORT> commands;
  CurrentHook() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
    if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
    return false;
  };
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, ScriptedDlgProc, 0, IDD_MNEMONIC, nullptr);
  ASSERT_NE(dlg, 0u);
  WinShowWindow(dlg, TRUE);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDC_MN_NAME));
  pm::test::RunUntilIdle();
  auto checked = [&](USHORT id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr) != nullptr; };
  struct Step {
    const char* what;
    USHORT mod;  // VK_ALT, VK_CTRL or 0
    char ch;
    USHORT focus;
    bool bold, border, right;
    const char* entry;
  } steps[] = {
      {"a plain letter stays in the entry field", 0, 'b', IDC_MN_NAME, false, false, false, "b"},
      {"Alt+letter presses the first match after the focus", VK_ALT, 'b', IDC_MN_BOLD, true, false, false, "b"},
      {"again: the next item with that letter", 0, 'b', IDC_MN_BORDER, true, true, false, "b"},
      {"and round to the first", 0, 'b', IDC_MN_BOLD, false, true, false, "b"},
      {"a hidden item is no match", 0, 'h', IDC_MN_BOLD, false, true, false, "b"},
      {"Ctrl+letter is no mnemonic", VK_CTRL, 'r', IDC_MN_BOLD, false, true, false, "b"},
      {"a radio button is checked", 0, 'R', IDC_MN_RIGHT, false, true, true, "b"},
      {"a label gives the focus to the item after it", VK_ALT, 'n', IDC_MN_NAME, false, true, true, "b"},
  };
  for (const Step& s : steps) {
    if (s.mod) pm::test::KeyDown(s.mod);
    pm::test::PressKey(0, USHORT(s.ch));
    if (s.mod) pm::test::KeyUp(s.mod);
    pm::test::RunUntilIdle();
    EXPECT_EQ(IdOf(WinQueryFocus(HWND_DESKTOP)), s.focus) << s.what;
    EXPECT_EQ(checked(IDC_MN_BOLD), s.bold) << s.what;
    EXPECT_EQ(checked(IDC_MN_BORDER), s.border) << s.what;
    EXPECT_EQ(checked(IDC_MN_RIGHT), s.right) << s.what;
    char text[16] = {};
    WinQueryDlgItemText(dlg, IDC_MN_NAME, sizeof text, text);
    EXPECT_STREQ(text, s.entry) << s.what;
  }
  EXPECT_TRUE(commands.empty());
  pm::test::KeyDown(VK_ALT);
  pm::test::PressKey(0, 'a');
  pm::test::KeyUp(VK_ALT);
  pm::test::RunUntilIdle();
  EXPECT_EQ(commands, std::vector<USHORT>{IDC_MN_APPLY});  // a push button is pressed
  WinDestroyWindow(dlg);
}
