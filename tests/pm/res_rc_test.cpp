// Resource scripts through the compiler and back through the loader: every statement kind, ids
// from headers, missing strings, script errors, and broken files refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "pm/pmdos.h"
#include "res/resfile.h"
#include "res_testutil.h"

namespace {

using pm::res::Bytes;

// Sends scripts and bitmaps from a temporary folder through the resource compiler, run as a
// separate process, then reads the .res file back with the loader calls and parsers and compares
// the values. The fixture compiles and loads one large script anew for each of its tests, so those
// tests share its text and ids but no state. The remaining tests use short scripts, command-line
// defines or hand-made byte arrays instead. The expected tables follow the large script's order
// and numbers, so the two have to be changed together.
struct Compiled {
  int status;
  std::string output;
  std::string resPath;
};

// The result is named t.res whatever the script is called, so a second call in the same folder
// replaces the first. Status and printed text are returned unchecked, because the error tests
// expect a failure.
Compiled Compile(const pmtest::TempDir& dir, const std::string& script, const std::string& name = "t.rc") {
  dir.Write(name, script);
  Compiled c;
  c.resPath = dir.File("t.res");
  c.status = pmtest::Run(std::string(ORVRC_PATH) + " -o " + c.resPath + " " + dir.File(name), &c.output);
  return c;
}

// A 2x2 24-bit bitmap file: blue, green / red, white (bottom row first), with a hot spot.
std::string BmpFile(int bits, int16_t xHot = 0, int16_t yHot = 0) {
  // Appends the low n bytes of v, least significant first: 40 over 4 bytes becomes 28 00 00 00 in
  // hex.
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string pix;
  uint32_t palette = 0;
  if (bits == 24) {
    // Rows are padded to a multiple of 4 bytes: two 3-byte pixels make 6, so 2 zeros follow. The
    // length is passed because the data holds NULs, at which a plain literal would end.
    pix = std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8) + std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  } else {  // 1 bit: rows 10 and 01
    // The high bit is the left pixel, so 0x80 sets the left one and 0x40 the right one; each
    // one-byte row is padded to 4.
    pix = std::string("\x80\0\0\0\x40\0\0\0", 8);
    palette = 2;
  }
  std::string s = "BM";
  // File size: 14 + 40 + 16 = 70 for 24 bits, and 14 + 40 + 8 + 8 = 70 for 1 bit.
  le(s, static_cast<uint32_t>(14 + 40 + palette * 4 + pix.size()), 4);
  // The hot spot travels in the two reserved words of the file header; the cast keeps the bit
  // pattern of a negative value.
  le(s, static_cast<uint16_t>(xHot), 2);
  le(s, static_cast<uint16_t>(yHot), 2);
  // Pixels start after both headers and the palette: at 54, or at 62 with two palette entries.
  le(s, 14 + 40 + palette * 4, 4);
  le(s, 40, 4);
  le(s, 2, 4);
  le(s, 2, 4);
  le(s, 1, 2);
  le(s, static_cast<uint32_t>(bits), 2);
  le(s, 0, 4);
  le(s, static_cast<uint32_t>(pix.size()), 4);
  le(s, 0, 4), le(s, 0, 4), le(s, palette, 4), le(s, 0, 4);
  if (palette) s += std::string("\0\0\0\0\xff\xff\xff\0", 8);
  return s + pix;
}

// IDM_OPEN comes to 101 and XMM_FIRST to 0x1005, the values the tests look up. MAX has to be
// accepted as a definition although the script does not call it.
const char* kHeader = R"(
#ifndef IDS_H
#define IDS_H
#define IDM_FILE   100
#define IDM_OPEN   (IDM_FILE + 1)
#define IDM_TOOLS  (IDM_FILE | 0x20)
#define XMM_FIRST  (WM_USER + 5)
#define TITLE      "Orvane test"
#define MAX(a, b)  ((a) > (b) ? (a) : (b))
#endif
)";

// A raw literal, so backslashes reach the compiler as written: in string 17 it turns \t into a tab
// and a doubled quote into one, but leaves \p alone. String entries appear both with and without a
// comma after the id.
const char* kScript = R"(
#include <os2.h>
#include "ids.h"
#include "ids.h"   /* guarded twice */

STRINGTABLE
BEGIN
  1,  TITLE
  17  "Tab\there ""quoted"" C:\path"
  XMM_FIRST, "via header"
END

MENU 1 PRELOAD MOVEABLE
BEGIN
  SUBMENU "~File", IDM_FILE
  BEGIN
    MENUITEM "~Open...\tCtrl+O", IDM_OPEN
    MENUITEM SEPARATOR
    MENUITEM "#61", 102, MIS_BITMAP
    MENUITEM "#3200", 103, MIS_BITMAP | MIS_STATIC, MIA_DISABLED | MIA_CHECKED
    MENUITEM "", 104, MIS_OWNERDRAW
  END
  MENUITEM "~Help", 910, MIS_HELP
