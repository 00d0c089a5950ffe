// The operation worker: the simple operations from their commands against the image library,
// undo back to the original, a blocking operation to see what a running one lets through and how
// it is cancelled, the failure boxes, and the progress percentages.
#include <atomic>

#include "document/worker.h"
#include "document_fixture.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/gray.h"
#include "tov/reduce.h"
#include "tov/rotate.h"

namespace doctest {
namespace {

struct SimpleCase {
  USHORT command;
  int bits;
  std::function<int(TovImage* image, TovImage** result)> direct;  // in place when result is unused
};

TovColor White() { return TovColor{255, 255, 255}; }

const TovColor kColors16[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {204, 204, 204}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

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

class SimpleOperationTest : public DocumentTest, public ::testing::WithParamInterface<SimpleCase> {};

// The result is the library's, keeps the source's format, and undo gives the original back.
TEST_P(SimpleOperationTest, GivesTheLibrarysResultAndUndoesIt) {
  const SimpleCase& c = GetParam();
  TovImage* original = MakeImage(37, 21, c.bits);
  TovSetAttr(original, TOV_ATTR_FORMAT, 7);
  TovSetAttr(original, TOV_ATTR_COMPRESSION, 4);
  TovImage* copy = nullptr;
  ASSERT_EQ(TovCopyImage(original, &copy), TOV_OK);
  TovImagePtr before(copy);
  ASSERT_EQ(TovCopyImage(original, &copy), TOV_OK);
  TovImagePtr expected(copy);
  TovImage* made = nullptr;
  ASSERT_EQ(c.direct(expected.get(), &made), TOV_OK);
  if (made) expected.reset(made);

  Open(original);
  Command(c.command);
  WaitForWorker();
  ASSERT_NE(Doc().image, original);
  EXPECT_TRUE(SameImage(Doc().image, expected.get()));
  int32_t format = 0, compression = 0;
  TovQueryAttr(Doc().image, TOV_ATTR_FORMAT, &format);
  TovQueryAttr(Doc().image, TOV_ATTR_COMPRESSION, &compression);
  EXPECT_EQ(format, 7);
  EXPECT_EQ(compression, 4);
  EXPECT_EQ(Count("TAKE " + std::to_string(FindOperation(c.command)->undoText)), 1);
  EXPECT_EQ(Count("BOX " + std::to_string(IDS_NOT_AVAILABLE)), 0);
  EXPECT_EQ(WinWindowFromID(doc, ORV_PROGRESS_ID), 0u);

  Command(IDM_UNDO);
  EXPECT_EQ(Doc().image, original);
  EXPECT_TRUE(SameImage(Doc().image, before.get()));
}

INSTANTIATE_TEST_SUITE_P(Rows, SimpleOperationTest, ::testing::ValuesIn(kSimple));

// A blocking operation: reports the given progress, then waits for the latch or a cancel.
std::atomic<bool> g_release{false};
std::atomic<bool> g_waiting{false};
std::atomic<uint32_t> g_done{1}, g_total{2};
std::atomic<int> g_status{TOV_OK};

int Blocking(TovProgress* progress, TovImage* image, TovImage**) {
  bool cancelled = TovReportProgress(progress, g_done, g_total) != 0;
  g_waiting = true;
  while (!cancelled && !g_release) {
    std::this_thread::yield();  // the layer's clock is virtual here: DosSleep would not return
    cancelled = TovReportProgress(progress, g_done, g_total) != 0;
  }
  g_waiting = false;
  if (cancelled) return TOV_ERR_CANCELLED;
  if (g_status != TOV_OK) return g_status;
  return TovInvertImage(nullptr, image);
}

const OperationEntry kBlur{OPKIND_INPLACE, IDM_FILTER_BLUR, nullptr, Blocking, IDS_OP_BLUR, 0, IDS_UNDO_BLUR};

class RunningOperationTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    g_release = false;
    g_waiting = false;
    g_done = 1;
    g_total = 2;
    g_status = TOV_OK;
    original = MakeImage(40, 30);
    Open(original);
    g_log.clear();
  }
  void Start(const OperationEntry& row = kBlur) {
    ASSERT_TRUE(StartOperation(doc, Doc(), row));
    PumpUntil([] { return g_waiting.load(); });
  }
  USHORT Percent() { return WinQueryWindowUShort(WinWindowFromID(doc, ORV_PROGRESS_ID), QWS_PROCESS_PERCENT); }
  TovImage* original = nullptr;
};

TEST_F(RunningOperationTest, ZoomIsCarriedOutOtherCommandsAlarmAndCancelShowsNothing) {
  Start();
  const HWND bar = WinWindowFromID(doc, ORV_PROGRESS_ID);
  ASSERT_NE(bar, 0u);
  char caption[32] = "";
  WinQueryWindowText(bar, sizeof caption, caption);
  EXPECT_STREQ(caption, ("MSG_" + std::to_string(IDS_OP_BLUR)).c_str());  // no language module here

  Command(IDM_ZOOM_100);
  EXPECT_TRUE(Checked(IDM_ZOOM_100));
  EXPECT_TRUE(pm::test::Alarms().empty());
  for (USHORT refused : {IDM_CLEAR, IDM_UNDO, IDM_TOOL_BRUSH, IDM_DOC_APPLY, IDM_MIRROR}) Command(refused);
  EXPECT_EQ(pm::test::Alarms().size(), 5u);
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_EQ(g_undoCopies, 0);
  EXPECT_EQ(Doc().operation.load(), &kBlur);

  Command(IDM_DOC_CANCEL);
  WaitForWorker();
  pm::test::RunUntilIdle();
  EXPECT_EQ(Doc().image, original);
  EXPECT_EQ(Doc().undoImage, nullptr);
  EXPECT_EQ(Doc().cancel.load(), 0u);
  EXPECT_EQ(WinWindowFromID(doc, ORV_PROGRESS_ID), 0u);
  for (const std::string& e : g_log) EXPECT_NE(e.substr(0, 3), "BOX") << e;
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_BLUR)), 0);

  // Commands are accepted again.
  pm::test::ClearAlarms();
  Command(IDM_TOOL_BRUSH);
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(pm::test::Alarms().empty());
}

