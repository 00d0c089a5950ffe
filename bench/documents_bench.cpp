// A 6000 x 4000 JPEG opened as the program opens it, in one process on the headless screen:
// OpenImageFile, the request through the I/O queue and worker, XMM_OPENIMAGE to the main client, the display
// module's document window and the first complete paint; beside it in the same run, the JPEG
// module's decode of the same file alone. Prints milliseconds (best of the runs) and the ratio.
// Then the memory the open document holds (resident bytes over the program's before the open)
// as a multiple of the image's bytes: as opened, at 25 %, and after a mirror that keeps its undo
// image.
//   bench_documents [BIN_DIR [RUNS]]   BIN_DIR holds OrvOS, its language module and the modules
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "driver_lib.h"
#include "format_bench.h"
#include "orv/documents.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"
#include "tiff_jpeg_picture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

HWND DocumentFrame() {
  for (HWND h = WinQueryWindow(g_mainClient, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (WinQueryWindowUShort(h, QWS_ID) == ID_DOCFRAME) return h;
  return 0;
}

// Answers messages (the worker's sends among them) until done() holds, then what this thread
// still has (its paints come last); false when that took more than a minute.
template <typename Done>
bool RunUntil(Done done) {
  QMSG m;
  const auto until = Clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (Clock::now() > until) return false;
    if (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
  return true;
}

// Open to first complete paint; the document is left open.
double Open(const std::string& file) {
  const auto t0 = Clock::now();
  if (OpenImageFile(file.c_str(), 0, OPEN_ASK) != DOC_OK) std::exit(1);
  if (!RunUntil([] { return DocumentFrame() != 0; })) std::exit(1);
  const double ms = Ms(t0);
  // The worker's idle wait is not one the test layer sees: a short settle, not timed.
  pm::test::RunUntilIdle(50);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : ORV_BIN_DIR;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("orvdocbench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  setenv("PM_USER_PROFILE", (dir / "user.ini").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("PM_SCREEN", "headless:1024x768x24", 1);
  if (!fs::exists(fs::path(bin) / "OrvXDisp.so")) {
    std::fprintf(stderr, "no display module in %s\n", bin.c_str());
    return 1;
  }
  driver::Session session;
  if (!driver::StartOrvOS((bin + "/OrvOS").c_str(), false, false, &session)) return 1;

  const format_bench::Module jpg("ORVFJPG.so");
  const std::string file = (dir / "photo.jpg").string();
  {
    TovImage* photo = tiff_jpeg_bench::MakePhoto();
    format_bench::Save(jpg, photo, file);
    TovDeleteImage(photo);
  }
  double decode = 1e30, open = 1e30;
  double openRatio = 0, shownRatio = 0, undoRatio = 0;
  const double imageBytes = double(TovRowBytes(tiff_jpeg_bench::kWidth, 24)) * tiff_jpeg_bench::kHeight;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    TovDeleteImage(format_bench::Load(jpg, file));
    decode = std::min(decode, Ms(t0));

    const size_t before = ResidentBytes();
    open = std::min(open, Open(file));
    const HWND frame = DocumentFrame();
    if (r == 0) {
      openRatio = double(ResidentBytes() - before) / imageBytes;
      const HWND doc = WinWindowFromID(frame, FID_CLIENT);
      // At 25 % more of the display bitmap is in sight (all of it on a screen of 1500 x 1000 or more).
      WinPostMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_ZOOM_25), MPFROM2SHORT(CMDSRC_MENU, FALSE));
      pm::test::RunUntilIdle(200);
      shownRatio = double(ResidentBytes() - before) / imageBytes;
      WinPostMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_MIRROR), MPFROM2SHORT(CMDSRC_MENU, FALSE));
      if (RunUntil([doc] { return WinSendMsg(doc, XMM_QUERYUNDOIMAGE, nullptr, nullptr) != nullptr; }))
        undoRatio = double(ResidentBytes() - before) / imageBytes;
      else
        std::printf("the mirror did not finish (%zu alarms)\n", pm::test::Alarms().size());
    }
    WinDestroyWindow(frame);
    pm::test::RunUntilIdle(200);
  }
  std::printf("open to first paint of a %dx%d JPEG: %.1f ms; the JPEG module's decode alone: %.1f ms; ratio %.2f (best of %d)\n",
              tiff_jpeg_bench::kWidth, tiff_jpeg_bench::kHeight, open, decode, open / decode, runs);
  std::printf("memory of the open document: %.2f times the image's %.0f MB; at 25 %%: %.2f times; "
              "after a mirror with its undo image: %.2f times\n",
              openRatio, imageBytes / 1e6, shownRatio, undoRatio);
  EndProgram();
  WinDestroyMsgQueue(session.hmq);
  WinTerminate(session.hab);
  fs::remove_all(dir);
  return 0;
}
