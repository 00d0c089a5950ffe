// Menus: the MM_ item messages (attributes and texts across submenus, insert, delete, positions),
// the order of WM_INITMENU / WM_MENUSELECT / WM_COMMAND when an item is picked with the mouse and
// with the keyboard, popup menus, and owner-drawn items.
#include "frame_testutil.h"

using namespace frametest;

namespace {

void Hold(USHORT vk, const std::function<void()>& f) {
  pm::test::KeyDown(vk);
  f();
  pm::test::KeyUp(vk);
}

MenuTpl TwoMenus() {
  return MenuTpl{{Sub(100, "~File", {Text(110, "~Open\tCtrl+O"), Separator(), Text(111, "E~xit")}),
                  Sub(200, "~Edit", {Text(210, "~Copy", MIA_DISABLED), Sub(220, "~More", {Text(221, "~Deep")})})}};
}

class MenuTest : public FrameTest {
 protected:
  HWND FrameWithBar(Rec& client, HWND* bar, const MenuTpl& tpl = TwoMenus()) {
    HWND f = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, client, 40, 40, 400, 300);
    auto bytes = tpl.Bytes();
    *bar = WinCreateMenu(f, bytes.data());
    WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    Show(f);
    pm::test::RunUntilIdle();
    return f;
  }
  // The client's menu notices, with their item ids.
  void Watch(Rec& client) {
    client.watch = {0xFFFF};  // nothing by name; the hook logs
    client.hook = [this](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
      char b[48];
      switch (msg) {
        case WM_INITMENU: snprintf(b, sizeof b, "INITMENU %u", unsigned(SHORT1FROMMP(mp1))); break;
        case WM_MENUSELECT:
          snprintf(b, sizeof b, "MENUSELECT %u%s", unsigned(SHORT1FROMMP(mp1)), SHORT2FROMMP(mp1) ? " pick" : "");
          break;
        case WM_COMMAND: snprintf(b, sizeof b, "COMMAND %u", unsigned(SHORT1FROMMP(mp1))); break;
        default: return false;
      }
      log.push_back(b);
      return false;
    };
  }
  static RECTL ItemRect(HWND menu, USHORT id) {
    RECTL r{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r);
    return r;
  }
  POINTL ItemPoint(HWND menu, USHORT id) {
    RECTL r = ItemRect(menu, id);
    return ScreenPoint(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }
  HWND SubOf(HWND menu, USHORT id) {
    MENUITEM mi{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), &mi);
    return mi.hwndSubMenu;
  }
};

TEST_F(MenuTest, AttributesAndTextsAcrossSubmenus) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(WinQueryWindowUShort(bar, QWS_ID), FID_MENU);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
  // Without the submenu flag only the bar's own items are found.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(210, FALSE), MPFROMSHORT(MIA_DISABLED))), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(210, TRUE), MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  EXPECT_FALSE(WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(221, FALSE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
  EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(221, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
  EXPECT_TRUE(WinIsMenuItemChecked(bar, 221));  // two levels down
  // Only the masked bits change.
  WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(210, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED | MIA_FRAMED));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(210, TRUE), MPFROMSHORT(0xFFFF))),
            MIA_DISABLED | MIA_CHECKED);
  WinEnableMenuItem(bar, 210, TRUE);
  EXPECT_TRUE(WinIsMenuItemEnabled(bar, 210));

  char text[64];
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(110, sizeof text), text)), 12);
  EXPECT_STREQ(text, "~Open\tCtrl+O");
  EXPECT_TRUE(WinSetMenuItemText(bar, 221, "C:\\PICS\\A.BMP"));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(221), nullptr)), 13);
  WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(221, 5), text);
  EXPECT_STREQ(text, "C:\\P");  // cut to the buffer, always terminated

  // Positions and ids within the menu that holds the item.
  HWND file = SubOf(bar, 100);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(111, TRUE), nullptr))), 2);
  EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(111, FALSE), nullptr))), MIT_NONE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_ITEMIDFROMPOSITION, MPFROMSHORT(2), nullptr)), 111);
  EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(file, MM_ITEMIDFROMPOSITION, MPFROMSHORT(9), nullptr))), MIT_ERROR);

  // Insert at a position and at the end, delete (with its submenu) and remove.
  MENUITEM mi{1, MIS_TEXT, MIA_CHECKED, 170, 0, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_INSERTITEM, &mi, const_cast<char*>("1 recent"))), 1);
  mi = MENUITEM{SHORT(MIT_END), MIS_TEXT, 0, 171, 0, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_INSERTITEM, &mi, const_cast<char*>("2 recent"))), 4);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), nullptr)), 170);
  EXPECT_TRUE(WinIsMenuItemChecked(bar, 170));
  HWND more = SubOf(bar, 220);
  ASSERT_TRUE(WinIsWindow(hab, more));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_DELETEITEM, MPFROM2SHORT(220, TRUE), nullptr)), 1);
  EXPECT_FALSE(WinIsWindow(hab, more));
  EXPECT_FALSE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(221, TRUE), &mi));
  WinSendMsg(bar, MM_REMOVEITEM, MPFROM2SHORT(100, FALSE), nullptr);
  EXPECT_TRUE(WinIsWindow(hab, file));  // removed, not destroyed
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMCOUNT, nullptr, nullptr)), 1);
  WinDestroyWindow(file);
  WinDestroyWindow(f);
}

