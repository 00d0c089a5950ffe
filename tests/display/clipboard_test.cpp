// The clipboard exchange of images and masks, the document's clipboard commands and the view's
// Ctrl+Shift keys, on the headless screen with the layer's clipboard.
#include <cstring>

#include "clipboard/clipboard.h"
#include "clipboard/exchange_common.h"
#include "commands_fixture.h"
#include "tov/mask.h"

namespace doctest {
namespace {

// An 8-bit grey mask whose left w / 2 columns are 255 and the rest 0. The division rounds down, so
// a 13-pixel row has 6 selected columns and 7 clear ones. EXPECT is used here because the ASSERT
// macros return void and cannot stand in a function with a result.
ImagePtr MakeMask(LONG w, LONG h) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCreateImage(&raw, w, h, 8, 0, 0, TOV_MODEL_GRAY), TOV_OK);
  ImagePtr mask(raw);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) TovGetRowAddress(mask.get(), y)[x] = x < w / 2 ? 255 : 0;
  return mask;
}

// A shared block holding the bytes, put on the clipboard as the format after emptying it.
void PutBlock(HAB hab, ULONG format, const std::vector<uint8_t>& bytes) {
  // The block has to be shared and giveable, since the clipboard hands it to other processes. Once
  // WinSetClipbrdData succeeds the block belongs to the clipboard, so it is not freed here.
  void* block = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&block, nullptr, ULONG(bytes.size()), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
            NO_ERROR);
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(WinOpenClipbrd(hab));
  WinEmptyClipbrd(hab);
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(block), format, CFI_POINTER));
  WinCloseClipbrd(hab);
}

// The image in its one-block flat form. The buffer is sized from TOV_ATTR_MEMSIZE first, because
// TovFlattenImage is given no length to check against.
std::vector<uint8_t> Flat(const TovImage* image) {
  int32_t size = 0;
  TovQueryAttr(image, TOV_ATTR_MEMSIZE, &size);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  TovFlattenImage(image, bytes.data());
  return bytes;
}

// Another program's clipboard: a plain bitmap of 2^bits-entry table and pixels, with a palette.
void PutBitmap(HAB hab, int bits, LONG w, LONG h, const std::vector<ULONG>& table, const std::vector<ULONG>* palette,
               const std::vector<uint8_t>& rows) {
  // Table and palette entries are 0x00RRGGBB, while RGB2 stores blue first, so 0xff0000 becomes
  // blue 0, green 0, red 255. The table needs at least colorCount() entries; the 24-bit caller
  // passes an empty one. Rows must already be padded to multiples of 4 bytes.
  orvclip::MemoryPS ps(hab, w, h);
  orvclip::BitmapHeader header(w, h, bits, 3780, 3780);
  for (int i = 0; i < header.colorCount(); ++i)
    header.colors()[i] = RGB2{BYTE(table[size_t(i)]), BYTE(table[size_t(i)] >> 8), BYTE(table[size_t(i)] >> 16), 0};
  const HBITMAP hbm = GpiCreateBitmap(ps.get(), header.header(), CBM_INIT, rows.data(), header.info());
  ASSERT_NE(hbm, NULLHANDLE);
  ASSERT_TRUE(WinOpenClipbrd(hab));
  WinEmptyClipbrd(hab);
  EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(hbm), CF_BITMAP, CFI_HANDLE));
  // The palette is added in the same open session, after the bitmap. Emptying the clipboard again
  // in between would drop the bitmap it is meant to accompany.
  if (palette) {
    const HPAL hpal = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, ULONG(palette->size()), palette->data());
    EXPECT_TRUE(WinSetClipbrdData(hab, uintptr_t(hpal), CF_PALETTE, CFI_HANDLE));
  }
  WinCloseClipbrd(hab);
}

// The result of one paste. It owns both images, so they are released when it goes out of scope or
// is assigned again.
struct Pasted {
  int made = 0;
  ImagePtr image, mask;
};
// Passes a null mask pointer when no mask is wanted. Both raw pointers start as null, so a paste
// that makes nothing leaves both members empty.
Pasted Paste(HAB hab, bool wantMask = true) {
  TovImage *image = nullptr, *mask = nullptr;
  Pasted p;
  p.made = ClipboardPasteImage(hab, &image, wantMask ? &mask : nullptr);
  p.image.reset(image);
  p.mask.reset(mask);
  return p;
}

// Asks for the format's information instead of its data, which needs no opened clipboard and
// leaves the contents alone.
bool OnClipboard(HAB hab, ULONG format) {
  ULONG info = 0;
  return WinQueryClipbrdFmtInfo(hab, format, &info) != FALSE;
}

