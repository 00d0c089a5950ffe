// New images of each type (size limit, palette, white fill), the command through the new-image
// dialog into an untitled document, and the clipboard's standard bitmap as a new image.
#include <cstring>

#include "clipboard/clipboard.h"
#include "clipboard/exchange_common.h"
#include "newcap_fixture.h"
#include "orv/module.h"
#include "pm/pmdev.h"
#include "tov/mask.h"

namespace progtest {
namespace {

// Stays at -1 when the query writes nothing, so a failed query does not pass for a real value.
int32_t Attr(const TovImage* image, int code) {
  int32_t v = -1;
  TovQueryAttr(image, code, &v);
  return v;
}

TEST(MakeNewImage, EachTypeHasItsKindPaletteAndIsWhite) {
  struct Case {
    LONG width, type;
    int32_t model, bits, expectWidth, white;
  };
  // White is the highest palette index the depth allows: 1, 15 or 255 for 1, 4 or 8 bits. The
  // width of 5000 is cut to 3000, and the unknown types 9 and -1 give the same image as type 0.
  const Case cases[] = {
      {20, 0, TOV_MODEL_BW, 1, 20, 1},          {20, 1, TOV_MODEL_GRAY, 4, 20, 15},
      {20, 2, TOV_MODEL_GRAY, 8, 20, 255},      {20, 3, TOV_MODEL_PALETTE, 4, 20, 15},
      {5000, 4, TOV_MODEL_PALETTE, 8, 3000, 255}, {20, 5, TOV_MODEL_TRUECOLOR, 24, 20, 0},
      {20, 9, TOV_MODEL_BW, 1, 20, 1},          {20, -1, TOV_MODEL_BW, 1, 20, 1},
  };
  for (const Case& c : cases) {
    TovImagePtr image(MakeNewImage(c.width, 7, c.type, 2000, 3000));
    ASSERT_TRUE(image) << c.type;
    EXPECT_EQ(image->model, c.model) << c.type;
    EXPECT_EQ(image->bitCount, c.bits) << c.type;
    EXPECT_EQ(image->width, c.expectWidth) << c.type;
    EXPECT_EQ(image->xResolution, 2000);
    EXPECT_EQ(image->yResolution, 3000);
    // The four corners are enough to catch a fill that misses the first or last row or stops short
    // of the right edge.
    for (int32_t y : {0, 6})
      for (int32_t x : {0, c.expectWidth - 1}) {
        int32_t index = -1;
        TovColor color{};
        TovGetPixel(image.get(), x, y, &index, &color);
        // A true-colour pixel has no palette index, so only its colour is checked.
        if (c.bits <= 8) {
          EXPECT_EQ(index, c.white) << c.type;
        }
        // Each channel is at most 255, so the sum of 765 is reached only when all three are full.
        EXPECT_EQ(color.red + color.green + color.blue, 3 * 255) << c.type << " at " << x << "," << y;
      }
  }
  TovImagePtr sixteen(MakeNewImage(8, 8, 3, 1000, 1000));
  // The half-strength colours come first, then a lighter grey at 8 and the full-strength colours,
  // which puts white at 15, the index a 4-bit image is filled with.
  const TovColor expect[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                               {204, 204, 204}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(sixteen->palette[i].blue == expect[i].blue && sixteen->palette[i].green == expect[i].green &&
                sixteen->palette[i].red == expect[i].red)
        << "entry " << i;
  TovImagePtr cube(MakeNewImage(8, 8, 4, 1000, 1000));
  EXPECT_EQ(cube->palette[255].red, 255);
  EXPECT_EQ(cube->palette[255].blue, 255);
  // A negative width and a height of zero give no image at all.
  EXPECT_FALSE(MakeNewImage(-5, 0, 0, 1000, 1000));
}

class NewImageCommandTest : public ProgramTest {
 protected:
  void TearDown() override {
    // The script is global, so steps left over would run in the next test; a remainder also means
    // that the dialog never came up.
    EXPECT_EQ(Unplayed(), 0u);
    ProgramTest::TearDown();
  }
  // Runs command 110 with the dialog closed by OK (it writes back what "DlgNew" held).
  void NewImageByOk() {
    // The step has to be queued before the command is sent, because WinSendMsg does not return
    // until the dialog closes. The dialog's own message loop dispatches the step that presses OK.
    Play({Press(IDD_NEWIMAGE, DID_OK)});
    WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_NEW), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pm::test::RunUntilIdle();
  }
};

TEST_F(NewImageCommandTest, OkHandsTheImageOnUntitledAtTheStoredResolution) {
  KeepingDisplay display;
  // Width, height and type: 40 x 30 of type 3, the 4-bit palette image. The resolution setting
  // below starts with the horizontal and vertical values, which differ so that a swap would show.
  SetSetting("DlgNew", "40,30,3");
  SetSetting("DlgResolution", "2000,3000,0");
  NewImageByOk();
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_displayed.back(), "(untitled)");
  const TovImage* image = g_kept[0].get();
  EXPECT_EQ(image->width, 40);
  EXPECT_EQ(image->height, 30);
  EXPECT_EQ(Attr(image, TOV_ATTR_MODEL), TOV_MODEL_PALETTE);
  EXPECT_EQ(image->bitCount, 4);
  EXPECT_EQ(image->xResolution, 2000);
  EXPECT_EQ(image->yResolution, 3000);
  EXPECT_EQ(StatusMessage(), String(IDS_READY));

