// The program's language module and help library as built, and its own resources: every menu
// command, string, template, picture, key table and help panel that the program asks for is there,
// fits the buffer it is read into, and the help table leads every menu item to a panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ks/docmgr.h"
#include "ks/smi.h"
#include "nls_testutil.h"
#include "orv/ids.h"
#include "orv/module_table.h"
#include "pm/pm.h"
#include "pm/pmbitmap.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"
#include "pm/pmtest.h"

namespace {

using nlstest::BinFile;

// Every item of the main menu, with the submenus first.
const USHORT kMainMenu[] = {
    IDM_FILE, IDM_EDIT, IDM_WINDOW, IDM_HELP,
    IDM_NEW, IDM_OPEN, IDM_SAVE, IDM_SAVEAS, IDM_CLOSE, IDM_CLOSEALL, IDM_PRINT, IDM_IMAGEINFO,
    IDM_UNITS, IDM_SETTINGS, IDM_RECENT_FIRST, IDM_EXIT,
    IDM_PASTENEW, IDM_CAPTURE, IDM_ACQUIRE, IDM_MODULEWINDOW, IDM_TOOLWINDOW,
    IDM_ARRANGE, IDM_LAYOUT, IDM_PALETTE, IDM_TOOLS, IDM_WINDOW_FIRST,
    IDM_HELP_GENERAL, IDM_HELP_INDEX, IDM_HELP_KEYS, IDM_HELP_EXTENDED, IDM_PRODUCTINFO,
};

const USHORT kTools[] = {
    IDM_TOOL_AIRBRUSH, IDM_TOOL_BRIGHTEN, IDM_TOOL_BRUSH, IDM_TOOL_PICKER, IDM_TOOL_CONTRAST,
    IDM_TOOL_CLONE, IDM_TOOL_ERASER, IDM_TOOL_SMUDGE, IDM_TOOL_FILL, IDM_TOOL_HAND,
    IDM_TOOL_LINE, IDM_TOOL_MEASURE, IDM_TOOL_PEN, IDM_TOOL_LASSO, IDM_TOOL_RECTANGLE,
    IDM_TOOL_SHARPEN, IDM_TOOL_COLORSWAP, IDM_TOOL_TEXT, IDM_TOOL_UNDO, IDM_TOOL_ZOOM,
};

const USHORT kMessageBoxes[] = {
    IDS_ASK_REOPEN, IDS_ASK_OVERWRITE, IDS_IO_SIGNATURE, IDS_IO_VARIANT, IDS_IO_FORMAT,
    IDS_IO_NOMEMORY, IDS_IO_CREATE, IDS_IO_LOADFAILED, IDS_IO_SAVEFAILED, IDS_NO_FORMATMODULE,
    IDS_NO_DISPLAYMODULE, IDS_NO_HELP, IDS_NOT_AVAILABLE, IDS_PALETTE_LOADFAILED, IDS_PALETTE_SAVEFAILED,
};

class NlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:800x600x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    char fail[64] = "";
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, BinFile("OrvOS.NLS").c_str(), &nls), NO_ERROR) << fail;
  }
  void TearDown() override {
    DosFreeModule(nls);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  std::string String(ULONG id, HMODULE module) { return nlstest::LoadText(hab, module, id); }
  static SIZEL BitmapSize(LHANDLE bitmap) {
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    if (!GpiQueryBitmapInfoHeader(HBITMAP(bitmap), &info)) return {0, 0};
    return {LONG(info.cx), LONG(info.cy)};
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HMODULE nls = 0;
};

TEST_F(NlsTest, MainMenuHoldsEveryCommandWithAHelpTextAndDistinctMnemonics) {
  HWND menu = WinLoadMenu(HWND_OBJECT, nls, ID_MAINFRAME);
  ASSERT_NE(menu, 0u);
  for (USHORT id : kMainMenu) {
    MENUITEM mi{};
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)))) << id;
    EXPECT_FALSE(String(id, nls).empty()) << "no status-line help for item " << id;
  }
  // The acquisition items made at start-up show help texts of their own.
  for (USHORT id = IDM_ACQUIRE_FIRST; id <= IDM_ACQUIRE_LAST; ++id) EXPECT_FALSE(String(id, nls).empty()) << id;
  // The placeholders that the recent files, the acquisition items and the document list replace.
  for (USHORT id : {USHORT(IDM_RECENT_FIRST), USHORT(IDM_ACQUIRE), USHORT(IDM_WINDOW_FIRST)})
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) &
                MIA_DISABLED) << id;
  // The document list is the last item of its submenu, where its items are appended.
  MENUITEM window{};
  WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_WINDOW, FALSE), MPFROMP(&window));
  const SHORT windowCount = SHORT1FROMMR(WinSendMsg(window.hwndSubMenu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(window.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(windowCount - 1), MPVOID)),
            IDM_WINDOW_FIRST);
  // Help index, keys help and help on help are the help manager's system commands.
  for (USHORT id : {USHORT(IDM_HELP_INDEX), USHORT(IDM_HELP_KEYS), USHORT(IDM_HELP_EXTENDED)}) {
    MENUITEM mi{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
    EXPECT_TRUE(mi.afStyle & MIS_SYSCOMMAND) << id;
  }
  // Within the bar and each submenu, every enabled text item has a mnemonic of its own.
  std::vector<HWND> lists{menu};
  for (USHORT sub : {USHORT(IDM_FILE), USHORT(IDM_EDIT), USHORT(IDM_WINDOW), USHORT(IDM_HELP)}) {
    MENUITEM mi{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(sub, FALSE), MPFROMP(&mi));
    ASSERT_NE(mi.hwndSubMenu, 0u) << sub;
    lists.push_back(mi.hwndSubMenu);
  }
  for (HWND list : lists) {
    std::set<char> letters;
    const SHORT n = SHORT1FROMMR(WinSendMsg(list, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < n; ++i) {
      const USHORT id = SHORT1FROMMR(WinSendMsg(list, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
      MENUITEM mi{};
      WinSendMsg(list, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
      if (!(mi.afStyle & MIS_TEXT) || (mi.afAttribute & MIA_DISABLED)) continue;
      char text[128] = "";
      WinSendMsg(list, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
      const char* tilde = std::strchr(text, '~');
      ASSERT_TRUE(tilde && tilde[1]) << "item " << id << " \"" << text << "\" has no mnemonic";
      EXPECT_TRUE(letters.insert(char(std::tolower(static_cast<unsigned char>(tilde[1])))).second)
          << "item " << id << " \"" << text << "\" repeats a mnemonic";
    }
  }
  WinDestroyWindow(menu);
}

TEST_F(NlsTest, StringsTheProgramReadsExistFitTheirBuffersAndTakeOnlyTheirArgument) {
  struct Case {
    USHORT id;
    size_t buffer;  // the bytes the program reads it into, the NUL included
    bool formatted;  // formatted with one path as its "%s"
  };
  std::vector<Case> cases = {
      {IDS_TITLE, 80, false},        {IDS_NOTEBOOK_TITLE, 80, false}, {IDS_PALETTE_TITLE, 64, false},
      {IDS_TOOLS_TITLE, 266, false}, {IDS_HELP_TITLE, 80, false},     {IDS_READY, 128, false},
      {IDS_DIALOG, 128, false},      {IDS_WINDOWLIST_TEXT, 80, false}, {IDS_UNIT_NAMES, 128, false},
      {IDS_BINDING, 128, false},     {IDS_STARTING, 128, false},      {IDS_RECENT_HELP, 128, false},
      {IDS_WINDOW_HELP, 128, false}, {IDS_IO_LOADING, 64, true},      {IDS_IO_SAVING, 64, true},
  };
  for (USHORT id : kMessageBoxes) cases.push_back({id, 128, true});
  for (const CompressionName& c : CompressionNames) cases.push_back({c.stringId, 128, false});
  for (const Case& c : cases) {
    const std::string s = String(c.id, nls);
    EXPECT_FALSE(s.empty()) << "string " << c.id << " is missing";
    EXPECT_LT(s.size(), c.buffer) << "string " << c.id << " is cut short";
    if (!c.formatted) continue;
    const size_t first = s.find('%');
    EXPECT_TRUE(first == std::string::npos || (s.compare(first, 2, "%s") == 0 && s.find('%', first + 1) == std::string::npos))
        << "string " << c.id << " \"" << s << "\" takes more than its one \"%s\"";
  }
  const std::string units = String(IDS_UNIT_NAMES, nls);
  EXPECT_EQ(std::count(units.begin(), units.end(), ';'), 2) << units;
  EXPECT_EQ(String(IDS_TITLE, nls).find('~'), std::string::npos);
}

TEST_F(NlsTest, ToolBarTemplatesHaveAPictureForEveryButtonInBothSizes) {
  const std::vector<USHORT> mainButtons = {IDM_CLOSE, IDM_CLOSEALL, IDM_IMAGEINFO, IDM_PRINT, IDM_SAVE,
                                           IDM_SAVEAS, IDM_COPY, IDM_CLEAR, IDM_SELECTIONNEW, IDM_MIRROR,
                                           IDM_FLIP, IDM_ROTATE, IDM_RESIZE, IDM_BRIGHTNESS};
  std::vector<USHORT> toolButtons(std::begin(kTools), std::end(kTools));
  toolButtons.push_back(IDM_HELP_GENERAL);
  struct Case {
    USHORT small, large;
    const std::vector<USHORT>* needed;
  } cases[] = {{ID_TOOLBAR_TEMPLATE, ID_TOOLBAR_TEMPLATE_LARGE, &mainButtons},
               {ID_TOOLS_TEMPLATE, ID_TOOLS_TEMPLATE_LARGE, &toolButtons}};
  // The buttons are 26 x 20 and 36 x 28 pixels; the picture leaves room for the bevel.
  struct Size {
    LONG cx, cy;
  } const room[] = {{26 - 4, 20 - 4}, {36 - 4, 28 - 4}};
  for (const Case& c : cases) {
    SMIRECORD rec[2]{};
    ASSERT_EQ(LoadToolbarTemplate(nls, 0, c.small, &rec[0]), 0u) << c.small;
    ASSERT_EQ(LoadToolbarTemplate(nls, 0, c.large, &rec[1]), 0u) << c.large;
    ASSERT_EQ(rec[0].count, rec[1].count) << c.small;
    std::set<USHORT> ids;
    for (USHORT i = 0; i < rec[0].count; ++i) {
      EXPECT_EQ(rec[0].entries[i].id, rec[1].entries[i].id) << c.small << " button " << i;
      ids.insert(rec[0].entries[i].id);
      for (int size = 0; size < 2; ++size) {
        const SIZEL s = BitmapSize(rec[size].entries[i].image);
        EXPECT_GT(s.cx, 0) << "button " << rec[size].entries[i].id << " of " << (size ? c.large : c.small);
        EXPECT_LE(s.cx, room[size].cx);
        EXPECT_LE(s.cy, room[size].cy);
      }
      // The large picture is the larger one, so a wide screen gets a visibly larger bar.
      EXPECT_GT(BitmapSize(rec[1].entries[i].image).cx, BitmapSize(rec[0].entries[i].image).cx);
    }
    EXPECT_EQ(ids.size(), rec[0].count) << "template " << c.small << " repeats a button";
    for (USHORT id : *c.needed) EXPECT_TRUE(ids.count(id)) << "template " << c.small << " lacks button " << id;
    FreeToolbarImages(&rec[0]);
    FreeToolbarImages(&rec[1]);
  }
}

// Bars built from the templates, on this wide screen with the large pictures: every button shows
// its picture (each is outlined in black). The screen is kept as a picture for a look by eye.
TEST_F(NlsTest, BarsShowEveryButtonsPicture) {
  ASSERT_TRUE(RegisterToolbarClasses(hab));
  const USHORT templates[] = {ID_TOOLBAR_TEMPLATE, ID_TOOLS_TEMPLATE};
  std::vector<HWND> bars;
  LONG y = 500;
  for (USHORT t : templates) {
    SMICDATA data{nls, t};
    HWND bar = WinCreateWindow(HWND_DESKTOP, KS_SMI_CLASS, nullptr, WS_VISIBLE | SMS_LARGEIMAGES, 10, y, 780, 40, 0,
                               HWND_TOP, t, &data, nullptr);
    ASSERT_NE(bar, 0u) << t;
    bars.push_back(bar);
    y -= 60;
  }
  pm::test::RunUntilIdle();
  for (HWND bar : bars) {
    SMIRECORD rec{};
    LoadToolbarTemplate(nls, 0, WinQueryWindowUShort(bar, QWS_ID), &rec);
    for (USHORT i = 0; i < rec.count; ++i) {
      HWND button = WinWindowFromID(bar, rec.entries[i].id);
      ASSERT_NE(button, 0u) << rec.entries[i].id;
      RECTL r;
      WinQueryWindowRect(button, &r);
      WinMapWindowPoints(button, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
      int black = 0;
      for (LONG py = r.yBottom + 3; py < r.yTop - 3; ++py)
        for (LONG px = r.xLeft + 3; px < r.xRight - 3; ++px) black += pm::test::ReadPixel(px, py) == 0;
      EXPECT_GT(black, 8) << "button " << rec.entries[i].id << " shows no picture";
    }
    FreeToolbarImages(&rec);
  }
  if (const char* build = std::getenv("ORV_BUILD_DIR")) {
    const std::string dir = std::string(build) + "/e2e-artifacts";
    std::system(("mkdir -p '" + dir + "'").c_str());
    pm::test::WriteScreenshot(dir + "/nls-toolbars.ppm");
  }
  for (HWND bar : bars) WinDestroyWindow(bar);
}

TEST_F(NlsTest, FramesFindTheirMenusKeysIconsAndPictures) {
  HPS hps = WinGetPS(HWND_DESKTOP);
  // The tool frames: a system menu under SC_SYSMENU holding the layouts, its button's picture, keys.
  for (USHORT id : {USHORT(ID_TOOLSFRAME), USHORT(ID_PALETTEFRAME)}) {
    HWND menu = WinLoadMenu(HWND_OBJECT, nls, id);
    ASSERT_NE(menu, 0u) << id;
    MENUITEM sys{};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&sys)))) << id;
    ASSERT_NE(sys.hwndSubMenu, 0u) << id;
    for (USHORT item : {USHORT(IDM_LAYOUT_ROW), USHORT(IDM_LAYOUT_COLUMN), USHORT(SC_MOVE), USHORT(SC_CLOSE)})
      EXPECT_TRUE(LONGFROMMR(WinSendMsg(sys.hwndSubMenu, MM_ISITEMVALID, MPFROM2SHORT(item, FALSE), MPVOID)))
          << id << " lacks " << item;
    EXPECT_NE(WinLoadAccelTable(hab, nls, id), 0u) << id;
    const SIZEL s = BitmapSize(GpiLoadBitmap(hps, nls, id, 0, 0));
    EXPECT_GT(s.cx, 0) << id;
    EXPECT_LE(s.cx, 16) << id;  // the button is the menu height less 5
    WinDestroyWindow(menu);
  }
  for (USHORT id : {USHORT(IDB_MARKER_FOREGROUND), USHORT(IDB_MARKER_BACKGROUND)})
    EXPECT_NE(GpiLoadBitmap(hps, nls, id, 0, 0), 0u) << id;
  WinReleasePS(hps);
  EXPECT_NE(WinLoadAccelTable(hab, nls, ID_MAINFRAME), 0u);
  for (USHORT id : {USHORT(ID_MAINFRAME), USHORT(ID_NOTEBOOK)}) EXPECT_NE(WinLoadPointer(HWND_DESKTOP, nls, id), 0u) << id;
  // The window-list dialog holds the list its procedure fills and an OK button.
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, nls, IDD_WINDOWLIST, nullptr);
  ASSERT_NE(dlg, 0u);
  EXPECT_NE(WinWindowFromID(dlg, IDC_WINDOWLIST), 0u);
  EXPECT_NE(WinWindowFromID(dlg, DID_OK), 0u);
  WinDestroyWindow(dlg);
}

// The units, new-image and resolution templates hold every item their procedures read, of the
// class the procedures speak to, and the texts the lists are filled from.
TEST_F(NlsTest, UnitsNewImageAndResolutionTemplatesHoldTheirItems) {
  ASSERT_TRUE(WinRegisterClass(hab, "OrvPrev", WinDefWindowProc, 0, 4));  // the program's preview, stood in for
  struct Item {
    ULONG id;
    const char* cls;
  };
  const char* kSpin = "#32";
  const char* kCombo = "#2";
  const char* kStatic = "#5";
  const char* kButton = "#3";
  struct Template {
    ULONG id;
    std::vector<Item> items;
    std::vector<std::pair<ULONG, char>> lists;  // a hidden text item and its separator
  } templates[] = {
      {IDD_UNITS,
       {{IDC_UNITS_PRINTERS, kCombo}, {IDC_UNITS_PAGEHEIGHT, kStatic}, {IDC_UNITS_PAGEWIDTH, kStatic},
        {IDC_UNITS_SIZEUNIT, kCombo}, {IDC_UNITS_YRES, kStatic}, {IDC_UNITS_XRES, kStatic},
        {IDC_UNITS_RESUNIT, kCombo}, {IDC_UNITS_RESOLUTION, kStatic}, {IDC_UNITS_POSTSCRIPT, kStatic},
        {IDC_UNITS_NOTPOSTSCRIPT, kStatic}, {IDC_OPTIONS, kButton}, {DID_OK, kButton}, {DID_CANCEL, kButton}},
       {{IDC_UNITS_SIZENAMES, ';'}, {IDC_UNITS_RESNAMES, ';'}}},
      {IDD_NEWIMAGE,
       {{IDC_NEW_TYPE, kCombo}, {IDC_NEW_WIDTH_CM, kSpin}, {IDC_NEW_WIDTH_CM100, kSpin}, {IDC_NEW_WIDTH_IN, kSpin},
        {IDC_NEW_WIDTH_IN100, kSpin}, {IDC_NEW_WIDTH_PX, kSpin}, {IDC_NEW_HEIGHT_CM, kSpin},
        {IDC_NEW_HEIGHT_CM100, kSpin}, {IDC_NEW_HEIGHT_IN, kSpin}, {IDC_NEW_HEIGHT_IN100, kSpin},
        {IDC_NEW_HEIGHT_PX, kSpin}, {IDC_NEW_PREVIEW, "OrvPrev"}, {IDC_OPTIONS, kButton}, {DID_OK, kButton}},
       {{IDC_NEW_TYPENAMES, ','}}},
      {IDD_RESOLUTION,
       {{IDC_RES_PRESETS, kCombo}, {IDC_RES_LINK, kButton}, {IDC_RES_XDPI, kSpin}, {IDC_RES_XDPCM, kSpin},
        {IDC_RES_YDPI, kSpin}, {IDC_RES_YDPCM, kSpin}, {DID_OK, kButton}},
       {{IDC_RES_PRESETNAMES, ','}}},
  };
  for (const Template& t : templates) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, nls, t.id, nullptr);
    ASSERT_NE(dlg, 0u) << t.id;
    EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), t.id);
    for (const Item& item : t.items) {
      HWND h = WinWindowFromID(dlg, item.id);
      char cls[32] = "";
      WinQueryClassName(h, sizeof cls, cls);
      EXPECT_STREQ(cls, item.cls) << t.id << " item " << item.id;
    }
    // The list texts: one entry for each choice the settings count (units 3 and 2, types 6, presets 5).
    for (auto [id, sep] : t.lists) {
      char text[256] = "";
      WinQueryDlgItemText(dlg, id, sizeof text, text);
      EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(dlg, id))) << id;
      const auto parts = 1 + std::count(text, text + std::strlen(text), sep);
      const long expected = id == IDC_UNITS_SIZENAMES ? 3 : id == IDC_UNITS_RESNAMES ? 2 : id == IDC_NEW_TYPENAMES ? 6 : 5;
      EXPECT_EQ(parts, expected) << id << ": " << text;
    }
    WinDestroyWindow(dlg);
  }
}

