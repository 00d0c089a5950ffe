// Accelerator tables: translation of keys into WM_COMMAND, WM_SYSCOMMAND and WM_HELP before they
// are dispatched (characters, virtual keys, scan codes, Shift/Ctrl/Alt), the order frame table,
// enclosing frames, queue table, system keys, disabled menu items, and the table calls.
#include "frame_testutil.h"

using namespace frametest;

namespace {

// The frame's commands as the test sees them: a subclass notes them (system commands are kept).
std::vector<std::string>* g_seen = nullptr;
// The procedure that Noting forwards to. There is one slot, so only one frame at a time can be
// subclassed through NotingFrame.
PFNWP g_frameProc = nullptr;
// Records a message as its kind, command id and source, such as "COMMAND 101 src 3", taken from
// the low words of mp1 and mp2. While g_seen is null it records nothing and just forwards.
MRESULT EXPENTRY Noting(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (g_seen && (msg == WM_COMMAND || msg == WM_SYSCOMMAND || msg == WM_HELP)) {
    const char* kind = msg == WM_COMMAND ? "COMMAND" : msg == WM_SYSCOMMAND ? "SYSCOMMAND" : "HELP";
    char buf[64];
    snprintf(buf, sizeof buf, "%s %u src %u", kind, unsigned(SHORT1FROMMP(mp1)), unsigned(SHORT1FROMMP(mp2)));
    g_seen->push_back(buf);
    // System commands end here. If SC_CLOSE from Alt+F4 went on to the frame, it could close the
    // window that later steps still use.
    if (msg == WM_SYSCOMMAND) return nullptr;
  }
  return g_frameProc(h, msg, mp1, mp2);
}

class AccelTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_seen = &seen;
  }
  // Detaches the recorder before the base class tears down, so messages arriving during teardown
  // are not noted and the global does not outlive the member it points to.
  void TearDown() override {
    g_seen = nullptr;
    FrameTest::TearDown();
  }
  // Subclasses the frame before it is shown, then drains the queue so that the messages of
  // creation and showing are over before a test sends keys.
  HWND NotingFrame(Rec& client, ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER) {
    HWND f = MakeFrame(fcf, client);
    g_frameProc = WinSubclassWindow(f, Noting);
    Show(f);
    pm::test::RunUntilIdle();
    return f;
  }
  // Lays the entries out behind the table header in one byte buffer, as the variable-length
  // ACCELTABLE requires. The buffer is gone when this returns, so callers work with the handle
  // alone.
  static HACCEL Table(std::vector<ACCEL> keys) {
    std::vector<uint8_t> buf(sizeof(ACCELTABLE) + keys.size() * sizeof(ACCEL));
    auto* t = reinterpret_cast<PACCELTABLE>(buf.data());
    t->cAccel = USHORT(keys.size());
    t->codepage = 850;
    std::copy(keys.begin(), keys.end(), t->aaccel);
    return WinCreateAccelTable(0, t);
  }
  // Runs the queue first, because key presses turn into commands only while messages are
  // dispatched. The swap leaves the member empty, so each call yields only what came since the
  // last one.
  std::vector<std::string> TakeSeen() {
    pm::test::RunUntilIdle();
    std::vector<std::string> out;
    out.swap(seen);
    return out;
  }
  std::vector<std::string> seen;
};

// Keeps a modifier down for the length of the callback. The modifier produces key messages of its
// own, which the tests have to filter out or tolerate.
void Hold(USHORT vk, const std::function<void()>& f) {
  pm::test::KeyDown(vk);
  f();
  pm::test::KeyUp(vk);
}