TEST_F(MenuTest, PickingWithTheMouseNotifiesInOrder) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  Watch(client);
  Take();
  POINTL file = ItemPoint(bar, 100);
  pm::test::Click(file.x, file.y);
  pm::test::RunUntilIdle();
  HWND fileMenu = SubOf(bar, 100);
  ASSERT_TRUE(WinIsWindowVisible(fileMenu));
  POINTL open = ItemPoint(fileMenu, 110);
  pm::test::MouseMove(open.x, open.y);
  pm::test::RunUntilIdle();
  pm::test::Click(open.x, open.y);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"INITMENU 32773", "MENUSELECT 100", "INITMENU 100", "MENUSELECT 110", "MENUSELECT 110 pick",
                         "MENUSELECT 65535", "COMMAND 110"}));
  EXPECT_FALSE(WinIsWindowVisible(fileMenu));
  // A disabled item is not picked and the menu stays; a click outside closes it without a command.
  POINTL edit = ItemPoint(bar, 200);
  pm::test::Click(edit.x, edit.y);
  pm::test::RunUntilIdle();
  POINTL copy = ItemPoint(SubOf(bar, 200), 210);
  pm::test::Click(copy.x, copy.y);
  pm::test::RunUntilIdle();
  EXPECT_TRUE(WinIsWindowVisible(SubOf(bar, 200)));
  pm::test::Click(600, 20);
  pm::test::RunUntilIdle();
  EXPECT_FALSE(WinIsWindowVisible(SubOf(bar, 200)));
  Log got = Take();
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.rfind("COMMAND", 0) == 0; }), 0);
  EXPECT_EQ(got.back(), "MENUSELECT 65535");
  WinDestroyWindow(f);
}

