// The document window as the display module opens it: creation with its menu, titles and state,
// the scrolled and centred view, the background, the close questions, undo by swapping, the menu
// by image kind, and the palette, colour and tool messages.
#include "document_fixture.h"

namespace doctest {
namespace {

TEST_F(DocumentTest, CreationShowsTheImageWithTheTemplatesSystemSubmenu) {
  ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 120, 80);
  // Open takes the ownership, so the raw pointer is kept only to compare it with what
  // XMM_QUERYIMAGE returns.
  TovImage* raw = image.get();
  HWND client = Open(std::move(image));
  ASSERT_NE(client, 0u);
  EXPECT_EQ(WinQueryWindowUShort(g_lastFrame, QWS_ID), ID_DOCFRAME);
  EXPECT_EQ(WinQueryWindow(g_lastFrame, QW_PARENT), mainClient);
  EXPECT_EQ(Title(g_lastFrame), "/images/test.bmp");
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(client, XMM_QUERYIMAGE, nullptr, nullptr)), raw);
  EXPECT_EQ(Doc(client).state, DOCSTATE_SAVED);
  EXPECT_EQ(Doc(client).undoImage, nullptr);
  EXPECT_EQ(g_mainLog.front(), "MENUCHANGED");  // the first image is installed during creation
  EXPECT_TRUE(Logged("FRAMECREATED"));
  const SWP view = PosOf(ViewOf(client));
  EXPECT_EQ(view.cx, 120);
  EXPECT_EQ(view.cy, 80);
  // The frame icon comes from the language module, when it holds one for true colour.
  if (HPOINTER icon = WinLoadPointer(HWND_DESKTOP, g_displayNls, IDP_FRAME_TRUECOLOR)) {
    // The pointer loaded here only tells whether the language module has the icon. It is released
    // at once, and the check then asks the frame for its own.
    WinDestroyPointer(icon);
    EXPECT_NE(LONGFROMMR(WinSendMsg(g_lastFrame, WM_QUERYICON, nullptr, nullptr)), 0);
  }

  // The system submenu is template 3's: its commands, a checked 100 % and undo disabled; the
  // submenus its static items own became conditional cascades.
  const HWND menu = Menu(client);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(WinIsMenuItemChecked(menu, IDM_ZOOM_100));
  EXPECT_FALSE(Enabled(client, IDM_UNDO));
  EXPECT_TRUE(WinIsMenuItemValid(menu, IDM_TOOL_BRUSH));
  // Counts the items that both own a submenu and are static. In the template these are the ones
  // the document is expected to turn into conditional cascades.
  auto staticItems = [](HWND m) {
    int n = 0;
    const SHORT count = SHORT(SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMCOUNT, nullptr, nullptr)));
    for (SHORT i = 0; i < count; ++i) {
      MENUITEM item{};
      WinSendMsg(m, MM_QUERYITEM,
                 MPFROM2SHORT(SHORT1FROMMR(WinSendMsg(m, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr)), FALSE),
                 MPFROMP(&item));
      n += item.hwndSubMenu && (item.afStyle & MIS_STATIC);
    }
    return n;
  };
  // A second copy of the template is loaded under HWND_OBJECT, so it never shows. The expected
  // number of cascades comes from the resource and not from a constant, and it has to be counted
  // before the copy is destroyed.
  const HWND tmpl = WinLoadMenu(HWND_OBJECT, g_displayNls, ID_DOCUMENT);
  MENUITEM top{};
  WinSendMsg(tmpl, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&top));
  const int wanted = staticItems(top.hwndSubMenu);
  WinDestroyWindow(tmpl);
  int cascades = 0;
  const SHORT count = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)));
  // Item ids are asked for by position, because the submenu may hold ids this test does not know.
  // None may still be static, and the cascades found must match the template's count.
  for (SHORT i = 0; i < count; ++i) {
    const USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr));
    MENUITEM item{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
    EXPECT_FALSE(item.afStyle & MIS_STATIC) << id;
    if (item.hwndSubMenu && (WinQueryWindowULong(item.hwndSubMenu, QWL_STYLE) & MS_CONDITIONALCASCADE)) ++cascades;
  }
  EXPECT_EQ(cascades, wanted);

  // The frame is fitted to the image and centred in the main client.
  const SWP frame = PosOf(g_lastFrame);
  auto sys = [](LONG id) { return WinQuerySysValue(HWND_DESKTOP, id); };
  // The expected width is one pixel less than the image, two sizing borders and the vertical
  // scroll bar together: 119 plus the system values. The height follows the same pattern, with the
  // title bar added.
  EXPECT_EQ(frame.cx, 120 - 1 + 2 * sys(SV_CXSIZEBORDER) + sys(SV_CXVSCROLL));
  EXPECT_EQ(frame.cy, 80 - 1 + 2 * sys(SV_CYSIZEBORDER) + sys(SV_CYTITLEBAR) + sys(SV_CYHSCROLL));
  RECTL area{};
  WinQueryWindowRect(mainClient, &area);
  EXPECT_EQ(frame.x, (area.xRight - frame.cx) / 2);
  EXPECT_EQ(frame.y, (area.yTop - frame.cy) / 2);
  EXPECT_TRUE(WinQueryWindowUShort(g_lastFrame, QWS_FLAGS) & FF_ACTIVE) << "the main frame was active";
}