TEST_F(AccelTest, KeysBecomeCommandsOfTheFrame) {
  Rec& client = NewRec("client");
  client.watch = {WM_COMMAND, WM_HELP};
  // Marks each key press that reaches the client untranslated. Modifier presses are left out
  // because Hold sends them in translated cases too, and the virtual key field counts only when
  // KC_VIRTUALKEY is set.
  client.hook = [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
    // Presses of keys other than the shift keys.
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    bool shiftKey = (fs & KC_VIRTUALKEY) && (vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALT);
    if (msg == WM_CHAR && !(fs & KC_KEYUP) && !shiftKey) log.push_back("client:PRESS");
    return false;
  };
  HWND f = NotingFrame(client);
  // The entries are chosen to collide: VK_F2 appears with and without Shift, so the modifiers have
  // to match exactly, and Ctrl+F2 fits neither. Character entries are looser, since 'a' also
  // answers to Shift+A and 'S' to Ctrl+s.
  HACCEL h = Table({
      {AF_CHAR, 'a', 101},
      {AF_CHAR | AF_CONTROL, 'S', 102},
      {AF_VIRTUALKEY, VK_F2, 103},
      {AF_VIRTUALKEY | AF_SHIFT, VK_F2, 104},
      {AF_VIRTUALKEY | AF_ALT, VK_F3, 105},
      {AF_VIRTUALKEY | AF_HELP, VK_F5, 106},
      {AF_SCANCODE, 0x30, 107},
      {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F6, 0x9001},
  });
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(WinSetAccelTable(hab, h, f));
  EXPECT_EQ(WinQueryAccelTable(hab, f), h);
  const std::string acc = " src " + std::to_string(CMDSRC_ACCELERATOR);
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<std::string> want;
  };
  // An empty list means that the key must stay a character. Alt+F4 is not in the table above, yet
  // it yields SC_CLOSE from the system keys, and 36865 is 0x9001 in decimal.
  const Case cases[] = {
      {"char", [] { pm::test::PressKey(0, 'a'); }, {"COMMAND 101" + acc}},
      {"char, other case", [] { Hold(VK_SHIFT, [] { pm::test::PressKey(0, 'A'); }); }, {"COMMAND 101" + acc}},
      {"ctrl char", [] { Hold(VK_CTRL, [] { pm::test::PressKey(0, 's'); }); }, {"COMMAND 102" + acc}},
      {"char without its ctrl", [] { pm::test::PressKey(0, 's'); }, {}},
      {"virtual key", [] { pm::test::PressKey(VK_F2); }, {"COMMAND 103" + acc}},
      {"shift virtual key", [] { Hold(VK_SHIFT, [] { pm::test::PressKey(VK_F2); }); }, {"COMMAND 104" + acc}},
      {"ctrl virtual key matches none", [] { Hold(VK_CTRL, [] { pm::test::PressKey(VK_F2); }); }, {}},
      {"alt virtual key", [] { Hold(VK_ALT, [] { pm::test::PressKey(VK_F3); }); }, {"COMMAND 105" + acc}},
      {"help", [] { pm::test::PressKey(VK_F5); }, {"HELP 106" + acc}},
      {"scan code", [] { pm::test::PressKey(0, 'b', 0x30); }, {"COMMAND 107" + acc}},
      {"syscommand", [] { pm::test::PressKey(VK_F6); }, {"SYSCOMMAND 36865" + acc}},
      {"system keys of the top frame", [] { Hold(VK_ALT, [] { pm::test::PressKey(VK_F4); }); },
       {"SYSCOMMAND " + std::to_string(SC_CLOSE) + acc}},
  };
  for (const Case& c : cases) {
    Take();
    c.keys();
    // TakeSeen has to come before Take, because it runs the queue and so fills the client's log as
    // well.
    EXPECT_EQ(TakeSeen(), c.want) << c.name;
    // A translated press never reaches the client as a character; an untranslated one does.
    Log got = Take();
    bool pressed = std::find(got.begin(), got.end(), "client:PRESS") != got.end();
    EXPECT_EQ(pressed, c.want.empty()) << c.name;
  }
  // The frame passed the command and help on to its client.
  Take();
  // Noting forwards WM_COMMAND to the frame's own procedure, and from there the client gets it.
  pm::test::PressKey(VK_F2);
  pm::test::RunUntilIdle();
  Log got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "client:COMMAND"), got.end());
  WinDestroyWindow(f);
}

