// The document's commands on the main thread: the tables against the shipped menu, refusals
// during a floating paste, tool selection with its undo copy, the zoom steps and the single
// commands.
#include "commands_fixture.h"
#include "document/commands.h"

namespace doctest {
namespace {

class CommandsTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, 333, 101));
  }
  ViewState& ViewRecord() { return *static_cast<ViewState*>(WinQueryWindowPtr(view, QWP_VIEWSTATE)); }
};

// Script and code must not drift: every table command stands in the document's menu, and every
// tool has its pointer in the language module.
TEST_F(CommandsTest, TablesMatchTheLanguageModule) {
  auto stands = [this](USHORT id) {
    MENUITEM item{};
    return WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item)) != nullptr;
  };
  for (const OperationEntry& r : g_operationTable) EXPECT_TRUE(stands(r.command)) << r.command;
  for (const ZoomEntry& r : g_zoomTable) EXPECT_TRUE(stands(r.command)) << r.command;
  for (const ToolEntry& r : g_toolTable) {
    EXPECT_TRUE(stands(r.command)) << r.command;
    EXPECT_NE(ToolPointer(r), NULLHANDLE) << r.command;
    EXPECT_EQ(ToolPointer(r), ToolPointer(r));  // loaded once
  }
  EXPECT_TRUE(stands(IDM_DOC_TOOLOPTIONS));
}

TEST_F(CommandsTest, FloatingPasteRefusesEveryCommandButApplyAndCancel) {
  ViewRecord().tool = 17;  // the paste tool installs itself; XMM_SETTOOL cannot choose it
  std::vector<USHORT> commands;
  for (const OperationEntry& r : g_operationTable) commands.push_back(r.command);
  for (const ToolEntry& r : g_toolTable) commands.push_back(r.command);
  for (const ZoomEntry& r : g_zoomTable) commands.push_back(r.command);
  for (USHORT c : {IDM_DOC_SETTINGS, IDM_SAVE, IDM_SAVEAS, IDM_CUT, IDM_COPY, IDM_PASTE, IDM_UNDO, IDM_FITFRAME,
                   IDM_SELECTIONNEW, IDM_HELP_GENERAL, IDM_TOOLOPTIONS, IDM_DOC_TOOLOPTIONS})
    commands.push_back(c);
  const SWP frameBefore = PosOf(g_lastFrame);
  for (USHORT c : commands) Command(c);
  pm::test::RunUntilIdle();
  EXPECT_EQ(pm::test::Alarms(), std::vector<ULONG>(commands.size(), WA_ERROR));
  EXPECT_EQ(State().operation.load(), nullptr);
  EXPECT_TRUE(g_log.empty()) << g_log.front();
  EXPECT_TRUE(g_mainLog.empty()) << g_mainLog.front();
  for (const ToolEntry& r : g_toolTable) EXPECT_FALSE(Checked(r.command)) << r.command;
  EXPECT_TRUE(Checked(IDM_ZOOM_100));
  EXPECT_EQ(PosOf(view).cx, 333);
  EXPECT_EQ(PosOf(g_lastFrame).cx, frameBefore.cx);

  pm::test::ClearAlarms();
  Command(IDM_DOC_APPLY);
  Command(IDM_DOC_CANCEL);
  EXPECT_TRUE(pm::test::Alarms().empty());
  EXPECT_EQ(Count("TOOLOK"), 1);
  EXPECT_EQ(Count("TOOLCANCEL"), 1);
  EXPECT_EQ(State().cancel.load(), 1u);
  ViewRecord().tool = 0;
}

