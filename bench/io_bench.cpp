// 20 loads through the I/O queue (worker thread, progress bar, handover to a stand-in main
// client by sent messages) against the same 20 loads by OrvLoadImage on the calling thread, with
// the same progress callback. Prints the best of several interleaved rounds of each and the overheads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ks/process.h"
#include "orv/app_state.h"
#include "orv/io.h"
#include "orv/messages.h"
#include "pm/pmtest.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = IO_QUEUE_SIZE;
constexpr int kRounds = 15;
constexpr int32_t kWidth = 1600, kHeight = 1200;
int handedOver = 0;

MRESULT EXPENTRY ClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_OPENIMAGE || msg == XMM_OPENOWNVIEW) {
    TovDeleteImage(static_cast<TovImage*>(PVOIDFROMMP(mp1)));
    ++handedOver;
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

// The fastest round: the machine is shared, and slower rounds measure the other load.
double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// bar: a progress bar of this thread that the callback keeps current, as the worker's is.
double Direct(const std::vector<std::string>& files, HWND bar = 0) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::string& f : files) {
    TovProgress progress{IoProgressCallback, static_cast<uintptr_t>(bar), nullptr, 0, 0};
    TovImage* image = nullptr;
    uint16_t format = 0;
    if (OrvLoadImage(&progress, &image, f.c_str(), &format) != 0) std::abort();
    TovDeleteImage(image);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Queued(const std::vector<std::string>& files) {
  handedOver = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::string& f : files)
    if (!QueueIoLoad(f.c_str(), 0)) std::abort();
  QMSG m;
  while (handedOver < kFiles) {
    if (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
    else WinWaitMsg(0, 0, 0);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  if (!pm::test::Start("headless:1024x768x24", false)) return 1;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  RegisterProgressBarClass(hab);
  WinRegisterClass(hab, "IoBenchClient", ClientProc, 0, 0);
  g_mainClient = WinCreateWindow(HWND_DESKTOP, "IoBenchClient", "", WS_VISIBLE, 0, 0, 800, 600, 0, HWND_TOP, 1,
                                 nullptr, nullptr);
  static ModuleTable modules{};
  if (LoadModules((fs::path(ORV_MODULE_DIR) / "OrvOS").c_str(), &modules, g_mainClient) == 0) return 1;
  g_modules = &modules;

  // 20 files of true colour, in four formats.
  std::string tmpl = (fs::temp_directory_path() / "orvio-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const uint16_t formats[] = {FORMAT_BMP, FORMAT_PCX, FORMAT_TGA, FORMAT_PNM};
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    TovImage* image = nullptr;
    TovCreateImage(&image, kWidth, kHeight, 24, 2835, 2835, TOV_MODEL_TRUECOLOR);
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = TovGetRowAddress(image, y);
      for (int32_t x = 0; x < kWidth * 3; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 3 + i);
    }
    TovSetAttr(image, TOV_ATTR_FORMAT, formats[i % 4]);
    TovSetAttr(image, TOV_ATTR_COMPRESSION, COMPRESSION_NONE);
    files.push_back(tmpl + "/f" + std::to_string(i));
    TovProgress none{};
    if (SaveImageFile(&none, image, files.back().c_str()) != 0) return 1;
    TovDeleteImage(image);
  }

  std::vector<double> direct, withBar, queued;
  Direct(files);  // warm the page cache
  HWND bar = CreateProgressBar(g_mainClient, ID_IOPROGRESS + 1, nullptr);
  for (int r = 0; r < kRounds; ++r) {
    direct.push_back(Direct(files));
    withBar.push_back(Direct(files, bar));
    queued.push_back(Queued(files));
  }
  WinDestroyWindow(bar);
  StopIoWorker();
  const double d = Best(direct), b = Best(withBar), q = Best(queued);
  std::fprintf(stderr, "io: %d loads of %dx%dx24 (BMP, PCX, TGA, PNM), best of %d rounds\n", kFiles, kWidth, kHeight, kRounds);
  std::fprintf(stderr, "io: direct %.2f ms, direct with a progress bar %.2f ms (%+.1f %%), through the queue %.2f ms (%+.1f %%)\n",
               d, b, (b / d - 1) * 100, q, (q / d - 1) * 100);
  fs::remove_all(tmpl);
  WinDestroyWindow(g_mainClient);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