END

ACCELTABLE 1
BEGIN
  "^o", IDM_OPEN
  "a", 105, ALT
  VK_F1, 910, VIRTUALKEY, HELP
  VK_F4, SC_CLOSE, VIRTUALKEY, ALT, SYSCOMMAND
END

DLGTEMPLATE 3 LOADONCALL MOVEABLE DISCARDABLE
BEGIN
  DIALOG "Window list", 3, 10, -20, 200, 100, WS_VISIBLE, FCF_SYSMENU | FCF_TITLEBAR
  PRESPARAMS PP_FONTNAMESIZE, "8.Helv"
  PRESPARAMS PP_BACKGROUNDCOLOR, 0x00C0C0C0
  BEGIN
    LISTBOX 3, 5, 20, 190, 70
    DEFPUSHBUTTON "~OK", DID_OK, 5, 5, 40, 14
    PUSHBUTTON "Cancel", DID_CANCEL, 50, 5, 40, 14, BS_NOPOINTERFOCUS
    AUTOCHECKBOX "Check", 10, 1, 1, 1, 1
    CHECKBOX "Check2", 11, 1, 1, 1, 1
    AUTORADIOBUTTON "Radio", 12, 1, 1, 1, 1, WS_GROUP
    RADIOBUTTON "Radio2", 13, 1, 1, 1, 1
    LTEXT "Left", 14, 1, 1, 1, 1
    RTEXT "Right", 15, 1, 1, 1, 1
    CTEXT "Centre", 16, 1, 1, 1, 1, DT_VCENTER
    LTEXT "cm;inch;pixel", 5205, 0, 0, 0, 0, NOT WS_VISIBLE
    GROUPBOX "Group", 17, 1, 1, 1, 1
    ENTRYFIELD "", 18, 1, 1, 1, 1, ES_MARGIN
    COMBOBOX "", 19, 1, 1, 1, 1, CBS_DROPDOWNLIST
    SPINBUTTON 20, 1, 1, 1, 1, SPBS_MASTER | SPBS_NUMERICONLY
    SLIDER 3205, 1, 1, 1, 1, SLS_HORIZONTAL
      CTLDATA 12, 0, 129, 0, 0, 0
    VALUESET 5501, 1, 1, 1, 1, VS_RGB | VS_BORDER
      CTLDATA 8L, 2, 8
    NOTEBOOK 21, 1, 1, 1, 1, BKS_SPIRALBIND | BKS_STATUSTEXTRIGHT
    ICON 7, 22, 1, 1, 0, 0
    CONTROL "", 3218, 1, 1, 30, 30, "OrvColCircle", WS_VISIBLE | WS_TABSTOP
    CONTROL "", 23, 1, 1, 1, 1, WC_STATIC, SS_TEXT
    FRAME "", 24, 1, 1, 1, 1, FS_BORDER, FCF_TITLEBAR
    BEGIN
      WINDOW "inner", 25, 1, 1, 1, 1, "OrvPrev", WS_VISIBLE
    END
  END
END

BITMAP 61 "one.bmp"
BITMAP 62 mono.bmp
POINTER 60 "ptr.bmp"
POINTER 63 "invert.bmp"
ICON 7 ptr.bmp
RCDATA 9 BEGIN 1, -2, 3L, "ab" END
HELPTABLE 1
BEGIN
  HELPITEM 1, 10, 998
  HELPITEM 3, 11, 999
END
HELPSUBTABLE 10
BEGIN
  HELPSUBITEM 101, 1001
END
HELPSUBTABLE 11 SUBITEMSIZE 3
BEGIN
  HELPSUBITEM 1, 2, 3
END
RESOURCE 300, 1, "raw.bin"
)";