TEST_F(AccelTest, DisabledMenuItemStopsItsAccelerator) {
  Rec& client = NewRec("client");
  client.watch = {WM_CHAR};
  HWND f = NotingFrame(client);
  MenuTpl tpl{{Sub(10, "~File", {Text(101, "~Open"), Text(102, "~Save")})}};
  auto bytes = tpl.Bytes();
  HWND bar = WinCreateMenu(f, bytes.data());
  ASSERT_NE(bar, 0u);
  // Makes the frame take up the menu bar that was created as its child.
  WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  // The accelerator carries the id of the "Open" item, and that shared id is what ties the key to
  // the item's enabled state.
  WinSetAccelTable(hab, Table({{AF_VIRTUALKEY, VK_F2, 101}}), f);
  pm::test::PressKey(VK_F2);
  EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"COMMAND 101 src 3"}));
  // The table entry stays as it was. Disabling the item alone is enough to stop the key from
  // becoming a command.
  WinEnableMenuItem(bar, 101, FALSE);
  Take();
  pm::test::PressKey(VK_F2);
  EXPECT_TRUE(TakeSeen().empty());
  Log got = Take();
  EXPECT_FALSE(got.empty());  // the key went on as a character
  WinDestroyWindow(f);
}

TEST_F(AccelTest, EnclosingFramesThenTheQueueTable) {
  Rec& mainClient = NewRec("main");
  mainClient.watch = {WM_COMMAND};
  // Only the main frame is subclassed, so TakeSeen shows its commands, while those of the document
  // frame show up in the log through the document's client.
  HWND mainFrame = NotingFrame(mainClient);
  HWND mainClientHwnd = WinWindowFromID(mainFrame, FID_CLIENT);
  WinSetAccelTable(hab, Table({{AF_VIRTUALKEY, VK_F2, 201}, {AF_VIRTUALKEY, VK_F3, 202}}), mainFrame);
  // A document frame inside the main client, with a table of its own.
  Rec& docClient = NewRec("doc");
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER, 0, 0};
  HWND doc = WinCreateWindow(mainClientHwnd, WC_FRAME, "doc", WS_VISIBLE, 10, 10, 200, 150, mainClientHwnd, HWND_TOP, 4001,
                             &fcd, nullptr);
  // This client is created directly and not through MakeFrame, so it is connected to the test's
  // log by hand.
  docClient.log = &log;
  // The client is created with no size; the WM_UPDATEFRAME that follows has the frame lay it out.
  HWND docClientHwnd =
      WinCreateWindow(doc, kRecClass, "", WS_VISIBLE, 0, 0, 0, 0, doc, HWND_BOTTOM, FID_CLIENT, &docClient, nullptr);
  WinSendMsg(doc, WM_UPDATEFRAME, nullptr, nullptr);
  docClient.watch = {WM_COMMAND};
  WinSetAccelTable(hab, Table({{AF_VIRTUALKEY, VK_F2, 301}}), doc);
  // VK_F3 is also in the main frame's table, which tests precedence, while VK_F9 is in this table
  // alone. Passing window 0 below attaches the table to the queue.
  HACCEL queue = Table({{AF_VIRTUALKEY, VK_F3, 401}, {AF_VIRTUALKEY, VK_F9, 402}});
  ASSERT_TRUE(WinSetAccelTable(hab, queue, 0));
  EXPECT_EQ(WinQueryAccelTable(hab, 0), queue);
  // Translation starts at the frame around the focus window and works outward, so the focus has to
  // be in the document for its table to come first.
  WinSetFocus(HWND_DESKTOP, docClientHwnd);
  pm::test::RunUntilIdle();
  Take();

  pm::test::PressKey(VK_F2);  // the document's own table first
  pm::test::RunUntilIdle();
  EXPECT_EQ(Take(), (Log{"doc:COMMAND"}));
  EXPECT_TRUE(TakeSeen().empty());
  pm::test::PressKey(VK_F3);  // then the main frame's, before the queue's
  EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"COMMAND 202 src 3"}));
  pm::test::PressKey(VK_F9);  // the queue's table translates for the top-level frame
  EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"COMMAND 402 src 3"}));
  // Setting a null table detaches the queue's table, after which VK_F9 gives no command. The table
  // itself still exists until it is destroyed below.
  WinSetAccelTable(hab, 0, 0);
  EXPECT_EQ(WinQueryAccelTable(hab, 0), 0u);
  pm::test::PressKey(VK_F9);
  EXPECT_TRUE(TakeSeen().empty());
  WinDestroyAccelTable(queue);
  WinDestroyWindow(mainFrame);
}

