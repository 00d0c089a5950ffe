// An operation of a 6000 x 4000 true-colour document through its command (the worker thread,
// its copy of the image, the progress bar and the result's hand-off) beside the same library
// calls made directly on one thread; prints milliseconds (best of the runs), the part before the
// result is handed to the document (the rest is the view showing the new image), and its ratio.
#include "lib/best_of.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "ks/process.h"
#include "pm/pmtest.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/rotate.h"

namespace {

constexpr LONG kW = 6000, kH = 4000;
constexpr int kRuns = 5;

TovImage* MakeImage() {
  TovImage* image = nullptr;
  TovCreateImage(&image, kW, kH, 24, 3780, 3780, TOV_MODEL_TRUECOLOR);
  for (LONG y = 0; y < kH; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (LONG x = 0; x < kW * 3; ++x) row[x] = uint8_t(x * 7 + y * 3);
  }
  return image;
}

HWND OpenDocument(HWND mainClient) {
  DisplayOpenWindow(MakeImage(), OrvWindow(mainClient), 0, "/bench.bmp");
  pm::test::RunUntilIdle();
  HENUM e = WinBeginEnumWindows(mainClient);
  HWND client = 0;
  for (HWND f; !client && (f = WinGetNextWindow(e));) client = WinWindowFromID(f, FID_CLIENT);
  WinEndEnumWindows(e);
  return client;
}

// Time spent installing results (the document takes the image, the view rebuilds and repaints).
double g_installMs = 0;
PFNWP g_docProc = nullptr;
MRESULT EXPENTRY TimedDocProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != XMM_TAKEIMAGE) return g_docProc(h, msg, mp1, mp2);
  const auto t0 = std::chrono::steady_clock::now();
  MRESULT r = g_docProc(h, msg, mp1, mp2);
  g_installMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

void RunCommand(HAB hab, HWND doc, USHORT command) {
  auto* state = static_cast<DocumentState*>(WinQueryWindowPtr(doc, QWP_DOCSTATE));
  WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  while (state->operation.load()) {
    QMSG m;
    if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &m);
    else std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace

int main() {
  const char* bin = std::getenv("ORV_BIN_DIR");
  const std::string nls = std::string(bin ? bin : "build/bin") + "/OrvXDisp.NLS";
  if (!pm::test::Start("headless:1024x768x24", false)) return 1;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (DosLoadModule(nullptr, 0, nls.c_str(), &g_displayNls) != NO_ERROR) {
    std::fprintf(stderr, "cannot load %s (set ORV_BIN_DIR)\n", nls.c_str());
    return 1;
  }
  RegisterProgressBarClass(hab);
  WinRegisterClass(hab, "BenchMain", WinDefWindowProc, CS_CLIPCHILDREN, 0);
  HWND main = WinCreateWindow(HWND_DESKTOP, "BenchMain", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 768, 0, HWND_TOP,
                              1, nullptr, nullptr);
  HWND doc = OpenDocument(main);
  if (!doc) return 1;
  g_docProc = WinSubclassWindow(doc, TimedDocProc);
  const TovImage* image = static_cast<TovImage*>(PVOIDFROMMR(WinSendMsg(doc, XMM_QUERYIMAGE, nullptr, nullptr)));

  struct Row {
    const char* name;
    USHORT command;
    int (*direct)(const TovImage*);
  };
  const Row rows[] = {
      {"mirror (in place)", IDM_MIRROR,
       [](const TovImage* i) {
         TovImage* copy = nullptr;
         TovCopyImage(i, &copy);
         TovMirrorImage(nullptr, copy);
         return TovDeleteImage(copy);
       }},
      {"invert (in place)", IDM_INVERT,
       [](const TovImage* i) {
         TovImage* copy = nullptr;
         TovCopyImage(i, &copy);
         TovInvertImage(nullptr, copy);
         return TovDeleteImage(copy);
       }},
      {"rotate 90 (new image)", IDM_ROTATE90,
       [](const TovImage* i) {
         TovImage* result = nullptr;
         TovRotateImage(nullptr, i, &result, 900, TovColor{255, 255, 255});
         return TovDeleteImage(result);
       }},
  };
  std::printf("%ld x %ld true colour\n", long(kW), long(kH));
  for (const Row& r : rows) {
    const double direct = BestMs([&] { r.direct(image); }, kRuns);
    double worker = 1e30;
    const double command = BestMs(
        [&] {
          g_installMs = 0;
          const auto t0 = std::chrono::steady_clock::now();
          RunCommand(hab, doc, r.command);
          const double all = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
          worker = std::min(worker, all - g_installMs);
        },
        kRuns);
    image = static_cast<TovImage*>(PVOIDFROMMR(WinSendMsg(doc, XMM_QUERYIMAGE, nullptr, nullptr)));
    std::printf("%-22s direct %7.1f ms   command %7.1f ms, of which up to the hand-off %7.1f ms (ratio %.2f)\n",
                r.name, direct, command, worker, worker / direct);
  }
  WinDestroyWindow(main);
  DosFreeModule(g_displayNls);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
