// Every operation of the document's Image menu on a 6000 x 4000 true-colour document through its
// command (the worker thread, its copy of the image, the progress bar and the result's hand-off
// to the document, which keeps the old image for undo and has the view show the new one) beside
// the operation's own function called directly on one thread on the same image (with the copy an
// operation in place needs, as the worker makes it). A row with a dialog runs on its stored
// settings: the keys that confirm it are given once it is up, and the clock starts once
// it has gone. Prints milliseconds (best of the runs, ORV_BENCH_RUNS, default 7): the
// direct call, the command until the view has repainted, the part until the worker hands the
// result over, and the ratios of both to the direct call; then the processor time of the process
// for the direct call and up to the hand-off, and their ratio. Each run is undone, so every run
// starts from the same image. An argument runs only the rows whose name holds it.
#include "lib/best_of.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/op_dialog.h"
#include "ks/cprof.h"
#include "ks/process.h"
#include "ks/smi.h"
#include "orv/preview.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "pm/pmtest.h"

namespace {

constexpr LONG kW = 6000, kH = 4000;

TovImage* MakeImage() {
  TovImage* image = nullptr;
  TovCreateImage(&image, kW, kH, 24, 3780, 3780, TOV_MODEL_TRUECOLOR);
  for (LONG y = 0; y < kH; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (LONG x = 0; x < kW * 3; ++x) row[x] = uint8_t(x * 7 + y * 3);
  }
  return image;
}

HWND OpenDocument(HWND mainClient, HWND settings) {
  DisplayOpenWindow(MakeImage(), OrvWindow(mainClient), OrvWindow(settings), "/bench.bmp");
  pm::test::RunUntilIdle();
  HENUM e = WinBeginEnumWindows(mainClient);
  HWND client = 0;
  for (HWND f; !client && (f = WinGetNextWindow(e));) client = WinWindowFromID(f, FID_CLIENT);
  WinEndEnumWindows(e);
  return client;
}

// When the worker handed its result over; from there the document takes it (the old image kept
// for undo) and the view makes its display copy and bitmap and repaints.
// The processor time of the whole process (every thread) in milliseconds: less disturbed by other
// work on a shared machine than the wall clock.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::chrono::steady_clock::time_point g_handOff;
double g_handOffCpu = 0;
PFNWP g_docProc = nullptr;
MRESULT EXPENTRY TimedDocProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != XMM_TAKEIMAGE) return g_docProc(h, msg, mp1, mp2);
  g_handOff = std::chrono::steady_clock::now();
  g_handOffCpu = CpuMs();
  return g_docProc(h, msg, mp1, mp2);
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Keys that confirm a dialog.
enum class Keys { kNone, kEnter, kHalfSize, kBrightness, kHue };
void GiveKeys(Keys keys) {
  auto alt = [](char c) {
    pm::test::KeyDown(VK_ALT);
    pm::test::PressKey(0, c);
    pm::test::KeyUp(VK_ALT);
  };
  switch (keys) {
    case Keys::kNone: return;
    case Keys::kEnter: break;
    case Keys::kHalfSize:
      alt('p');
      pm::test::PressKey(VK_END);
      pm::test::KeyDown(VK_SHIFT);
      pm::test::PressKey(VK_HOME);
      pm::test::KeyUp(VK_SHIFT);
      pm::test::TypeText("50");
      break;
    case Keys::kBrightness:
    case Keys::kHue:
      alt(keys == Keys::kHue ? 'h' : 'b');
      for (int i = 0; i < 20; ++i) pm::test::PressKey(VK_RIGHT);
      break;
  }
  pm::test::PressKey(VK_ENTER);
}

