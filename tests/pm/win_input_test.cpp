// Mouse and keyboard input: hit testing, capture, double clicks, drags, pointer shape, WM_CHAR.
#include "win_testutil.h"

using namespace wintest;
using pm::test::RunUntilIdle;

namespace {

// Feeds made-up mouse and key events in through pm::test and checks which window gets which
// message. The calls queue input; RunUntilIdle then has the queue read, and hooks set by Mouse()
// append what arrives to the fixture's mouse and keys lists. Names() turns the mouse list into
// text and empties it, so a test looks at coordinates and flags before calling it. Steps that must
// not pair up as double clicks move the test clock on in between.
struct MouseMsg {
  std::string who;
  ULONG msg;
  SHORT x, y;
  USHORT hit, flags;
};

class InputTest : public WinTest {
 protected:
  // Records every mouse message with its parameters, then lets the default procedure run.
  Rec& Mouse(const char* name) {
    Rec& r = NewRec(name);
    r.watch = {0xFFFF};  // nothing in the text log
    r.hook = [this, &r](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
      // Mouse messages lie in two ranges. The position is two signed halves of mp1, so a point
      // left of or below the window comes out negative, as -80 in the capture test.
      if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_EXTMOUSEFIRST && msg <= WM_EXTMOUSELAST))
        mouse.push_back(MouseMsg{r.name, msg, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)), SHORT1FROMMP(mp2),
                                 SHORT2FROMMP(mp2)});
      if (msg == WM_CHAR) keys.push_back({r.name, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      return false;
    };
    return r;
  }
  // Drops the moves, which the pointer calls produce on the way to a click, and leaves keys alone.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& m : mouse)
      if (m.msg != WM_MOUSEMOVE) out.push_back(m.who + ":" + MsgName(m.msg));
    mouse.clear();
    return out;
  }
  struct Key {
    std::string who;
    ULONG mp1, mp2;
  };
  std::vector<MouseMsg> mouse;
  std::vector<Key> keys;
};

TEST_F(InputTest, ClicksGoToTheDeepestWindowInItsCoordinates) {
  Rec& p = Mouse("p");
  Rec& c = Mouse("c");
  HWND hp = Make(p, HWND_DESKTOP, 100, 100, 200, 200);
  Make(c, hp, 50, 50, 50, 50);
  RunUntilIdle();
  pm::test::Click(160, 170);
  RunUntilIdle();
  ASSERT_GE(mouse.size(), 4u);
  EXPECT_EQ(mouse[0].msg, ULONG(WM_MOUSEMOVE));
  EXPECT_EQ(mouse[1].who, "c");
  EXPECT_EQ(mouse[1].msg, ULONG(WM_BUTTON1DOWN));
  // Screen 160,170 less the parent's 100,100 and the child's 50,50 leaves 10,20; in the parent it
  // is 60,70.
  EXPECT_EQ(mouse[1].x, 10);
  EXPECT_EQ(mouse[1].y, 20);
  EXPECT_EQ(mouse[1].hit, USHORT(HT_NORMAL));
  // The child leaves the press to its default procedure, which hands it to the parent, mapped.
  EXPECT_EQ(mouse[2].who, "p");
  EXPECT_EQ(mouse[2].msg, ULONG(WM_BUTTON1DOWN));
  EXPECT_EQ(mouse[2].x, 60);
  EXPECT_EQ(mouse[2].y, 70);
  // B1CLICK stays with the child: unlike the press and release it is not handed up.
  EXPECT_EQ(Names(), (Log{"c:B1DOWN", "p:B1DOWN", "c:B1UP", "p:B1UP", "c:B1CLICK"}));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hp);  // the press activated the top-level window
  WinDestroyWindow(hp);
}

TEST_F(InputTest, InputIsRoutedByTheLayoutWhenItIsTaken) {
  Rec& a = Mouse("a");
  Rec& b = Mouse("b");
  Make(a, HWND_DESKTOP, 0, 0, 100, 100);
  HWND hb = Make(b, HWND_DESKTOP, 200, 0, 100, 100);
  RunUntilIdle();
  pm::test::Click(50, 50);
  // Without SWP_SIZE the two zero sizes are ignored; b now covers a, where the click was aimed.
  WinSetWindowPos(hb, HWND_TOP, 0, 0, 0, 0, SWP_MOVE | SWP_ZORDER);  // before the queue is read
  RunUntilIdle();
  EXPECT_EQ(Names(), (Log{"b:B1DOWN", "b:B1UP", "b:B1CLICK"}));
}