TEST_F(MenuTest, PickingWithTheKeyboard) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  Watch(client);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  Take();
  // F10 enters the bar, Right moves to Edit, Down opens it, Down skips nothing disabled, Right
  // opens the cascade, Enter picks.
  pm::test::PressKey(VK_F10);
  pm::test::PressKey(VK_RIGHT);
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_RIGHT);
  pm::test::PressKey(VK_ENTER);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"INITMENU 32773", "MENUSELECT 100", "MENUSELECT 200", "INITMENU 200", "MENUSELECT 210",
                         "MENUSELECT 220", "INITMENU 220", "MENUSELECT 221", "MENUSELECT 221 pick", "MENUSELECT 65535",
                         "COMMAND 221"}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focus);  // the focus is back where it was
  // Alt with a mnemonic opens that menu; a mnemonic in it picks; Esc twice leaves without a command.
  Hold(VK_ALT, [] { pm::test::PressKey(0, 'f'); });
  pm::test::PressKey(0, 'x');
  pm::test::RunUntilIdle();
  Log got = Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "COMMAND 111");
  pm::test::PressKey(VK_F10);
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_ESC);
  pm::test::PressKey(VK_ESC);
  pm::test::RunUntilIdle();
  got = Take();
  EXPECT_EQ(got.back(), "MENUSELECT 65535");
  // A lone Alt enters the bar and leaves it again.
  Hold(VK_ALT, [] {});
  pm::test::RunUntilIdle();
  got = Take();
  EXPECT_EQ(got, (Log{"INITMENU 32773", "MENUSELECT 100"}));
  Hold(VK_ALT, [] {});
  pm::test::RunUntilIdle();
  got = Take();
  EXPECT_EQ(got, (Log{"MENUSELECT 65535"}));
  // Left from the first bar item asks the frame for the next menu: the system menu.
  pm::test::PressKey(VK_F10);
  pm::test::PressKey(VK_LEFT);
  pm::test::RunUntilIdle();
  HWND sysSub = SubOf(WinWindowFromID(f, FID_SYSMENU), SC_SYSMENU);
  EXPECT_TRUE(WinIsWindowVisible(sysSub));
  pm::test::PressKey(VK_ESC);
  pm::test::PressKey(VK_ESC);
  pm::test::RunUntilIdle();
  EXPECT_FALSE(WinIsWindowVisible(sysSub));
  WinDestroyWindow(f);
}

TEST_F(MenuTest, SystemMenuSeparatorsAreItemsOfTheirOwn) {
  Rec& client = NewRec("client");
  HWND f = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX, client, 10, 10, 200, 100);
  HWND sys = SubOf(WinWindowFromID(f, FID_SYSMENU), SC_SYSMENU);
  ASSERT_NE(sys, 0u);
  auto idAt = [&](SHORT pos) { return SHORT1FROMMR(WinSendMsg(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), nullptr)); };
  auto posOf = [&](USHORT id) { return SHORT1FROMMR(WinSendMsg(sys, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(id, FALSE), nullptr)); };
  auto separatorBefore = [&](USHORT id) {
    MENUITEM mi{};
    const SHORT pos = posOf(id);
    return pos > 0 && WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(idAt(pos - 1), FALSE), &mi) &&
           (mi.afStyle & MIS_SEPARATOR);
  };
  ASSERT_TRUE(separatorBefore(SC_CLOSE));
  ASSERT_TRUE(separatorBefore(SC_TASKMANAGER));
  EXPECT_NE(idAt(posOf(SC_CLOSE) - 1), idAt(posOf(SC_TASKMANAGER) - 1));
  // Deleting by id the item before the window list removes that separator and no other.
  const SHORT count = SHORT1FROMMR(WinSendMsg(sys, MM_QUERYITEMCOUNT, nullptr, nullptr));
  WinSendMsg(sys, MM_DELETEITEM, MPFROM2SHORT(idAt(posOf(SC_TASKMANAGER) - 1), FALSE), nullptr);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sys, MM_QUERYITEMCOUNT, nullptr, nullptr)), count - 1);
  EXPECT_TRUE(separatorBefore(SC_CLOSE));
  EXPECT_EQ(posOf(SC_TASKMANAGER), posOf(SC_CLOSE) + 1);
  WinDestroyWindow(f);
}

