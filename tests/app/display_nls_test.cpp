// The display module's language module as built: the document's system submenu holds every
// command the document carries out, its keys lead to those commands without taking the main
// window's keys, and every text the document loads is there and fits its buffer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nls_testutil.h"
#include "orvdisp/ids.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"

namespace {

using nlstest::BinFile;

// The frame's own commands, then every command of the document, submenus included.
const USHORT kFrameCommands[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
const USHORT kDocumentCommands[] = {
    IDM_DOC_FILE, IDM_SAVE, IDM_SAVEAS, IDM_PRINT, IDM_IMAGEINFO, IDM_DOC_SETTINGS, IDM_HELP_GENERAL,
    IDM_DOC_EDIT, IDM_UNDO, IDM_CUT, IDM_COPY, IDM_PASTE, IDM_SELECTIONNEW, IDM_CLEAR,
    IDM_DOC_VIEW, IDM_ZOOM_25, IDM_ZOOM_50, IDM_ZOOM_100, IDM_ZOOM_200, IDM_ZOOM_400, IDM_ZOOM_800,
    IDM_ZOOM_1600, IDM_FITFRAME,
    IDM_DOC_IMAGE, IDM_RESIZE, IDM_RESOLUTION, IDM_MIRROR, IDM_FLIP,
    IDM_DOC_ROTATE, IDM_ROTATE90, IDM_ROTATE270, IDM_ROTATE180, IDM_ROTATE,
    IDM_DOC_CONVERT, IDM_TO_BW, IDM_TO_GRAY16, IDM_TO_GRAY256, IDM_TO_COLORS16, IDM_TO_COLORS256, IDM_TO_TRUECOLOR,
    IDM_BRIGHTNESS, IDM_HUE, IDM_INVERT,
    IDM_DOC_FILTERS, IDM_FILTER_BLUR, IDM_FILTER_SMOOTHEN, IDM_FILTER_SHARPEN, IDM_FILTER_EMBOSS, IDM_FILTER_MOSAIC,
    IDM_FILTER_MEDIAN, IDM_FILTER_EDGE, IDM_FILTER_NOISE, IDM_FILTER_DIFFUSE,
    IDM_DOC_TOOLS, IDM_TOOL_AIRBRUSH, IDM_TOOL_BRIGHTEN, IDM_TOOL_BRUSH, IDM_TOOL_PICKER, IDM_TOOL_CONTRAST,
    IDM_TOOL_CLONE, IDM_TOOL_ERASER, IDM_TOOL_SMUDGE, IDM_TOOL_FILL, IDM_TOOL_HAND, IDM_TOOL_LINE,
    IDM_TOOL_MEASURE, IDM_TOOL_PEN, IDM_TOOL_LASSO, IDM_TOOL_RECTANGLE, IDM_TOOL_SHARPEN, IDM_TOOL_COLORSWAP,
    IDM_TOOL_TEXT, IDM_TOOL_UNDO, IDM_TOOL_ZOOM, IDM_DOC_TOOLOPTIONS,
};

class DisplayNlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:800x600x24")); }
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    char fail[64] = "";
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, BinFile("OrvXDisp.NLS").c_str(), &nls), NO_ERROR) << fail;
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, BinFile("OrvOS.NLS").c_str(), &mainNls), NO_ERROR) << fail;
  }
  void TearDown() override {
    DosFreeModule(mainNls);
    DosFreeModule(nls);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  std::string String(ULONG id, HMODULE module) { return nlstest::LoadText(hab, module, id); }
  static MENUITEM Item(HWND menu, USHORT id) {
    MENUITEM mi{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
    return mi;
  }
  static bool HasItem(HWND menu, USHORT id) {
    MENUITEM mi{};
    return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)));
  }
  static std::string ItemText(HWND menu, USHORT id) {
    char text[128] = "";
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    return text;
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HMODULE nls = 0, mainNls = 0;
};

