// Drag and drop: files dropped from the desktop reach the window under the point as DRM_OS2FILE
// items; string handles, the drag information block and the RMF checks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <atomic>
#include <thread>

#include "pm/pmdrag.h"
#include "win_testutil.h"

using namespace wintest;

namespace {

// A target that behaves as the program's main client does: it takes items offering
// DRM_OS2FILE / DRF_TEXT, joins folder and name, and ends every item's conversation.
struct Target {
  Rec rec{"t"};
  std::vector<std::string> dropped;
  std::vector<ULONG> overAnswers;
  bool accessFailed = false;
  POINTL overPoint{};
  void Install() {
    // In the logs compared below these appear as 0x032e for over, 0x032f for drop and 0x032d for
    // leave.
    rec.watch = {DM_DRAGOVER, DM_DROP, DM_DRAGLEAVE};
    // The hook keeps a pointer to this object, so a Target must stay where it is after Install. It
    // answers over and drop itself and leaves the leave message to the default handling.
    rec.hook = [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* res) {
      auto* info = static_cast<PDRAGINFO>(mp1);
      if (msg == DM_DRAGOVER) {
        // The point comes as two 16-bit halves. The cast keeps the sign, so 0xFFFF becomes -1 and
        // not 65535.
        overPoint = POINTL{SHORT(SHORT1FROMMP(mp2)), SHORT(SHORT2FROMMP(mp2))};
        // A successful access adds a hold on the block that DrgFreeDraginfo must give back. When
        // it fails there is no hold, and the early return frees nothing.
        if (!DrgAccessDraginfo(info)) {
          accessFailed = true;
          *res = MRFROM2SHORT(DOR_NEVERDROP, 0);
          return true;
        }
        // One suitable item is enough to accept the whole drag, so the drop branch has to check
        // each item again.
        USHORT answer = DOR_NEVERDROP;
        for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i)
          if (DrgVerifyRMF(DrgQueryDragitemPtr(info, i), DRM_OS2FILE, DRF_TEXT)) answer = DOR_DROP;
        DrgFreeDraginfo(info);
        *res = MRFROM2SHORT(answer, DO_UNKNOWN);
        return true;
      }
      if (msg == DM_DROP) {
        DrgAccessDraginfo(info);
        for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
          PDRAGITEM it = DrgQueryDragitemPtr(info, i);
          if (DrgVerifyRMF(it, DRM_OS2FILE, DRF_TEXT)) {
            char path[267];
            // The folder name ends in its slash, so the file name is appended directly. The length
            // leaves out the terminator, which the second copy overwrites: after "/tmp/" it starts
            // at index 5 with 262 bytes left.
            ULONG n = DrgQueryStrName(it->hstrContainerName, sizeof path, path);
            DrgQueryStrName(it->hstrSourceName, sizeof path - n, path + n);
            dropped.push_back(path);
          }
          // Sent for refused items as well, because the source counts the conversations that have
          // ended.
          WinSendMsg(it->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(it->ulItemID), MPFROMLONG(DMFL_TARGETSUCCESSFUL));
        }
        // The string handles are stored in the items, so they are deleted while the block can
        // still be read.
        DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        return true;
      }
      return false;
    };
  }
};

class DrgTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // A writable array, since mkdtemp puts the final name in place of the X characters.
    char tmpl[] = "/tmp/pmsvc-drg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    mkdir((dir + "/sub").c_str(), 0700);
    // The files must exist, because a missing path is not offered. One name has a space to show
    // that it arrives unchanged.
    for (const char* f : {"/a.bmp", "/b c.gif"}) std::ofstream(dir + f) << "x";
  }
  void TearDown() override {
    std::remove((dir + "/a.bmp").c_str());
    std::remove((dir + "/b c.gif").c_str());
    // rmdir removes only empty directories, so the contents go before the directory itself.
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
    WinTest::TearDown();
  }
  std::string dir;
};