// What the main client is sent: opened images (kept), status messages.
inline std::vector<ImagePtr> g_opened;
inline std::vector<USHORT> g_status;
inline PFNWP g_underSpy = nullptr;
// XMM_OPENIMAGE ends here: the spy takes over the image and does not pass the message on, so the
// main client never sees it and the test can inspect the image. Status messages are noted and then
// forwarded with everything else.
MRESULT EXPENTRY OpenSpy(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_OPENIMAGE) {
    g_opened.emplace_back(static_cast<TovImage*>(PVOIDFROMMP(mp1)));
    return nullptr;
  }
  if (msg == XMM_STATUSMSG) g_status.push_back(SHORT1FROMMP(mp1));
  return g_underSpy(h, msg, mp1, mp2);
}

class ClipboardTest : public CommandsFixture {
 protected:
  // The fixture's set-up must come first, because mainClient has to exist before it can be
  // subclassed. The globals are cleared so that images and messages from an earlier test are not
  // counted.
  void SetUp() override {
    CommandsFixture::SetUp();
    g_opened.clear();
    g_status.clear();
    g_underSpy = WinSubclassWindow(mainClient, OpenSpy);
  }
  void TearDown() override {
    g_opened.clear();
    CommandsFixture::TearDown();
  }
  // A character with the shift flags, as the document hands it to its view.
  void Char(USHORT flags, char ch) {
    // The first parameter carries the flags, a repeat count of 1 and scan code 0; the second
    // carries the character with virtual key 0. A key release is sent by adding KC_KEYUP to the
    // flags.
    WinSendMsg(doc, WM_CHAR, MPFROMSH2CH(USHORT(KC_CHAR | flags), 1, 0), MPFROM2SHORT(USHORT(ch), 0));
  }
};

TEST_F(ClipboardTest, CopyThenPasteGivesTheImageAndMaskBack) {
  struct Case {
    int bits, model;
    bool mask;
  };
  // Cases without a mask follow cases with one, so a mask left behind by the previous copy would
  // be noticed. The width of 13 makes the rows end in padding at each depth used.
  const Case cases[] = {{1, TOV_MODEL_BW, false},    {4, TOV_MODEL_PALETTE, true}, {8, TOV_MODEL_GRAY, false},
                        {8, TOV_MODEL_PALETTE, true}, {24, TOV_MODEL_TRUECOLOR, true}, {24, TOV_MODEL_TRUECOLOR, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, model " << c.model << (c.mask ? ", mask" : ""));
    ImagePtr image = MakeImage(c.bits, c.model, 13, 7);
    ImagePtr mask = MakeMask(13, 7);
    ASSERT_EQ(ClipboardCopyImage(hab, image.get(), c.mask ? mask.get() : nullptr), 1);
    EXPECT_TRUE(OnClipboard(hab, CF_BITMAP));
    EXPECT_EQ(OnClipboard(hab, ClipboardMaskFormat()), c.mask);  // emptied first: no mask left over
    Pasted p = Paste(hab);
    // The result is 1 with or without a mask, so it does not count the images returned; the mask
    // pointer has to be checked separately.
    ASSERT_EQ(p.made, 1);
    ASSERT_TRUE(p.image);
    EXPECT_TRUE(SameImage(p.image.get(), image.get()));
    EXPECT_EQ(p.image->xResolution, image->xResolution);
    EXPECT_EQ(p.image->mask, nullptr);  // the image itself carried none
    ASSERT_EQ(bool(p.mask), c.mask);
    if (c.mask) {
      EXPECT_TRUE(SameImage(p.mask.get(), mask.get()));
      EXPECT_EQ(p.mask->xResolution, 2834);
      EXPECT_EQ(p.mask->yResolution, 2834);
    }
  }
}

TEST_F(ClipboardTest, BitmapIsCompositedOverWhiteThroughTheMask) {
  ImagePtr image = MakeImage(8, TOV_MODEL_PALETTE, 8, 2);
  TovColor white{255, 255, 255};
  // Index 200 is made white so that there is a known entry for pixels outside the mask. In the
  // bitmap, columns 0 to 3 keep their indexes and columns 4 to 7 must read 200.
  TovSetPalette(image.get(), 200, 1, &white);
  ImagePtr mask = MakeMask(8, 2);  // left half selected
  ASSERT_EQ(ClipboardCopyImage(hab, image.get(), mask.get()), 1);
  // Without the flat form the bitmap is what another program sees.
  ASSERT_TRUE(WinOpenClipbrd(hab));
  const HBITMAP hbm = HBITMAP(WinQueryClipbrdData(hab, CF_BITMAP));
  ASSERT_NE(hbm, NULLHANDLE);
  orvclip::MemoryPS ps(hab, 8, 2);
  orvclip::BitmapHeader header(8, 2, 8, 0, 0);
  std::vector<uint8_t> rows(16);
  GpiSetBitmap(ps.get(), hbm);
  EXPECT_EQ(GpiQueryBitmapBits(ps.get(), 0, 2, rows.data(), header.info()), 2);
  // The bitmap is still the clipboard's, and a bitmap can be selected into just one presentation
  // space at a time, so it is deselected before the clipboard is closed.
  GpiSetBitmap(ps.get(), NULLHANDLE);
  WinCloseClipbrd(hab);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 8; ++x)
      EXPECT_EQ(rows[size_t(y * 8 + x)], x < 4 ? TovGetRowAddress(image.get(), y)[x] : 200) << x << "," << y;
}