  // The same command again, cancelled this time; the count of kept images must stay at the one
  // from before.
  Play({Press(IDD_NEWIMAGE, DID_CANCEL)});
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_NEW), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  pm::test::RunUntilIdle();
  EXPECT_EQ(g_kept.size(), 1u) << "cancel makes nothing";
}

TEST_F(NewImageCommandTest, TheDisplayModuleShowsItWithAnUntitledTitle) {
  // No KeepingDisplay here: the image goes to the real display module, and without one there is no
  // window to look at.
  if (!FirstModule(MODULE_KIND_DISPLAY)) GTEST_SKIP() << "the display module is not built beside the program";
  SetSetting("DlgNew", "24,16,5");
  SetSetting("DlgResolution", "1500,1500,0");
  NewImageByOk();
  HWND frame = FindActiveImageFrame(g_mainClient);
  ASSERT_NE(frame, 0u);
  char title[CCHMAXPATH] = "";
  WinQueryWindowText(frame, sizeof title, title);
  // rfind from position 0 can match only at the very start, so this tests for the prefix "- ".
  EXPECT_EQ(std::string(title).rfind("- ", 0), 0u) << title;
  auto* image = static_cast<TovImage*>(
      PVOIDFROMMR(WinSendMsg(WinWindowFromID(frame, FID_CLIENT), XMM_QUERYIMAGE, nullptr, nullptr)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 24);
  EXPECT_EQ(image->bitCount, 24);
  EXPECT_EQ(image->xResolution, 1500);
  // Hands the window to the fixture, which destroys the frames in this list.
  frames.push_back(frame);
}

// A bitmap of 4 x 2 pixels with the given depth and colour table, put on the clipboard.
void PutBitmap(int bits, const std::vector<RGB2>& table, const std::vector<uint8_t>& rows) {
  BitmapContext ctx;
  ASSERT_TRUE(OpenBitmapContext(&ctx, NULLHANDLE, 4, 2));
  // The colour table must follow the header directly in memory, because GpiCreateBitmap reads both
  // through one BITMAPINFO2 pointer.
  struct {
    BITMAPINFOHEADER2 header;
    RGB2 colors[256];
  } info{};
  info.header = {};
  info.header.cbFix = sizeof(BITMAPINFOHEADER2);
  info.header.cx = 4;
  info.header.cy = 2;
  info.header.cPlanes = 1;
  info.header.cBitCount = USHORT(bits);
  info.header.cxResolution = 2834;
  info.header.cyResolution = 1417;
  for (size_t i = 0; i < table.size(); ++i) info.colors[i] = table[i];
  HBITMAP hbm = GpiCreateBitmap(ctx.hps, &info.header, CBM_INIT, rows.data(), reinterpret_cast<PBITMAPINFO2>(&info));
  ASSERT_TRUE(hbm && hbm != HBM_ERROR);
  // The bitmap was not selected into the context's presentation space, so it outlives the context
  // and can go to the clipboard.
  FreeBitmapContext(&ctx);
  ASSERT_TRUE(WinOpenClipbrd(0));
  WinEmptyClipbrd(0);
  // From here on the clipboard owns the bitmap, and the test must not delete it.
  ASSERT_TRUE(WinSetClipbrdData(0, uintptr_t(hbm), CF_BITMAP, CFI_HANDLE));
  WinCloseClipbrd(0);
}

TEST_F(NewImageCommandTest, PasteTakesTheStandardBitmapWithItsKind) {
  std::vector<RGB2> ramp2 = {{0, 0, 0, 0}, {255, 255, 255, 0}}, ramp256(256), colours(256);
  for (int i = 0; i < 256; ++i) ramp256[size_t(i)] = RGB2{BYTE(i), BYTE(i), BYTE(i), 0};
  colours = ramp256;
  // One coloured entry in an otherwise grey ramp is enough to make the pasted image a palette
  // image instead of a grey one.
  colours[7] = RGB2{0, 0, 200, 0};
  struct Case {
    const char* name;
    int bits;
    std::vector<RGB2> table;
    std::vector<uint8_t> rows;
    int32_t model;
  };
  // The rows are padded to four bytes and start with the bottom one. The two-colour bitmap needs
  // one byte and three of padding per row, the 8-bit ones exactly four, and true colour 4 * 3 =
  // 12, which makes 24 for both rows.
  const Case cases[] = {
      {"two-colour", 1, ramp2, {0xA0, 0, 0, 0, 0x50, 0, 0, 0}, TOV_MODEL_GRAY},
      {"grey ramp", 8, ramp256, {0, 1, 2, 3, 250, 251, 252, 253}, TOV_MODEL_GRAY},
      {"colours", 8, colours, {7, 1, 2, 3, 250, 251, 252, 7}, TOV_MODEL_PALETTE},
      {"true colour", 24, {}, std::vector<uint8_t>(24, 0x40), TOV_MODEL_TRUECOLOR},
  };
  for (const Case& c : cases) {
    // Made anew for each case, which empties g_kept, so exactly one image is expected every time.
    KeepingDisplay display;
    PutBitmap(c.bits, c.table, c.rows);
    WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_PASTENEW), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_EQ(g_kept.size(), 1u) << c.name;
    const TovImage* image = g_kept[0].get();
    EXPECT_EQ(image->model, c.model) << c.name;
    EXPECT_EQ(image->bitCount, c.bits) << c.name;
    EXPECT_EQ(image->xResolution, 2834) << c.name;
    EXPECT_EQ(image->yResolution, 1417) << c.name;
    const size_t rowBytes = size_t(image->rowBytes);
    // Row y starts at y * rowBytes in the source too; for two colours row 1 is at byte 4, where
    // the 0x50 stands.
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(0, std::memcmp(TovGetRowAddress(image, y), c.rows.data() + size_t(y) * rowBytes, rowBytes)) << c.name;
    if (c.bits == 8) {
      // Entry 7 has red 7 in the grey ramp and 200 in the coloured table.
      EXPECT_EQ(image->palette[7].red, c.table[7].bRed) << c.name;
    }
  }
  ASSERT_TRUE(WinOpenClipbrd(0));
  WinEmptyClipbrd(0);
  WinCloseClipbrd(0);
  TovImage* image = nullptr;
  EXPECT_EQ(PasteImageFromClipboard(0, &image, nullptr), 0u) << "an empty clipboard gives nothing";
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(CmdPaste(g_mainClient), 0u);
}


