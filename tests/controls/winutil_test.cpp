// Window utilities: a dialog placed over its owner and kept on the desktop, the trimmed system
// menu, conditional cascades, a list box filled from a text, and the screen's resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ks/winutil.h"
#include "pm/pmgpidraw.h"
#include "pm/pmtest.h"

namespace {

// Checks the window helpers on real windows of a headless 640 x 480 desktop. SetUp gives each test
// its own message queue, without which it could create no windows, and TearDown ends it. The
// static helpers build frames and menus and read menu items back through the same messages an
// application would use. Each test calls one function under test and then asks the windows
// themselves what has changed, besides checking the returned value.
class WinUtil : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:640x480x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  static HWND Frame(LONG x, LONG y, LONG cx, LONG cy, HWND owner = 0) {
    return WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, x, y, cx, cy, owner, HWND_TOP, 0, nullptr, nullptr);
  }
  static HWND Menu(HWND parent, ULONG id, ULONG style = 0) {
    return WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, parent, HWND_TOP, id, nullptr, nullptr);
  }
  // A submenu is attached only if the caller passes MIS_SUBMENU in the style too; the handle alone
  // does not set it.
  static void Add(HWND menu, USHORT id, USHORT style, HWND sub = 0, const char* text = "item") {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = style;
    mi.id = id;
    mi.hwndSubMenu = sub;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
  }
  static std::vector<USHORT> Ids(HWND menu) {
    std::vector<USHORT> ids;
    const SHORT n = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT i = 0; i < n; ++i) ids.push_back(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr)));
    return ids;
  }
  static MENUITEM Item(HWND menu, USHORT id) {
    MENUITEM mi{};
    // FALSE keeps the search to this menu, so an item of the same id in a submenu is not returned.
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
    return mi;
  }
  HAB hab = 0;
  HMQ hmq = 0;
};

TEST_F(WinUtil, DialogOverItsOwnerStaysOnTheDesktop) {
  // The height that a frame's border and title take from its top; a dialog is placed below it.
  const LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  const LONG menu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  struct Case {
    const char* what;
    // A rectangle type used as position and size: xRight holds the width and yTop the height.
    RECTL owner;  // x, y, cx, cy
    bool menuBar;
    LONG cx, cy;  // the dialog's size
    LONG x, y;    // expected; y without the bars
  };
  // The dialog is centred in width and hangs from the owner's top. In the first case x = 100 +
  // (400 - 200) / 2 = 200 and y = 100 + 300 - 100 = 300, less the bars. Near the right edge 600
  // would run off the screen, so x becomes 640 - 200 = 440. For the wide dialog (100 - 301) / 2 is
  // cut to -100, giving 200, where rounding down would give 199.
  const Case cases[] = {
      {"centred below the title", {100, 100, 400, 300}, false, 200, 100, 200, 300},
      {"and below the menu bar", {100, 100, 400, 300}, true, 200, 100, 200, 300},
      {"near the right edge", {500, 100, 400, 300}, false, 200, 100, 440, 300},
      {"off the left edge", {-300, 100, 400, 300}, false, 200, 100, 0, 300},
      {"below the bottom", {100, -250, 400, 300}, false, 200, 100, 200, 0},
      {"above the top", {100, 400, 400, 300}, false, 200, 100, 200, 380},
      {"wider than the owner: the half is cut toward zero", {300, 100, 100, 300}, false, 301, 100, 200, 300},
      {"odd difference", {100, 100, 401, 300}, false, 200, 100, 200, 300},
  };
  for (const Case& c : cases) {
    const HWND owner = Frame(c.owner.xLeft, c.owner.yBottom, c.owner.xRight, c.owner.yTop);
    if (c.menuBar) Menu(owner, FID_MENU, MS_ACTIONBAR | WS_VISIBLE);
    const HWND dlg = Frame(5, 5, c.cx, c.cy, owner);
    EXPECT_EQ(PlaceDialogOverOwner(dlg), 1u);
    SWP swp;
    WinQueryWindowPos(dlg, &swp);
    LONG y = c.y;
    // 0 and 480 - 100 = 380 are the limits of the desktop. There the dialog was pushed back to the
    // edge, so the bars play no part in the result.
    if (y != 0 && y != 380) y -= bar + (c.menuBar ? menu : 0);
    EXPECT_EQ(swp.x, c.x) << c.what;
    EXPECT_EQ(swp.y, y) << c.what;
    EXPECT_EQ(swp.cx, c.cx) << c.what;
    EXPECT_EQ(swp.cy, c.cy) << c.what;
    // The dialog goes before its owner, so each handle is still valid when it is destroyed.
    WinDestroyWindow(dlg);
    WinDestroyWindow(owner);
  }
  const HWND lone = Frame(7, 9, 50, 50);
  EXPECT_EQ(PlaceDialogOverOwner(lone), 1u);  // no owner: stays
  SWP swp;
  WinQueryWindowPos(lone, &swp);
  EXPECT_EQ(swp.x, 7);
  EXPECT_EQ(swp.y, 9);
  WinDestroyWindow(lone);
}