// A failed ASSERT in SetUp skips the test body but still runs TearDown, which is why hmod_ starts
// as NULLHANDLE and is tested before it is freed.
class ResourceScript : public ::testing::Test {
 protected:
  // The input files have to be in place before Compile, since the script includes ids.h and names
  // the images and raw.bin.
  void SetUp() override {
    dir_.Write("ids.h", kHeader);
    dir_.Write("one.bmp", BmpFile(24));
    dir_.Write("mono.bmp", BmpFile(1));
    dir_.Write("ptr.bmp", BmpFile(24, 1, 0));
    // The path is relative, so the tests must run from the folder that holds tests/pm. If the file
    // cannot be opened, ReadBytes gives an empty vector.
    const auto invert = pmtest::ReadBytes("tests/pm/images/invert.bmp");
    dir_.Write("invert.bmp", std::string(invert.begin(), invert.end()));
    dir_.Write("raw.bin", std::string("\x01\x00\x02", 3));
    const Compiled c = Compile(dir_, kScript);
    ASSERT_EQ(c.status, 0) << c.output;
    ASSERT_EQ(DosLoadModule(nullptr, 0, c.resPath.c_str(), &hmod_), NO_ERROR);
  }
  void TearDown() override {
    if (hmod_) {
      EXPECT_EQ(DosFreeModule(hmod_), NO_ERROR);
    }
  }
  // A missing resource is recorded as a failure without stopping the test. The caller then gets an
  // empty vector, so it must check the size or the parse result before it reads bytes.
  std::vector<uint8_t> Res(ULONG type, ULONG id) {
    auto data = pm::res::LoadResource(hmod_, static_cast<uint16_t>(type), static_cast<uint16_t>(id));
    EXPECT_TRUE(data) << "resource " << type << "/" << id;
    return data ? *data : std::vector<uint8_t>{};
  }
  // Removed with the fixture object, after TearDown has freed the module.
  pmtest::TempDir dir_;
  HMODULE hmod_ = NULLHANDLE;
};

TEST_F(ResourceScript, StringsWithHeaderIdsEscapesAndMissingOnes) {
  char buf[64];
  // The return value is the text length without the NUL: 6 + 1 + 4 = 11.
  EXPECT_EQ(WinLoadString(0, hmod_, 1, sizeof buf, buf), 11);
  EXPECT_STREQ(buf, "Orvane test");
  EXPECT_GT(WinLoadString(0, hmod_, 17, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "Tab\there \"quoted\" C:\\path");
  EXPECT_GT(WinLoadString(0, hmod_, 0x1005, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "via header");
  // Truncation keeps a NUL; a missing string (in a present or an absent bundle) gives 0 and
  // leaves the caller's fallback text in the buffer.
  EXPECT_EQ(WinLoadString(0, hmod_, 1, 4, buf), 3);
  EXPECT_STREQ(buf, "Orv");
  // 2 shares a bundle of sixteen with string 1, and 16 shares one with string 17. The bundle of
  // 9999 is absent, and 70000 does not fit in a 16-bit id.
  for (ULONG missing : {2u, 16u, 9999u, 70000u}) {
    std::strcpy(buf, "MSG_x");
    EXPECT_EQ(WinLoadString(0, hmod_, missing, sizeof buf, buf), 0) << missing;
    EXPECT_STREQ(buf, "MSG_x") << missing;
  }
  EXPECT_EQ(WinLoadString(0, 0x7777, 1, sizeof buf, buf), 0);  // not a module
}

TEST_F(ResourceScript, MenuTemplateInThePlatformLayout) {
  const auto raw = Res(RT_MENU, 1);
  // Header: length, code page, reserved, item count.
  ASSERT_GE(raw.size(), 10u);
  // The length field covers the whole template, header included.
  EXPECT_EQ(raw[0] | raw[1] << 8, static_cast<int>(raw.size()));
  EXPECT_EQ(raw[4] | raw[5] << 8, 850);
  // Only top-level items are counted; the five in the submenu belong to a nested template.
  EXPECT_EQ(raw[8] | raw[9] << 8, 2);
  auto menu = pm::res::ParseMenu(raw);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 2u);
  const auto& file = menu->items[0];
  // The script wrote no style for this item: the compiler supplies both bits.
  EXPECT_EQ(file.style, 0x0011);  // MIS_SUBMENU | MIS_TEXT
  EXPECT_EQ(file.id, 100);
  EXPECT_EQ(file.text, "~File");
  ASSERT_EQ(file.submenu.size(), 5u);
  EXPECT_EQ(file.submenu[0].id, 101);
  EXPECT_EQ(file.submenu[0].style, 0x0001);
  EXPECT_EQ(file.submenu[0].text, "~Open...\tCtrl+O");
  EXPECT_EQ(file.submenu[1].style, 0x0004);  // MIS_SEPARATOR
  // With MIS_BITMAP the text "#61" is a reference, so the parser gives the number 61 in
  // resourceId.
  EXPECT_TRUE(file.submenu[2].hasResourceId);
  EXPECT_EQ(file.submenu[2].resourceId, 61);
  EXPECT_EQ(file.submenu[3].style, 0x0102);  // MIS_BITMAP | MIS_STATIC: a pointer
  // MIA_DISABLED 0x4000 | MIA_CHECKED 0x2000.
  EXPECT_EQ(file.submenu[3].attribute, 0x6000);
  EXPECT_EQ(file.submenu[3].resourceId, 3200);
  // MIS_OWNERDRAW stays as written, while MIS_HELP below still gains the text bit.
  EXPECT_EQ(file.submenu[4].style, 0x0008);
  EXPECT_EQ(menu->items[1].style, 0x0081);  // MIS_HELP | MIS_TEXT
  EXPECT_EQ(menu->items[1].id, 910);
}

TEST_F(ResourceScript, AcceleratorTable) {
  auto table = pm::res::ParseAccelTable(Res(RT_ACCELTABLE, 1));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->entries.size(), 4u);
  // The caret in "^o" becomes the control flag and is dropped from the key.
  EXPECT_EQ(table->entries[0].fs, 0x0011);  // AF_CHAR | AF_CONTROL
  EXPECT_EQ(table->entries[0].key, 'o');
  EXPECT_EQ(table->entries[0].cmd, 101);
  // AF_CHAR | AF_ALT: a quoted key counts as a character without the script saying so.
  EXPECT_EQ(table->entries[1].fs, 0x0021);
  EXPECT_EQ(table->entries[2].fs, 0x0202);  // AF_VIRTUALKEY | AF_HELP
  EXPECT_EQ(table->entries[2].key, 0x20);   // VK_F1
  // AF_SYSCOMMAND 0x100 | AF_ALT 0x20 | AF_VIRTUALKEY 0x02.
  EXPECT_EQ(table->entries[3].fs, 0x0122);
  EXPECT_EQ(table->entries[3].cmd, 0x8004);  // SC_CLOSE
}