TEST_F(AccelTest, TableCallsAndStaleHandles) {
  HACCEL h = Table({{AF_CHAR, 'x', 1}, {AF_VIRTUALKEY | AF_SHIFT, VK_F1, 2}});
  ASSERT_NE(h, 0u);
  // A null buffer asks only for the size in bytes that a full copy needs.
  ULONG need = WinCopyAccelTable(h, nullptr, 0);
  std::vector<uint8_t> buf(need);
  auto* t = reinterpret_cast<PACCELTABLE>(buf.data());
  EXPECT_EQ(WinCopyAccelTable(h, t, need), need);
  EXPECT_EQ(t->cAccel, 2);
  EXPECT_EQ(t->aaccel[1].key, VK_F1);
  EXPECT_EQ(t->aaccel[1].fs, AF_VIRTUALKEY | AF_SHIFT);
  // A short buffer gets the entries that fit.
  EXPECT_EQ(WinCopyAccelTable(h, t, ULONG(offsetof(ACCELTABLE, aaccel) + sizeof(ACCEL))),
            ULONG(offsetof(ACCELTABLE, aaccel) + sizeof(ACCEL)));
  // The count in the copy is lowered to the entries actually delivered, so a reader of the short
  // buffer does not run past its end.
  EXPECT_EQ(t->cAccel, 1);

  QMSG q{};
  q.hwnd = HWND_DESKTOP;
  q.msg = WM_CHAR;
  q.mp1 = MPFROMSH2CH(KC_CHAR | KC_SCANCODE, 1, 0);
  q.mp2 = MPFROM2SHORT('x', 0);
  // Copied before the translation below, which rewrites the message in place.
  QMSG keyUp = q;
  keyUp.mp1 = MPFROMSH2CH(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 1, 0);
  EXPECT_FALSE(WinTranslateAccel(hab, HWND_DESKTOP, h, &keyUp));  // only presses translate
  // The message itself becomes the command: its type changes to WM_COMMAND and the low word of mp1
  // becomes the entry's id, 1.
  ASSERT_TRUE(WinTranslateAccel(hab, HWND_DESKTOP, h, &q));
  EXPECT_EQ(q.msg, ULONG(WM_COMMAND));
  EXPECT_EQ(SHORT1FROMMP(q.mp1), 1);

  // Once destroyed, the handle is refused by a second destroy, by translation, by copying, which
  // reports 0 bytes, and by an attempt to attach it to the queue.
  ASSERT_TRUE(WinDestroyAccelTable(h));
  EXPECT_FALSE(WinDestroyAccelTable(h));
  q.msg = WM_CHAR;
  EXPECT_FALSE(WinTranslateAccel(hab, HWND_DESKTOP, h, &q));
  EXPECT_EQ(WinCopyAccelTable(h, nullptr, 0), 0u);
  EXPECT_FALSE(WinSetAccelTable(hab, h, 0));
  EXPECT_EQ(WinLoadAccelTable(hab, 0, 999), 0u);  // no such resource
}

}  // namespace
