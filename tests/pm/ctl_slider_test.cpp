// Sliders: arm positions by increment and by pixel, the SLN_ notices of code, keys and dragging,
// ticks and scale texts.
#include "ctl_testutil.h"

using namespace ctltest;

namespace {

class SliderTest : public CtlTest {
 protected:
  HWND Slider(ULONG style = SLS_HORIZONTAL | SLS_PRIMARYSCALE1, USHORT increments = 91, ULONG id = 70) {
    // Both scales get the same number of increments. A spacing of 0 lets the slider work out the
    // distance between them from its own size.
    SLDCDATA cd{sizeof(SLDCDATA), increments, 0, increments, 0};
    return Make(WC_SLIDER, style, 10, 10, 220, 40, id, &cd);
  }
  static LONG Arm(HWND s) {
    return LONG(LONGFROMMR(WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr)));
  }
  // The first value is the arm's pixel offset, the second the whole travel in pixels.
  static std::pair<LONG, LONG> ArmPixels(HWND s) {
    MRESULT r = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  static BOOL SetArm(HWND s, LONG increment) {
    return BOOL(LONGFROMMR(WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                                      MPFROMLONG(increment))));
  }
  // The arm's centre in window coordinates, from the shaft's place and the arm's travel.
  static POINTL ArmCentre(HWND s) {
    MRESULT pos = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTPOSITION, 0), nullptr);
    MRESULT dims = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), nullptr);
    MRESULT arm = WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMDIMENSIONS, 0), nullptr);
    // The arm's offset is that of its edge from the start of the shaft, so half the arm's width is
    // added to reach its middle.
    return POINTL{SHORT(SHORT1FROMMR(pos)) + SHORT1FROMMR(arm) / 2 + ArmPixels(s).first,
                  SHORT(SHORT2FROMMR(pos)) + SHORT2FROMMR(dims) / 2};
  }
};

TEST_F(SliderTest, SettingTheArmNotifiesWithItsIncrement) {
  HWND s = Slider();
  Take();
  LONG armInNotice = -1;
  onControl = [&](USHORT, USHORT code, MPARAM) {
    if (code == SLN_CHANGE) armInNotice = Arm(s);
  };
  EXPECT_TRUE(SetArm(s, 65));
  EXPECT_EQ(TakeNow(), (Log{"C 70 1"}));
  // The notice carries the increment as its second parameter, so the owner need not ask for it.
  EXPECT_EQ(data.back(), MPFROMLONG(65));
  EXPECT_EQ(armInNotice, 65);
  EXPECT_EQ(Arm(s), 65);
  auto [px, range] = ArmPixels(s);
  EXPECT_GT(range, 90);
  // 91 increments make 90 steps, numbered 0 to 90, so increment 65 lies at 65/90 of the travel,
  // rounded down.
  EXPECT_EQ(px, range * 65 / 90);
  // Increments outside 0 to 90 are refused, not clamped, and send no notice.
  EXPECT_FALSE(SetArm(s, 91));
  EXPECT_FALSE(SetArm(s, -1));
  EXPECT_TRUE(TakeNow().empty());
}

TEST_F(SliderTest, EveryIncrementHasItsOwnPixelAndBack) {
  for (USHORT n : {2, 5, 11, 91, 201}) {  // 201: a travel of barely more pixels than steps
    HWND s = Slider(SLS_HORIZONTAL, n);
    // Starting at -1 allows the first increment to lie at pixel 0.
    LONG last = -1;
    for (LONG i = 0; i < n; ++i) {
      SetArm(s, i);
      EXPECT_EQ(Arm(s), i) << n;
      // The offset has to grow strictly. If two increments shared a pixel, reading the arm back
      // could not tell them apart.
      EXPECT_GT(ArmPixels(s).first, last) << n;
      last = ArmPixels(s).first;
    }
    EXPECT_EQ(last, ArmPixels(s).second);  // the last increment is the end of the travel
    // The next slider is made at the same place with the same id, so this one has to go first.
    WinDestroyWindow(s);
  }
}

TEST_F(SliderTest, PixelPositionsSnapWhenAsked) {
  HWND free = Slider(SLS_HORIZONTAL, 11, 70);
  HWND snap = Slider(SLS_HORIZONTAL | SLS_SNAPTOINCREMENT, 11, 71);
  // Both sliders have the same size and number of increments, so the travel of one serves for the
  // other.
  const LONG range = ArmPixels(free).second;
  for (HWND s : {free, snap})
    WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMLONG(range * 33 / 100));
  EXPECT_EQ(ArmPixels(free).first, range * 33 / 100);
  // 33 percent of ten steps is 3.3, which snaps to increment 3. The free slider is set there to
  // show which pixel that is.
  SetArm(free, 3);
  EXPECT_EQ(ArmPixels(snap).first, ArmPixels(free).first);
}