TEST_F(ResourceScript, DialogTemplateWithEveryControlKind) {
  auto dlg = pm::res::ParseDialog(Res(RT_DIALOG, 3));
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->classAtom, 0xFFFF0001u);  // WC_FRAME
  EXPECT_EQ(dlg->text, "Window list");
  EXPECT_EQ(dlg->id, 3);
  EXPECT_EQ(dlg->y, -20);
  // The script gives only WS_VISIBLE, 0x80000000; the compiler adds the other four bits for
  // DIALOG.
  EXPECT_EQ(dlg->style, 0x80000000u | 0x10 | 0x80 | 0x10000000 | 0x04000000);
  EXPECT_TRUE(dlg->hasFrameFlags);
  EXPECT_EQ(dlg->frameFlags, 3u);
  auto pres = pm::res::ParsePresParams(dlg->presParams);
  ASSERT_TRUE(pres);
  ASSERT_EQ(pres->size(), 2u);
  EXPECT_EQ((*pres)[0].id, 15u);
  // Text values keep their closing NUL, so 6 characters take 7 bytes.
  EXPECT_EQ(std::string((*pres)[0].value.begin(), (*pres)[0].value.end()), std::string("8.Helv\0", 7));
  EXPECT_EQ((*pres)[1].value, (std::vector<uint8_t>{0xC0, 0xC0, 0xC0, 0x00}));

  struct Expect {
    uint16_t id;
    uint32_t atom;
    uint32_t style;
  };
  // Listed in script order, since children are compared by index. Keyword statements merge the
  // written style with a default: AUTORADIOBUTTON gives 0x80020004 | WS_GROUP 0x00010000 =
  // 0x80030004, and NOT WS_VISIBLE takes 0x80000000 out of LTEXT's 0x80010001. CONTROL and FRAME
  // get no default bits, so their styles are just what the script says.
  const Expect expect[] = {
      {3, 0xFFFF0007, 0x80020000},                  // LISTBOX
      {1, 0xFFFF0003, 0x80020400},                  // DEFPUSHBUTTON
      {2, 0xFFFF0003, 0x80020800},                  // PUSHBUTTON + BS_NOPOINTERFOCUS
      {10, 0xFFFF0003, 0x80020002},                 // AUTOCHECKBOX
      {11, 0xFFFF0003, 0x80020001},                 // CHECKBOX
      {12, 0xFFFF0003, 0x80030004},                 // AUTORADIOBUTTON + WS_GROUP
      {13, 0xFFFF0003, 0x80020003},                 // RADIOBUTTON
      {14, 0xFFFF0005, 0x80010001},                 // LTEXT
      {15, 0xFFFF0005, 0x80010201},                 // RTEXT
      {16, 0xFFFF0005, 0x80010501},                 // CTEXT + DT_VCENTER
      {5205, 0xFFFF0005, 0x00010001},               // LTEXT, NOT WS_VISIBLE
      {17, 0xFFFF0005, 0x80010002},                 // GROUPBOX
      {18, 0xFFFF0006, 0x80020008},                 // ENTRYFIELD + ES_MARGIN
      {19, 0xFFFF0002, 0x80020004},                 // COMBOBOX: the written type replaces CBS_SIMPLE
      {20, 0xFFFF0020, 0x80020011},                 // SPINBUTTON
      {3205, 0xFFFF0026, 0x80020000},               // SLIDER
      {5501, 0xFFFF0027, 0x80020028},               // VALUESET
      {21, 0xFFFF0028, 0x80021400},                 // NOTEBOOK
      {22, 0xFFFF0005, 0x80000003},                 // ICON
      {3218, 0, 0x80020000},                        // CONTROL with a class name
      {23, 0xFFFF0005, 0x00000001},                 // CONTROL: style as written
      {24, 0xFFFF0001, 0x00000100},                 // FRAME
  };
  // Has to stop the test on a mismatch: the loop and the fixed indices below would otherwise read
  // past the children.
  ASSERT_EQ(dlg->children.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    const auto& c = dlg->children[i];
    EXPECT_EQ(c.id, expect[i].id) << i;
    EXPECT_EQ(c.classAtom, expect[i].atom) << i;
    EXPECT_EQ(c.style, expect[i].style) << "item " << c.id;
  }
  EXPECT_EQ(dlg->children[1].text, "~OK");
  EXPECT_EQ(dlg->children[10].text, "cm;inch;pixel");
  // Plain numbers in CTLDATA take 2 bytes each, so six of them give 12 bytes.
  EXPECT_EQ(dlg->children[15].ctlData, (std::vector<uint8_t>{12, 0, 0, 0, 129, 0, 0, 0, 0, 0, 0, 0}));
  // The L suffix makes the first 8 a 4-byte value; 2 and 8 follow with 2 bytes each.
  EXPECT_EQ(dlg->children[16].ctlData, (std::vector<uint8_t>{8, 0, 0, 0, 2, 0, 8, 0}));
  // ICON takes a resource id in place of a text and stores it as "#" and the number.
  EXPECT_EQ(dlg->children[18].text, "#7");
  EXPECT_EQ(dlg->children[19].className, "OrvColCircle");
  // The inner frame's window hangs from the frame and is not counted among the dialog's 22
  // children.
  const auto& frame = dlg->children[21];
  EXPECT_EQ(frame.frameFlags, 1u);
  ASSERT_EQ(frame.children.size(), 1u);
  EXPECT_EQ(frame.children[0].className, "OrvPrev");
  EXPECT_EQ(frame.children[0].text, "inner");
}