TEST_F(WinUtil, SystemMenuKeepsMoveAndClose) {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_HIDEBUTTON;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "Notebook", 0, 0, 0, nullptr);
  ASSERT_NE(frame, 0u);
  const HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  // The system menu on the frame holds a single item, and the commands are in the pulldown
  // attached to it.
  const HWND pulldown = Item(sysmenu, Ids(sysmenu).at(0)).hwndSubMenu;
  ASSERT_NE(pulldown, 0u);
  EXPECT_EQ(TrimFrameSystemMenu(frame), 1u);
  std::vector<USHORT> kept;  // 0 for a separator
  // Separators are written as 0, so the expected list shows where they stand whatever ids they
  // carry.
  for (USHORT id : Ids(pulldown)) kept.push_back(Item(pulldown, id).afStyle & MIS_SEPARATOR ? 0 : id);
  EXPECT_EQ(kept, (std::vector<USHORT>{SC_MOVE, 0, SC_CLOSE}));  // the window list's separator went with it
  WinDestroyWindow(frame);
  // A frame created without a system menu counts as success, not as an error.
  EXPECT_EQ(TrimFrameSystemMenu(Frame(0, 0, 50, 50)), 1u);  // no system menu: nothing to do
}

TEST_F(WinUtil, MarkedSubmenusBecomeConditionalCascades) {
  const HWND bar = Menu(HWND_OBJECT, 1, MS_ACTIONBAR);
  const HWND marked = Menu(HWND_OBJECT, 10), plain = Menu(HWND_OBJECT, 20), nested = Menu(HWND_OBJECT, 11);
  Add(nested, 111, MIS_TEXT);
  // The nested submenu carries the same mark one level down, to show that the function does not
  // descend.
  Add(marked, 110, MIS_TEXT | MIS_SUBMENU | MIS_STATIC, nested);
  // MIS_STATIC serves as the mark here. The function turns it into MS_CONDITIONALCASCADE on the
  // submenu and takes it off the item, since a static item cannot be selected.
  Add(bar, 10, MIS_TEXT | MIS_SUBMENU | MIS_STATIC, marked);
  Add(bar, 20, MIS_TEXT | MIS_SUBMENU, plain);
  Add(bar, 30, MIS_TEXT | MIS_STATIC);  // no submenu: left alone
  EXPECT_EQ(MakeConditionalCascades(bar), 1u);
  EXPECT_TRUE(WinQueryWindowULong(marked, QWL_STYLE) & MS_CONDITIONALCASCADE);
  EXPECT_FALSE(Item(bar, 10).afStyle & MIS_STATIC);
  EXPECT_EQ(Item(bar, 10).hwndSubMenu, marked);
  EXPECT_FALSE(WinQueryWindowULong(plain, QWL_STYLE) & MS_CONDITIONALCASCADE);
  EXPECT_TRUE(Item(bar, 30).afStyle & MIS_STATIC);
  // Only the top level is looked at.
  EXPECT_FALSE(WinQueryWindowULong(nested, QWL_STYLE) & MS_CONDITIONALCASCADE);
  EXPECT_TRUE(Item(marked, 110).afStyle & MIS_STATIC);
  WinDestroyWindow(bar);
}

TEST_F(WinUtil, ListFilledFromTheSeparatedParts) {
  // 250 characters, the separator and 4 more make 255, so the second part is cut to "abcd".
  const std::string longText = std::string(250, 'x') + ";abcdefghij";  // cut at 255 characters
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  // There is one item more than there are separators: an empty part at the start, in the middle or
  // at the end becomes an empty item.
  const std::vector<Case> cases = {
      {"cm;inch;pixel", {"cm", "inch", "pixel"}},
      {"a;", {"a", ""}},
      {"", {""}},
      {";;", {"", "", ""}},
      {longText, {std::string(250, 'x'), "abcd"}},
  };
  for (const Case& c : cases) {
    // Each case gets a new dialog, so no items are left over from the case before.
    const HWND dlg = Frame(0, 0, 300, 200);
    WinCreateWindow(dlg, WC_STATIC, c.text.c_str(), SS_TEXT, 0, 0, 10, 10, dlg, HWND_TOP, 10, nullptr, nullptr);
    const HWND list = WinCreateWindow(dlg, WC_LISTBOX, "", 0, 0, 20, 100, 100, dlg, HWND_TOP, 11, nullptr, nullptr);
    (void)WinInsertLboxItem(list, LIT_END, "kept");
    // The first id names the control that holds the text, the second the list box that receives
    // the parts.
    EXPECT_EQ(FillListFromItemText(dlg, 10, 11), 1u);
    std::vector<std::string> got;
    const LONG n = WinQueryLboxCount(list);
    // Starts at 1 because item 0 is the one inserted beforehand; the function appends and does not
    // clear the list.
    for (LONG i = 1; i < n; ++i) {
      char buf[300] = "";
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
      got.push_back(buf);
    }
    EXPECT_EQ(got, c.items) << c.text.substr(0, 20);
    WinDestroyWindow(dlg);
  }
}

TEST_F(WinUtil, ScreenResolutionInPixelsPerMetre) {
  LONG x = 0, y = 0;
  EXPECT_EQ(QueryScreenResolution(&x, &y), 1u);
  // 96 / 0.0254 = 3779.5, rounded up.
  EXPECT_EQ(x, 3780);  // 96 per inch
  EXPECT_EQ(y, 3780);
  // Either result pointer may be null, and the call still succeeds.
  EXPECT_EQ(QueryScreenResolution(nullptr, &y), 1u);
  EXPECT_EQ(QueryScreenResolution(&x, nullptr), 1u);
}

}  // namespace