// Untitled windows must get consecutive numbers and lose the format id of their image, while a
// titled one keeps FORMAT_GIF and uses up no number.
TEST_F(DocumentTest, UntitledDocumentsAreCountedAndKeepNoFormat) {
  std::vector<std::string> titles;
  // The titled window stands between the first and second untitled ones, so a counter that also
  // ran for titled windows would leave a gap.
  const char* const opens[] = {nullptr, "/a.bmp", nullptr, nullptr};
  for (const char* title : opens) {
    ImagePtr image = MakeImage(8, TOV_MODEL_PALETTE, 10, 10);
    TovSetAttr(image.get(), TOV_ATTR_FORMAT, FORMAT_GIF);
    TovImage* raw = image.get();
    HWND client = Open(std::move(image), title);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(Doc(client).state, title ? DOCSTATE_SAVED : DOCSTATE_UNTITLED);
    EXPECT_EQ(raw->formatId, title ? FORMAT_GIF : 0);
    if (!title) titles.push_back(Title(g_lastFrame));
  }
  ASSERT_EQ(titles.size(), 3u);
  // The counter runs on over the tests of this process; each title names the next number.
  const std::string first = titles[0];
  ASSERT_EQ(first.rfind("- ", 0), 0u) << first;
  // Finds where the trailing digits start. In "- Untitled 12" the last character that is no digit
  // is at 10, so the digits start at 11 and the prefix is the 11 characters before them. Taking
  // the prefix from the title keeps the test independent of the language module's wording.
  const size_t digits = first.find_last_not_of("0123456789") + 1;
  const int n = std::stoi(first.substr(digits));
  // If the first title ends in 12, the three must end in 12, 13 and 14 behind the same prefix.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(titles[size_t(i)], first.substr(0, digits) + std::to_string(n + i));
}

// Client sizes are set through the frame; the view is sized through the zoom commands.
struct ScrollCase {
  const char* what;
  LONG imageW, imageH;
  USHORT zoom;
  std::vector<std::pair<USHORT, USHORT>> keys;  // virtual key, KC_CTRL or 0
  // The value -1 is a marker here, so no row can expect a view that really ends at -1.
  LONG x, y;                                    // where the view ends, -1 = "client - view"
};

