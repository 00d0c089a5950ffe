// The document's commands on the main thread: refusals during a floating paste, tool selection
// with its undo copy, the zoom steps and the single commands.
#include "document_fixture.h"

namespace doctest {
namespace {

// Records the tool messages the view is sent.
PFNWP g_viewProc = nullptr;
MRESULT EXPENTRY ViewSpy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_SETTOOL) Log("SETTOOL " + std::to_string(SHORT1FROMMP(mp1)));
  if (msg == XMM_TOOLOK) Log("TOOLOK");
  if (msg == XMM_TOOLCANCEL) Log("TOOLCANCEL");
  return g_viewProc(hwnd, msg, mp1, mp2);
}

class CommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Open(MakeImage(333, 101));
    g_viewProc = WinSubclassWindow(view, ViewSpy);
    g_log.clear();
  }
  ViewState& View() { return *static_cast<ViewState*>(WinQueryWindowPtr(view, QWP_VIEWSTATE)); }
  SWP ViewPos() {
    SWP swp{};
    WinQueryWindowPos(view, &swp);
    return swp;
  }
};

TEST_F(CommandsTest, FloatingPasteRefusesEveryCommandButApplyAndCancel) {
  View().tool = 17;
  std::vector<USHORT> commands;
  for (const OperationEntry& r : g_operationTable) commands.push_back(r.command);
  for (const ToolEntry& r : g_toolTable) commands.push_back(r.command);
  for (const ZoomEntry& r : g_zoomTable) commands.push_back(r.command);
  for (USHORT c : {IDM_DOC_SETTINGS, IDM_SAVE, IDM_SAVEAS, IDM_CUT, IDM_COPY, IDM_PASTE, IDM_UNDO, IDM_FITFRAME,
                   IDM_SELECTIONNEW, IDM_HELP_GENERAL, IDM_TOOLOPTIONS, IDM_DOC_TOOLOPTIONS})
    commands.push_back(c);
  for (USHORT c : commands) Command(c);
  pm::test::RunUntilIdle();
  EXPECT_EQ(pm::test::Alarms().size(), commands.size());
  for (ULONG a : pm::test::Alarms()) EXPECT_EQ(a, ULONG(WA_ERROR));
  // Nothing happened: no worker, no box, no tool, no zoom, nothing to the main client.
  EXPECT_EQ(Doc().operation.load(), nullptr);
  EXPECT_TRUE(g_log.empty()) << g_log.front();
  EXPECT_EQ(g_fits, 0);
  for (USHORT c : commands) EXPECT_FALSE(Checked(c)) << c;
  EXPECT_EQ(ViewPos().cx, 333);

  pm::test::ClearAlarms();
  Command(IDM_DOC_APPLY);
  Command(IDM_DOC_CANCEL);
  EXPECT_TRUE(pm::test::Alarms().empty());
  EXPECT_EQ(Count("TOOLOK"), 1);
  EXPECT_EQ(Count("TOOLCANCEL"), 1);
  EXPECT_EQ(Doc().cancel.load(), 1u);
  View().tool = 0;
}

TEST_F(CommandsTest, ToolChosenAgainIsRemovedAndTakesANewUndoCopyOnlyAfterAChange) {
  Command(IDM_TOOL_BRUSH);
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_EQ(g_undoCopies, 1);
  EXPECT_EQ(Count("SETTOOL 1"), 1);
  ASSERT_NE(Doc().undoImage, nullptr);
  EXPECT_TRUE(SameImage(Doc().undoImage, Doc().image));

  Command(IDM_TOOL_BRUSH);  // the installed tool: removed
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_FALSE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_EQ(Count("SETTOOL 0"), 1);

  Command(IDM_TOOL_BRUSH);  // again, nothing changed meanwhile: the copy stands
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_EQ(g_undoCopies, 1);
  EXPECT_EQ(Count("UNDOTEXT " + std::to_string(IDS_UNDO_BRUSH)), 2);

  // Another tool takes the place of the first and names the undo step after itself.
  Command(IDM_TOOL_LINE);
  EXPECT_TRUE(Checked(IDM_TOOL_LINE));
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_EQ(Count("UNDOTEXT " + std::to_string(IDS_UNDO_LINE)), 1);
  EXPECT_EQ(g_undoCopies, 1);

  WinSendMsg(doc, XMM_MODIFIED, nullptr, nullptr);  // a tool changed the image
  Command(IDM_TOOL_LINE);
  Command(IDM_TOOL_LINE);
  EXPECT_EQ(g_undoCopies, 2);

  // A tool that changes nothing takes no copy, even after a change.
  WinSendMsg(doc, XMM_MODIFIED, nullptr, nullptr);
  Command(IDM_TOOL_ZOOM);
  EXPECT_EQ(g_undoCopies, 2);
  EXPECT_TRUE(Checked(IDM_TOOL_ZOOM));
  EXPECT_EQ(Count("MENUCHANGED"), 7);
  EXPECT_TRUE(pm::test::Alarms().empty());
}