TEST_F(RunningOperationTest, ProgressPercentOfDoneAndTotal) {
  struct {
    uint32_t done, total;
    USHORT percent;
  } const cases[] = {{0, 0, 100}, {1, 3, 33}, {3000000000u, 4000000000u, 75}, {4000000000u, 4000000000u, 100}};
  for (const auto& c : cases) {
    g_done = c.done;
    g_total = c.total;
    Start();
    EXPECT_EQ(Percent(), c.percent) << c.done << "/" << c.total;
    g_release = true;
    WaitForWorker();
    g_release = false;
  }
}

TEST_F(RunningOperationTest, FailuresShowTheirBoxAndLeaveTheDocumentAlone) {
  struct {
    int status;
    USHORT box;
  } const cases[] = {{TOV_ERR_UNSUPPORTED, IDS_OP_FAILED}, {TOV_ERR_NOMEMORY, IDS_OP_FAILED},
                     {TOV_ERR_NOPRINTER, IDS_OP_NOPRINTER}, {IDS_PRINT_NOTOPENED, IDS_PRINT_NOTOPENED},
                     {IDS_PRINT_FAILED, IDS_PRINT_FAILED},   {IDS_PRINT_ABORTED, IDS_PRINT_ABORTED}};
  for (const auto& c : cases) {
    g_log.clear();
    g_status = c.status;
    Start();
    g_release = true;
    WaitForWorker();
    g_release = false;
    EXPECT_EQ(g_log, std::vector<std::string>{"BOX " + std::to_string(c.box)}) << c.status;
    EXPECT_EQ(Doc().image, original);
    EXPECT_EQ(Doc().undoImage, nullptr);
  }
}

TEST_F(RunningOperationTest, PendingOperationsSayNotAvailableAndNothingElse) {
  for (USHORT command : {IDM_FILTER_BLUR, IDM_RESIZE, IDM_PRINT, IDM_CLEAR}) {
    g_log.clear();
    Command(command);
    WaitForWorker();
    EXPECT_EQ(g_log, std::vector<std::string>{"BOX " + std::to_string(IDS_NOT_AVAILABLE)}) << command;
    EXPECT_EQ(Doc().image, original);
  }
}

}  // namespace
}  // namespace doctest