TEST_F(ClipboardTest, PlainBitmapWithPaletteAndGreyRamps) {
  std::vector<ULONG> ramp(256), colours(256);
  // The two tables differ at entry 9 alone, where colours holds pure red instead of grey 9. That
  // one entry decides between the grey and the palette model, and pixel 1 of the first row uses
  // it.
  for (ULONG i = 0; i < 256; ++i) ramp[i] = i * 0x010101u, colours[i] = i == 9 ? 0xff0000u : i * 0x010101u;
  const std::vector<uint8_t> rows8 = {0, 9, 128, 255, 1, 2, 3, 4};  // 4 x 2
  struct Case {
    int bits;
    std::vector<ULONG> table;
    const std::vector<ULONG>* palette;
    std::vector<uint8_t> rows;
    int model;
  };
  const std::vector<ULONG> mono = {0, 0xffffffu};
  std::vector<ULONG> sixteen(16);
  // A full 16-step grey ramp, from 0 to 15 * 17 = 255. The first 16 entries of the 256-step ramp
  // reach just 15, which is why the 4-bit case below ends up with the palette model.
  for (ULONG i = 0; i < 16; ++i) sixteen[i] = i * 17 * 0x010101u;
  const Case cases[] = {
      {8, ramp, &ramp, rows8, TOV_MODEL_GRAY},
      {8, ramp, &colours, rows8, TOV_MODEL_PALETTE},
      {8, colours, nullptr, rows8, TOV_MODEL_PALETTE},
      {1, mono, nullptr, {0xa0, 0, 0, 0, 0x50, 0, 0, 0}, TOV_MODEL_GRAY},
      // A 256-entry palette beside a 4-bit bitmap gives its first 16 entries: no ramp of 16.
      {4, sixteen, &ramp, {0x01, 0x23, 0, 0, 0x45, 0x67, 0, 0}, TOV_MODEL_PALETTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, model " << c.model);
    PutBitmap(hab, c.bits, 4, 2, c.table, c.palette, c.rows);
    Pasted p = Paste(hab);
    ASSERT_EQ(p.made, 1);
    ASSERT_TRUE(p.image);
    EXPECT_EQ(p.image->bitCount, c.bits);
    EXPECT_EQ(p.image->width, 4);
    EXPECT_EQ(p.image->xResolution, 3780);
    EXPECT_EQ(p.mask, nullptr);
    // Each source row takes 4 bytes at all three depths, hence y * 4. The compared length leaves
    // out the padding: 4 bytes at 8 bits, 2 at 4 bits and 1 at 1 bit.
    for (LONG y = 0; y < 2; ++y)
      EXPECT_EQ(std::memcmp(TovGetRowAddress(p.image.get(), y), c.rows.data() + y * 4, size_t(c.bits * 4 + 7) / 8), 0);
    // The palette offered beside the bitmap wins, cut to the entries the depth indexes.
    const std::vector<ULONG>& want = c.palette ? *c.palette : c.table;
    // Red alone tells the tables apart: entry 9 has red 255 in colours and 9 in ramp.
    for (size_t i = 0; i < (1u << c.bits); ++i)
      EXPECT_EQ(p.image->palette[i].red, BYTE(want[i] >> 16)) << i;
    EXPECT_EQ(p.image->model, c.model);
  }
}

TEST_F(ClipboardTest, TrueColourBitmapPastes) {
  // Two pixels of 3 bytes make 6, padded to 8 per row, so the second row starts at byte 8 and just
  // 6 bytes of each are compared.
  std::vector<uint8_t> rows(2 * 8, 0);
  for (size_t i = 0; i < 6; ++i) rows[i] = uint8_t(10 * i + 1), rows[8 + i] = uint8_t(200 + i);
  PutBitmap(hab, 24, 2, 2, {}, nullptr, rows);
  Pasted p = Paste(hab);
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image->model, TOV_MODEL_TRUECOLOR);
  EXPECT_EQ(std::memcmp(TovGetRowAddress(p.image.get(), 0), rows.data(), 6), 0);
  EXPECT_EQ(std::memcmp(TovGetRowAddress(p.image.get(), 1), rows.data() + 8, 6), 0);
}

