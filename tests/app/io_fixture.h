// Shared fixture of the I/O tests: a headless screen, a stand-in main client that records what
// the worker sends it (and removes the progress bar before a notice, as the real one does), the
// real format modules, and image files written with them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../app/src/io_queue.h"
#include "ks/process.h"
#include "orv/app_state.h"
#include "orv/io.h"
#include "orv/messages.h"
#include "pm/pmtest.h"

namespace iotest {

namespace fs = std::filesystem;

// Both kinds of entry share this record, and a field its message does not carry stays zero: a
// notice has width 0, an opened image has stringId 0.
struct Received {
  ULONG msg;
  std::string path;      // mp2 of the open messages and notices
  USHORT stringId = 0;   // notices
  uint16_t width = 0;    // opened images
  int32_t xres = 0, yres = 0;
};

// The thread that runs the test owns the client window, so what the worker sends is answered only
// while that thread handles messages. ClientProc and DocProc therefore run on the test thread, and
// log and docLog need no lock.
class IoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(pm::test::Start("headless:640x480x24"));
    modules = std::make_unique<ModuleTable>();
    const char* dir = std::getenv("ORV_MODULE_DIR");
    ASSERT_NE(dir, nullptr);
    ASSERT_GT(LoadModules((fs::path(dir) / "OrvOS").c_str(), modules.get(), 0), 0);
  }

  void SetUp() override {
    // The window procedures are static and reach the fixture through this pointer, so it is set
    // before the windows exist and cleared after they are gone.
    current = this;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    ASSERT_TRUE(RegisterProgressBarClass(hab));
    ASSERT_TRUE(WinRegisterClass(hab, "IoTestClient", ClientProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "IoTestDoc", DocProc, 0, 0));
    client = WinCreateWindow(HWND_DESKTOP, "IoTestClient", "", WS_VISIBLE, 0, 0, 600, 400, 0, HWND_TOP, 1,
                             nullptr, nullptr);
    ASSERT_NE(client, 0u);
    g_mainClient = client;
    g_modules = modules.get();
    std::string tmpl = (fs::temp_directory_path() / "orvio-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }

  void TearDown() override {
    // The worker goes first: it sends to the client and writes into dir, and both are removed
    // below.
    StopIoWorker();
    g_mainClient = 0;
    WinDestroyWindow(client);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // This restores the rights on dir alone. A subfolder a test has locked has to be empty, or
    // remove_all can fail on its contents and throw.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
    current = nullptr;
  }

  // Runs the main thread's messages until the condition holds (or a generous guard expires, which
  // fails the test rather than hanging it). WM_QUIT is recorded, not dispatched.
  void PumpUntil(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      QMSG m;
      // Peeking also answers the worker's pending sends. The condition is checked again after each
      // message, so the wait ends as soon as it holds and leaves later messages queued.
      if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
        if (m.msg == WM_QUIT) quit = true;
        else WinDispatchMsg(hab, &m);
        continue;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the worker never finished";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Every request queued so far has been handled and the batch has ended.
  void PumpUntilIdle() {
    // A missing bar alone does not mean the end, since ClientProc destroys it at a notice while
    // requests may still wait.
    PumpUntil([] { return Queued() == 0 && !WinWindowFromID(g_mainClient, ID_IOPROGRESS); });
  }
  static uint16_t Queued() {
    IoQueue& q = TheIoQueue();
    std::lock_guard lk(q.lock);
    return q.count;
  }
  size_t Count(ULONG msg) const {
    size_t n = 0;
    for (const Received& r : log) n += r.msg == msg;
    return n;
  }

  // Image files, written through the real modules.
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The caller owns the image. SaveImageFile takes no format argument, so the format travels as an
  // attribute of the image; a res of 0 makes an image without a resolution.
  static TovImage* NewImage(int32_t width, int32_t height, int32_t bits, int32_t model, uint16_t format,
                            int32_t res = 2835) {
    TovImage* image = nullptr;
    EXPECT_EQ(TovCreateImage(&image, width, height, bits, res, res, model), 0);
    TovSetAttr(image, TOV_ATTR_FORMAT, format);
    TovSetAttr(image, TOV_ATTR_COMPRESSION, COMPRESSION_NONE);
    return image;
  }
  // Saves on the calling thread without the queue, so the file is complete when the path is
  // returned.
  std::string WriteImage(const std::string& name, uint16_t format, int32_t width = 64, int32_t height = 48,
                         int32_t res = 2835) {
    TovImage* image = NewImage(width, height, 24, TOV_MODEL_TRUECOLOR, format, res);
    TovProgress none{};
    const std::string p = Path(name);
    EXPECT_EQ(SaveImageFile(&none, image, p.c_str()), 0);
    TovDeleteImage(image);
    return p;
  }
  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return Path(name);
  }
  // A file that cannot be opened reads as an empty string.
  static std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // A document frame under the main client, its document window recording what it gets.
  HWND NewDocument() {
    HWND frame = WinCreateWindow(client, WC_FRAME, "untitled", WS_VISIBLE, 10, 10, 200, 150, client, HWND_TOP,
                                 4001, nullptr, nullptr);
    WinCreateWindow(frame, "IoTestDoc", "", WS_VISIBLE, 0, 0, 200, 150, frame, HWND_TOP, FID_CLIENT, nullptr,
                    nullptr);
    return frame;
  }
  static std::string TextOf(HWND w) {
    char text[300] = {};
    WinQueryWindowText(w, sizeof text, text);
    return text;
  }

  static MRESULT EXPENTRY ClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    IoTest* t = current;
    switch (msg) {
      case XMM_OPENIMAGE:
      case XMM_OPENOWNVIEW: {
        // The handover passes ownership: only the numbers are kept, and the image is deleted
        // before the sender gets its answer.
        auto* image = static_cast<TovImage*>(PVOIDFROMMP(mp1));
        TovImageInfo info{};
        TovQueryImageInfo(image, &info);
        Received r{msg, static_cast<const char*>(PVOIDFROMMP(mp2))};
        r.width = static_cast<uint16_t>(info.width);
        TovQueryAttr(image, TOV_ATTR_XRES, &r.xres);
        TovQueryAttr(image, TOV_ATTR_YRES, &r.yres);
        TovDeleteImage(image);
        t->log.push_back(r);
        // Runs after the entry is logged, so log.size() is 1 for the first message, and inside the
        // worker's send, so a Stop issued here is set before the next request. The reference
        // points into log: an entry added meanwhile can move it.
        if (t->onMessage) t->onMessage(t->log.back());
        return nullptr;
      }
      case XMM_MESSAGEBOX: {
        WinDestroyWindow(WinWindowFromID(h, ID_IOPROGRESS));
        Received r{msg, static_cast<const char*>(PVOIDFROMMP(mp2)), SHORT1FROMMP(mp1)};
        t->log.push_back(r);
        if (t->onMessage) t->onMessage(t->log.back());
        return MRFROMSHORT(1);
      }
      case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == IDM_IO_STOP) g_ioCancel = 1;
        return nullptr;
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
  }
  static MRESULT EXPENTRY DocProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_CLOSE is recorded and not passed on, so the window survives and a test can still read the
    // frame's title.
    if (msg == XMM_SETSTATE || msg == WM_CLOSE) {
      current->docLog.push_back(msg == WM_CLOSE ? "close" : "state " + std::to_string(SHORT1FROMMP(mp1)));
      return nullptr;
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
  }

  static inline std::unique_ptr<ModuleTable> modules;
  static inline IoTest* current = nullptr;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND client = 0;
  fs::path dir;
  std::vector<Received> log;
  std::vector<std::string> docLog;
  std::function<void(const Received&)> onMessage;
  // Stays true once WM_QUIT has come; a test that goes on afterwards clears it first.
  bool quit = false;
};

}  // namespace iotest