// Window coordinates start at the lower left, so a tall view shows its top when y is negative and
// its bottom when y is 0. Each case opens its own document, sets the zoom, gives the client
// exactly 500 x 400, sends the keys and then compares the position of the view.
TEST_F(DocumentTest, ViewIsCentredOrScrolledByTheKeys) {
  // A view smaller than the client is centred: (500 - 300) / 2 = 100 and (400 - 100) / 2 = 150. A
  // view 1000 high starts at 400 - 1000 = -600, and two Down keys of 8 pixels each bring it to
  // -584. At 1600 %, 20 rows become 320, which centres at (400 - 320) / 2 = 40.
  const ScrollCase cases[] = {
      {"narrow and short: centred", 300, 100, IDM_ZOOM_100, {}, 100, 150},
      {"tall: the top shows first", 300, 1000, IDM_ZOOM_100, {}, 100, -1},
      {"tall, Ctrl+End: the bottom", 300, 1000, IDM_ZOOM_100, {{VK_END, KC_CTRL}}, 100, 0},
      {"tall, down twice", 300, 1000, IDM_ZOOM_100, {{VK_DOWN, 0}, {VK_DOWN, 0}}, 100, 400 - 1000 + 16},
      {"wide, End: the right edge", 2000, 100, IDM_ZOOM_100, {{VK_END, 0}}, 500 - 2000, 150},
      {"wide, End then Home", 2000, 100, IDM_ZOOM_100, {{VK_END, 0}, {VK_HOME, 0}}, 0, 150},
      {"wide, Ctrl+Page Down: a client width", 2000, 100, IDM_ZOOM_100, {{VK_PAGEDOWN, KC_CTRL}}, -500, 150},
      // 2500 x 16 = 40000 pixels: beyond what a scroll bar holds, End still reaches the edge.
      {"40000 wide at 1600 %, End", 2500, 20, IDM_ZOOM_1600, {{VK_END, 0}}, 500 - 40000, 40},
      {"40000 wide at 1600 %, End, Left", 2500, 20, IDM_ZOOM_1600, {{VK_END, 0}, {VK_LEFT, 0}}, 500 - 40000 + 8, 40},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, c.imageW, c.imageH));
    ASSERT_NE(client, 0u);
    // CMDSRC_OTHER is 0, so the low word of mp2 lets DocumentCommand carry out the zoom even when
    // it is already checked.
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(c.zoom), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    RECTL frameRect{0, 0, 500, 400};
    // With FALSE the call turns a client rectangle into the frame rectangle around it, so the
    // borders, title and scroll bars are added to the 500 x 400 wanted.
    WinCalcFrameRect(g_lastFrame, &frameRect, FALSE);
    WinSetWindowPos(g_lastFrame, NULLHANDLE, 0, 0, frameRect.xRight - frameRect.xLeft,
                    frameRect.yTop - frameRect.yBottom, SWP_SIZE);
    pm::test::RunUntilIdle();
    RECTL r{};
    WinQueryWindowRect(client, &r);
    // All expected positions are worked out from this client size, so a different size ends the
    // test here.
    ASSERT_EQ(r.xRight, 500);
    ASSERT_EQ(r.yTop, 400);
    // The result 1 says that the document used the key itself. The keys go straight to the client,
    // without any need for the focus.
    for (auto [vk, flags] : c.keys)
      EXPECT_EQ(LONGFROMMR(WinSendMsg(client, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | flags, 1, 0), MPFROM2SHORT(0, vk))),
                1);
    const SWP view = PosOf(ViewOf(client));
    EXPECT_EQ(view.x, c.x == -1 ? 500 - view.cx : c.x);
    EXPECT_EQ(view.y, c.y == -1 ? 400 - view.cy : c.y);
    const HWND hbar = WinWindowFromID(g_lastFrame, FID_HORZSCROLL);
    // The reply packs the first position in the low word and the last in the high word. The high
    // word is read as signed, because the last position is view minus client: 300 - 500 = -200 for
    // a view that is too narrow to scroll.
    const MRESULT range = WinSendMsg(hbar, SBM_QUERYRANGE, nullptr, nullptr);
    if (c.imageW == 300) {
      EXPECT_EQ(SHORT(SHORT2FROMMR(range)), -200);  // view 300 in a client 500
    }
    EXPECT_LE(SHORT(SHORT2FROMMR(range)), 32767);
    WinDestroyWindow(g_lastFrame);
  }
}

