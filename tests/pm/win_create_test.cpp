// Creation and destruction order, window words, subclassing, classes, the tree and stale handles.
#include "win_testutil.h"

using namespace wintest;

namespace {

// Follows windows through creation, use and destruction and checks the order of messages as well
// as the state seen from inside them. A Rec stands behind a window: messages named in its watch
// list go into a shared log as "name:MESSAGE", and Take returns the log and empties it. Its hook
// sees a message first and may answer it by returning true. Make ties a Rec to a new window,
// passing it as creation data and keeping it in the window words at 0.
TEST_F(WinTest, CreationDeliversCreateThenSizeWithCreationData) {
  Rec r{"w"};
  CREATESTRUCT seen{};
  RECTL rectInCreate{};
  HWND parentInCreate = 0;
  // The last two are watched so that they would show up in the log; creating a visible window is
  // expected to bring neither.
  r.watch = {WM_CREATE, WM_SIZE, WM_SHOW, WM_ADJUSTWINDOWPOS};
  r.hook = [&](HWND h, ULONG msg, MPARAM, MPARAM mp2, MRESULT*) {
    if (msg == WM_CREATE) {
      seen = *static_cast<PCREATESTRUCT>(mp2);
      WinQueryWindowRect(h, &rectInCreate);
      parentInCreate = WinQueryWindow(h, QW_PARENT);
    }
    if (msg == WM_SIZE) {
      // The new size comes packed in one parameter, the width in the low half and the height in
      // the high half.
      EXPECT_EQ(LONGFROMMP(mp2), LONGFROMMP(MPFROM2SHORT(120, 80)));
    }
    return false;
  };
  HWND h = Make(r, HWND_DESKTOP, 10, 20, 120, 80, WS_VISIBLE, 0, 77);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Take(), (Log{"w:CREATE", "w:SIZE"}));
  EXPECT_EQ(seen.pCtlData, &r);
  EXPECT_EQ(seen.id, 77u);
  EXPECT_EQ(seen.x, 10);
  EXPECT_EQ(seen.cy, 80);
  EXPECT_STREQ(seen.pszText, "w");
  EXPECT_EQ(seen.hwndParent, HWND_DESKTOP);
  // The window already has its size and its place in the tree while it handles WM_CREATE.
  EXPECT_EQ(rectInCreate.xRight, 120);
  EXPECT_EQ(parentInCreate, HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), 77);
  WinDestroyWindow(h);
}

TEST_F(WinTest, RefusedCreationDestroysTheWindow) {
  Rec r{"w"};
  r.watch = {WM_CREATE, WM_DESTROY, WM_SIZE};
  // A result of TRUE to WM_CREATE refuses the window. Returning true from the hook makes that the
  // final answer; for other messages it returns false and normal handling goes on.
  r.hook = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT* res) {
    if (msg != WM_CREATE) return false;
    *res = MRFROMLONG(TRUE);
    return true;
  };
  EXPECT_EQ(Make(r, HWND_DESKTOP, 0, 0, 10, 10), 0u);
  EXPECT_EQ(Take(), (Log{"w:CREATE", "w:DESTROY"}));
  EXPECT_FALSE(WinIsWindow(hab, r.hwnd));
}

TEST_F(WinTest, DestroyTellsTheParentBeforeItsChildren) {
  Rec top{"top"}, a{"a"}, b{"b"}, a1{"a1"};
  for (Rec* r : {&top, &a, &b, &a1}) r->watch = {WM_DESTROY};
  HWND ht = Make(top, HWND_DESKTOP, 0, 0, 100, 100);
  HWND ha = Make(a, ht, 0, 0, 50, 50);
  Make(b, ht, 50, 0, 50, 50);
  Make(a1, ha, 0, 0, 10, 10);
  // A child still finds its parent's data while it is being destroyed.
  bool parentAlive = false;
  a1.hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_DESTROY) {
      // Two steps up from a1, past a, lead to the top window, which was told of its destruction
      // first and must still be there with its data.
      HWND p = WinQueryWindow(WinQueryWindow(h, QW_PARENT), QW_PARENT);
      parentAlive = WinIsWindow(0, p) && WinQueryWindowPtr(p, 0) == &top;
    }
    return false;
  };
  EXPECT_TRUE(WinDestroyWindow(ht));
  // Children go in z-order from the top: b was made after a and so lies above it. a1 follows a,
  // its own parent.
  EXPECT_EQ(Take(), (Log{"top:DESTROY", "b:DESTROY", "a:DESTROY", "a1:DESTROY"}));
  EXPECT_TRUE(parentAlive);
  for (HWND h : {ht, ha, a1.hwnd}) EXPECT_FALSE(WinIsWindow(hab, h));
}