TEST_F(CommandsTest, ZoomByTheUserOnceByTheProgramAlways) {
  Command(IDM_ZOOM_200);
  EXPECT_EQ(ViewPos().cx, 666);
  EXPECT_EQ(ViewPos().cy, 202);
  EXPECT_TRUE(Checked(IDM_ZOOM_200));
  EXPECT_EQ(Count("SIZE"), 1);
  Command(IDM_ZOOM_200);  // the checked step again, by the user
  EXPECT_EQ(Count("SIZE"), 1);
  Command(IDM_ZOOM_200, 0);  // by the program: the image may have changed
  Command(IDM_ZOOM_200, 0);
  EXPECT_EQ(Count("SIZE"), 3);

  Command(IDM_ZOOM_25);
  EXPECT_EQ(ViewPos().cx, 83);
  EXPECT_EQ(ViewPos().cy, 25);
  for (const ZoomEntry& z : g_zoomTable) EXPECT_EQ(Checked(z.command), z.command == IDM_ZOOM_25) << z.command;
}

TEST_F(CommandsTest, SingleCommands) {
  Command(IDM_FITFRAME);
  EXPECT_EQ(g_fits, 1);
  Command(IDM_SAVEAS);
  Command(IDM_DOC_SETTINGS);
  EXPECT_EQ(Count("MAIN " + std::to_string(IDM_SAVEAS)), 1);
  EXPECT_EQ(Count("MAIN " + std::to_string(IDM_SETTINGS)), 1);
  // Commands whose part comes later tell the user so.
  for (USHORT c : {IDM_CUT, IDM_COPY, IDM_PASTE, IDM_SELECTIONNEW, IDM_IMAGEINFO, IDM_RESOLUTION}) Command(c);
  EXPECT_EQ(Count("BOX " + std::to_string(IDS_NOT_AVAILABLE)), 6);
  // Undo without an undo image does nothing.
  Command(IDM_UNDO);
  EXPECT_EQ(Count("TAKE " + std::to_string(IDS_UNDO_UNDO)), 0);
  EXPECT_TRUE(pm::test::Alarms().empty());
}

struct ZoomCase {
  LONG width, height;
  USHORT command;
  LONG cx, cy;
};

class ZoomSizeTest : public DocumentTest, public ::testing::WithParamInterface<ZoomCase> {};

// Sides are multiplied then divided toward zero, never below one pixel, without 32-bit overflow.
TEST_P(ZoomSizeTest, ViewSize) {
  const ZoomCase& c = GetParam();
  Open(MakeImage(c.width, c.height));
  Command(c.command);
  SWP swp{};
  WinQueryWindowPos(view, &swp);
  EXPECT_EQ(swp.cx, c.cx);
  EXPECT_EQ(swp.cy, c.cy);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomSizeTest,
                         ::testing::Values(ZoomCase{333, 101, IDM_ZOOM_25, 83, 25}, ZoomCase{333, 101, IDM_ZOOM_50, 166, 50},
                                           ZoomCase{7, 3, IDM_ZOOM_1600, 112, 48}, ZoomCase{1, 1, IDM_ZOOM_50, 1, 1},
                                           ZoomCase{3, 2, IDM_ZOOM_25, 1, 1},
                                           ZoomCase{2000000, 1, IDM_ZOOM_1600, 32000000, 16}));

}  // namespace
}  // namespace doctest