TEST_F(ClipboardTest, MalformedFlatBlocksAreRefused) {
  // Blocks are whole pages: a block is short when what it claims runs past its last page.
  ImagePtr image = MakeImage(8, TOV_MODEL_PALETTE, 64, 64);
  const std::vector<uint8_t> good = Flat(image.get());
  // The whole block must need more than one page; otherwise the 4000-byte cut, which is rounded up
  // to 4096, would still hold everything the header claims.
  ASSERT_GT(good.size(), 4096u);
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 40);
  std::vector<uint8_t> cutRows(good.begin(), good.begin() + 4000);  // the header claims rows past the page
  std::vector<uint8_t> huge = good;
  // As both width and height, this value makes a product whose low 32 bits are 0, so a size check
  // done in 32 bits would see an empty image. In the last block the dimensions stay true and the
  // total size alone is wrong.
  const int32_t big = 0x7fff0000;
  std::memcpy(huge.data() + offsetof(TovImage, width), &big, 4);
  std::memcpy(huge.data() + offsetof(TovImage, height), &big, 4);
  std::vector<uint8_t> hugeTotal = good;
  std::memcpy(hugeTotal.data() + offsetof(TovImage, totalSize), &big, 4);
  const std::vector<uint8_t>* blocks[] = {&shortHeader, &cutRows, &huge, &hugeTotal};
  for (const auto* bytes : blocks) {
    SCOPED_TRACE(bytes->size());
    PutBlock(hab, ClipboardImageFormat(), *bytes);
    Pasted p = Paste(hab);
    EXPECT_EQ(p.made, 0);
    EXPECT_EQ(p.image, nullptr);
    // A mask offered beside a malformed image block is not put there.
    ImagePtr mask = MakeMask(64, 64);
    ClipboardCopyImage(hab, nullptr, mask.get());
    EXPECT_FALSE(OnClipboard(hab, ClipboardMaskFormat()));
  }
  // Shows that the refusals above come from the damage and not from the way PutBlock offers a
  // block.
  PutBlock(hab, ClipboardImageFormat(), good);  // the same block whole is taken
  EXPECT_EQ(Paste(hab).made, 1);
}

TEST_F(ClipboardTest, MaskOnlyJoinsAnImageOfItsSize) {
  ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 10, 6);
  ASSERT_EQ(ClipboardCopyImage(hab, image.get(), nullptr), 1);
  struct Case {
    int bits, model;
    LONG w, h;
    bool taken;
  };
  // Wrong depth, wrong height and wrong model come first, and the acceptable mask last. Nothing
  // empties the clipboard between cases, so a mask accepted earlier would stay and spoil the later
  // checks for its absence.
  const Case cases[] = {{4, TOV_MODEL_GRAY, 10, 6, false}, {8, TOV_MODEL_GRAY, 10, 7, false},
                        {8, TOV_MODEL_PALETTE, 10, 6, false}, {8, TOV_MODEL_GRAY, 10, 6, true}};
  for (const Case& c : cases) {
    ImagePtr mask = MakeImage(c.bits, c.model, c.w, c.h);
    EXPECT_EQ(ClipboardCopyImage(hab, nullptr, mask.get()), c.taken ? 1 : 0);
    EXPECT_EQ(OnClipboard(hab, ClipboardMaskFormat()), c.taken);
    EXPECT_TRUE(OnClipboard(hab, CF_BITMAP));  // never emptied
  }
}