TEST_F(MenuTest, ConditionalCascadeOpensOnItsArrowAndRunsItsDefault) {
  Rec& client = NewRec("client");
  HWND bar;
  MenuTpl tpl{{Sub(100, "~File", {Text(110, "~Open"), Sub(120, "~Zoom", {Text(121, "~Fit"), Text(122, "~Half")}),
                                  Text(111, "E~xit")})}};
  HWND f = FrameWithBar(client, &bar, tpl);
  HWND file = SubOf(bar, 100), zoom = SubOf(bar, 120);
  ASSERT_NE(zoom, 0u);
  WinSetWindowBits(zoom, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
  // The default is the first item until one is set; an unknown id changes nothing.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(zoom, MM_QUERYDEFAULTITEMID, nullptr, nullptr)), 121);
  EXPECT_TRUE(WinSendMsg(zoom, MM_SETDEFAULTITEMID, MPFROMSHORT(122), nullptr));
  EXPECT_FALSE(WinSendMsg(zoom, MM_SETDEFAULTITEMID, MPFROMSHORT(999), nullptr));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(zoom, MM_QUERYDEFAULTITEMID, nullptr, nullptr)), 122);
  Watch(client);
  auto openFile = [&] {
    POINTL p = ItemPoint(bar, 100);
    pm::test::Click(p.x, p.y);
    pm::test::RunUntilIdle();
    ASSERT_TRUE(WinIsWindowVisible(file));
  };
  auto arrowOf = [&](USHORT id) {
    RECTL r = ItemRect(file, id);
    return ScreenPoint(file, r.xRight - 6, (r.yBottom + r.yTop) / 2);
  };
  // Resting on the item opens nothing; a click on its text runs the default item.
  openFile();
  POINTL item = ItemPoint(file, 120);
  pm::test::MouseMove(item.x - 20, item.y);
  pm::test::RunUntilIdle();
  EXPECT_FALSE(WinIsWindowVisible(zoom));
  Take();
  pm::test::Click(item.x - 20, item.y);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"MENUSELECT 122 pick", "MENUSELECT 65535", "COMMAND 122"}));
  EXPECT_FALSE(WinIsWindowVisible(file));
  // A click on the arrow opens the submenu, whose items are picked as usual. The arrow is drawn
  // as a button, and the default item carries the check mark.
  openFile();
  auto arrowArea = [&](USHORT id) {
    RECTL r = ItemRect(file, id);
    return RECTL{r.xRight - 18, r.yBottom, r.xRight, r.yTop};
  };
  EXPECT_GT(CountPels(file, arrowArea(120), SysRgb(SYSCLR_BUTTONDARK)), 4);
  EXPECT_EQ(CountPels(file, arrowArea(110), SysRgb(SYSCLR_BUTTONDARK)), 0);
  POINTL arrow = arrowOf(120);
  pm::test::MouseMove(arrow.x, arrow.y);
  pm::test::Click(arrow.x, arrow.y);
  pm::test::RunUntilIdle();
  ASSERT_TRUE(WinIsWindowVisible(zoom));
  auto checkColumn = [&](USHORT id) {
    RECTL r = ItemRect(zoom, id);
    return CountPels(zoom, RECTL{r.xLeft, r.yBottom, r.xLeft + 14, r.yTop}, SysRgb(SYSCLR_MENUTEXT));
  };
  EXPECT_GT(checkColumn(122), 4);
  EXPECT_EQ(checkColumn(121), 0);
  POINTL fit = ItemPoint(zoom, 121);
  pm::test::MouseMove(fit.x, fit.y);
  pm::test::Click(fit.x, fit.y);
  pm::test::RunUntilIdle();
  Log got = Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "COMMAND 121");
  // Keyboard: Enter and the mnemonic run the default, Right opens the submenu.
  const std::pair<std::vector<std::pair<USHORT, USHORT>>, std::string> keys[] = {
      {{{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_ENTER, 0}}, "COMMAND 122"},
      {{{0, 'z'}}, "COMMAND 122"},
      {{{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RIGHT, 0}, {VK_ENTER, 0}}, "COMMAND 121"},
  };
  for (const auto& [seq, want] : keys) {
    openFile();
    Take();
    for (auto [vk, ch] : seq) pm::test::PressKey(vk, ch);
    pm::test::RunUntilIdle();
    got = Take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), want);
  }
  WinDestroyWindow(f);
}