TEST_F(DrgTest, DroppedFilesReachTheWindowUnderThePointAsFolderAndName) {
  Target t;
  t.Install();
  HWND parent = Make(NewRec("p"), HWND_DESKTOP, 100, 100, 300, 200);
  HWND child = Make(t.rec, parent, 50, 50, 100, 100);
  ASSERT_NE(child, 0u);
  Take();
  // The child starts at 100 + 50 = 150 on the screen in both directions and is 100 wide and high,
  // so 170,170 lies inside it.
  pm::drg::DropResult r = pm::drg::DropFiles(170, 170, {dir + "/a.bmp", dir + "/b c.gif"});
  EXPECT_EQ(r.target, child);
  EXPECT_EQ(r.answer, DOR_DROP);
  EXPECT_TRUE(r.dropped);
  EXPECT_EQ(r.offered, 2u);
  EXPECT_EQ(r.ended, 2u);
  EXPECT_EQ(t.dropped, (std::vector<std::string>{dir + "/a.bmp", dir + "/b c.gif"}));
  // The point arrives in desktop coordinates; relative to the child it would be 20,20.
  EXPECT_EQ(t.overPoint.x, 170);
  EXPECT_EQ(t.overPoint.y, 170);
  EXPECT_EQ(Take(), (Log{"t:0x032e", "t:0x032f"}));
  WinDestroyWindow(parent);
}

TEST_F(DrgTest, AFolderIsOfferedAsContainerAndRefusedByAFileTarget) {
  Target t;
  t.Install();
  HWND w = Make(t.rec, HWND_DESKTOP, 0, 0, 100, 100);
  Take();
  // The trailing slash is accepted and the folder is offered, but not in the form the target looks
  // for. The drag then ends with a leave instead of a drop.
  pm::drg::DropResult r = pm::drg::DropFiles(10, 10, {dir + "/sub/"});
  EXPECT_EQ(r.answer, DOR_NEVERDROP);
  EXPECT_FALSE(r.dropped);
  EXPECT_TRUE(t.dropped.empty());
  EXPECT_EQ(Take(), (Log{"t:0x032e", "t:0x032d"}));  // over, then leave
  WinDestroyWindow(w);
}

TEST_F(DrgTest, PathsThatCannotBeOfferedAreLeftOut) {
  Target t;
  t.Install();
  HWND w = Make(t.rec, HWND_DESKTOP, 0, 0, 100, 100);
  // Linux file systems commonly allow 255 bytes for one name, so 300 letters cannot name a file.
  const std::string longName = dir + "/" + std::string(300, 'n');
  pm::drg::DropResult r =
      pm::drg::DropFiles(10, 10, {"relative.bmp", dir + "/missing.bmp", longName, dir + "/a.bmp"});
  // Of the four paths, the relative, the missing and the overlong one are left out without
  // stopping the drop of the last.
  EXPECT_EQ(r.offered, 1u);
  EXPECT_EQ(t.dropped, (std::vector<std::string>{dir + "/a.bmp"}));
  // Nothing left to offer: no drag at all.
  Take();
  r = pm::drg::DropFiles(10, 10, {dir + "/missing.bmp"});
  EXPECT_EQ(r.offered, 0u);
  EXPECT_TRUE(Take().empty());
  // Outside every window.
  WinDestroyWindow(w);
  r = pm::drg::DropFiles(10, 10, {dir + "/a.bmp"});
  EXPECT_EQ(r.target, 0u);
}

TEST_F(DrgTest, TheTestInterfaceDropsOnAnotherThreadsWindow) {
  Target t;
  t.Install();
  HWND w = Make(t.rec, HWND_DESKTOP, 0, 0, 100, 100);
  std::atomic<bool> accepted{false}, done{false};
  std::thread driver([&] {
    accepted = pm::test::DropFiles(20, 20, {dir + "/a.bmp"});
    done = true;
  });
  // The drop is sent to this thread's window; keep handling messages until it is done.
  while (!done) {
    QMSG q;
    if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    std::this_thread::yield();
  }
  // Joining before the loop would hang: the driver waits for this thread to handle the drop, and
  // this thread would be waiting for the driver.
  driver.join();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(t.dropped, (std::vector<std::string>{dir + "/a.bmp"}));
  WinDestroyWindow(w);
}

TEST(DrgStrings, StringHandlesCopyWithinTheBufferAndFailQuietlyWhenStale) {
  HSTR h = DrgAddStrHandle("DRM_OS2FILE");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(DrgQueryStrNameLen(h), 11u);
  char small[5] = "zzzz";
  // Five bytes take four characters and the terminator, and the result counts only the characters.
  // The z filling shows that the terminator is really written.
  EXPECT_EQ(DrgQueryStrName(h, sizeof small, small), 4u);
  EXPECT_STREQ(small, "DRM_");
  EXPECT_EQ(DrgQueryStrName(h, 0, small), 0u);
  EXPECT_TRUE(DrgDeleteStrHandle(h));
  EXPECT_FALSE(DrgDeleteStrHandle(h));
  EXPECT_EQ(DrgQueryStrNameLen(h), 0u);
  char buf[8] = "x";
  EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 0u);
  // A stale handle still leaves an empty, terminated string, so a caller that ignores the result
  // does not read old text.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(DrgAddStrHandle(nullptr), 0u);
}

