// The I/O worker against the stand-in main client, with the real format modules.
#include <sys/stat.h>
#include <unistd.h>

#include "io_fixture.h"

namespace {

using iotest::IoTest;
using iotest::Received;

IoRequest Load(const std::string& path, uint16_t formatId = 0) {
  IoRequest r{};
  r.op = IO_LOAD;
  r.formatId = formatId;
  std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
  return r;
}

IoRequest Save(const std::string& path, TovImage* image, HWND frame, uint32_t closeAfter = 0) {
  IoRequest r{};
  r.op = IO_SAVE;
  std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
  r.image = image;
  r.frame = frame;
  r.closeAfter = closeAfter;
  return r;
}

using IoWorker = IoTest;

// One batch of loads: each either hands its image over or gives one notice naming its path, and
// the batch goes on after every failure.
TEST_F(IoWorker, EachLoadIsHandedOverOrNoticedInOrder) {
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  const std::string pcx = WriteImage("b.pcx", FORMAT_PCX, 30, 20);
  const std::string noRes = WriteImage("c.pnm", FORMAT_PNM, 8, 8, 0);
  // 16 x 1 black and white in 10 bytes: the probe sees the 10 bytes and zeros after them, and the
  // module then reads from the start.
  const std::string tiny = WriteBytes("tiny.pbm", std::string("P4\n16 1\n\xF0\x0F", 10));
  const std::string unknown = WriteBytes("unknown.dat", std::string(100, 'x'));
  const std::string empty = WriteBytes("empty.dat", "");
  struct Case {
    std::string path;
    uint16_t formatId;
    ULONG msg;        // XMM_OPENIMAGE or XMM_MESSAGEBOX
    USHORT notice;    // for XMM_MESSAGEBOX
    uint16_t width;   // for XMM_OPENIMAGE
  };
  const Case cases[] = {
      {bmp, 0, XMM_OPENIMAGE, 0, 64},
      {unknown, 0, XMM_MESSAGEBOX, IDS_IO_LOADFAILED, 0},
      {tiny, 0, XMM_OPENIMAGE, 0, 16},
      {empty, 0, XMM_MESSAGEBOX, IDS_IO_LOADFAILED, 0},
      {Path("missing.bmp"), 0, XMM_MESSAGEBOX, IDS_IO_LOADFAILED, 0},
      // An explicit format id is not probed: the PNM module reads the BMP file and refuses it.
      {bmp, FORMAT_PNM, XMM_MESSAGEBOX, IDS_IO_SIGNATURE, 0},
      {bmp, 42, XMM_MESSAGEBOX, IDS_IO_LOADFAILED, 0},  // no module has the id
      {pcx, FORMAT_PCX, XMM_OPENIMAGE, 0, 30},
      {noRes, 0, XMM_OPENIMAGE, 0, 8},
  };
  for (const Case& c : cases) {
    IoRequest r = Load(c.path, c.formatId);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  PumpUntilIdle();
  ASSERT_EQ(log.size(), std::size(cases));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(cases[i].path + " " + std::to_string(cases[i].formatId));
    EXPECT_EQ(log[i].msg, cases[i].msg);
    EXPECT_EQ(log[i].path, cases[i].path);
    EXPECT_EQ(log[i].stringId, cases[i].notice);
    EXPECT_EQ(log[i].width, cases[i].width);
    // Never a loaded image without a resolution: the screen's fills in.
    if (log[i].msg == XMM_OPENIMAGE) {
      EXPECT_TRUE(log[i].xres > 0 && log[i].yres > 0);
    }
  }
  EXPECT_EQ(log[0].xres, 2835);
  EXPECT_FALSE(quit);
}

// Stop pressed while the first image is being handed over: the second load is cancelled, the rest
// of the batch is dropped, nothing is noticed, and the next batch runs with the flag cleared.
TEST_F(IoWorker, StopDuringTheSecondOfFiveLoadsDropsTheBatchSilently) {
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  onMessage = [&](const Received& r) {
    if (log.size() == 1 && r.msg == XMM_OPENIMAGE) WinSendMsg(client, WM_COMMAND, MPFROMSHORT(IDM_IO_STOP), nullptr);
  };
  for (int i = 0; i < 5; ++i) {
    IoRequest r = Load(bmp);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  PumpUntilIdle();
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(Count(XMM_MESSAGEBOX), 0u);

  onMessage = nullptr;
  ASSERT_EQ(QueueIoLoad(bmp.c_str(), 0), 1u);
  PumpUntilIdle();
  EXPECT_EQ(Count(XMM_OPENIMAGE), 2u);
}

// A saved image: the title becomes the path, the document is marked saved and, when asked, closed.
// The target's mode is kept when the save replaces it.
TEST_F(IoWorker, ASaveRetitlesMarksAndClosesTheDocument) {
  const std::string target = WriteBytes("kept.pnm", "old contents");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  TovImage* image = NewImage(20, 10, 24, TOV_MODEL_TRUECOLOR, FORMAT_PNM);
  HWND frame = NewDocument();
  IoRequest r = Save(target, image, frame, 1);
  ASSERT_EQ(QueueIoRequest(&r), 1u);
  PumpUntilIdle();
  EXPECT_EQ(TextOf(frame), target);
  EXPECT_EQ(docLog, (std::vector<std::string>{"state " + std::to_string(DOCSTATE_SAVED), "close"}));
  EXPECT_EQ(ReadBytes(target).substr(0, 2), "P6");
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(iotest::fs::directory_iterator(dir), {}), 1);  // no temporary left
  EXPECT_TRUE(log.empty());
  TovDeleteImage(image);
}

// A document's save waits on its own copy: the document may change or close its image at once
// (the image here is deleted before the worker runs; the sanitizers see any late read), and
// every copy is released, also the ones of a batch stopped before they ran.
TEST_F(IoWorker, ASaveWritesItsOwnCopyOfTheDocumentsImage) {
  const std::string target = (dir / "copy.pnm").string();
  HWND frame = NewDocument();
  TovImage* image = NewImage(20, 10, 24, TOV_MODEL_TRUECOLOR, FORMAT_PNM);
  ASSERT_EQ(QueueIoSave(target.c_str(), FORMAT_PNM, image, frame, 0), 1u);
  TovDeleteImage(image);
  PumpUntilIdle();
  EXPECT_EQ(ReadBytes(target).substr(0, 2), "P6");
  EXPECT_EQ(docLog, (std::vector<std::string>{"state " + std::to_string(DOCSTATE_SAVED)}));
  TovImage* big = NewImage(2000, 2000, 24, TOV_MODEL_TRUECOLOR, FORMAT_PNM);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(QueueIoSave((dir / ("many" + std::to_string(i) + ".pnm")).string().c_str(), FORMAT_PNM, big, frame, 0), 1u);
  TovDeleteImage(big);
  StopIoWorker();
}

// A save through a symbolic link writes the linked file, as writing the path in place would: the
// link is not replaced by a file.
TEST_F(IoWorker, ASaveThroughALinkKeepsTheLink) {
  const std::string real = WriteBytes("real.pnm", "old");
  const std::string link = Path("link.pnm");
  iotest::fs::create_symlink(real, link);
  TovImage* image = NewImage(4, 4, 24, TOV_MODEL_TRUECOLOR, FORMAT_PNM);
  HWND frame = NewDocument();
  IoRequest r = Save(link, image, frame);
  ASSERT_EQ(QueueIoRequest(&r), 1u);
  PumpUntilIdle();
  EXPECT_TRUE(iotest::fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(real).substr(0, 2), "P6");
  EXPECT_EQ(TextOf(frame), link);
  TovDeleteImage(image);
}

// A save that fails or is stopped never damages the file it would replace, leaves no temporary
// file, and a failure (not a stop) gives the save notice of its status.
TEST_F(IoWorker, AFailedOrStoppedSaveLeavesTheOldFileAndNoOther) {
  const std::string old = WriteBytes("old.tga", "the user's file");
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  TovImage* bw = NewImage(16, 16, 1, TOV_MODEL_BW, FORMAT_TGA);  // the Targa module has no 1-bit form
  TovImage* colour = NewImage(64, 64, 24, TOV_MODEL_TRUECOLOR, FORMAT_TGA);
  TovImage* noModule = NewImage(8, 8, 24, TOV_MODEL_TRUECOLOR, 42);
  HWND frame = NewDocument();

  IoRequest failing = Save(old, bw, frame);
  IoRequest unsupported = Save(old, noModule, frame);
  ASSERT_EQ(QueueIoRequest(&failing), 1u);
  ASSERT_EQ(QueueIoRequest(&unsupported), 1u);
  PumpUntilIdle();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].stringId, IDS_IO_VARIANT);
  EXPECT_EQ(log[1].stringId, IDS_IO_SAVEFAILED);
  EXPECT_EQ(log[1].path, old);

  // Stopped while the image before it is handed over: the save runs with the flag set.
  log.clear();
  onMessage = [&](const Received& r) {
    if (r.msg == XMM_OPENIMAGE) WinSendMsg(client, WM_COMMAND, MPFROMSHORT(IDM_IO_STOP), nullptr);
  };
  for (const std::string& target : {old, Path("new.tga")}) {
    SCOPED_TRACE(target);
    IoRequest first = Load(bmp);
    IoRequest stopped = Save(target, colour, frame);
    ASSERT_EQ(QueueIoRequest(&first), 1u);
    ASSERT_EQ(QueueIoRequest(&stopped), 1u);
    PumpUntilIdle();
  }
  EXPECT_EQ(Count(XMM_MESSAGEBOX), 0u);
  EXPECT_EQ(ReadBytes(old), "the user's file");
  EXPECT_FALSE(iotest::fs::exists(Path("new.tga")));
  EXPECT_EQ(std::distance(iotest::fs::directory_iterator(dir), {}), 2);
  EXPECT_TRUE(docLog.empty());
  EXPECT_EQ(TextOf(frame), "untitled");
  for (TovImage* i : {bw, colour, noModule}) TovDeleteImage(i);
}