TEST_F(ResourceScript, BitmapsPointersAndRawData) {
  auto bmp = pm::res::ParseBitmap(Res(RT_BITMAP, 61));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->cx, 2);
  EXPECT_EQ(bmp->bitCount, 24);
  EXPECT_EQ(bmp->bits[0], 0xFF);  // bottom-left pixel is blue (B, G, R)
  // Rows take 8 bytes with padding, so the top row starts at 8 and its first red byte is the third
  // one.
  EXPECT_EQ(bmp->bits[8 + 2], 0xFF);  // top-left red
  auto mono = pm::res::ParseBitmap(Res(RT_BITMAP, 62));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->bitCount, 1);
  EXPECT_EQ(mono->palette.size(), 8u);
  EXPECT_EQ(mono->bits[0], 0x80);
  EXPECT_EQ(mono->bits[4], 0x40);
  auto ptr = pm::res::ParsePointer(Res(RT_POINTER, 60));
  ASSERT_TRUE(ptr);
  EXPECT_EQ(ptr->xHotspot, 1);
  EXPECT_EQ(ptr->bgra.size(), 16u);
  EXPECT_EQ(ptr->bgra[3], 255);  // opaque: a 24-bit file has no alpha
  // ICON statements are stored under RT_POINTER too, so 7 is found by that type.
  EXPECT_TRUE(pm::res::ParsePointer(Res(RT_POINTER, 7)));
  // 8 x 8, top left quarter inverting, top right black, bottom left clear, bottom right white: the
  // XOR mask, the AND mask above it, then the colour, in the platform's layout.
  const auto inv = Res(RT_POINTER, 63);
  // 12 header bytes, 16 mask rows of 1 byte padded to 4, and 8 colour rows of 8 x 3 bytes: 12 + 64
  // + 192 = 268.
  ASSERT_EQ(inv.size(), 12u + 16 * 4 + 8 * 24);
  EXPECT_EQ(inv[6], 7);  // hot spot y, from the bottom
  // Each mask runs from bottom to top. Rows 0 to 3 are the XOR mask's lower half, all zero; 4 to 7
  // are its upper half, with the left four pixels set; 8 to 15 are the AND mask, whose left half
  // is set for clear and inverting pixels alike. One expression therefore fits both masks.
  for (size_t row = 0; row < 16; ++row) {
    const uint8_t want = row < 4 ? 0x00 : 0xF0;  // XOR: only the inverting quarter; AND: the left half
    EXPECT_EQ(inv[12 + row * 4], want) << "mask row " << row;
  }
  const size_t colour = 12 + 16 * 4;
  EXPECT_EQ(inv[colour + 5 * 3], 0xFF);           // bottom row, x 5: white
  EXPECT_EQ(inv[colour + 7 * 24 + 5 * 3], 0x00);  // top row, x 5: black
  auto parsed = pm::res::ParsePointer(inv);
  ASSERT_TRUE(parsed);
  // Row 0 is the bottom row here as well. The bytes are joined as alpha, red, green, blue from the
  // top down.
  const auto pel = [&](int x, int y) {
    const uint8_t* q = &parsed->bgra[size_t(y * 8 + x) * 4];
    return uint32_t(q[3]) << 24 | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
  };
  // Alpha is 0 for both inverting and clear pixels; the white colour is what tells this one from
  // the clear one below.
  EXPECT_EQ(pel(1, 6), 0x00FFFFFFu);  // inverts
  EXPECT_EQ(pel(6, 6), 0xFF000000u);
  EXPECT_EQ(pel(1, 1), 0x00000000u);  // clear
  EXPECT_EQ(pel(6, 1), 0xFFFFFFFFu);
  // 1 and -2 take 2 bytes each, 3L takes 4, and the string adds its characters without a NUL.
  EXPECT_EQ(Res(RT_RCDATA, 9), (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 3, 0, 0, 0, 'a', 'b'}));
  EXPECT_EQ(Res(300, 1), (std::vector<uint8_t>{1, 0, 2}));
}