TEST_F(WinTest, StaleHandlesFailQuietlyAndAreNotReused) {
  Rec r{"w"};
  HWND h = Make(r, HWND_DESKTOP, 0, 0, 10, 10);
  WinDestroyWindow(h);
  // Clears any earlier error, so that the one read below comes from the failed send.
  WinGetLastError(hab);
  EXPECT_EQ(WinSendMsg(h, WM_USER, nullptr, nullptr), nullptr);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INVALID_HWND);
  EXPECT_FALSE(WinPostMsg(h, WM_USER, nullptr, nullptr));
  EXPECT_FALSE(WinSetWindowPos(h, HWND_TOP, 0, 0, 5, 5, SWP_SIZE));
  EXPECT_EQ(WinQueryWindow(h, QW_PARENT), 0u);
  EXPECT_EQ(WinQueryWindowULong(h, QWL_STYLE), 0u);
  EXPECT_FALSE(WinDestroyWindow(h));
  EXPECT_EQ(WinSendMsg(0, WM_USER, nullptr, nullptr), nullptr);
  // Many windows later the old handle still names nothing.
  std::set<HWND> seen;
  // Every window is destroyed before the next is made, which is when a handle would be most likely
  // to come round again; 600 different values show that none did.
  for (int i = 0; i < 600; ++i) {
    Rec t{"t"};
    HWND x = Make(t, HWND_OBJECT, 0, 0, 0, 0, 0);
    EXPECT_NE(x, h);
    seen.insert(x);
    WinDestroyWindow(x);
  }
  EXPECT_EQ(seen.size(), 600u);
  EXPECT_FALSE(WinIsWindow(hab, h));
  // Handles survive a trip through a ULONG.
  Rec k{"k"};
  HWND kept = Make(k, HWND_OBJECT, 0, 0, 0, 0, 0);
  EXPECT_EQ(HWND(ULONG(kept)), kept);
  WinDestroyWindow(kept);
}