// Keys the document does not scroll with reach the main window (its menu mnemonics, F10, help):
// they pass the view and the frame and arrive once; scroll keys and key-ups stay.
TEST_F(DocumentTest, KeysItDoesNotUseGoOnToTheMainWindow) {
  HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, 40, 30));
  ASSERT_NE(client, 0u);
  // The expected lines give flags, character and virtual key. KC_CHAR does not show in them:
  // KC_CHAR with KC_ALT is logged as KC_ALT alone, and 'x' as 0,120,0. An empty list means that
  // the key must not reach the main window.
  struct {
    USHORT flags, ch, vk;
    std::vector<std::string> main;
  } const cases[] = {
      {KC_CHAR | KC_ALT, 'f', 0, {"CHAR " + std::to_string(KC_ALT) + ",102,0"}},
      {KC_VIRTUALKEY, 0, VK_F10, {"CHAR " + std::to_string(KC_VIRTUALKEY) + ",0," + std::to_string(VK_F10)}},
      {KC_CHAR, 'x', 0, {"CHAR 0,120,0"}},
      {KC_VIRTUALKEY, 0, VK_DOWN, {}},
  };
  for (const auto& c : cases) {
    g_mainLog.clear();
    WinSendMsg(client, WM_CHAR, MPFROMSH2CH(c.flags, 1, 0), MPFROM2SHORT(c.ch, c.vk));
    std::vector<std::string> chars;
    // Only the CHAR lines are collected, so other messages to the main window do not matter.
    // Comparing the whole list also catches a key that arrives twice.
    for (const std::string& line : g_mainLog)
      if (line.rfind("CHAR", 0) == 0) chars.push_back(line);
    EXPECT_EQ(chars, c.main) << c.ch << "/" << c.vk;
  }
  WinDestroyWindow(g_lastFrame);
}

// The first half changes the setting while the document is open and reads the parsed values from
// its state; the second half reads the painted pixels back from the screen.
TEST_F(DocumentTest, BackgroundSettingAndScreenAroundTheView) {
  struct Case {
    const char* value;
    LONG background, patternColor, pattern;
  };
  // A single number sets the background and leaves -1 and 8 for the pattern values; three numbers
  // set all of them. An empty setting gives -2, -1 and 8.
  const Case cases[] = {{"5", 5, -1, 8}, {"3,4,16", 3, 4, 16}, {"", -2, -1, 8}};
  HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, 40, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set("ImageBackground", c.value);
    EXPECT_EQ(Doc(client).background, c.background);
    EXPECT_EQ(Doc(client).patternColor, c.patternColor);
    EXPECT_EQ(Doc(client).pattern, c.pattern);
  }
  // A solid background in CLR_RED (2) around a centred view whose pixels are the image's.
  Set("ImageBackground", "2,2,16");
  // The frame is made much larger than the 40 x 30 image, so background and 3D frame are visible
  // on all four sides. The loop has to run idle before any pixel is read, since painting comes by
  // message.
  WinSetWindowPos(g_lastFrame, NULLHANDLE, 0, 0, 300, 250, SWP_SIZE);
  pm::test::RunUntilIdle();
  const SWP view = PosOf(ViewOf(client));
  RECTL r{};
  WinQueryWindowRect(client, &r);
  EXPECT_EQ(view.x, (r.xRight - 40) / 2);
  // The points are given in client coordinates, while ReadPixel takes positions on the screen.
  auto screen = [&](LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
    return pm::test::ReadPixel(p.x, p.y);
  };
  EXPECT_EQ(screen(2, 2), 0xFF0000u);
  // The one-pixel 3D frame just outside the view: light left and top, dark right and bottom.
  const auto light = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0)) & 0xFFFFFF;
  const auto dark = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0)) & 0xFFFFFF;
  EXPECT_EQ(screen(view.x - 1, view.y + 5), light);
  // As y grows upwards, view.y + view.cy is the row just above the view and view.y - 1 the row
  // just below it. The offset of 5 keeps the samples away from the corners, where light and dark
  // edges meet.
  EXPECT_EQ(screen(view.x + 5, view.y + view.cy), light);
  EXPECT_EQ(screen(view.x + view.cx, view.y + 5), dark);
  EXPECT_EQ(screen(view.x + 5, view.y - 1), dark);
  // The pixel at column 5, row 7 from the bottom must have red 5 + 7 = 12, green 7 * 5 = 35 and
  // blue 5 * 3 = 15, which is 0x0C230F.
  EXPECT_EQ(screen(view.x + 5, view.y + 7), uint32_t(5 + 7) << 16 | uint32_t(7 * 5) << 8 | uint32_t(5 * 3));
}