// Rows (the bytes the width uses), palette and resolution of b are a's.
void ExpectSameImage(const TovImage* a, const TovImage* b, const char* what) {
  ASSERT_NE(b, nullptr) << what;
  EXPECT_EQ(b->width, a->width) << what;
  EXPECT_EQ(b->height, a->height) << what;
  EXPECT_EQ(b->bitCount, a->bitCount) << what;
  EXPECT_EQ(b->model, a->model) << what;
  EXPECT_EQ(b->xResolution, a->xResolution) << what;
  EXPECT_EQ(b->yResolution, a->yResolution) << what;
  if (a->bitCount <= 8) {
    // A palette has 1 << bitCount entries, so shifting the entry size by the depth gives its
    // bytes: 256 entries at 8 bits.
    EXPECT_EQ(0, std::memcmp(a->palette, b->palette, sizeof(TovColor) << a->bitCount)) << what;
  }
  // Rounded up to whole bytes: 7 pixels take 7 bytes at 8 bits and 21 at 24. The padding after
  // them is left out of the comparison.
  const size_t used = (size_t(a->width) * size_t(a->bitCount) + 7) / 8;
  for (int32_t y = 0; y < a->height; ++y)
    EXPECT_EQ(0, std::memcmp(TovGetRowAddress(a, y), TovGetRowAddress(b, y), used)) << what << " row " << y;
}

TovImagePtr PatternImage(int bits, int32_t model, int32_t xRes, int32_t yRes, uint8_t seed, int32_t width = 7,
                         int32_t height = 3) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, width, height, bits, xRes, yRes, model) != TOV_OK) return nullptr;
  // The three channels run differently, so exchanged channels or shifted entries do not go
  // unnoticed.
  for (int i = 0; i < 256; ++i) raw->palette[i] = TovColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  // Every byte depends on its column and row, modulo 256: with seed 5, byte 2 of row 1 is 5 + 62 +
  // 97 = 164. Different seeds keep an image and its mask apart.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < raw->rowBytes; ++x) TovGetRowAddress(raw, y)[x] = uint8_t(seed + 31 * x + 97 * y);
  return TovImagePtr(raw);
}