TEST_F(ResourceScript, HelpTables) {
  auto table = pm::res::ParseHelpTable(Res(RT_HELPTABLE, 1));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ((*table)[0].window, 1);
  // The second number of a HELPITEM is the id of its HELPSUBTABLE, which is looked up next.
  EXPECT_EQ((*table)[0].subtable, 10);
  EXPECT_EQ((*table)[0].extPanel, 998);
  auto sub = pm::res::ParseHelpSubTable(Res(RT_HELPSUBTABLE, 10));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->items, (std::vector<std::vector<uint16_t>>{{101, 1001}}));
  auto sub3 = pm::res::ParseHelpSubTable(Res(RT_HELPSUBTABLE, 11));
  ASSERT_TRUE(sub3);
  // SUBITEMSIZE sets this; table 10 above has none and gets items of two words.
  EXPECT_EQ(sub3->wordsPerItem, 3);
}

TEST_F(ResourceScript, DosGetResourceCopiesAndFrees) {
  PVOID p = nullptr;
  ASSERT_EQ(DosGetResource(hmod_, RT_RCDATA, 9, &p), NO_ERROR);
  ULONG size = 0;
  EXPECT_EQ(DosQueryResourceSize(hmod_, RT_RCDATA, 9, &size), NO_ERROR);
  // 2 + 2 + 4 + 2, the exact size of RCDATA 9.
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::memcmp(p, "\x01\x00\xfe\xff", 4), 0);
  EXPECT_EQ(DosFreeResource(p), NO_ERROR);
  // p still holds the old address, and freeing it a second time has to be reported as an error.
  EXPECT_EQ(DosFreeResource(p), ERROR_INVALID_ADDRESS);
  EXPECT_NE(DosGetResource(hmod_, RT_RCDATA, 10, &p), NO_ERROR);
  // A failed lookup clears the caller's pointer, which held the freed address until then.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(DosGetResource(0x1234, RT_RCDATA, 9, &p), ERROR_INVALID_HANDLE);
}

TEST(ResourceCompiler, ReportsScriptErrorsWithTheirLine) {
  pmtest::TempDir dir;
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END", "defined twice"},
      {"MENU 1 BEGIN MENUITEM \"x\", UNKNOWN_ID END", "unknown name 'UNKNOWN_ID'"},
      {"\n\nBOGUS 1", "t.rc:3: error: unknown statement"},
      {"STRINGTABLE BEGIN 1 \"unterminated END", "unterminated string"},
      {"MENU 1 BEGIN MENUITEM \"x\", 1", "END missing"},
      {"BITMAP 1 nothere.bmp", "cannot find file"},
      {"DLGTEMPLATE 1 BEGIN DIALOG \"\", 1, 0, 0, 99999, 1 END", "coordinate out of range"},
      {"#include \"missing.h\"", "cannot find include file"},
      {"#if 1\nSTRINGTABLE BEGIN 1 \"a\" END", "#if without #endif"},
      {"HELPSUBTABLE 1 BEGIN HELPSUBITEM 1, 2, 3 END", "SUBITEMSIZE is 2"},
      {"#define A B\n#define B A\nMENU 1 BEGIN MENUITEM \"x\", A END", "expands into itself"},
  };
  for (const Case& c : cases) {
    const Compiled r = Compile(dir, c.script);
    EXPECT_NE(r.status, 0) << c.script;
    // A crash would give a nonzero status too, so the message is what shows a proper refusal. Run
    // puts error output into the same text.
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << " -> " << r.output;
  }
}