struct CloseCase {
  const char* what;
  USHORT state;
  // The first number switches the question for untitled documents, the second the one for modified
  // documents. The rows with an empty setting expect the question too.
  const char* flags;
  ULONG answer, saveResult;
  USHORT question;  // 0: none
  bool saved, destroyed;
};

// Each case sends WM_CLOSE to a new frame with a prepared state, setting and answer. It then
// checks the question asked, the save request, the result and whether the frame still exists.
TEST_F(DocumentTest, CloseAsksAsTheStateAndFlagsSay) {
  // Rows without a question still have MBID_CANCEL as their answer, so an unwanted question would
  // keep the frame open and fail the row. After Yes the save result decides: 1 keeps the frame
  // open, 0 lets it close.
  const CloseCase cases[] = {
      {"saved: no question", DOCSTATE_SAVED, "1,1", MBID_CANCEL, 0, 0, false, true},
      {"untitled, flags 0,1: no question", DOCSTATE_UNTITLED, "0,1", MBID_CANCEL, 0, 0, false, true},
      {"untitled, No", DOCSTATE_UNTITLED, "1,1", MBID_NO, 0, IDS_ASK_SAVE_UNTITLED, false, true},
      {"modified, flags 0,1, Cancel", DOCSTATE_MODIFIED, "0,1", MBID_CANCEL, 0, IDS_ASK_SAVE_MODIFIED, false, false},
      {"modified, flags 1,0: no question", DOCSTATE_MODIFIED, "1,0", MBID_CANCEL, 0, 0, false, true},
      {"modified, Yes, save queued", DOCSTATE_MODIFIED, "", MBID_YES, 1, IDS_ASK_SAVE_MODIFIED, true, false},
      {"modified, Yes, save refused", DOCSTATE_MODIFIED, "", MBID_YES, 0, IDS_ASK_SAVE_MODIFIED, true, true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Set("CloseFlags", c.flags);
    HWND client = Open(MakeImage(8, TOV_MODEL_GRAY, 16, 16), "/images/close.pgm");
    const HWND frame = g_lastFrame;
    WinSendMsg(client, XMM_SETSTATE, MPFROMSHORT(c.state), nullptr);
    // Opening the window and setting its state may log messages too, so the log is emptied just
    // before the close.
    g_mainLog.clear();
    g_answer = c.answer;
    g_saveResult = c.saveResult;
    const LONG result = LONGFROMMR(WinSendMsg(frame, WM_CLOSE, nullptr, nullptr));
    EXPECT_EQ(Logged("MESSAGEBOX " + std::to_string(c.question) + ",1 '/images/close.pgm'"), c.question != 0);
    EXPECT_EQ(Logged("SAVEFRAME 1"), c.saved);
    EXPECT_EQ(WinIsWindow(hab, frame), !c.destroyed);
    // WM_CLOSE gives 0 when the frame went away and 1 when it stayed.
    EXPECT_EQ(result, c.destroyed ? 0 : 1);
    if (!c.destroyed) {
      EXPECT_EQ(Doc(client).cancel.load(), 1u);  // an operation would be cancelled all the same
      WinDestroyWindow(frame);
    }
  }
  // After one modification an untitled document asks the modified question.
  Set("CloseFlags", "0,1");
  // With the flags 0,1 an untitled document closes without a question, so a question here shows
  // that XMM_MODIFIED replaced the untitled state.
  HWND client = Open(MakeImage(8, TOV_MODEL_GRAY, 16, 16), nullptr);
  WinSendMsg(client, XMM_MODIFIED, nullptr, nullptr);
  g_mainLog.clear();
  g_answer = MBID_NO;
  WinSendMsg(g_lastFrame, WM_CLOSE, nullptr, nullptr);
  ASSERT_FALSE(g_mainLog.empty());
  // Only the start of the line is compared, because the number in the untitled title depends on
  // how many windows were opened before.
  EXPECT_EQ(g_mainLog[0].rfind("MESSAGEBOX " + std::to_string(IDS_ASK_SAVE_MODIFIED) + ",1 '- ", 0), 0u)
      << g_mainLog[0];
}

// Replacing an image moves the old one into the undo slot, and undo exchanges the two. The raw
// pointers tell which image is where, as no copy is made until XMM_TAKEUNDO.
TEST_F(DocumentTest, UndoSwapsTheTwoImagesAndItsTextFollows) {
  ImagePtr first = MakeImage(24, TOV_MODEL_TRUECOLOR, 20, 10);
  ImagePtr second = MakeImage(8, TOV_MODEL_GRAY, 30, 15);
  TovImage *a = first.get(), *b = second.get();
  HWND client = Open(std::move(first));
  // The state is set to saved first, so that DOCSTATE_MODIFIED below can only come from taking the
  // new image.
  WinSendMsg(client, XMM_SETSTATE, MPFROMSHORT(DOCSTATE_SAVED), nullptr);
  // The release hands the image over to the document through the message, so the test must not
  // delete it afterwards.
  WinSendMsg(client, XMM_TAKEIMAGE, MPFROMP(second.release()), MPFROMSHORT(IDS_UNDO_GRAY));
  const HWND menu = Menu(client);
  EXPECT_EQ(Doc(client).image, b);
  EXPECT_EQ(Doc(client).undoImage, a);
  EXPECT_EQ(Doc(client).state, DOCSTATE_MODIFIED);
  EXPECT_TRUE(Enabled(client, IDM_UNDO));
  EXPECT_EQ(MenuText(menu, IDM_UNDO), UndoText(IDS_UNDO_GRAY));
  EXPECT_EQ(PosOf(ViewOf(client)).cx, 30);  // the checked zoom sized the view to the new image

  // The first undo brings back a with width 20, the second returns to b with width 30. The menu
  // text is that of an undo both times, so undoing twice acts as a redo.
  for (int i = 0; i < 2; ++i) {
    WinSendMsg(client, XMM_TAKEIMAGE, MPFROMP(kUndo), MPFROMSHORT(IDS_UNDO_UNDO));
    EXPECT_EQ(Doc(client).image, i == 0 ? a : b);
    EXPECT_EQ(Doc(client).undoImage, i == 0 ? b : a);
    EXPECT_EQ(MenuText(menu, IDM_UNDO), UndoText(IDS_UNDO_UNDO));
    EXPECT_EQ(PosOf(ViewOf(client)).cx, i == 0 ? 20 : 30);
  }

  // XMM_TAKEUNDO copies the current image into the undo slot and names the paste.
  WinSendMsg(client, XMM_MODIFIED, nullptr, nullptr);
  WinSendMsg(client, XMM_TAKEUNDO, nullptr, nullptr);
  ASSERT_NE(Doc(client).undoImage, nullptr);
  // After two swaps b is the current image again, so a slot that differs from b holds a copy and
  // not a second pointer to the same image.
  EXPECT_NE(Doc(client).undoImage, b);
  EXPECT_EQ(Doc(client).undoTaken, 1u);
  EXPECT_EQ(MenuText(menu, IDM_UNDO), UndoText(IDS_UNDO_PASTE));
  EXPECT_TRUE(Enabled(client, IDM_TOOL_UNDO));
}

TEST_F(DocumentTest, MenuFollowsTheImageKind) {
  struct Case {
    const char* what;
    int bits, model;
    std::vector<USHORT> enabled, disabled;
  };
  const std::vector<USHORT> filters = {IDM_FILTER_MOSAIC, IDM_FILTER_MEDIAN,  IDM_FILTER_EDGE,
                                       IDM_FILTER_EMBOSS, IDM_FILTER_SHARPEN, IDM_FILTER_SMOOTHEN,
                                       IDM_FILTER_BLUR,   IDM_FILTER_DIFFUSE, IDM_FILTER_NOISE};
  // These are the items a 24-bit image must enable, completed by the filters below.
  std::vector<USHORT> withFilters = {IDM_TO_BW,      IDM_TO_GRAY16, IDM_TO_GRAY256, IDM_TO_COLORS16, IDM_TO_COLORS256,
                                     IDM_BRIGHTNESS, IDM_HUE,       IDM_TOOL_BRUSH, IDM_TOOL_SMUDGE};
  withFilters.insert(withFilters.end(), filters.begin(), filters.end());
  // The 4-bit grey image must refuse these: the conversion to its own kind, hue, the brush and
  // smudge tools, the tool options and every filter in the list.
  std::vector<USHORT> withoutFilters = {IDM_TO_GRAY16, IDM_HUE, IDM_TOOL_BRUSH, IDM_TOOL_SMUDGE, IDM_DOC_TOOLOPTIONS};
  withoutFilters.insert(withoutFilters.end(), filters.begin(), filters.end());
  // No image may be converted to the kind it already has: true colour refuses IDM_TO_TRUECOLOR,
  // 4-bit grey IDM_TO_GRAY16 and 1-bit IDM_TO_BW. The lists name samples, not the whole menu.
  const Case cases[] = {
      {"24-bit", 24, TOV_MODEL_TRUECOLOR, withFilters, {IDM_TO_TRUECOLOR, IDM_DOC_TOOLOPTIONS, IDM_TOOL_UNDO}},
      {"4-bit grey",
       4,
       TOV_MODEL_GRAY,
       {IDM_TO_BW, IDM_TO_GRAY256, IDM_TO_TRUECOLOR, IDM_BRIGHTNESS, IDM_TOOL_PEN},
       withoutFilters},
      {"1-bit",
       1,
       TOV_MODEL_BW,
       {IDM_TO_GRAY16, IDM_TO_TRUECOLOR, IDM_TOOL_TEXT},
       {IDM_TO_BW, IDM_BRIGHTNESS, IDM_HUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND client = Open(MakeImage(c.bits, c.model, 12, 12));
    for (USHORT id : c.enabled) EXPECT_TRUE(Enabled(client, id)) << id;
    for (USHORT id : c.disabled) EXPECT_FALSE(Enabled(client, id)) << id;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(client, XMM_QUERYCOLORTYPE, nullptr, nullptr)), c.bits == 24  ? COLORTYPE_TRUECOLOR
                                                                                    : c.bits == 4 ? COLORTYPE_GRAY4
                                                                                                  : COLORTYPE_BW);
    WinDestroyWindow(g_lastFrame);
  }
}

TEST_F(DocumentTest, PaletteAndColourMessages) {
  // A true-colour image reads no entry (the 4 bytes would be overrun) but is modified.
  HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, 8, 8));
  const BYTE few[4] = {1, 2, 3, 0};
  WinSendMsg(client, XMM_SETPALETTE, MPFROMP(few), nullptr);
  EXPECT_EQ(Doc(client).state, DOCSTATE_MODIFIED);
  // Colours travel as blue, green, red, so the last byte makes this pure red.
  const BYTE red[3] = {0, 0, 255};
  // The low word is a palette index and the high word chooses which of the two colours is set;
  // XMM_QUERYCOLOR below asks for the same one with its 1. A true-colour image has no palette, so
  // index 7 is not kept and the query returns 0xFFFF.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, XMM_SETCOLOR, MPFROM2SHORT(7, 1), MPFROMP(red))), 0);
  BYTE got[3] = {};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, XMM_QUERYCOLOR, MPFROMP(got), MPFROMSHORT(1))), 0xFFFF);  // index -1
  EXPECT_EQ(got[2], 255);

  // A 4-bit palette image takes all 16 entries and changed colours.
  HWND pal = Open(MakeImage(4, TOV_MODEL_PALETTE, 8, 8));
  WinSendMsg(pal, XMM_SETSTATE, MPFROMSHORT(DOCSTATE_SAVED), nullptr);
  std::vector<BYTE> entries(16 * 4);
  // Every byte holds its own offset, which makes a shifted copy visible: entry 15 starts at byte
  // 15 * 4 = 60, so its blue is 60 and its red 62.
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = BYTE(i);
  WinSendMsg(pal, XMM_SETPALETTE, MPFROMP(entries.data()), nullptr);
  TovColor c{};
  TovGetPalette(Doc(pal).image, 15, 1, &c);
  EXPECT_EQ(c.blue, 60);
  EXPECT_EQ(c.red, 62);
  // On a palette image the message also writes the colour into entry 3, and the query then returns
  // that index.
  WinSendMsg(pal, XMM_SETCOLOR, MPFROM2SHORT(3, 0), MPFROMP(red));
  TovGetPalette(Doc(pal).image, 3, 1, &c);
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(pal, XMM_QUERYCOLOR, MPFROMP(got), MPFROMSHORT(0))), 3);
  LONG x = 0, y = 0;
  WinSendMsg(pal, XMM_QUERYRESOLUTION, MPFROMP(&x), MPFROMP(&y));
  EXPECT_EQ(x, 3780);
  EXPECT_EQ(y, 3780);
}