TEST_F(InputTest, HitTestingCanPassThroughOrDiscard) {
  // Only windows of a CS_HITTEST class are sent WM_HITTEST, so glass needs a class of its own.
  ASSERT_TRUE(WinRegisterClass(hab, "HitTest", RecProc, CS_HITTEST, 8));
  Rec& under = Mouse("under");
  Rec& glass = Mouse("glass");
  LONG answer = HT_TRANSPARENT;
  // A copy taken before the hook is replaced; calling glass.hook from inside itself would never
  // end.
  auto record = glass.hook;
  glass.hook = [&, record](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* res) {
    if (msg == WM_HITTEST) {
      *res = MRFROMLONG(ULONG(answer));
      return true;
    }
    return record(h, msg, mp1, mp2, res);
  };
  HWND hu = Make(under, HWND_DESKTOP, 0, 0, 100, 100);
  HWND hg = Make(glass, HWND_DESKTOP, 0, 0, 100, 100, WS_VISIBLE, 0, 0, "HitTest");
  RunUntilIdle();
  pm::test::Click(10, 10);
  RunUntilIdle();
  EXPECT_EQ(Names(), (Log{"under:B1DOWN", "under:B1UP", "under:B1CLICK"}));
  answer = HT_DISCARD;
  WinSetWindowPos(hg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);  // the click brought "under" up
  // Longer than the 600 that DoubleClicksAndDrags finds too slow, so this press cannot become
  // B1DBLCLK.
  pm::test::AdvanceClock(1000, 1000);
  pm::test::Click(11, 11);
  RunUntilIdle();
  EXPECT_EQ(Names(), Log{});
  // A disabled window swallows clicks.
  answer = HT_NORMAL;
  WinEnableWindow(hu, FALSE);
  // glass lies on top and now answers HT_NORMAL, so without this it would take the click itself.
  WinSetWindowPos(hu, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  pm::test::AdvanceClock(1000, 1000);
  pm::test::Click(12, 12);
  RunUntilIdle();
  EXPECT_EQ(Names(), Log{});
  // So does every window inside a disabled one.
  Rec& inner = Mouse("inner");
  Make(inner, hu, 0, 0, 50, 50);
  pm::test::AdvanceClock(1000, 1000);
  pm::test::Click(13, 13);
  RunUntilIdle();
  EXPECT_EQ(Names(), Log{});
  WinEnableWindow(hu, TRUE);
  pm::test::AdvanceClock(1000, 1000);
  pm::test::Click(13, 13);
  RunUntilIdle();
  EXPECT_EQ(Names(), (Log{"inner:B1DOWN", "under:B1DOWN", "inner:B1UP", "under:B1UP", "inner:B1CLICK"}));
  // The hook refers to the local answer, so it goes before the test ends.
  glass.hook = nullptr;
  WinDestroyWindow(hg);
  WinDestroyWindow(hu);
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageWithUnclippedCoordinates) {
  Rec& v = Mouse("v");
  Rec& o = Mouse("o");
  HWND hv = Make(v, HWND_DESKTOP, 100, 100, 50, 50);
  Make(o, HWND_DESKTOP, 300, 300, 50, 50);
  RunUntilIdle();
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, hv));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), hv);
  pm::test::MouseMove(310, 20);
  pm::test::MouseDown(2);
  pm::test::MouseUp(2);
  RunUntilIdle();
  ASSERT_FALSE(mouse.empty());
  EXPECT_EQ(mouse[0].who, "v");
  // 310 - 100 = 210 and 20 - 100 = -80: v's own coordinates, though the pointer is outside it.
  EXPECT_EQ(mouse[0].x, 210);
  EXPECT_EQ(mouse[0].y, -80);
  EXPECT_EQ(Names(), (Log{"v:B2DOWN", "v:B2UP", "v:B2CLICK"}));
  WinSetCapture(HWND_DESKTOP, 0);
  pm::test::Click(310, 310, 2);
  RunUntilIdle();
  EXPECT_EQ(Names(), (Log{"o:B2DOWN", "o:B2UP", "o:B2CLICK"}));
  // Capture ends with the window.
  WinSetCapture(HWND_DESKTOP, hv);
  WinDestroyWindow(hv);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(InputTest, DoubleClicksAndDrags) {
  Rec& w = Mouse("w");
  HWND h = Make(w, HWND_DESKTOP, 0, 0, 200, 200);
  RunUntilIdle();
  pm::test::DoubleClick(50, 50);
  RunUntilIdle();
  // The second press comes as B1DBLCLK in place of B1DOWN; its release still gives a B1CLICK.
  EXPECT_EQ(Names(), (Log{"w:B1DOWN", "w:B1UP", "w:B1CLICK", "w:B1DBLCLK", "w:B1UP", "w:B1CLICK"}));
  // Too slow for a double click.
  pm::test::AdvanceClock(1000, 1000);
  pm::test::Click(50, 50);
  pm::test::AdvanceClock(600, 600);
  pm::test::Click(50, 50);
  RunUntilIdle();
  EXPECT_EQ(Names(), (Log{"w:B1DOWN", "w:B1UP", "w:B1CLICK", "w:B1DOWN", "w:B1UP", "w:B1CLICK"}));
  // A drag: motion start once the pointer has moved far enough with the button down.
  pm::test::AdvanceClock(1000, 1000);
  pm::test::MouseMove(100, 100);
  pm::test::MouseDown(1);
  RunUntilIdle();
  // One pel is not enough to start a drag, ten from the press are, and the move to 120 does not
  // start it again.
  pm::test::MouseMove(101, 100);
  RunUntilIdle();
  pm::test::MouseMove(110, 100);
  RunUntilIdle();
  pm::test::MouseMove(120, 100);
  RunUntilIdle();
  pm::test::MouseUp(1);
  RunUntilIdle();
  // The drag ends with B1MOTIONEND, and its release gives no B1CLICK.
  EXPECT_EQ(Names(), (Log{"w:B1DOWN", "w:B1MOTIONSTART", "w:B1UP", "w:B1MOTIONEND"}));
  WinDestroyWindow(h);
}

