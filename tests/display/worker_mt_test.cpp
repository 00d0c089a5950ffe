// The operation worker: the simple operations from their commands against the image library,
// undo back to the original, a blocking operation to see what a running one lets through and how
// it is cancelled, the failure boxes, and the progress percentages.
#include <atomic>

#include "commands_fixture.h"
#include "document/worker.h"
#include "ks/process.h"
#include "tov/adjust.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/gray.h"
#include "tov/reduce.h"
#include "tov/rotate.h"

namespace doctest {
namespace {

// Each row pairs a menu command with a direct library call that makes the expected image. The bits
// field picks the source's depth, so a command can be tried on palette and true-colour images
// alike.
struct SimpleCase {
  USHORT command;
  int bits;
  std::function<int(TovImage* image, TovImage** result)> direct;  // in place when result is unused
};

TovColor White() { return TovColor{255, 255, 255}; }

// The order and values have to match the palette behind IDM_TO_COLORS16, because the two results
// are compared as whole images. Entry 8 is 204 grey, not a second 128.
const TovColor kColors16[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {204, 204, 204}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The rows that ignore the second parameter work in place; the others return a new image through
// it. The rotation angle is in tenths of a degree, so 900 is a quarter turn.
const SimpleCase kSimple[] = {
    {IDM_MIRROR, 24, [](TovImage* i, TovImage**) { return TovMirrorImage(nullptr, i); }},
    {IDM_FLIP, 8, [](TovImage* i, TovImage**) { return TovFlipImage(nullptr, i); }},
    {IDM_INVERT, 24, [](TovImage* i, TovImage**) { return TovInvertImage(nullptr, i); }},
    {IDM_INVERT, 4, [](TovImage* i, TovImage**) { return TovInvertImage(nullptr, i); }},
    {IDM_ROTATE90, 24, [](TovImage* i, TovImage** r) { return TovRotateImage(nullptr, i, r, 900, White()); }},
    {IDM_ROTATE180, 8, [](TovImage* i, TovImage** r) { return TovRotateImage(nullptr, i, r, 1800, White()); }},
    {IDM_ROTATE270, 24, [](TovImage* i, TovImage** r) { return TovRotateImage(nullptr, i, r, 2700, White()); }},
    {IDM_TO_GRAY16, 24, [](TovImage* i, TovImage** r) { return TovConvertToGray(nullptr, i, r, 0, 0, 16); }},
    {IDM_TO_GRAY256, 8, [](TovImage* i, TovImage** r) { return TovConvertToGray(nullptr, i, r, 0, 0, 256); }},
    {IDM_TO_COLORS16, 24,
     [](TovImage* i, TovImage** r) {
       const TovReduceParams p{0, 0, TOV_REDUCE_DIFFUSE, 1, 0, 16, kColors16};
       return TovReduceColors(nullptr, i, r, &p);
     }},
    {IDM_TO_TRUECOLOR, 8, [](TovImage* i, TovImage** r) { return TovConvertToTrueColor(nullptr, i, r, 0, 0); }},
};

class SimpleOperationTest : public CommandsFixture, public ::testing::WithParamInterface<SimpleCase> {};

// The sides differ, so a quarter turn must swap them to match. At 4 bits a row is 37 * 4 = 148
// bits and ends in the middle of a byte.
ImagePtr MakeKind(int bits) {
  return MakeImage(bits, bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE, 37, 21);
}

// The result is the library's, keeps the source's format, and undo gives the original back.
TEST_P(SimpleOperationTest, GivesTheLibrarysResultAndUndoesIt) {
  const SimpleCase& c = GetParam();
  ImagePtr original = MakeKind(c.bits);
  // Both attributes get nonzero values because the queries below start from 0, so an attribute
  // that was lost cannot pass as kept.
  TovSetAttr(original.get(), TOV_ATTR_FORMAT, 7);
  TovSetAttr(original.get(), TOV_ATTR_COMPRESSION, 4);
  // The document takes over the original below, so its pixels are kept here. Comparing the pointer
  // after undo would not show that the pixels had been altered.
  const ImagePtr before = Copy(original.get());
  ImagePtr expected = Copy(original.get());
  // Stays null for an in-place row, where expected itself already holds the result.
  TovImage* made = nullptr;
  ASSERT_EQ(c.direct(expected.get(), &made), TOV_OK);
  if (made) expected.reset(made);

  TovImage* const shown = original.get();
  OpenDocument(std::move(original));
  Command(c.command);
  WaitForOperation();
  // A different pointer is required even for in-place operations: they must work on a copy, so
  // that the original is still there for undo.
  ASSERT_NE(State().image, shown);
  EXPECT_TRUE(SameImage(State().image, expected.get()));
  int32_t format = 0, compression = 0;
  TovQueryAttr(State().image, TOV_ATTR_FORMAT, &format);
  TovQueryAttr(State().image, TOV_ATTR_COMPRESSION, &compression);
  EXPECT_EQ(format, 7);
  EXPECT_EQ(compression, 4);
  EXPECT_EQ(Count("TAKE " + std::to_string(FindOperation(c.command)->undoText)), 1);
  for (const std::string& l : g_mainLog) EXPECT_EQ(l.rfind("MESSAGEBOX", 0), std::string::npos) << l;
  EXPECT_EQ(WinWindowFromID(doc, ORV_PROGRESS_ID), 0u);

  Command(IDM_UNDO);
  // Undo has to bring back the very same image object, not an equal one.
  EXPECT_EQ(State().image, shown);
  EXPECT_TRUE(SameImage(State().image, before.get()));
}

INSTANTIATE_TEST_SUITE_P(Rows, SimpleOperationTest, ::testing::ValuesIn(kSimple));

// With a selection, mirror and flip change only the selected block.
TEST_F(CommandsFixture, MirrorAndFlipKeepToTheSelection) {
  for (USHORT command : {IDM_MIRROR, IDM_FLIP}) {
    ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 40, 35);
    ImagePtr expected = Copy(image.get());
    TovImage* raw = nullptr;
    ASSERT_EQ(TovCropImage(expected.get(), &raw, 10, 20, 10, 10), TOV_OK);
    ImagePtr block(raw);
    ASSERT_EQ(command == IDM_MIRROR ? TovMirrorImage(nullptr, block.get()) : TovFlipImage(nullptr, block.get()), TOV_OK);
    ASSERT_EQ(TovPasteImage(nullptr, expected.get(), block.get(), 10, 20), TOV_OK);
    // Without this check, a pattern that mirrors onto itself would let a command that does nothing
    // pass.
    ASSERT_FALSE(SameImage(expected.get(), image.get()));

    OpenDocument(std::move(image));
    // The corners are inclusive: 10 to 19 and 20 to 29 give the 10 by 10 block at 10,20 that was
    // cropped above.
    g_selection = {10, 20, 19, 29};
    Command(command);
    WaitForOperation();
    EXPECT_TRUE(SameImage(State().image, expected.get())) << command;
    WinDestroyWindow(g_lastFrame);
  }
}

// A blocking operation: reports the given progress, then waits for the latch or a cancel.
std::atomic<bool> g_release{false};
std::atomic<bool> g_waiting{false};
// Read afresh at each report, so they must be set before Start for the first report to carry them.
std::atomic<uint32_t> g_done{1}, g_total{2};
std::atomic<int> g_status{TOV_OK};

// Leaves its loop by cancel or by g_release. A cancel wins over g_status, and only a released run
// with TOV_OK inverts the image, which gives the caller a visible change to take.
int Blocking(TovProgress* progress, TovImage* image, TovImage**) {
  bool cancelled = TovReportProgress(progress, g_done, g_total) != 0;
  // Set after the first report, so a test that waits for this flag knows the progress has already
  // been reported once.
  g_waiting = true;
  while (!cancelled && !g_release) {
    std::this_thread::yield();  // the layer's clock is virtual here: DosSleep would not return
    cancelled = TovReportProgress(progress, g_done, g_total) != 0;
  }
  // Cleared before returning; otherwise the next Start in a loop would see the old true and not
  // wait for its own run.
  g_waiting = false;
  if (cancelled) return TOV_ERR_CANCELLED;
  if (g_status != TOV_OK) return g_status;
  return TovInvertImage(nullptr, image);
}

// Stands in for the blur row with its real ids but runs Blocking. The running state holds the
// row's address, so a row must outlive its operation.
const OperationEntry kBlur{OPKIND_INPLACE, IDM_FILTER_BLUR, nullptr, Blocking, IDS_OP_BLUR, 0, IDS_UNDO_BLUR};

class RunningOperationTest : public CommandsFixture {
 protected:
  // The globals outlive a test, and some tests end with g_release still true, which would let the
  // next Blocking run straight through. They are reset before anything can start.
  void SetUp() override {
    CommandsFixture::SetUp();
    g_release = false;
    g_waiting = false;
    g_done = 1;
    g_total = 2;
    g_status = TOV_OK;
    ImagePtr image = MakeImage(24, TOV_MODEL_TRUECOLOR, 40, 30);
    // The pointer is taken before the move and serves only to check identity; the document has the
    // image from here on.
    original = image.get();
    OpenDocument(std::move(image));
  }
  // Returns once Blocking sits in its loop, so the checks that follow see an operation that is
  // still running. The caller must end it by g_release or a cancel.
  void Start(const OperationEntry& row = kBlur) {
    ASSERT_TRUE(StartOperation(doc, State(), row));
    PumpUntil([] { return g_waiting.load(); });
  }
  USHORT Percent() { return WinQueryWindowUShort(WinWindowFromID(doc, ORV_PROGRESS_ID), QWS_PROCESS_PERCENT); }
  std::string Caption() {
    char text[130] = "";
    WinQueryWindowText(WinWindowFromID(doc, ORV_PROGRESS_ID), sizeof text, text);
    return text;
  }
  static std::string String(ULONG id) {
    char text[130] = "";
    WinLoadString(0, g_displayNls, id, sizeof text, text);
    return text;
  }
  bool NoBox() {
    for (const std::string& l : g_mainLog)
      if (l.rfind("MESSAGEBOX", 0) == 0) return false;
    return true;
  }
  TovImage* original = nullptr;
};

TEST_F(RunningOperationTest, ZoomIsCarriedOutOtherCommandsAlarmAndCancelShowsNothing) {
  Start();
  const HWND bar = WinWindowFromID(doc, ORV_PROGRESS_ID);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(Caption(), String(IDS_OP_BLUR));
  // Guards the comparison above, which would also hold if both texts were empty.
  EXPECT_FALSE(Caption().empty());

  Command(IDM_ZOOM_100);
  EXPECT_TRUE(Checked(IDM_ZOOM_100));
  EXPECT_TRUE(pm::test::Alarms().empty());
  // Five commands are sent and five alarms expected, one for each refusal.
  for (USHORT refused : {IDM_CLEAR, IDM_UNDO, IDM_TOOL_BRUSH, IDM_DOC_APPLY, IDM_MIRROR}) Command(refused);
  EXPECT_EQ(pm::test::Alarms().size(), 5u);
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_EQ(State().undoImage, nullptr);
  EXPECT_EQ(State().operation.load(), &kBlur);

  // g_release is still false, so the cancel is the only way out of Blocking's loop.
  Command(IDM_DOC_CANCEL);
  WaitForOperation();
  pm::test::RunUntilIdle();
  EXPECT_EQ(State().image, original);
  EXPECT_EQ(State().undoImage, nullptr);
  EXPECT_EQ(State().cancel.load(), 0u);
  EXPECT_EQ(WinWindowFromID(doc, ORV_PROGRESS_ID), 0u);
  EXPECT_TRUE(NoBox());
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_BLUR)), 0);

  // Commands are accepted again.
  pm::test::ClearAlarms();
  Command(IDM_TOOL_BRUSH);
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(pm::test::Alarms().empty());
}