// Every item list of a menu, the menu itself first, with the ids of the submenus' items.
void CollectLists(HWND list, std::vector<HWND>* out) {
  out->push_back(list);
  const SHORT n = SHORT1FROMMR(WinSendMsg(list, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (SHORT i = 0; i < n; ++i) {
    const USHORT id = SHORT1FROMMR(WinSendMsg(list, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
    MENUITEM mi{};
    WinSendMsg(list, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
    if (mi.hwndSubMenu) CollectLists(mi.hwndSubMenu, out);
  }
}

TEST_F(DisplayNlsTest, SystemSubmenuHoldsEveryDocumentCommandWithMnemonicsAndHelpTexts) {
  HWND menu = WinLoadMenu(HWND_OBJECT, nls, ID_DOCUMENT);
  ASSERT_NE(menu, 0u);
  // A single item, SC_SYSMENU, whose submenu the document frame takes as its system submenu.
  ASSERT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), MPVOID)), SC_SYSMENU);
  MENUITEM sys{};
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&sys))));
  const HWND sub = sys.hwndSubMenu;
  ASSERT_NE(sub, 0u);

  for (USHORT id : kFrameCommands) {
    EXPECT_TRUE(HasItem(sub, id)) << id;
    EXPECT_TRUE(Item(sub, id).afStyle & MIS_SYSCOMMAND) << id;
    EXPECT_FALSE(String(id, mainNls).empty()) << "no status-line help for item " << id;
  }
  for (USHORT id : kDocumentCommands) {
    EXPECT_TRUE(HasItem(sub, id)) << "no item " << id;
    EXPECT_FALSE(Item(sub, id).afStyle & MIS_SYSCOMMAND) << id;
    // The status line reads an item's help text from the program's module, under the item's id.
    EXPECT_FALSE(String(id, mainNls).empty()) << "no status-line help for item " << id;
  }
  EXPECT_TRUE(Item(sub, IDM_ZOOM_100).afAttribute & MIA_CHECKED);
  for (USHORT id : {USHORT(IDM_UNDO), USHORT(IDM_DOC_TOOLOPTIONS)})
    EXPECT_TRUE(Item(sub, id).afAttribute & MIA_DISABLED) << id;
  // Only a top-level item of the submenu may carry the conditional-cascade mark, which the
  // document turns into the cascade style; anywhere else the mark would make the item
  // unselectable. A marked item opens a submenu whose first item, the one a click runs, is enabled.
  std::vector<HWND> lists;
  CollectLists(sub, &lists);
  const SHORT top = SHORT1FROMMR(WinSendMsg(sub, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (SHORT i = 0; i < top; ++i) {
    const MENUITEM mi = Item(sub, SHORT1FROMMR(WinSendMsg(sub, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID)));
    if (!(mi.afStyle & MIS_STATIC)) continue;
    ASSERT_NE(mi.hwndSubMenu, 0u) << mi.id;
    const MENUITEM first = Item(mi.hwndSubMenu, SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), MPVOID)));
    EXPECT_TRUE((first.afStyle & MIS_TEXT) && !(first.afAttribute & MIA_DISABLED)) << mi.id;
  }
  for (HWND list : lists) {
    if (list == sub) continue;
    const SHORT n = SHORT1FROMMR(WinSendMsg(list, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < n; ++i) {
      const USHORT id = SHORT1FROMMR(WinSendMsg(list, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
      EXPECT_FALSE(Item(list, id).afStyle & MIS_STATIC) << id;
    }
  }
  // Within each list, every text item has a mnemonic of its own (disabled ones too: they are
  // enabled later), and only the submenus' items name keys.
  for (HWND list : lists) {
    std::set<char> letters;
    const SHORT n = SHORT1FROMMR(WinSendMsg(list, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < n; ++i) {
      const USHORT id = SHORT1FROMMR(WinSendMsg(list, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
      if (!(Item(list, id).afStyle & MIS_TEXT)) continue;
      const std::string text = ItemText(list, id);
      const size_t tilde = text.find('~');
      ASSERT_TRUE(tilde != std::string::npos && tilde + 1 < text.size()) << "item " << id << " \"" << text << "\"";
      EXPECT_TRUE(letters.insert(char(std::tolower(static_cast<unsigned char>(text[tilde + 1])))).second)
          << "item " << id << " \"" << text << "\" repeats a mnemonic";
    }
  }
  WinDestroyWindow(menu);
}

// A key as the menus name it after the tab ("Ctrl+Z", "Del").
std::string KeyName(const ACCEL& a) {
  std::string s;
  if (a.fs & AF_CONTROL) s += "Ctrl+";
  if (a.fs & AF_SHIFT) s += "Shift+";
  if (a.fs & AF_ALT) s += "Alt+";
  if (!(a.fs & AF_VIRTUALKEY)) return s + char(std::toupper(a.key));
  static const std::map<USHORT, const char*> names = {
      {VK_BACKSPACE, "Backspace"}, {VK_DELETE, "Del"}, {VK_INSERT, "Ins"}, {VK_ENTER, "Enter"},
      {VK_NEWLINE, "Enter"},       {VK_ESC, "Esc"},    {VK_F4, "F4"}};
  auto it = names.find(a.key);
  return s + (it == names.end() ? "?" : it->second);
}

std::vector<ACCEL> Keys(HAB hab, HMODULE module, ULONG id) {
  const HACCEL table = WinLoadAccelTable(hab, module, id);
  if (!table) return {};
  std::vector<char> bytes(WinCopyAccelTable(table, nullptr, 0));
  auto* t = reinterpret_cast<PACCELTABLE>(bytes.data());
  WinCopyAccelTable(table, t, ULONG(bytes.size()));
  std::vector<ACCEL> keys(t->aaccel, t->aaccel + t->cAccel);
  WinDestroyAccelTable(table);
  return keys;
}

TEST_F(DisplayNlsTest, KeysLeadToMenuCommandsNamedInTheItemsAndKeepTheMainWindowsMeaning) {
  const std::vector<ACCEL> keys = Keys(hab, nls, ID_DOCUMENT);
  ASSERT_FALSE(keys.empty());
  HWND menu = WinLoadMenu(HWND_OBJECT, nls, ID_DOCUMENT);
  ASSERT_NE(menu, 0u);
  const HWND sub = Item(menu, SC_SYSMENU).hwndSubMenu;
  std::set<USHORT> commands;
  for (const ACCEL& a : keys) {
    commands.insert(a.cmd);
    EXPECT_EQ(bool(a.fs & AF_SYSCOMMAND), a.cmd >= 0x8000) << KeyName(a);
    if (a.cmd == IDM_DOC_APPLY || a.cmd == IDM_DOC_CANCEL) continue;  // not menu items
    EXPECT_TRUE(HasItem(sub, a.cmd)) << KeyName(a);
  }
  for (USHORT cmd : {USHORT(IDM_DOC_APPLY), USHORT(IDM_DOC_CANCEL), USHORT(IDM_UNDO), USHORT(IDM_CUT),
                     USHORT(IDM_COPY), USHORT(IDM_PASTE), USHORT(IDM_CLEAR), USHORT(IDM_SAVE)})
    EXPECT_TRUE(commands.count(cmd)) << "no key for " << cmd;
  // The key an item names after its tab is one of the item's keys.
  for (const ACCEL& a : keys) {
    if (a.cmd == IDM_DOC_APPLY || a.cmd == IDM_DOC_CANCEL) continue;
    const std::string text = ItemText(sub, a.cmd);
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) continue;
    bool named = false;
    for (const ACCEL& b : keys) named |= b.cmd == a.cmd && KeyName(b) == text.substr(tab + 1);
    EXPECT_TRUE(named) << "item " << a.cmd << " \"" << text << "\" names a key it does not have";
  }
  // A key of the main window's table means the same command here, or is not used.
  for (const ACCEL& m : Keys(hab, mainNls, ID_MAINFRAME))
    for (const ACCEL& a : keys)
      if (KeyName(a) == KeyName(m)) {
        EXPECT_EQ(a.cmd, m.cmd) << KeyName(a);
      }
  WinDestroyWindow(menu);
}

TEST_F(DisplayNlsTest, StringsTheDocumentReadsExistAndFitTheirBuffers) {
  struct Case {
    USHORT first, last;  // a run of ids that ids.h names one by one
    size_t buffer;       // the bytes the document reads them into, the NUL included
  } const cases[] = {{IDS_UNDO_FORMAT, IDS_UNDO_FORMAT, 64}, {IDS_UNDO_UNDO, IDS_OP_PRINT, 128},
                     {IDS_OP_GRAY, IDS_UNDO_NOISE, 128},     {IDS_UNDO_BRUSH, IDS_UNDO_FILL, 128},
                     {IDS_UNDO_TEXT, IDS_UNDO_TEXT, 128},    {IDS_UNTITLED, IDS_UNTITLED, 32}};
  for (const Case& c : cases)
    for (USHORT id = c.first; id <= c.last; ++id) {
      const std::string s = String(id, nls);
      EXPECT_FALSE(s.empty()) << "string " << id << " is missing";
      EXPECT_LT(s.size(), c.buffer) << "string " << id << " is cut short";
    }
  // The Undo item's text: one "%s", the item's mnemonic and its key.
  const std::string undo = String(IDS_UNDO_FORMAT, nls);
  EXPECT_EQ(undo.find('%'), undo.find("%s"));
  EXPECT_EQ(undo.find('%', undo.find('%') + 1), std::string::npos) << undo;
  EXPECT_NE(undo.find('~'), std::string::npos) << undo;
  EXPECT_NE(undo.find("\tCtrl+Z"), std::string::npos) << undo;
  // Untitled titles begin with "- ", by which the program knows a picture that has no file.
  const std::string untitled = String(IDS_UNTITLED, nls);
  EXPECT_EQ(untitled.find('%'), untitled.find("%d"));
  EXPECT_EQ(untitled.find('%', untitled.find('%') + 1), std::string::npos) << untitled;
  char title[32];
  std::snprintf(title, sizeof title, untitled.c_str(), 65535);
  EXPECT_EQ(std::string(title).rfind("- ", 0), 0u) << title;
  EXPECT_NE(std::string(title).find("65535"), std::string::npos) << title;
}

// The frame icons and the tools' pointers: each loads, and its hot spot lies on the picture, where
// the tool acts, not on a transparent pixel.
TEST_F(DisplayNlsTest, PointersLoadWithTheirHotSpotOnThePicture) {
  std::vector<USHORT> ids = {IDP_FRAME_BW, IDP_FRAME_GRAY, IDP_FRAME_PALETTE, IDP_FRAME_TRUECOLOR};
  for (USHORT id = IDM_TOOL_AIRBRUSH; id <= IDM_TOOL_ZOOM; ++id) ids.push_back(id);
  for (USHORT id : ids) {
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, nls, id);
    ASSERT_NE(p, 0u) << "pointer " << id;
    POINTERINFO info{};
    ASSERT_TRUE(WinQueryPointerInfo(p, &info)) << id;
    BITMAPINFOHEADER2 hdr{};
    hdr.cbFix = sizeof hdr;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(info.hbmPointer, &hdr)) << id;
    const LONG cx = LONG(hdr.cx), cy = LONG(hdr.cy) / 2;  // the AND mask over the XOR mask
    EXPECT_EQ(cx, 32) << id;
    EXPECT_EQ(cy, 32) << id;
    ASSERT_TRUE(info.xHotspot >= 0 && info.xHotspot < cx && info.yHotspot >= 0 && info.yHotspot < cy)
        << id << " hot spot " << info.xHotspot << "," << info.yHotspot;
    // The AND mask's bit at the hot spot (rows from the bottom, the AND half on top) is 0 where
    // the pointer is drawn; where it is 1, the XOR bit below it is 1 where the pointer inverts.
    const LONG stride = ((cx + 31) / 32) * 4;
    std::vector<BYTE> bits(size_t(stride) * size_t(cy) * 2);
    std::vector<char> infoBytes(sizeof(BITMAPINFOHEADER2) + 2 * sizeof(RGB2));
    auto* bmi = reinterpret_cast<PBITMAPINFO2>(infoBytes.data());
    bmi->cbFix = sizeof(BITMAPINFOHEADER2);
    bmi->cx = ULONG(cx);
    bmi->cy = ULONG(cy * 2);
    bmi->cPlanes = 1;
    bmi->cBitCount = 1;
    HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL none{0, 0};
    HPS mem = GpiCreatePS(0, dc, &none, PU_PELS | GPIA_ASSOC);
    GpiSetBitmap(mem, info.hbmPointer);
    ASSERT_EQ(GpiQueryBitmapBits(mem, 0, cy * 2, bits.data(), bmi), cy * 2) << id;
    GpiSetBitmap(mem, 0);
    GpiDestroyPS(mem);
    DevCloseDC(dc);
    const size_t at = size_t(cy + info.yHotspot) * size_t(stride) + size_t(info.xHotspot / 8);
    const size_t xorAt = size_t(info.yHotspot) * size_t(stride) + size_t(info.xHotspot / 8);
    const BYTE bit = BYTE(0x80 >> (info.xHotspot % 8));
    EXPECT_TRUE(!(bits[at] & bit) || (bits[xorAt] & bit)) << "pointer " << id << ": its hot spot is transparent";
    WinDestroyPointer(p);
  }
}

// The document's messages come from the program's module, as the main window shows them.
TEST_F(DisplayNlsTest, MessagesShownThroughTheMainWindowExistAndTakeOnlyTheirArgument) {
  struct Case {
    USHORT id;
    bool formatted;  // takes one "%s"
  } const cases[] = {{IDS_BUSY, false},          {IDS_NO_PRINTER, false},        {IDS_PRINT_NOTOPENED, false},
                     {IDS_PRINT_FAILED, false},  {IDS_PRINT_ERROR, false},       {IDS_HELP_ERROR, true},
                     {IDS_OP_FAILED, false},     {IDS_ASK_SAVE_UNTITLED, true},  {IDS_ASK_SAVE_MODIFIED, true}};
  for (const Case& c : cases) {
    const std::string s = String(c.id, mainNls);
    EXPECT_FALSE(s.empty()) << "string " << c.id << " is missing";
    EXPECT_LT(s.size(), 128u) << "string " << c.id << " is cut short";
    const size_t first = s.find('%');
    if (c.formatted) {
      EXPECT_EQ(first, s.find("%s")) << s;
      EXPECT_NE(first, std::string::npos) << s;
    }
    if (first != std::string::npos) {
      EXPECT_EQ(s.find('%', first + 1), std::string::npos) << s;
    }
  }
}

// The program's help instance serves the documents: F1 on any item of a document's system menu
// finds its panel, whether the help manager asks the document frame's subtable or, for a
// document inside the main window, the main frame's.
TEST_F(DisplayNlsTest, HelpLeadsEveryDocumentItemAndMessageToAPanel) {
  ULONG rc = 0;
  HWND help = nlstest::CreateProgramHelp(hab, mainNls, &rc);
  ASSERT_NE(help, 0u) << "help instance: 0x" << std::hex << rc;

  // A message box's id is its help panel.
  for (USHORT id : {USHORT(IDH_DOCUMENT), USHORT(IDS_NO_PRINTER), USHORT(IDS_PRINT_NOTOPENED), USHORT(IDS_PRINT_FAILED),
                    USHORT(IDS_PRINT_ERROR), USHORT(IDS_HELP_ERROR), USHORT(IDS_OP_FAILED),
                    USHORT(IDS_ASK_SAVE_UNTITLED), USHORT(IDS_ASK_SAVE_MODIFIED)})
    EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID))), 0) << id;

  std::vector<USHORT> items(std::begin(kFrameCommands), std::end(kFrameCommands));
  items.insert(items.end(), std::begin(kDocumentCommands), std::end(kDocumentCommands));
  for (USHORT frameId : {USHORT(ID_DOCFRAME), USHORT(ID_MAINFRAME)}) {
    nlstest::HelpFrame frame(hab, help, frameId);
    ASSERT_TRUE(frame.ok()) << frameId;
    for (USHORT id : items) EXPECT_TRUE(frame.MenuItemHelp(id)) << "frame " << frameId << ", item " << id << ": no panel";
  }
  WinDestroyHelpInstance(help);
}

}  // namespace