TEST_F(WinTest, WindowWordsHoldPointersAtZeroAndFour) {
  // The eight declared bytes give two pointer slots, four apart.
  ASSERT_TRUE(WinRegisterClass(hab, "Words8", WinDefWindowProc, 0, 8));
  HWND h = WinCreateWindow(HWND_OBJECT, "Words8", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  int a = 0, b = 0;
  EXPECT_TRUE(WinSetWindowPtr(h, 0, &a));
  EXPECT_TRUE(WinSetWindowPtr(h, 4, &b));
  EXPECT_EQ(WinQueryWindowPtr(h, 0), &a);
  EXPECT_EQ(WinQueryWindowPtr(h, 4), &b);
  EXPECT_FALSE(WinSetWindowPtr(h, 8, &a));  // past the declared bytes
  EXPECT_FALSE(WinSetWindowPtr(h, 2, &a));  // not on a slot
  WinDestroyWindow(h);

  // Ten bytes with 16- and 32-bit values at unaligned offsets.
  ASSERT_TRUE(WinRegisterClass(hab, "Words10", WinDefWindowProc, 0, 10));
  h = WinCreateWindow(HWND_OBJECT, "Words10", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  EXPECT_TRUE(WinSetWindowUShort(h, 0, 0x1234));
  EXPECT_TRUE(WinSetWindowULong(h, 2, 0xA1B2C3D4));
  EXPECT_TRUE(WinSetWindowULong(h, 6, 0x55667788));
  EXPECT_EQ(WinQueryWindowUShort(h, 0), 0x1234);
  EXPECT_EQ(WinQueryWindowULong(h, 2), 0xA1B2C3D4u);
  EXPECT_EQ(WinQueryWindowULong(h, 6), 0x55667788u);
  // The ULONG at 2 is stored low byte first, as D4 C3 B2 A1 in bytes 2 to 5, so the two bytes from
  // 4 read as 0xA1B2.
  EXPECT_EQ(WinQueryWindowUShort(h, 4), 0xA1B2);
  // Four bytes from 8 would end at 12 and four from 7 at 11, both past the ten declared: the write
  // is refused and the read gives 0. Negative offsets are kept for the system words, and -7 is not
  // accepted as one.
  EXPECT_FALSE(WinSetWindowULong(h, 8, 1));
  EXPECT_EQ(WinQueryWindowULong(h, 7), 0u);
  EXPECT_FALSE(WinSetWindowUShort(h, -7, 1));
  // System words.
  EXPECT_TRUE(WinSetWindowUShort(h, QWS_ID, 42));
  EXPECT_EQ(WinWindowFromID(HWND_OBJECT, 42), h);
  EXPECT_EQ(WinQueryWindowULong(h, QWL_HMQ), ULONG(hmq));
  // The last argument is the mask: bits outside it keep their value.
  EXPECT_TRUE(WinSetWindowBits(h, QWL_STYLE, WS_DISABLED, WS_DISABLED));
  EXPECT_FALSE(WinIsWindowEnabled(h));
  WinDestroyWindow(h);
}

MRESULT EXPENTRY Sub1(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY Sub2(HWND, ULONG, MPARAM, MPARAM);
// Each subclass procedure passes on to the one it replaced, so these must be set before a message
// reaches it.
PFNWP prev1 = nullptr, prev2 = nullptr;
// Points at the fixture's log, so that the entries of the subclass procedures and of the window's
// own procedure stand in one sequence.
std::vector<std::string>* chainLog = nullptr;
MRESULT EXPENTRY Sub1(HWND h, ULONG m, MPARAM a, MPARAM b) {
  // Every message is passed on, but only WM_USER is logged, which keeps other traffic out of the
  // expected list.
  if (m == WM_USER) chainLog->push_back("sub1");
  return prev1(h, m, a, b);
}
MRESULT EXPENTRY Sub2(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_USER) chainLog->push_back("sub2");
  return prev2(h, m, a, b);
}

TEST_F(WinTest, SubclassChainsRunNewestFirstAndClassInfoGivesTheRegisteredProcedure) {
  Rec r{"w"};
  r.watch = {WM_USER};
  HWND h = Make(r, HWND_OBJECT, 0, 0, 0, 0, 0);
  chainLog = &log;
  prev1 = WinSubclassWindow(h, Sub1);
  EXPECT_EQ(prev1, RecProc);
  prev2 = WinSubclassWindow(h, Sub2);
  EXPECT_EQ(prev2, Sub1);
  EXPECT_EQ(WinQueryWindowPtr(h, QWP_PFNWP), reinterpret_cast<PVOID>(Sub2));
  WinSendMsg(h, WM_USER, nullptr, nullptr);
  // WM_USER appears as its number, 0x1000.
  EXPECT_EQ(Take(), (Log{"sub2", "sub1", "w:0x1000"}));
  CLASSINFO ci{};
  ASSERT_TRUE(WinQueryClassInfo(hab, kRecClass, &ci));
  // The class still names the procedure it was registered with; subclassing changed this one
  // window.
  EXPECT_EQ(ci.pfnWindowProc, RecProc);
  EXPECT_EQ(ci.cbWindowData, 8u);
  char name[32];
  EXPECT_EQ(WinQueryClassName(h, sizeof name, name), LONG(strlen(kRecClass)));
  EXPECT_STREQ(name, kRecClass);
  // Unwinding restores the original procedure.
  EXPECT_EQ(WinSubclassWindow(h, prev2), Sub2);
  EXPECT_EQ(WinSubclassWindow(h, prev1), Sub1);
  WinSendMsg(h, WM_USER, nullptr, nullptr);
  EXPECT_EQ(Take(), (Log{"w:0x1000"}));
  WinDestroyWindow(h);
  EXPECT_FALSE(WinQueryClassInfo(hab, "NoSuchClass", &ci));
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
}

TEST_F(WinTest, TreeQueriesFollowZOrder) {
  Rec p{"p"}, a{"a"}, b{"b"}, c{"c"}, own{"own"};
  HWND hp = Make(p, HWND_DESKTOP, 0, 0, 100, 100);
  HWND ha = Make(a, hp, 0, 0, 10, 10, WS_VISIBLE, 0, 1);
  HWND hb = Make(b, hp, 0, 0, 10, 10, WS_VISIBLE, 0, 2);
  // Placed at the bottom, so the z-order from the top is b, a, c. It is a child of p but is owned
  // by a, which matters when a is destroyed below.
  HWND hc = WinCreateWindow(hp, kRecClass, "c", 0, 0, 0, 1, 1, ha, HWND_BOTTOM, 3, &c, nullptr);
  EXPECT_EQ(WinQueryWindow(hp, QW_TOP), hb);
  EXPECT_EQ(WinQueryWindow(hp, QW_BOTTOM), hc);
  EXPECT_EQ(WinQueryWindow(hb, QW_NEXT), ha);
  EXPECT_EQ(WinQueryWindow(ha, QW_PREV), hb);
  EXPECT_EQ(WinQueryWindow(hc, QW_OWNER), ha);
  EXPECT_EQ(WinQueryWindow(ha, QW_PARENT), hp);
  EXPECT_EQ(WinWindowFromID(hp, 3), hc);
  EXPECT_EQ(WinWindowFromID(hp, 9), 0u);
  EXPECT_TRUE(WinIsChild(hc, hp));
  EXPECT_TRUE(WinIsChild(hp, hp));
  EXPECT_FALSE(WinIsChild(hp, hc));
  std::vector<HWND> order;
  HENUM e = WinBeginEnumWindows(hp);
  for (HWND x; (x = WinGetNextWindow(e));) {
    order.push_back(x);
    if (x == hb) WinDestroyWindow(ha);  // gone before its turn: skipped
  }
  EXPECT_TRUE(WinEndEnumWindows(e));
  // The first call gave up the enumeration handle, so a second one has nothing to end.
  EXPECT_FALSE(WinEndEnumWindows(e));
  EXPECT_EQ(order, (std::vector<HWND>{hb, hc}));
  // The owner is forgotten with the window that owned.
  EXPECT_EQ(WinQueryWindow(hc, QW_OWNER), 0u);
  WinSetOwner(hc, hb);
  EXPECT_EQ(WinQueryWindow(hc, QW_OWNER), hb);
  WinDestroyWindow(hp);
}

TEST_F(WinTest, WindowTextGoesThroughTheWindowParameterMessages) {
  Rec r{"w"};
  r.watch = {WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS};
  HWND h = Make(r, HWND_OBJECT, 0, 0, 0, 0, 0);
  char buf[8];
  EXPECT_EQ(WinQueryWindowText(h, sizeof buf, buf), 1);
  EXPECT_STREQ(buf, "w");
  EXPECT_TRUE(WinSetWindowText(h, "A longer title"));
  EXPECT_EQ(WinQueryWindowTextLength(h), 14);
  // Eight bytes hold seven characters and the terminating NUL. The returned length counts the
  // characters copied, not the 14 of the whole title.
  EXPECT_EQ(WinQueryWindowText(h, sizeof buf, buf), 7);
  EXPECT_STREQ(buf, "A longe");
  // Asking for the length sends a query too, which makes three queries and one set.
  EXPECT_EQ(Take(), (Log{"w:QUERYWINDOWPARAMS", "w:SETWINDOWPARAMS", "w:QUERYWINDOWPARAMS", "w:QUERYWINDOWPARAMS"}));
  WinDestroyWindow(h);
  EXPECT_EQ(WinQueryWindowText(h, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "");
}

TEST_F(WinTest, PresentationParametersInheritAndAnnounce) {
  Rec p{"p"}, c{"c"}, own{"own"};
  for (Rec* r : {&p, &c, &own}) r->watch = {WM_PRESPARAMCHANGED};
  HWND hp = Make(p, HWND_DESKTOP, 0, 0, 50, 50);
  HWND hc = Make(c, hp, 0, 0, 10, 10);
  HWND ho = Make(own, hp, 10, 0, 10, 10);
  const char font[] = "8.Helv";
  ASSERT_TRUE(WinSetPresParam(ho, PP_FONTNAMESIZE, sizeof font, const_cast<char*>("10.Tms Rmn")));
  // Throws away what setting the first font announced, so the next list shows the parent's change
  // alone.
  Take();
  ASSERT_TRUE(WinSetPresParam(hp, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
  EXPECT_EQ(Take(), (Log{"p:PRESPARAMCHANGED", "c:PRESPARAMCHANGED"}));  // "own" keeps its own value
  char buf[32] = {};
  ULONG id = 0;
  // The length returned includes the terminating NUL: seven bytes for "8.Helv".
  EXPECT_EQ(WinQueryPresParam(hc, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, 0), sizeof font);
  EXPECT_STREQ(buf, "8.Helv");
  EXPECT_EQ(id, ULONG(PP_FONTNAMESIZE));
  EXPECT_EQ(WinQueryPresParam(hc, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, QPF_NOINHERIT), 0u);
  LONG index = CLR_RED, rgb = 0;
  WinSetPresParam(hc, PP_BACKGROUNDCOLORINDEX, 4, &index);
  // Asks for an RGB colour or, failing that, an index. The window has the index, and the flag has
  // it turned into RGB, so the value is 0xFF0000 while the id tells which of the two was found.
  EXPECT_EQ(WinQueryPresParam(hc, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &id, 4, &rgb, QPF_ID2COLORINDEX), 4u);
  EXPECT_EQ(rgb, 0xFF0000);
  EXPECT_EQ(id, ULONG(PP_BACKGROUNDCOLORINDEX));
  WinDestroyWindow(hp);
}

}  // namespace