TEST_F(RunningOperationTest, CaptionWithoutItsStringNamesTheId) {
  // The caption's string id is 0 while the undo text keeps its own, so the result is still taken
  // under IDS_UNDO_BLUR. The local row stays valid because the test waits for the operation before
  // it returns.
  const OperationEntry unnamed{OPKIND_INPLACE, IDM_FILTER_BLUR, nullptr, Blocking, 0, 0, IDS_UNDO_BLUR};
  Start(unnamed);
  EXPECT_EQ(Caption(), "MSG_0");
  g_release = true;
  WaitForOperation();
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_BLUR)), 1);
}

TEST_F(RunningOperationTest, ProgressPercentOfDoneAndTotal) {
  struct {
    // In the third case done * 100 is 300,000,000,000, far beyond 32 bits, so the product needs a
    // wider type to give 75. A total of 0 counts as complete and must not be divided by.
    uint32_t done, total;
    USHORT percent;
  } const cases[] = {{0, 0, 100}, {1, 3, 33}, {3000000000u, 4000000000u, 75}, {4000000000u, 4000000000u, 100}};
  for (const auto& c : cases) {
    g_done = c.done;
    g_total = c.total;
    Start();
    EXPECT_EQ(Percent(), c.percent) << c.done << "/" << c.total;
    g_release = true;
    WaitForOperation();
    // Blocks the next round's operation again; left true, it could finish before Percent is read.
    g_release = false;
  }
}