TEST_F(NlsTest, HelpTableLeadsEveryItemToAPanelOfTheLibrary) {
  ULONG rc = 0;
  HWND help = nlstest::CreateProgramHelp(hab, nls, &rc);
  ASSERT_NE(help, 0u) << "help instance: 0x" << std::hex << rc;

  // Panels shown by their number: the keys help, every message box and the dialogs.
  std::vector<USHORT> panels(std::begin(kMessageBoxes), std::end(kMessageBoxes));
  panels.insert(panels.end(), {IDH_KEYS, IDH_MAIN, IDH_TOOLS, IDH_PALETTE, IDH_WINDOWLIST, IDH_UNITS, IDH_NEWIMAGE,
                               IDH_RESOLUTION});
  for (USHORT id : panels)
    EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID))), 0) << id;

  // F1 on a menu item or tool button of each frame finds its panel through the frame's subtable.
  struct Case {
    USHORT frameId;
    std::vector<USHORT> items;
  } cases[] = {{ID_MAINFRAME, std::vector<USHORT>(std::begin(kMainMenu), std::end(kMainMenu))},
               {ID_TOOLSFRAME, std::vector<USHORT>(std::begin(kTools), std::end(kTools))}};
  cases[0].items.insert(cases[0].items.end(), {USHORT(IDM_RECENT_FIRST + 4), USHORT(IDM_WINDOW_LAST),
                                               USHORT(IDM_WINDOWLIST), USHORT(IDM_ACQUIRE_LAST)});
  cases[1].items.insert(cases[1].items.end(), {USHORT(IDM_LAYOUT_ROW), USHORT(IDM_LAYOUT_COLUMN)});
  for (const Case& c : cases) {
    nlstest::HelpFrame frame(hab, help, c.frameId);
    ASSERT_TRUE(frame.ok()) << c.frameId;
    for (USHORT id : c.items)
      EXPECT_TRUE(frame.MenuItemHelp(id)) << "frame " << c.frameId << ", item " << id << ": no panel";
    nlstest::Complaints().clear();
    WinSendMsg(help, HM_KEYS_HELP, MPVOID, MPVOID);
    WinSendMsg(help, HM_DISPLAY_HELP, MPVOID, MPVOID);  // general help: the frame's own panel
    EXPECT_TRUE(nlstest::Complaints().empty()) << "frame " << c.frameId;
  }
  WinDestroyHelpInstance(help);
}