TEST_F(CommandsTest, ToolChosenAgainIsRemovedAndTakesANewUndoCopyOnlyAfterAChange) {
  EXPECT_FALSE(Enabled(IDM_DOC_TOOLOPTIONS));
  Command(IDM_TOOL_BRUSH);
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_TRUE(Enabled(IDM_UNDO));
  EXPECT_TRUE(Enabled(IDM_TOOL_UNDO));
  EXPECT_EQ(Count("SETTOOL 1"), 1);
  const TovImage* const copy = State().undoImage;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, State().image);
  EXPECT_TRUE(SameImage(copy, State().image));

  Command(IDM_TOOL_BRUSH);  // the installed tool: removed
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_FALSE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_EQ(Count("SETTOOL 0"), 1);

  Command(IDM_TOOL_BRUSH);  // again, nothing changed meanwhile: the copy stands
  EXPECT_TRUE(Checked(IDM_TOOL_BRUSH));
  EXPECT_TRUE(Enabled(IDM_DOC_TOOLOPTIONS));
  EXPECT_EQ(State().undoImage, copy);

  // Another tool takes the place of the first.
  Command(IDM_TOOL_LINE);
  EXPECT_TRUE(Checked(IDM_TOOL_LINE));
  EXPECT_FALSE(Checked(IDM_TOOL_BRUSH));
  EXPECT_EQ(Count("SETTOOL 3"), 1);
  EXPECT_EQ(State().undoImage, copy);

  WinSendMsg(doc, XMM_MODIFIED, nullptr, nullptr);  // a tool changed the image
  Command(IDM_TOOL_LINE);
  Command(IDM_TOOL_LINE);
  EXPECT_NE(State().undoImage, copy);
  EXPECT_EQ(State().undoTaken, 1u);

  // A tool that changes nothing takes no copy, even after a change.
  const TovImage* const second = State().undoImage;
  WinSendMsg(doc, XMM_MODIFIED, nullptr, nullptr);
  Command(IDM_TOOL_ZOOM);
  EXPECT_EQ(State().undoImage, second);
  EXPECT_EQ(State().undoTaken, 0u);
  EXPECT_TRUE(Checked(IDM_TOOL_ZOOM));
  EXPECT_EQ(Count("MENUCHANGED"), 7);
  EXPECT_TRUE(pm::test::Alarms().empty());
}

TEST_F(CommandsTest, ZoomByTheUserOnceByTheProgramAlways) {
  Command(IDM_ZOOM_200);
  EXPECT_EQ(PosOf(view).cx, 666);
  EXPECT_EQ(PosOf(view).cy, 202);
  EXPECT_TRUE(Checked(IDM_ZOOM_200));
  EXPECT_FALSE(Checked(IDM_ZOOM_100));
  EXPECT_EQ(Count("SIZE"), 1);
  Command(IDM_ZOOM_200);  // the checked step again, by the user
  EXPECT_EQ(Count("SIZE"), 1);
  Command(IDM_ZOOM_200, CMDSRC_OTHER);  // by the program: the image may have changed
  Command(IDM_ZOOM_200, CMDSRC_OTHER);
  EXPECT_EQ(Count("SIZE"), 3);

  Command(IDM_ZOOM_25, CMDSRC_ACCELERATOR);
  EXPECT_EQ(PosOf(view).cx, 83);
  EXPECT_EQ(PosOf(view).cy, 25);
  for (const ZoomEntry& z : g_zoomTable) EXPECT_EQ(Checked(z.command), z.command == IDM_ZOOM_25) << z.command;
}

TEST_F(CommandsTest, SingleCommands) {
  WinSetWindowPos(g_lastFrame, 0, 0, 0, 60, 50, SWP_SIZE);
  Command(IDM_FITFRAME);
  EXPECT_GT(PosOf(g_lastFrame).cx, 333);
  g_log.clear();
  Command(IDM_SAVEAS);
  Command(IDM_DOC_SETTINGS);
  EXPECT_EQ(g_log, (std::vector<std::string>{"MAIN " + std::to_string(IDM_SAVEAS), "MAIN " + std::to_string(IDM_SETTINGS)}));
  // Commands whose part comes later tell the user so.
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

class ZoomSizeTest : public CommandsFixture, public ::testing::WithParamInterface<ZoomCase> {};

// Sides are multiplied then divided toward zero, never below one pixel, without 32-bit overflow.
TEST_P(ZoomSizeTest, ViewSize) {
  const ZoomCase& c = GetParam();
  OpenDocument(MakeImage(24, TOV_MODEL_TRUECOLOR, c.width, c.height));
  Command(c.command);
  EXPECT_EQ(PosOf(view).cx, c.cx);
  EXPECT_EQ(PosOf(view).cy, c.cy);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomSizeTest,
                         ::testing::Values(ZoomCase{333, 101, IDM_ZOOM_25, 83, 25}, ZoomCase{333, 101, IDM_ZOOM_50, 166, 50},
                                           ZoomCase{7, 3, IDM_ZOOM_1600, 112, 48}, ZoomCase{1, 1, IDM_ZOOM_50, 1, 1},
                                           ZoomCase{3, 2, IDM_ZOOM_25, 1, 1}));

// Images wider than any bitmap the screen makes still get their exact side.
TEST(ZoomedSide, WideSidesDoNotOverflow) {
  EXPECT_EQ(ZoomedSide(2000000, 1600), 32000000);
  EXPECT_EQ(ZoomedSide(0x7FFFFFFF, 1600), 0x3FFFFFFF);
  EXPECT_EQ(ZoomedSide(0x7FFFFFFF, 25), 0x1FFFFFFF);
}

}  // namespace
}  // namespace doctest