TEST_F(SliderTest, TicksAndScaleTexts) {
  HWND s = Slider();
  // All ticks are set first and every tenth afterwards. The other way round the long ticks would
  // be overwritten with 3.
  EXPECT_TRUE(Send(s, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 3)));
  for (USHORT i = 0; i < 91; i += 10) Send(s, SLM_SETTICKSIZE, MPFROM2SHORT(i, 6));
  EXPECT_EQ(Send(s, SLM_QUERYTICKSIZE, MPFROMSHORT(20)), 6);
  EXPECT_EQ(Send(s, SLM_QUERYTICKSIZE, MPFROMSHORT(21)), 3);
  EXPECT_FALSE(Send(s, SLM_SETTICKSIZE, MPFROM2SHORT(91, 6)));
  EXPECT_TRUE(Send(s, SLM_SETSCALETEXT, MPFROMSHORT(90), MPFROMP("100")));
  char buf[8];
  EXPECT_EQ(Send(s, SLM_QUERYSCALETEXT, MPFROM2SHORT(90, sizeof buf), buf), 3);
  EXPECT_STREQ(buf, "100");
  // Tick positions run along the shaft with the increments.
  MRESULT t0 = WinSendMsg(s, SLM_QUERYTICKPOS, MPFROMSHORT(0), nullptr);
  MRESULT t9 = WinSendMsg(s, SLM_QUERYTICKPOS, MPFROMSHORT(90), nullptr);
  EXPECT_LT(SHORT1FROMMR(t0), SHORT1FROMMR(t9));
  // On a horizontal shaft the ticks differ in x and share one y.
  EXPECT_EQ(SHORT2FROMMR(t0), SHORT2FROMMR(t9));
}

TEST_F(SliderTest, KeysStepTheArmAndHomeRightTurnsThemRound) {
  HWND s = Slider(SLS_HORIZONTAL, 11);
  WinSetFocus(HWND_DESKTOP, s);
  EXPECT_EQ(Take(), (Log{"C 70 3"}));  // SLN_SETFOCUS
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(Arm(s), 2);
  Key(VK_END);
  EXPECT_EQ(Arm(s), 10);
  Key(VK_LEFT);
  EXPECT_EQ(Arm(s), 9);
  // Four keys give four change notices, whether they move by a step or to the end.
  EXPECT_EQ(Take(), (Log{"C 70 1", "C 70 1", "C 70 1", "C 70 1"}));
  HWND r = Slider(SLS_HORIZONTAL | SLS_HOMERIGHT, 11, 71);
  WinSetFocus(HWND_DESKTOP, r);
  // With home on the right, increment 0 lies at the right end and the left key raises the value.
  Key(VK_LEFT);
  EXPECT_EQ(Arm(r), 1);
  EXPECT_EQ(Take(), (Log{"C 70 4", "C 71 3", "C 71 1"}));
}

TEST_F(SliderTest, DraggingTracksAndEndsWithAChange) {
  HWND s = Slider(SLS_HORIZONTAL | SLS_SNAPTOINCREMENT, 11);
  Take();
  POINTL c = ArmCentre(s);
  // Eleven increments lie ten steps apart.
  const LONG step = ArmPixels(s).second / 10;
  // The target is three and a third steps away, between two increments, so that the release has
  // something to snap.
  POINTL from = c, to{c.x + step * 3 + step / 3, c.y};
  // The mouse functions take screen positions, while ArmCentre gives window coordinates.
  WinMapWindowPoints(s, HWND_DESKTOP, &from, 1);
  WinMapWindowPoints(s, HWND_DESKTOP, &to, 1);
  pm::test::MouseMove(from.x, from.y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(from.x + step, from.y);
  // The queue is emptied between the moves, so that the slider handles this one as a drag before
  // the next arrives.
  pm::test::RunUntilIdle();
  pm::test::MouseMove(to.x, to.y);
  pm::test::RunUntilIdle();
  pm::test::MouseUp(1);
  Log got = Take();
  // How many tracking notices come is left open, so just the first, the second and the last are
  // checked. The assertion guards the access to got[1].
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), "C 70 3");  // the press gives the focus
  EXPECT_EQ(got[1], "C 70 2");       // SLN_SLIDERTRACK while the arm follows the pointer
  EXPECT_EQ(got.back(), "C 70 1");   // and SLN_CHANGE on release
  EXPECT_EQ(Arm(s), 3);
  EXPECT_EQ(ArmPixels(s).first, ArmPixels(s).second * 3 / 10);  // snapped
}

TEST_F(SliderTest, PressOnTheShaftMovesOneIncrementTowardsThePointer) {
  HWND s = Slider(SLS_HORIZONTAL, 11);
  SetArm(s, 5);
  Take();
  // The centre is taken once, with the arm at 5, and both clicks are measured from it. The arm
  // goes one step towards the pointer and does not jump to it.
  POINTL c = ArmCentre(s);
  ClickAt(s, c.x + 40, c.y);
  EXPECT_EQ(Arm(s), 6);
  ClickAt(s, c.x - 60, c.y);
  EXPECT_EQ(Arm(s), 5);
}

TEST_F(SliderTest, ArmKeepsItsIncrementWhenResized) {
  HWND s = Slider(SLS_HORIZONTAL, 11);
  SetArm(s, 7);
  WinSetWindowPos(s, 0, 0, 0, 400, 40, SWP_SIZE);
  EXPECT_EQ(Arm(s), 7);
  // In the wider window the travel grows. The arm has to be placed anew at 7/10 of it, not left at
  // its old pixel.
  EXPECT_EQ(ArmPixels(s).first, ArmPixels(s).second * 7 / 10);
}

}  // namespace
