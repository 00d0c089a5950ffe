// Each row of the operation table with a dialog: the command shows it, OK runs the row's
// operation on the settings it stored (one undo step), Cancel runs nothing. The two rows without
// an operation (information, resolution) take no undo step either way.
#include "opdlg_fixture.h"

using namespace dlgtest;

namespace {

using OpDialogRowsTest = OpDialogTest;

TEST_F(OpDialogRowsTest, OkRunsTheOperationCancelRunsNothing) {
  struct Case {
    USHORT command;
    std::function<void(HWND)> steps;  // before OK
  } const cases[] = {
      {IDM_ROTATE, [](HWND d) { ClickOn(d, IDC_ROT_90); }},
      {IDM_RESIZE, [](HWND d) { TypeInto(d, IDC_RSZ_W_PX, "12"); }},
      {IDM_FILTER_MOSAIC, [](HWND) {}},
      {IDM_FILTER_MEDIAN, [](HWND) {}},
      {IDM_FILTER_EDGE, [](HWND) {}},
      {IDM_FILTER_EMBOSS, [](HWND) {}},
      {IDM_FILTER_SHARPEN, [](HWND) {}},
      {IDM_FILTER_SMOOTHEN, [](HWND) {}},
      {IDM_FILTER_BLUR, [](HWND) {}},
      {IDM_FILTER_DIFFUSE, [](HWND) {}},
      {IDM_FILTER_NOISE, [](HWND) {}},
      // Last: the filters need a true-colour or grey image.
      {IDM_TO_COLORS256, [](HWND) {}},
      {IDM_IMAGEINFO, [](HWND) {}},
      {IDM_RESOLUTION, [](HWND) {}},
  };
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 16, 10));
  for (const Case& c : cases) {
    const OperationEntry* row = FindOperation(c.command);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->dialogProc, nullptr) << c.command;
    const std::string take = "TAKE " + std::to_string(row->undoText);
    for (bool ok : {false, true}) {
      g_log.clear();
      g_mainLog.clear();
      bool shown = false;
      When(row->dialogId, [&](HWND d) {
        shown = true;
        if (ok) c.steps(d);
        Close(ok);
      });
      Command(c.command);
      WaitForOperation();
      EXPECT_TRUE(shown) << c.command;
      EXPECT_EQ(Count(take), ok && row->operationFn ? 1 : 0) << c.command << (ok ? " OK" : " Cancel");
      for (const std::string& line : g_mainLog) EXPECT_EQ(line.rfind("MESSAGEBOX", 0), std::string::npos) << line;
    }
  }
}

// The print and halftone rows belong to printing: they still show no dialog of their own.
TEST_F(OpDialogRowsTest, PrintRowsHaveNoDialogYet) {
  for (USHORT command : {IDM_PRINT, IDM_TO_BW}) EXPECT_EQ(FindOperation(command)->dialogProc, nullptr) << command;
}

}  // namespace