// Places no save can write: a folder without write permission (not for root), a read-only file
// system, and a folder that is a file.
TEST_F(IoWorker, ASaveIntoAReadOnlyLocationIsNoticed) {
  const std::string locked = Path("locked");
  iotest::fs::create_directory(locked);
  iotest::fs::permissions(locked, iotest::fs::perms::owner_read | iotest::fs::perms::owner_exec);
  const std::string file = WriteBytes("file", "x");
  std::vector<std::string> targets = {"/proc/orvio-test.bmp", file + "/x.bmp"};
  if (geteuid() != 0) targets.push_back(locked + "/x.bmp");
  TovImage* image = NewImage(8, 8, 24, TOV_MODEL_TRUECOLOR, FORMAT_BMP);
  HWND frame = NewDocument();
  for (const std::string& target : targets) {
    IoRequest r = Save(target, image, frame);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  PumpUntilIdle();
  ASSERT_EQ(log.size(), targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(log[i].stringId, IDS_IO_SAVEFAILED);
    EXPECT_EQ(log[i].path, targets[i]);
  }
  EXPECT_TRUE(iotest::fs::is_empty(locked));
  EXPECT_TRUE(docLog.empty());
  TovDeleteImage(image);
}

// Exit with three loads queued: all three are handed over, then the worker quits the program.
TEST_F(IoWorker, ExitAfterTheBatchHandsOverEveryQueuedImageFirst) {
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  EXPECT_EQ(IoExitAfterBatch(), 0u);  // nothing queued: the caller quits itself
  for (int i = 0; i < 3; ++i) {
    IoRequest r = Load(bmp);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  // The worker cannot finish the batch before this thread answers its first send.
  ASSERT_EQ(IoExitAfterBatch(), 1u);
  PumpUntil([&] { return quit; });
  EXPECT_EQ(Count(XMM_OPENIMAGE), 3u);
  // A request after the exit starts a worker again (it ended itself).
  quit = false;
  ASSERT_EQ(QueueIoLoad(bmp.c_str(), 0), 1u);
  PumpUntilIdle();
  EXPECT_EQ(Count(XMM_OPENIMAGE), 4u);
  EXPECT_FALSE(quit);
}

// A request queued while the worker hands over an image joins that batch; one queued just as the
// worker finishes races the end of the batch and is taken by it or by the next. None is lost.
TEST_F(IoWorker, RequestsQueuedAsABatchEndsAreAllProcessed) {
  const std::string pbm = WriteBytes("tiny.pbm", std::string("P4\n16 1\n\xF0\x0F", 10));
  onMessage = [&](const Received&) {
    if (log.size() == 1) {
      IoRequest r = Load(pbm);
      EXPECT_EQ(QueueIoRequest(&r), 1u);
    }
  };
  IoRequest first = Load(pbm);
  ASSERT_EQ(QueueIoRequest(&first), 1u);
  PumpUntil([&] { return log.size() == 2; });
  onMessage = nullptr;
  for (size_t k = 3; k <= 60; ++k) {
    IoRequest r = Load(pbm);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
    PumpUntil([&] { return log.size() == k; });  // returns as soon as the handover is answered
  }
  PumpUntilIdle();
  EXPECT_EQ(Count(XMM_OPENIMAGE), 60u);
}

// The queue refuses a 21st request of a batch, and a path too long for a request, and says so.
TEST_F(IoWorker, ARefusedRequestIsNoticedNotLost) {
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  for (int i = 0; i < IO_QUEUE_SIZE; ++i) {
    IoRequest r = Load(bmp);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  IoRequest extra = Load(Path("extra.bmp"));
  EXPECT_EQ(QueueIoRequest(&extra), 0u);
  const std::string tooLong = "/" + std::string(IO_PATH_MAX, 'a');
  EXPECT_EQ(QueueIoLoad(tooLong.c_str(), 0), 0u);
  ASSERT_EQ(log.size(), 2u);  // both refusals, before any handover
  EXPECT_EQ(log[0].msg, XMM_MESSAGEBOX);
  EXPECT_EQ(log[0].stringId, IDS_IO_LOADFAILED);
  EXPECT_EQ(log[0].path, Path("extra.bmp"));
  EXPECT_EQ(log[1].path, tooLong);
  PumpUntilIdle();
  EXPECT_EQ(Count(XMM_OPENIMAGE), size_t{IO_QUEUE_SIZE});
  EXPECT_EQ(QueueIoLoad(bmp.c_str(), 0), 1u);  // a new batch has room again
  PumpUntilIdle();
  EXPECT_EQ(Count(XMM_OPENIMAGE), size_t{IO_QUEUE_SIZE} + 1);
}

// Shutdown stops a worker that is waiting in a send to this thread, mid-batch.
TEST_F(IoWorker, StopEndsAWorkerInTheMiddleOfABatch) {
  const std::string bmp = WriteImage("a.bmp", FORMAT_BMP);
  for (int i = 0; i < 5; ++i) {
    IoRequest r = Load(bmp);
    ASSERT_EQ(QueueIoRequest(&r), 1u);
  }
  StopIoWorker();
  EXPECT_LT(Count(XMM_OPENIMAGE), 5u);
  EXPECT_EQ(Queued(), 0);
  EXPECT_FALSE(WinWindowFromID(client, ID_IOPROGRESS));
  StopIoWorker();  // again: nothing to stop
}

// The callback's percent in 64-bit arithmetic (modules that count bytes pass large totals), 100
// for a total of 0, and the cancel flag as its answer.
TEST_F(IoWorker, TheCallbackShowsThePercentAndAnswersTheCancelFlag) {
  HWND bar = CreateProgressBar(client, ID_IOPROGRESS, nullptr);
  ASSERT_NE(bar, 0u);
  struct Case {
    uint32_t done, total, cancel;
    USHORT percent;
  };
  for (Case c : {Case{3000000000u, 4000000000u, 0, 75}, Case{1, 3, 1, 33}, Case{5, 0, 0, 100}, Case{0, 7, 0, 0}}) {
    SCOPED_TRACE(c.percent);
    pm::test::StepClock(kProgressIntervalMs);  // each new percent is due
    g_ioCancel = c.cancel;
    TovProgress p{IoProgressCallback, static_cast<uintptr_t>(bar), nullptr, c.done, c.total};
    EXPECT_EQ(IoProgressCallback(&p), static_cast<int>(c.cancel));
    EXPECT_EQ(WinQueryWindowUShort(bar, QWS_PROCESS_PERCENT), c.percent);
  }
  g_ioCancel = 0;
  WinDestroyWindow(bar);
}

}  // namespace