// Inputs made to exhaust the compiler: each is refused with an error at its file and line, in
// moments, rather than overflowing the stack, trapping, wrapping or hanging.
TEST(ResourceCompiler, RefusesInputsThatWouldExhaustIt) {
  pmtest::TempDir dir;
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  // 22 headers, each including the next twice: four million inclusions unbounded.
  for (int i = 0; i < 22; ++i) {
    const std::string next = "#include \"r" + std::to_string(i + 1) + ".h\"\n";
    dir.Write("r" + std::to_string(i) + ".h", i == 21 ? "#define LAST 1\n" : next + next);
  }
  dir.Write("self.rc", "\n#include \"self.rc\"\n");
  ASSERT_EQ(mkdir(dir.File("folder.rc").c_str(), 0700), 0);
  // Opening a FIFO for reading blocks until a writer comes, and none does here, so the compiler
  // has to look at the file type before it reads.
  ASSERT_EQ(mkfifo(dir.File("pipe.h").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  struct Case {
    std::string script;
    std::string message;
  };
  // The limits are those of signed 64-bit numbers. 0x80000000 squared is 2^62, so times 4 it
  // reaches 2^64. Negative and times 2 it is -2^63, which still fits, but dividing that by -1 or
  // negating it gives 2^63, one too many. An unclosed comment is reported at the line where it
  // starts, here 2, not at the end of the file.
  const Case cases[] = {
      {"MENU 1 BEGIN MENUITEM \"x\", " + deep + " END", "t.rc:1: error: expression nested too deeply"},
      {"\n#if " + deep + "\n#endif", "t.rc:2: error: expression nested too deeply"},
      {"MENU 1 BEGIN MENUITEM \"x\", " + std::string(100000, '-') + "1 END", "t.rc:1: error: expression nested too deeply"},
      {"MENU 1 BEGIN MENUITEM \"x\", 0xFFFFFFFF * 0xFFFFFFFF * 0xFFFFFFFF END", "t.rc:1: error: arithmetic overflow in '*'"},
      // 2^64 wraps to 0, and would then be divided by.
      {"MENU 1 BEGIN MENUITEM \"x\", 1 / (0x80000000 * 0x80000000 * 4) END", "t.rc:1: error: arithmetic overflow in '*'"},
      {"#if (-0x80000000 * 0x80000000 * 2) / -1\n#endif", "t.rc:1: error: arithmetic overflow in '/'"},
      {"#if -(-0x80000000 * 0x80000000 * 2)\n#endif", "t.rc:1: error: arithmetic overflow in '-'"},
      {"#if 0xFFFFFFFF << 40\n#endif", "t.rc:1: error: arithmetic overflow in '<<'"},
      {"#if 1 / 0\n#endif", "t.rc:1: error: division by zero"},
      {"#include \"r0.h\"", "error: more than 10000 files included"},
      {"#include \"self.rc\"", "self.rc:2: error: includes nested more than 32 deep"},
      {"\n#include \"folder.rc\"", "t.rc:2: error: " + dir.File("folder.rc") + " is not a regular file"},
      {"#include \"pipe.h\"", "t.rc:1: error: " + dir.File("pipe.h") + " is not a regular file"},
      {"\nBITMAP 1 pipe.bmp", "t.rc:2: error: " + dir.File("pipe.bmp") + " is not a regular file"},
      {"\nRESOURCE 300, 1, pipe.bmp", "t.rc:2: error: " + dir.File("pipe.bmp") + " is not a regular file"},
      {"STRINGTABLE BEGIN 1 \"a\" END\n/* the rest\n\nis lost", "t.rc:2: error: comment not closed by */"},
  };
  for (const Case& c : cases) {
    // Some scripts run to 200,000 characters, so just the start goes into the trace.
    SCOPED_TRACE(c.script.substr(0, 80));
    const Compiled r = Compile(dir, c.script);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(ResourceCompiler, ConditionalsAndCommandLineDefines) {
  pmtest::TempDir dir;
  dir.Write("t.rc",
            "#ifdef LANG_DE\nSTRINGTABLE BEGIN 1 \"Datei\" END\n#elif defined(LANG_FR) && 1\n"
            "STRINGTABLE BEGIN 1 \"Fichier\" END\n#else\nSTRINGTABLE BEGIN 1 \"File\" END\n#endif\n");
  // No define takes the #else branch. The other two try -D joined to a name without a value, and
  // -D set apart from a name with one.
  for (auto [define, expect] : {std::pair{"", "File"}, {"-DLANG_DE", "Datei"}, {"-D LANG_FR=1", "Fichier"}}) {
    std::string out;
    ASSERT_EQ(pmtest::Run(std::string(ORVRC_PATH) + " " + define + " -o " + dir.File("t.res") + " " + dir.File("t.rc"), &out), 0)
        << out;
    HMODULE h = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, dir.File("t.res").c_str(), &h), NO_ERROR);
    char buf[32];
    WinLoadString(0, h, 1, sizeof buf, buf);
    EXPECT_STREQ(buf, expect);
    // Freed before the next pass writes t.res again.
    DosFreeModule(h);
  }
}

// Every truncation and many single-byte changes of a valid file: the loader either refuses the
// file or gives resources whose parsers stay inside them (the sanitizers watch).
TEST_F(ResourceScript, BrokenFilesAreRefusedOrReadSafely) {
  const std::string path = dir_.File("t.res");
  const std::vector<uint8_t> good = pmtest::ReadBytes(path);
  // Returns false when Open refuses the file. The parsers' results are dropped, as only their
  // memory access matters here. Each parser gets each entry whatever its type, so they also meet
  // data meant for another kind.
  auto exercise = [](Bytes blob) {
    auto file = pm::res::ResFile::Open(blob);
    if (!file) return false;
    for (const auto& e : file->Entries()) {
      pm::res::ParseMenu(e.data);
      pm::res::ParseDialog(e.data);
      pm::res::ParseAccelTable(e.data);
      pm::res::ParseBitmap(e.data);
      pm::res::ParsePointer(e.data);
      pm::res::ParseHelpTable(e.data);
      pm::res::ParseHelpSubTable(e.data);
      for (uint16_t id = 0; id < 32; ++id) pm::res::FindString(e.data, id);
    }
    return true;
  };
  ASSERT_TRUE(exercise(good));
  // From the empty file to one byte short, no prefix may open.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(pm::res::ResFile::Open(Bytes(good.data(), n))) << n;
  // A fixed seed makes the same 3000 changes in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bad = good;
    seed = seed * 1103515245 + 12345;
    // Bits 8 and up of the seed choose the byte, bits 4 to 6 the bit to flip. XOR with one set bit
    // is certain to change the byte, and bad is a fresh copy, so damage does not add up over the
    // rounds.
    bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) & 7));
    // The result is not checked: a flip inside resource data may leave a file that still opens.
    exercise(bad);
  }
  // The header's damage is refused by DosLoadModule.
  std::vector<uint8_t> bad = good;
  bad[16] ^= 1;  // total size
  pmtest::WriteBytes(dir_.File("bad.nls"), bad);
  HMODULE h = 0;
  char fail[256];
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, dir_.File("bad.nls").c_str(), &h), ERROR_BAD_FORMAT);
  // On failure the buffer receives the path of the module that could not be loaded.
  EXPECT_EQ(std::string(fail), dir_.File("bad.nls"));
  // Restores the size field, so that the version byte is the only damage.
  bad = good;
  bad[4] = 2;  // a later version
  pmtest::WriteBytes(dir_.File("bad.nls"), bad);
  EXPECT_EQ(DosLoadModule(nullptr, 0, dir_.File("bad.nls").c_str(), &h), ERROR_BAD_FORMAT);
}