// Each tool message must reach the main window as a status text or notice, in the order sent; the
// list is compared as a whole.
TEST_F(DocumentTest, ToolNoticesBecomeStatusTexts) {
  HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, 8, 8));
  Set("Units", "2,1");  // pixels
  g_mainLog.clear();
  // The second pair is sent as unsigned 16-bit words and must come out as -1,-1, so it has to be
  // read as signed.
  WinSendMsg(client, XMM_TOOLPOS, MPFROM2SHORT(3, 4), MPFROM2SHORT(USHORT(-1), USHORT(-1)));
  // The bytes are blue, green, red, while the text puts red first: 30 - 20 - 10.
  const BYTE colour[3] = {10, 20, 30};
  WinSendMsg(client, XMM_TOOLPICK, MPFROMP(colour), MPFROM2SHORT(USHORT(-1), 1));
  // The legs 3000 and 4000 give a length of 5000, and the angle of 53.13 degrees is shown as 53.
  WinSendMsg(client, XMM_TOOLMEASURE, MPFROM2SHORT(0, 0), MPFROM2SHORT(3000, 4000));
  const std::vector<std::string> want = {"STATUSPOS 3,4", "STATUSSIZE -1,-1", "COLORPICKED",
                                         "STATUSTEXT '30 - 20 - 10'", "STATUSTEXT '5000 - 53\xF8'"};
  EXPECT_EQ(g_mainLog, want);
  // IDM_INVERT is a command but no tool, so FindTool has no row for it and the answer is null.
  EXPECT_EQ(WinSendMsg(client, XMM_QUERYTOOLPOINTER, MPFROMSHORT(IDM_INVERT), nullptr), nullptr);
  EXPECT_EQ(reinterpret_cast<HPOINTER>(WinSendMsg(client, XMM_QUERYTOOLPOINTER, MPFROMSHORT(IDM_TOOL_BRUSH), nullptr)),
            ToolPointer(*FindTool(IDM_TOOL_BRUSH)));
}

TEST_F(DocumentTest, HelpErrorsAreNamed) {
  HWND client = Open(MakeImage(1, TOV_MODEL_BW, 8, 8));
  // The last code lies right beside a named one and must still give "unknown", so names are found
  // by exact value and not by range.
  const std::pair<ULONG, const char*> cases[] = {
      {0x1001, "NO_FRAME_WND_IN_CHAIN"}, {0x2013, "LOAD_DLL"}, {0x2012, "unknown"}};
  for (auto [code, name] : cases) {
    g_mainLog.clear();
    WinSendMsg(client, HM_ERROR, MPFROMLONG(code), nullptr);
    EXPECT_EQ(g_mainLog,
              std::vector<std::string>{"MESSAGEBOX " + std::to_string(IDS_HELP_ERROR) + ",0 '" + name + "'"});
  }
}

}  // namespace
}  // namespace doctest
