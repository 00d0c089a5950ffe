// The tools window: its row and column layouts, tool buttons sent to the active document, and
// its position stored when the user closes it.
#include "ks/smi.h"
#include "program_fixture.h"

namespace progtest {
namespace {

using ToolsWindowTest = ProgramTest;

// A button takes two more than its own size along the strip, and the strip adds two at the end:
// twenty buttons of 24 by 22 in a row give 20 * (24 + 2) + 2 = 522 by 22 + 4 = 26. With no buttons
// a column keeps its width of 30 + 4 and its height falls to 2.
TEST_F(ToolsWindowTest, LayoutSizes) {
  struct Case {
    bool row;
    ULONG n, w, h;
    LONG cx, cy;
  };
  const Case cases[] = {
      {true, 20, 24, 22, 26 * 20 + 2, 26}, {false, 20, 24, 22, 28, 24 * 20 + 2},
      {true, 1, 30, 30, 34, 34},           {false, 0, 30, 30, 34, 2},
  };
  for (const Case& c : cases) {
    const SIZEL s = ToolsLayoutSize(c.row, c.n, c.w, c.h);
    EXPECT_EQ(s.cx, c.cx) << c.row << " " << c.n;
    EXPECT_EQ(s.cy, c.cy) << c.row << " " << c.n;
  }
}

TEST_F(ToolsWindowTest, RowAndColumnFitTheButtonsAndToolsGoToTheDocument) {
  WinSendMsg(g_mainClient, WM_COMMAND, MPFROMSHORT(IDM_TOOLS), nullptr);
  pm::test::RunUntilIdle();
  ASSERT_TRUE(IsOpen(g_toolsFrame));
  HWND bar = WinWindowFromID(g_toolsFrame, FID_CLIENT);
  ULONG size[2] = {};
  WinSendMsg(bar, XMM_SMI_QUERYSIZE, MPFROMP(size), nullptr);
  const ULONG n = LONGFROMMR(WinSendMsg(bar, XMM_SMI_QUERYCOUNT, nullptr, nullptr));
  // The shape check in the loop needs more than one button, as a single one can come out square.
  ASSERT_GT(n, 1u);
  for (USHORT layout : {IDM_LAYOUT_ROW, IDM_LAYOUT_COLUMN}) {
    WinSendMsg(bar, WM_COMMAND, MPFROMSHORT(layout), nullptr);
    SWP frame{};
    WinQueryWindowPos(g_toolsFrame, &frame);
    const SIZEL s = ToolsLayoutSize(layout == IDM_LAYOUT_ROW, n, size[0], size[1]);
    // The frame adds a sizing border on both sides of the client width.
    EXPECT_EQ(frame.cx, s.cx + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER)) << layout;
    EXPECT_TRUE(layout == IDM_LAYOUT_ROW ? frame.cx > frame.cy : frame.cy > frame.cx) << layout;
  }
  AddFrame(ID_DOCFRAME);
  WinSendMsg(bar, WM_COMMAND, MPFROMSHORT(IDM_TOOL_BRUSH), nullptr);
  WinSendMsg(bar, XMM_SMI_CLICK2, MPFROMSHORT(IDM_TOOL_FILL), MPFROMLONG(0x10002));
  WinSendMsg(bar, XMM_SMI_CLICK2, MPFROMSHORT(IDM_TOOL_HAND), MPFROMLONG(0x10002));  // has no options
  const std::string cmd = "4001:" + std::to_string(WM_COMMAND) + " ";
  // Three sends leave two entries: the brush command arrives unchanged, XMM_SMI_CLICK2 on the fill
  // tool arrives as IDM_TOOLOPTIONS, and the same message for the hand adds nothing.
  EXPECT_EQ(g_docLog, (std::vector<std::string>{cmd + std::to_string(IDM_TOOL_BRUSH),
                                                cmd + std::to_string(IDM_TOOLOPTIONS)}));
  WinSendMsg(bar, WM_CLOSE, nullptr, nullptr);
  EXPECT_FALSE(IsOpen(g_toolsFrame));
  EXPECT_EQ(Setting("PosTools").substr(0, 2), "0,");
}

}  // namespace
}  // namespace progtest