TEST(ResourceParsers, RefuseStructurallyWrongData) {
  // A menu whose nested template claims more than there is.
  const uint8_t menu[] = {20, 0, 0, 0, 0x52, 3, 0, 0, 1, 0, 0x10, 0, 0, 0, 1, 0, 'a', 0, 0xFF, 0};
  EXPECT_FALSE(pm::res::ParseMenu(menu));
  // Accelerator count larger than the entries.
  const uint8_t accel[] = {2, 0, 0, 0, 1, 0, 'a', 0, 1, 0};
  EXPECT_FALSE(pm::res::ParseAccelTable(accel));
  // A pointer whose masks and colour do not match its size (2 x 2 needs 16 + 16 bytes).
  std::vector<uint8_t> ptr = {2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // One byte short, then exact, then one byte over: the size has to match, not merely suffice.
  ptr.resize(12 + 31);
  EXPECT_FALSE(pm::res::ParsePointer(ptr));
  ptr.resize(12 + 32);
  EXPECT_TRUE(pm::res::ParsePointer(ptr));
  ptr.resize(12 + 33);
  EXPECT_FALSE(pm::res::ParsePointer(ptr));
  // A string bundle slot running past the end.
  const uint8_t bundle[] = {0x52, 3, 200, 0, 'x'};
  EXPECT_FALSE(pm::res::FindString(bundle, 0));
}

}  // namespace