TEST_F(InputTest, MouseMoveLetsTheOwnerChooseThePointer) {
  Rec& owner = NewRec("owner");
  owner.watch = {WM_CONTROLPOINTER};
  HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  owner.hook = [wait](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* res) {
    if (msg != WM_CONTROLPOINTER) return false;
    // The window id given to Make for c below; the owner tells by it which window asks.
    EXPECT_EQ(SHORT1FROMMP(mp1), 5);
    *res = MRFROMLONG(wait);
    return true;
  };
  Rec& c = NewRec("c");
  c.watch = {0xFFFF};
  HWND ho = Make(owner, HWND_OBJECT, 0, 0, 0, 0, 0);
  HWND hc = Make(c, HWND_DESKTOP, 0, 0, 50, 50, WS_VISIBLE, ho, 5);
  RunUntilIdle();
  pm::test::MouseMove(10, 10);
  RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"owner:CONTROLPOINTER"}));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
  POINTL pt;
  WinQueryPointerPos(HWND_DESKTOP, &pt);
  EXPECT_EQ(pt.x, 10);
  WinSetOwner(hc, 0);
  pm::test::MouseMove(12, 10);
  RunUntilIdle();
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  owner.hook = nullptr;
  WinDestroyWindow(hc);
  WinDestroyWindow(ho);
}

TEST_F(InputTest, KeysGoToTheFocusWithTheirFlagsAndUnhandledOnesToTheOwner) {
  Rec& owner = Mouse("owner");
  Rec& f = Mouse("f");
  HWND ho = Make(owner, HWND_OBJECT, 0, 0, 0, 0, 0);
  HWND hf = Make(f, HWND_DESKTOP, 0, 0, 50, 50, WS_VISIBLE, ho);
  WinSetFocus(HWND_DESKTOP, hf);
  RunUntilIdle();
  pm::test::PressKey(0, 'a', 30);
  RunUntilIdle();
  // A press and a release, each seen first by f and then by owner: entries 0 and 2 are f's.
  ASSERT_EQ(keys.size(), 4u);  // each one passed on to the owner
  EXPECT_EQ(keys[0].who, "f");
  EXPECT_EQ(keys[1].who, "owner");
  // The low half of mp1 holds the flags, its third byte the repeat count, its fourth the scan
  // code. KC_VIRTUALKEY is not set, since the key was given as 0.
  EXPECT_EQ(USHORT(keys[0].mp1), KC_CHAR | KC_SCANCODE);
  EXPECT_EQ(CHAR4FROMMP(MPFROMLONG(keys[0].mp1)), 30);
  EXPECT_EQ(CHAR3FROMMP(MPFROMLONG(keys[0].mp1)), 1);  // repeat count
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(keys[0].mp2)), 'a');
  EXPECT_EQ(USHORT(keys[2].mp1), KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN);
  keys.clear();
  pm::test::KeyDown(VK_SHIFT);
  pm::test::KeyDown(VK_CTRL);
  pm::test::PressKey(0, 'R', 19);
  pm::test::KeyDown(VK_LEFT);
  pm::test::KeyDown(VK_LEFT);  // held: repeats
  RunUntilIdle();
  // The top bit means down; the mask keeps other state bits out of the comparison.
  EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_ALT), 0);
  std::vector<Key> own;
  for (auto& k : keys)
    if (k.who == "f") own.push_back(k);
  // Shift, Ctrl, R down, R up, Left, Left: index 2 is the R press, 4 the first Left and 5 its
  // repeat.
  ASSERT_EQ(own.size(), 6u);
  EXPECT_EQ(USHORT(own[2].mp1), KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL);
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(own[2].mp2)), 'R');
  EXPECT_EQ(USHORT(own[4].mp1), KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT | KC_CTRL);
  EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(own[4].mp2)), VK_LEFT);
  EXPECT_EQ(USHORT(own[5].mp1) & KC_PREVDOWN, KC_PREVDOWN);
  // Releases what is still held, so that the state reads 0 below and no later test starts with a
  // key down.
  for (USHORT vk : {VK_LEFT, VK_CTRL, VK_SHIFT}) pm::test::KeyUp(vk);
  RunUntilIdle();
  EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT), 0);
  WinDestroyWindow(hf);
  WinDestroyWindow(ho);
}

TEST_F(InputTest, AlarmsAreRecorded) {
  pm::test::ClearAlarms();
  WinAlarm(HWND_DESKTOP, WA_NOTE);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  // A rejected alarm must not show up in the list either.
  EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
  EXPECT_EQ(pm::test::Alarms(), (std::vector<ULONG>{WA_NOTE, WA_ERROR}));
}

}  // namespace
