// Start-up of the program to the first complete paint of its main frame on the headless screen:
// classes, settings service, frame with tool bar, status line and client, help instance, module
// binding, recent files, then every window painted. Beside it in the same run, a bare frame
// with the same frame controls and no program behind it. Prints milliseconds (median of the
// runs) and the ratio.
//   bench_orvos_startup [BIN_DIR [RUNS]]   BIN_DIR holds OrvOS.NLS, OrvOS.HLP and the modules
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "orv/app_state.h"
#include "orv/program.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

MRESULT EXPENTRY BareProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(h, 0, &r);
    WinFillRect(hps, &r, SYSCLR_APPWORKSPACE);
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string bin = argc > 1 ? argv[1] : (fs::path(argv[0]).parent_path() / ".." / "bin").string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const fs::path dir = fs::temp_directory_path() / ("orvbench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  setenv("PM_USER_PROFILE", (dir / "user.ini").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  if (!pm::test::Start("headless:1024x768x24", false)) return 2;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  char nls[ORV_PATH_MAX];
  std::snprintf(nls, sizeof nls, "%s/OrvOS.NLS", bin.c_str());
  if (DosLoadModule(nullptr, 0, nls, &g_languageModule)) {
    std::fprintf(stderr, "no language module %s\n", nls);
    return 1;
  }
  const char* args[] = {"OrvOS"};
  const CommandLine line = FilterCommandLine(1, args);
  std::vector<double> program, bare;
  WinRegisterClass(hab, "BenchBare", BareProc, CS_CLIPCHILDREN, 0);
  for (int i = 0; i < runs; ++i) {
    char path[ORV_PATH_MAX];
    std::snprintf(path, sizeof path, "%s", nls);
    pm::test::PressKey(VK_ENTER);  // the notice that no display module is bound, while there is none
    auto t0 = std::chrono::steady_clock::now();
    if (StartProgram(hab, line, path) != 0) return 1;
    pm::test::RunUntilIdle();
    program.push_back(Ms(t0));
    EndProgram();
    pm::test::RunUntilIdle();

    t0 = std::chrono::steady_clock::now();
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "BenchBare", "Bare", 0, g_languageModule, 1, &client);
    pm::test::RunUntilIdle();
    bare.push_back(Ms(t0));
    WinDestroyWindow(frame);
    pm::test::RunUntilIdle();
  }
  const double p = Median(program), b = Median(bare);
  std::printf("start-up to first paint: %.2f ms (median of %d); bare frame with the same menu: %.2f ms; ratio %.1f\n",
              p, runs, b, b > 0 ? p / b : 0.0);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  fs::remove_all(dir);
  return 0;
}