TEST(ProgressPace, ANewPercentageShowsAtOnceThenAtMostEveryInterval) {
  struct {
    ShownProgress shown;
    USHORT percent;
    // The elapsed time is an unsigned 32-bit difference, so it survives the wrap: from 0xFFFFFFF0
    // to 0x10 is 32 ms, too soon, while a now of kProgressIntervalMs is the interval plus 16 ms.
    ULONG now;
    bool due;
  } const cases[] = {
      {{}, 0, 5, true},                                          // nothing shown yet
      {{true, 10, 1000}, 11, 1000 + kProgressIntervalMs - 1, false},
      {{true, 10, 1000}, 11, 1000 + kProgressIntervalMs, true},
      {{true, 10, 1000}, 10, 9000, false},                       // the bar has it already
      {{true, 10, 0xFFFFFFF0u}, 12, kProgressIntervalMs, true},  // across the clock's wrap
      {{true, 10, 0xFFFFFFF0u}, 12, 0x10, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressDue(c.percent, c.shown, c.now), c.due) << c.shown.percent << " at " << c.shown.at << " -> "
                                                             << c.percent << " at " << c.now;
}

TEST_F(RunningOperationTest, FailuresShowTheirBoxAndLeaveTheDocumentAlone) {
  struct {
    int status;
    // Library errors map to a box, with IDS_OP_FAILED shared by two of them, while the IDS_PRINT_
    // statuses are themselves the id of the box to show.
    USHORT box;
  } const cases[] = {{TOV_ERR_UNSUPPORTED, IDS_OP_FAILED}, {TOV_ERR_NOMEMORY, IDS_OP_FAILED},
                     {TOV_ERR_NOPRINTER, IDS_NO_PRINTER}, {IDS_PRINT_NOTOPENED, IDS_PRINT_NOTOPENED},
                     {IDS_PRINT_FAILED, IDS_PRINT_FAILED},   {IDS_PRINT_ERROR, IDS_PRINT_ERROR}};
  for (const auto& c : cases) {
    // The log is emptied each round so that the count of 1 belongs to this case; IDS_OP_FAILED
    // comes up twice in the table.
    g_mainLog.clear();
    g_status = c.status;
    Start();
    g_release = true;
    WaitForOperation();
    g_release = false;
    EXPECT_EQ(Count(Box(c.box)), 1) << c.status;
    EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_BLUR)), 0);
    EXPECT_EQ(State().image, original);
    EXPECT_EQ(State().undoImage, nullptr);
  }
}

// The real operations behind rows without a dialog: they run at once, and a missing printer fails
// with its box and leaves the document alone.
TEST_F(RunningOperationTest, RowsRunTheirOperationOnTheStoredSettings) {
  struct {
    USHORT command;
    USHORT box;  // 0: the result is taken
  } const cases[] = {{IDM_INVERT, 0}, {IDM_CLEAR, 0}, {IDM_PRINT, IDS_NO_PRINTER}};
  for (const auto& c : cases) {
    g_mainLog.clear();
    g_log.clear();
    // Read anew each round, since a command that succeeds replaces the image: for IDM_PRINT this
    // is the cleared image, not the one from SetUp.
    TovImage* before = State().image;
    Command(c.command);
    WaitForOperation();
    if (c.box) {
      EXPECT_EQ(Count(Box(c.box)), 1) << c.command;
      EXPECT_EQ(State().image, before) << c.command;
    } else {
      EXPECT_TRUE(NoBox()) << c.command;
      EXPECT_EQ(Count("TAKE " + std::to_string(FindOperation(c.command)->undoText)), 1) << c.command;
    }
  }
}

}  // namespace
}  // namespace doctest