// The keys go to the dialog once it is the active window (given before, they could reach the
// document while the dialog is still being made): a timer of an object window watches for it.
Keys g_pending = Keys::kNone;
HWND g_watcher = 0;
MRESULT EXPENTRY WatcherProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER || SHORT1FROMMP(mp1) != 1) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  char cls[32] = "";
  if (g_pending != Keys::kNone && active && WinQueryClassName(active, sizeof cls, cls) && std::strcmp(cls, "BenchMain")) {
    WinStopTimer(0, hwnd, 1);
    GiveKeys(std::exchange(g_pending, Keys::kNone));
  }
  return nullptr;
}
void KeysForDialog(HAB hab, Keys keys) {
  if (!g_watcher) {
    WinRegisterClass(hab, "BenchWatcher", WatcherProc, 0, 0);
    g_watcher = WinCreateWindow(HWND_OBJECT, "BenchWatcher", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  }
  if (keys == Keys::kNone) return;
  g_pending = keys;
  WinStartTimer(hab, g_watcher, 1, 5);
}

struct Timing {
  double command = 0, handOff = 0, handOffCpu = 0;
};

// The command until the result is shown, then its undo (not timed).
Timing RunCommand(HAB hab, HWND doc, USHORT command, Keys keys) {
  auto* state = static_cast<DocumentState*>(WinQueryWindowPtr(doc, QWP_DOCSTATE));
  KeysForDialog(hab, keys);
  auto t0 = std::chrono::steady_clock::now();
  double cpu0 = CpuMs();
  WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  // The dialog's time is the user's: the clocks start when it has gone and the worker runs.
  if (keys != Keys::kNone) t0 = std::chrono::steady_clock::now(), cpu0 = CpuMs();
  // Waiting in the queue, woken by the worker's messages and a timer, so that the wait costs
  // next to no processor time.
  WinStartTimer(hab, g_watcher, 2, 1);
  while (state->operation.load()) {
    QMSG m;
    if (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
  }
  WinStopTimer(hab, g_watcher, 2);
  pm::test::RunUntilIdle();  // the view's repaint
  const Timing t{Since(t0), std::chrono::duration<double, std::milli>(g_handOff - t0).count(), g_handOffCpu - cpu0};
  WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_UNDO), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  pm::test::RunUntilIdle();
  return t;
}

// The operation's function as the worker calls it, on the caller's thread without progress.
void RunDirect(const OperationEntry& row, const TovImage* image) {
  TovImage* raw = nullptr;
  if (row.kind == OPKIND_INPLACE) {
    TovCopyImage(image, &raw);
    row.operationFn(nullptr, raw, nullptr);
  } else {
    row.operationFn(nullptr, const_cast<TovImage*>(image), &raw);
  }
  TovDeleteImage(raw);
}

struct Row {
  const char* name;
  USHORT command;
  Keys keys;
};
constexpr Row kRows[] = {
    {"resize to half", IDM_RESIZE, Keys::kHalfSize},
    {"mirror", IDM_MIRROR, Keys::kNone},
    {"flip", IDM_FLIP, Keys::kNone},
    {"rotate 90", IDM_ROTATE90, Keys::kNone},
    {"rotate 180", IDM_ROTATE180, Keys::kNone},
    {"rotate 270", IDM_ROTATE270, Keys::kNone},
    {"rotate 30 (stored)", IDM_ROTATE, Keys::kEnter},
    {"black and white", IDM_TO_BW, Keys::kNone},
    {"grey 16", IDM_TO_GRAY16, Keys::kNone},
    {"grey 256", IDM_TO_GRAY256, Keys::kNone},
    {"16 colours", IDM_TO_COLORS16, Keys::kNone},
    {"256 colours (stored)", IDM_TO_COLORS256, Keys::kEnter},
    {"brightness +20", IDM_BRIGHTNESS, Keys::kBrightness},
    {"hue +40", IDM_HUE, Keys::kHue},
    {"invert", IDM_INVERT, Keys::kNone},
    {"blur (stored)", IDM_FILTER_BLUR, Keys::kEnter},
    {"smoothen (stored)", IDM_FILTER_SMOOTHEN, Keys::kEnter},
    {"sharpen (stored)", IDM_FILTER_SHARPEN, Keys::kEnter},
    {"emboss (stored)", IDM_FILTER_EMBOSS, Keys::kEnter},
    {"mosaic (stored)", IDM_FILTER_MOSAIC, Keys::kEnter},
    {"median (stored)", IDM_FILTER_MEDIAN, Keys::kEnter},
    {"edges (stored)", IDM_FILTER_EDGE, Keys::kEnter},
    {"noise (stored)", IDM_FILTER_NOISE, Keys::kEnter},
    {"diffuse (stored)", IDM_FILTER_DIFFUSE, Keys::kEnter},
};

// The settings the dialogs start from (and their OK keeps): a 30 degree turn counter-clockwise,
// blur and sharpen 50 %, the emboss 4 deep to the north, mosaic tiles of 8, the median's 3 x 3
// window at 50 %, both edge directions, the smallest smoothing window, diffusion by 5, noise 20.
void StoreSettings() {
  struct Setting {
    PCSZ key;
    LONG values[2];
    size_t count;
  };
  static constexpr Setting kSettings[] = {
      {"DlgRotate", {30, 1}, 2}, {"DlgBlurr", {50, 0}, 1},  {"DlgSharpen", {50, 0}, 1}, {"DlgEmboss", {4, 1}, 2},
      {"DlgMosaic", {8, 0}, 1},  {"DlgMedian", {50, 0}, 2}, {"DlgEdge", {0, 0}, 1},     {"DlgSmoothen", {0, 0}, 1},
      {"DlgDiffuse", {5, 0}, 1}, {"DlgNoise", {20, 0}, 1},
  };
  for (const Setting& s : kSettings) WriteDialogKey(s.key, std::span(s.values, s.count));
}

}  // namespace