TEST_F(NewImageCommandTest, PasteTakesTheFlatImageAndItsMaskFirst) {
  const TovImagePtr image = PatternImage(8, TOV_MODEL_PALETTE, 3000, 1500, 5);
  const TovImagePtr mask = PatternImage(8, TOV_MODEL_GRAY, 1234, 4321, 200);
  ASSERT_TRUE(image && mask);
  // The mask is a grey image, so the coloured test palette is replaced by a plain ramp.
  for (int i = 0; i < 256; ++i) mask->palette[i] = TovColor{uint8_t(i), uint8_t(i), uint8_t(i)};
  ASSERT_TRUE(WinOpenClipbrd(0));
  WinEmptyClipbrd(0);
  // A standard bitmap beside the flat form, which must not be the one read.
  BitmapContext ctx;
  ASSERT_EQ(ImageToBitmap(PatternImage(24, TOV_MODEL_TRUECOLOR, 100, 100, 0).get(), &ctx, NULLHANDLE), TOV_OK);
  // The bitmap has to be taken out of the context before it is freed: it is deselected from the
  // presentation space, and the handle is cleared so that FreeBitmapContext does not delete what
  // the clipboard is about to own.
  const HBITMAP other = ctx.hbm;
  GpiSetBitmap(ctx.hps, NULLHANDLE);
  ctx.hbm = NULLHANDLE;
  FreeBitmapContext(&ctx);
  ASSERT_TRUE(WinSetClipbrdData(0, uintptr_t(other), CF_BITMAP, CFI_HANDLE));
  ASSERT_TRUE(orvclip::PutFlatImage(0, image.get(), ClipboardImageFormat()));
  ASSERT_TRUE(orvclip::PutFlatImage(0, mask.get(), ClipboardMaskFormat()));
  WinCloseClipbrd(0);

  TovImage* gotImage = nullptr;
  TovImage* gotMask = nullptr;
  ASSERT_EQ(PasteImageFromClipboard(0, &gotImage, &gotMask), 1u);
  // Both results belong to the caller and are wrapped at once, so they are deleted even if a later
  // check ends the test.
  const TovImagePtr ownImage(gotImage), ownMask(gotMask);
  ExpectSameImage(image.get(), gotImage, "image");
  ExpectSameImage(mask.get(), gotMask, "mask (with the resolution its block holds)");

  // Reading does not use up the clipboard, so the command can paste the same data again; it must
  // choose the flat form as well.
  KeepingDisplay display;
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_PASTENEW), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  ASSERT_EQ(g_kept.size(), 1u);
  ExpectSameImage(image.get(), g_kept[0].get(), "the command's image");
}

TEST_F(NewImageCommandTest, PasteRefusesAFlatBlockShorterThanItClaims) {
  // Large enough that half of it, rounded up to whole pages, is still short of the pixels.
  const TovImagePtr image = PatternImage(24, TOV_MODEL_TRUECOLOR, 1000, 1000, 9, 200, 100);
  int32_t size = 0;
  ASSERT_EQ(TovQueryAttr(image.get(), TOV_ATTR_MEMSIZE, &size), TOV_OK);
  std::vector<uint8_t> whole(size_t(size), 0);
  ASSERT_EQ(TovFlattenImage(image.get(), whole.data()), TOV_OK);
  void* block = nullptr;
  // The pixels alone take 200 * 3 * 100 = 60000 bytes, so a block cut to half the flat size cannot
  // hold them, though its header still describes the whole image.
  const ULONG cut = ULONG(size) / 2;
  // Clipboard memory passes between processes, so it must be shared and giveable; CFI_POINTER
  // below tells the clipboard that it gets such a block.
  ASSERT_EQ(DosAllocSharedMem(&block, nullptr, cut, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
  std::memcpy(block, whole.data(), cut);
  ASSERT_TRUE(WinOpenClipbrd(0));
  WinEmptyClipbrd(0);
  ASSERT_TRUE(WinSetClipbrdData(0, reinterpret_cast<uintptr_t>(block), ClipboardImageFormat(), CFI_POINTER));
  WinCloseClipbrd(0);
  TovImage* got = nullptr;
  // The refusal shows as a result of 0, and the caller's pointer stays null, so there is nothing
  // to delete.
  EXPECT_EQ(PasteImageFromClipboard(0, &got, nullptr), 0u);
  EXPECT_EQ(got, nullptr);
}

}  // namespace
}  // namespace progtest