TEST_F(MenuTest, PopupMenuPostsToItsOwner) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  HWND clientHwnd = WinWindowFromID(f, FID_CLIENT);
  Watch(client);
  MenuTpl tpl{{Text(501, "~Zoom in"), Text(502, "Zoom ~out"), Text(503, "~Fit")}};
  auto bytes = tpl.Bytes();
  HWND popup = WinCreateMenu(HWND_OBJECT, bytes.data());
  ASSERT_NE(popup, 0u);
  Take();
  ASSERT_TRUE(WinPopupMenu(clientHwnd, clientHwnd, popup, 50, 50, 502, PU_POSITIONONITEM | PU_KEYBOARD | PU_MOUSEBUTTON1));
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryWindow(popup, QW_OWNER), clientHwnd);
  // The item asked for lies under the point.
  POINTL at = ScreenPoint(clientHwnd, 50, 50);
  POINTL item = ItemPoint(popup, 502);
  EXPECT_LE(std::abs(item.x - at.x), 1);
  EXPECT_LE(std::abs(item.y - at.y), 1);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);  // the frame stays active
  pm::test::PressKey(VK_DOWN);
  pm::test::PressKey(VK_ENTER);
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"INITMENU 0", "MENUSELECT 502", "MENUSELECT 503", "MENUSELECT 503 pick", "MENUSELECT 65535",
                         "COMMAND 503"}));
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);
  // Dismissed with Esc: no command.
  WinPopupMenu(HWND_DESKTOP, clientHwnd, popup, 100, 100, 0, PU_KEYBOARD);
  pm::test::PressKey(VK_ESC);
  pm::test::RunUntilIdle();
  EXPECT_FALSE(WinIsWindowVisible(popup));
  Log got = Take();
  EXPECT_EQ(got.back(), "MENUSELECT 65535");
  // Picked with the mouse.
  WinPopupMenu(HWND_DESKTOP, clientHwnd, popup, 100, 100, 0, PU_MOUSEBUTTON1);
  POINTL fit = ItemPoint(popup, 501);
  pm::test::MouseMove(fit.x, fit.y);
  pm::test::Click(fit.x, fit.y);
  pm::test::RunUntilIdle();
  got = Take();
  EXPECT_EQ(got.back(), "COMMAND 501");
  WinDestroyWindow(popup);
  WinDestroyWindow(f);
}

// The owner measures and draws its items; it may take the highlight over.
struct OwnerDraw {
  int measured = 0, drawn = 0;
  ULONG lastAttr = 0, lastOld = 0;
  RECTL lastRect{};
  bool takeHilite = true;
};
OwnerDraw* g_od = nullptr;

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  OwnerDraw od;
  g_od = &od;
  Rec& client = NewRec("client");
  client.hook = [](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT* res) {
    auto* oi = static_cast<POWNERITEM>(mp2);
    if (msg == WM_MEASUREITEM) {
      ++g_od->measured;
      oi->rclItem = RECTL{0, 0, 90, 24};
      *res = nullptr;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      ++g_od->drawn;
      g_od->lastAttr = oi->fsAttribute;
      g_od->lastOld = oi->fsAttributeOld;
      g_od->lastRect = oi->rclItem;
      WinFillRect(oi->hps, &oi->rclItem, CLR_RED);
      if (g_od->takeHilite) oi->fsAttribute = oi->fsAttributeOld = oi->fsAttribute & ~MIA_HILITED;
      *res = MRFROMLONG(TRUE);
      return true;
    }
    return false;
  };
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  HWND clientHwnd = WinWindowFromID(f, FID_CLIENT);
  MenuTpl tpl{{{MIS_OWNERDRAW, 0, 601, "", {}}, Text(602, "~Plain")}};
  auto bytes = tpl.Bytes();
  HWND popup = WinCreateMenu(HWND_OBJECT, bytes.data());
  WinPopupMenu(HWND_DESKTOP, clientHwnd, popup, 100, 100, 0, PU_KEYBOARD);
  pm::test::RunUntilIdle();
  EXPECT_GE(od.measured, 1);
  RECTL r{};
  WinSendMsg(popup, MM_QUERYITEMRECT, MPFROM2SHORT(601, FALSE), &r);
  EXPECT_EQ(r.xRight - r.xLeft, 90);  // the owner's size (the pull-down is at least as wide)
  EXPECT_EQ(r.yTop - r.yBottom, 24);
  EXPECT_GE(od.drawn, 1);
  POINTL mid = ScreenPoint(popup, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  EXPECT_EQ(pm::test::ReadPixel(mid.x, mid.y), 0xFF0000u);
  // Selecting it redraws it with the highlight in the new attributes and not in the old.
  int before = od.drawn;
  pm::test::PressKey(VK_DOWN);
  pm::test::RunUntilIdle();
  EXPECT_GT(od.drawn, before);
  EXPECT_TRUE(od.lastAttr & MIA_HILITED);
  EXPECT_FALSE(od.lastOld & MIA_HILITED);
  // The owner took the highlight over, so the menu drew none of its own.
  EXPECT_EQ(pm::test::ReadPixel(mid.x, mid.y), 0xFF0000u);
  pm::test::PressKey(VK_ENTER);
  pm::test::RunUntilIdle();
  g_od = nullptr;
  WinDestroyWindow(popup);
  WinDestroyWindow(f);
}