int main(int argc, char** argv) {
  const char* bin = std::getenv("ORV_BIN_DIR");
  const std::string nls = std::string(bin ? bin : "build/bin") + "/OrvXDisp.NLS";
  const int runs = std::max(1, std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 7);
  const std::string only = argc > 1 ? argv[1] : "";
  // The stored settings in a profile of the run's own.
  char profile[] = "/tmp/orv-opbench-XXXXXX";
  const int fd = mkstemp(profile);
  if (fd >= 0) close(fd);
  setenv("PM_USER_PROFILE", profile, 1);
  if (!pm::test::Start("headless:1024x768x24", false)) return 1;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (DosLoadModule(nullptr, 0, nls.c_str(), &g_displayNls) != NO_ERROR) {
    std::fprintf(stderr, "cannot load %s (set ORV_BIN_DIR)\n", nls.c_str());
    return 1;
  }
  RegisterProgressBarClass(hab);
  // The dialogs' own controls; the program's preview control (its drawing is dialog time, which
  // is not measured) by a stand-in.
  RegisterToolbarClasses(hab);
  WinRegisterClass(hab, ORV_PREVIEW_CLASS, WinDefWindowProc, 0, 0);
  WinRegisterClass(hab, "BenchMain", WinDefWindowProc, CS_CLIPCHILDREN, 0);
  HWND main = WinCreateWindow(HWND_DESKTOP, "BenchMain", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 768, 0, HWND_TOP,
                              1, nullptr, nullptr);
  HWND doc = OpenDocument(main, CreateProfileWindow(hab, "OrvOS"));
  if (!doc) return 1;
  StoreSettings();
  g_docProc = WinSubclassWindow(doc, TimedDocProc);
  const TovImagePtr original(MakeImage());

  std::printf("%ld x %ld true colour, best of %d\n", long(kW), long(kH), runs);
  std::printf("%-22s %9s %9s %9s %7s %7s %9s %9s %7s\n", "operation", "direct", "command", "hand-off", "ratio", "to h-o",
              "cpu dir", "cpu h-o", "ratio");
  for (const Row& r : kRows) {
    if (!only.empty() && std::string(r.name).find(only) == std::string::npos) continue;
    const OperationEntry* row = FindOperation(r.command);
    if (!row || !row->operationFn) continue;
    // Command and direct call in turns, so both meet the machine's load alike; the direct call
    // after the command, which stored the dialog's settings it reads.
    Timing best{1e30, 1e30, 1e30};
    double direct = 1e30, directCpu = 1e30;
    for (int i = 0; i < runs; ++i) {
      const Timing t = RunCommand(hab, doc, r.command, r.keys);
      best.command = std::min(best.command, t.command);
      best.handOff = std::min(best.handOff, t.handOff);
      best.handOffCpu = std::min(best.handOffCpu, t.handOffCpu);
      const double cpu0 = CpuMs();
      direct = std::min(direct, BestMs([&] { RunDirect(*row, original.get()); }, 1));
      directCpu = std::min(directCpu, CpuMs() - cpu0);
    }
    std::printf("%-22s %9.1f %9.1f %9.1f %7.3f %7.3f %9.1f %9.1f %7.3f\n", r.name, direct, best.command, best.handOff,
                best.command / direct, best.handOff / direct, directCpu, best.handOffCpu, best.handOffCpu / directCpu);
    std::fflush(stdout);
  }
  WinDestroyWindow(main);
  DosFreeModule(g_displayNls);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  unlink(profile);
  return 0;
}