TEST(DrgInfo, BlocksCountTheirHoldersAndRejectUnknownPointers) {
  PDRAGINFO info = DrgAllocDraginfo(2);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(DrgQueryDragitemCount(info), 2u);
  EXPECT_NE(DrgQueryDragitemPtr(info, 1), nullptr);
  EXPECT_EQ(DrgQueryDragitemPtr(info, 2), nullptr);
  // A count written over by a user does not widen the block.
  info->cditem = 500;
  EXPECT_EQ(DrgQueryDragitemPtr(info, 3), nullptr);
  // The block now has two holds, one from the allocation and one from this access, and the second
  // free below ends it.
  EXPECT_TRUE(DrgAccessDraginfo(info));
  EXPECT_TRUE(DrgFreeDraginfo(info));
  EXPECT_TRUE(DrgFreeDraginfo(info));  // the allocation's own hold: now gone
  // The pointer is now stale, so the calls have to recognise it as unknown before they read
  // through it.
  EXPECT_FALSE(DrgAccessDraginfo(info));
  EXPECT_EQ(DrgQueryDragitemCount(info), 0u);
  DRAGINFO local{};
  EXPECT_FALSE(DrgAccessDraginfo(&local));
  EXPECT_EQ(DrgQueryDragitemPtr(&local, 0), nullptr);
  EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
}

TEST(DrgVerify, RmfPairsCrossProductsAndTypes) {
  struct Case {
    const char* rmf;
    const char* mech;
    const char* fmt;
    bool offers;
  } cases[] = {
      {"<DRM_OS2FILE,DRF_TEXT>", DRM_OS2FILE, DRF_TEXT, true},
      {"<DRM_OS2FILE,DRF_TEXT>", DRM_OS2FILE, DRF_UNKNOWN, false},
      {"<DRM_PRINT,DRF_UNKNOWN>, < DRM_OS2FILE , DRF_TEXT >", DRM_OS2FILE, DRF_TEXT, true},
      {"(DRM_OS2FILE,DRM_PRINT)x(DRF_UNKNOWN,DRF_TEXT)", DRM_PRINT, DRF_TEXT, true},
      {"(DRM_OS2FILE) x (DRF_UNKNOWN)", DRM_OS2FILE, DRF_TEXT, false},
      {"<DRM_OS2FILE,DRF_TEXT>", nullptr, DRF_TEXT, true},
      {"<DRM_OS2FILE,DRF_TEXT>", DRM_PRINT, nullptr, false},
      {"<DRM_OS2FILE DRF_TEXT>", DRM_OS2FILE, DRF_TEXT, false},  // malformed
      {"<DRM_OS2FILE,DRF_TEXT", DRM_OS2FILE, DRF_TEXT, false},
      {"", DRM_OS2FILE, nullptr, false},
  };
  // Angle brackets hold one mechanism with one format, while the form with x pairs each mechanism
  // with each format. Two and two give four pairs, among them DRM_PRINT with DRF_TEXT. A null
  // mechanism or format matches anything, but the other half must still fit.
  for (const Case& c : cases) {
    DRAGITEM it{};
    it.hstrRMF = DrgAddStrHandle(c.rmf);
    EXPECT_EQ(DrgVerifyRMF(&it, c.mech, c.fmt) != FALSE, c.offers) << c.rmf;
    DrgDeleteStrHandle(it.hstrRMF);
  }
  DRAGITEM it{};
  it.hstrType = DrgAddStrHandle("Bitmap, Plain Text");
  // The true type is the first in the list, here Bitmap. DrgVerifyType accepts any entry, so Plain
  // Text passes there and fails as true type.
  EXPECT_TRUE(DrgVerifyTrueType(&it, DRT_BITMAP));
  EXPECT_FALSE(DrgVerifyTrueType(&it, DRT_TEXT));
  EXPECT_TRUE(DrgVerifyType(&it, DRT_TEXT));
  // The asked types may be a list too, and one in common is enough.
  EXPECT_TRUE(DrgVerifyType(&it, "Icon,Plain Text"));
  EXPECT_FALSE(DrgVerifyType(&it, DRT_ICON));
  EXPECT_FALSE(DrgVerifyRMF(nullptr, DRM_OS2FILE, DRF_TEXT));
  DrgDeleteStrHandle(it.hstrType);
}

}  // namespace