TEST_F(ClipboardTest, CopyCutPasteAndSelectionCommands) {
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 20, 10));
  // Borrowed from the document, so it is read just until the cut below changes the image.
  TovImage* const original = State().image;
  // Both edges are inclusive: column 5 to 5 is 1 pixel wide and rows 2 to 8 are 7 high. The first
  // copied pixel therefore lies 5 * 3 = 15 bytes into row 2.
  g_selection = {5, 2, 5, 8};  // one pixel wide
  Command(IDM_COPY);
  Pasted p = Paste(hab);
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image->width, 1);
  EXPECT_EQ(p.image->height, 7);
  EXPECT_EQ(std::memcmp(TovGetRowAddress(p.image.get(), 0), TovGetRowAddress(original, 2) + 15, 3), 0);
  EXPECT_EQ(g_status, (std::vector<USHORT>{IDS_BUSY, IDS_READY}));

  // An all-zero selection stands for no selection, so the command takes the whole image and not
  // the single pixel at 0,0.
  g_selection = {};
  Command(IDM_SELECTIONNEW);  // the whole image as a new document
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_TRUE(SameImage(g_opened[0].get(), original));

  // Cut: the selection goes to the clipboard, then the clear command runs.
  g_selection = {0, 0, 3, 3};
  Command(IDM_CUT);
  WaitForOperation();
  p = Paste(hab);
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image->width, 4);
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_CLEAR)), 1);
  // Clears the entries logged by the cut, so the count after the paste covers the paste alone.
  g_log.clear();
  g_selection = {5, 2, 5, 8};
  Command(IDM_COPY);

  Command(IDM_PASTE);  // the clipboard's 1 x 7 becomes the document's image, undoable
  pm::test::RunUntilIdle();
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_PASTE)), 1);
  ASSERT_NE(State().image, nullptr);
  EXPECT_EQ(State().image->width, 1);
}

TEST_F(ClipboardTest, ViewKeysChannelsAndMasks) {
  ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 9, 5);
  // The document gets a copy because OpenDocument takes ownership, and the image is still needed
  // to compare the channels.
  OpenDocument(Copy(image.get()));
  Char(KC_CTRL | KC_SHIFT, 'G');
  ASSERT_EQ(g_opened.size(), 1u);
  const TovImage* green = g_opened[0].get();
  EXPECT_EQ(green->bitCount, 8);
  EXPECT_EQ(green->model, TOV_MODEL_GRAY);
  // Pixels are stored blue, green, red, so green is at x * 3 + 1; the later checks use + 2 for red
  // and + 0 for blue.
  for (LONG y = 0; y < 5; ++y)
    for (LONG x = 0; x < 9; ++x) EXPECT_EQ(TovGetRowAddress(green, y)[x], TovGetRowAddress(image.get(), y)[x * 3 + 1]);
  struct Case {
    USHORT flags;
    char ch;
  };
  // Not these commands: one modifier only, a key going up, another letter.
  const Case ignored[] = {{KC_CTRL, 'R'}, {KC_SHIFT, 'B'}, {KC_CTRL | KC_SHIFT | KC_KEYUP, 'R'}, {KC_CTRL | KC_SHIFT, 'X'}};
  for (const Case& c : ignored) Char(c.flags, c.ch);
  EXPECT_EQ(g_opened.size(), 1u);
  Char(KC_CTRL | KC_SHIFT, 'R');
  Char(KC_CTRL | KC_SHIFT, 'B');
  ASSERT_EQ(g_opened.size(), 3u);
  EXPECT_EQ(TovGetRowAddress(g_opened[1].get(), 1)[2], TovGetRowAddress(image.get(), 1)[2 * 3 + 2]);
  EXPECT_EQ(TovGetRowAddress(g_opened[2].get(), 1)[2], TovGetRowAddress(image.get(), 1)[2 * 3]);

  // K with no mask on the clipboard does nothing; M offers a grey image of the clipboard image's size.
  ASSERT_EQ(ClipboardCopyImage(hab, image.get(), nullptr), 1);
  Char(KC_CTRL | KC_SHIFT, 'K');
  EXPECT_EQ(g_opened.size(), 3u);
  ImagePtr mask = MakeMask(9, 5);
  // The key works on the open document, so the mask is opened as one. Its 9 x 5 size matches the
  // image already on the clipboard, which is required for the mask to be accepted.
  OpenDocument(Copy(mask.get()));
  Char(KC_CTRL | KC_SHIFT, 'M');
  EXPECT_TRUE(OnClipboard(hab, ClipboardMaskFormat()));
  Char(KC_CTRL | KC_SHIFT, 'K');
  ASSERT_EQ(g_opened.size(), 4u);
  EXPECT_TRUE(SameImage(g_opened[3].get(), mask.get()));
  EXPECT_EQ(g_opened[3]->xResolution, 2834);
  Pasted p = Paste(hab);  // the image stays
  ASSERT_TRUE(p.image);
  EXPECT_TRUE(SameImage(p.image.get(), image.get()));
}

}  // namespace
}  // namespace doctest