// A disabled item under the highlight keeps its text legible: its ink differs from the highlight.
TEST_F(MenuTest, HighlightedDisabledItemShowsItsText) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  HWND clientHwnd = WinWindowFromID(f, FID_CLIENT);
  MenuTpl tpl{{Text(601, "~Undo", MIA_DISABLED), Text(602, "~Copy")}};
  auto bytes = tpl.Bytes();
  HWND popup = WinCreateMenu(HWND_OBJECT, bytes.data());
  WinPopupMenu(HWND_DESKTOP, clientHwnd, popup, 100, 100, 0, PU_KEYBOARD);
  WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(601, FALSE), MPFROM2SHORT(MIA_HILITED, MIA_HILITED));
  pm::test::RunUntilIdle();
  RECTL r{};
  WinSendMsg(popup, MM_QUERYITEMRECT, MPFROM2SHORT(601, FALSE), &r);
  const POINTL lo = ScreenPoint(popup, r.xLeft, r.yBottom), hi = ScreenPoint(popup, r.xRight, r.yTop);
  const uint32_t background = pm::test::ReadPixel(lo.x + 1, lo.y + 1);
  int ink = 0;
  for (LONG y = lo.y; y < hi.y; ++y)
    for (LONG x = lo.x; x < hi.x; ++x) ink += pm::test::ReadPixel(x, y) != background;
  EXPECT_GT(ink, 20);
  pm::test::PressKey(VK_ESC);
  pm::test::RunUntilIdle();
  WinDestroyWindow(popup);
  WinDestroyWindow(f);
}

// A frame inside the main one (a document) has the focus: Alt with a mnemonic reaches the outer
// frame through the owners and opens its menu, which stays open while the inner frame gives up
// the activation; the pick reaches the outer client.
TEST_F(MenuTest, MnemonicFromAnInnerFrameOpensTheOuterMenu) {
  Rec& client = NewRec("client");
  HWND bar;
  HWND f = FrameWithBar(client, &bar);
  HWND clientHwnd = WinWindowFromID(f, FID_CLIENT);
  Watch(client);
  Rec& inner = NewRec("inner");
  inner.watch = {0xFFFF};
  inner.hook = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* r) {
    if (msg != WM_CHAR) return false;
    *r = WinDefWindowProc(h, msg, mp1, mp2);  // a document passes the keys it does not use on
    return true;
  };
  HWND doc = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU, inner, 10, 10, 150, 100, clientHwnd);
  ASSERT_NE(doc, 0u);
  WinSetOwner(doc, clientHwnd);
  Show(doc);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(doc, FID_CLIENT));
  pm::test::RunUntilIdle();
  Take();
  Hold(VK_ALT, [] { pm::test::PressKey(0, 'f'); });
  pm::test::RunUntilIdle();
  pm::test::PressKey(0, 'x');
  pm::test::RunUntilIdle();
  Log got = Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "COMMAND 111") << ::testing::PrintToString(got);
  WinDestroyWindow(doc);
  WinDestroyWindow(f);
}

}  // namespace