// The program's own resources, compiled into this test as into the program.
TEST_F(NlsTest, OwnResourcesHoldTheCaptionPointersAndBitmap) {
  EXPECT_EQ(String(IDS_OWN_TITLE, NULLHANDLE), "Kestrom Orvane/2");
  struct Case {
    USHORT id;
    LONG hotX, hotY;  // from the bottom left; -1 = anywhere
  } const cases[] = {{IDP_OWN_MAIN, -1, -1},      {IDP_CAPTURE, -1, -1}, {IDP_PALETTE_PICK, 1, 1},
                     {IDP_COLOR_MARKER, -1, -1}, {IDP_COLOR_CROSSHAIR, 16, 15}};
  for (const Case& c : cases) {
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, c.id);
    ASSERT_NE(p, 0u) << c.id;
    POINTERINFO info{};
    ASSERT_TRUE(WinQueryPointerInfo(p, &info)) << c.id;
    if (c.hotX >= 0) {
      EXPECT_EQ(info.xHotspot, c.hotX) << c.id;
      EXPECT_EQ(info.yHotspot, c.hotY) << c.id;
    }
    WinDestroyPointer(p);
  }
  HPS hps = WinGetPS(HWND_DESKTOP);
  EXPECT_NE(GpiLoadBitmap(hps, NULLHANDLE, IDB_OWN_LOGO, 0, 0), 0u);
  WinReleasePS(hps);
}

}  // namespace
