// The whole-screen capture after a one-second countdown, as capture_test.sh runs it.
//   capture_driver run ORVOS DIR [hide]   the program in-process on the headless screen (virtual
//       clock) with DIR/pattern.bmp open: Edit / Screen capture by keys, the screen read before
//       the countdown ends, then the captured document's image compared with it pixel for pixel
//   capture_driver keys NLS                the mnemonic keys of Edit / Screen capture in the main menu
//   capture_driver clip BIN_DIR OUT.ppm   the clipboard's image (as the program pastes it) as a PPM
//   capture_driver compare BIN_DIR BEFORE.ppm AFTER.ppm CAPTURED.ppm PICTURE
//       CAPTURED holds BEFORE's pixels wherever BEFORE and AFTER agree (the screen did not change
//       there while the capture was taken), is the screen's size, and shows PICTURE's view
// The "Capture" setting (delayed, 1 s, with or without hiding the main frame) is in the profile
// the script writes, as the settings notebook's capture page would store it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "doc_checks.h"
#include "doc_menu.h"
#include "document_windows.h"
#include "driver_lib.h"
#include "orv/capture.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orvdisp/document.h"
#include "pm/pmframe.h"

using namespace doc_e2e;

namespace {

std::string out;

[[noreturn]] void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  if (!out.empty()) pm::test::WriteScreenshot(out + "/failed.ppm");
  std::_Exit(1);
}

// A 24-bit image (row 0 at the bottom) as a picture (rows from the top).
Picture FromImage(const TovImage* image) {
  Picture p;
  if (!image || image->bitCount != 24) return p;
  p.width = image->width;
  p.height = image->height;
  for (int32_t y = image->height - 1; y >= 0; --y) {
    const uint8_t* row = TovGetRowAddress(image, y);
    for (int32_t x = 0; x < image->width; ++x)
      p.px.push_back(uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]);
  }
  return p;
}

// The document's view as the program first shows it: its top left, and more than half of it.
Expect Shown() {
  Expect e;
  e.topLeft = true;
  e.minWidth = 48, e.minHeight = 32;
  return e;
}

// Empty when captured holds before's pixels wherever before and after agree, and shows the
// picture's view (when picture is given).
std::string Compare(const Picture& before, const Picture& after, const Picture& captured, const Picture* picture) {
  if (captured.width != before.width || captured.height != before.height)
    return "the capture is " + std::to_string(captured.width) + "x" + std::to_string(captured.height) +
           ", the screen " + std::to_string(before.width) + "x" + std::to_string(before.height);
  if (after.width != before.width || after.height != before.height) return "the screenshots differ in size";
  size_t compared = 0, wrong = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (before.at(x, y) != after.at(x, y)) continue;
      ++compared;
      if (captured.at(x, y) == before.at(x, y)) continue;
      if (!wrong++) firstX = x, firstY = y;
    }
  std::printf("compared %zu of %d pixels\n", compared, before.width * before.height);
  if (wrong) {
    char text[160];
    std::snprintf(text, sizeof text, "%zu pixels differ from the screen, the first at %d,%d from the top left: %06X, not %06X",
                  wrong, firstX, firstY, captured.at(firstX, firstY), before.at(firstX, firstY));
    return text;
  }
  if (picture) {
    const ViewFound found = FindView(captured, *picture, ViewCheck{});
    const std::string problem = Judge(found, *picture, ViewCheck{}, Shown());
    if (!problem.empty()) return "the capture does not show the document: " + found.Describe() + ": " + problem;
  }
  return {};
}

Picture ReadOrFail(const std::string& path) {
  Picture p = ReadPpm(path);
  if (p.px.empty()) Fail("cannot read " + path);
  return p;
}

int CompareFiles(char** argv) {
  if (!BindFormats(argv[0])) Fail("no format modules");
  Picture picture;
  if (!LoadPicture(argv[4], &picture)) return 2;
  const std::string problem =
      Compare(ReadOrFail(argv[1]), ReadOrFail(argv[2]), ReadOrFail(argv[3]), &picture);
  if (!problem.empty()) {
    std::printf("wrong: %s\n", problem.c_str());
    return 1;
  }
  std::printf("the capture holds the screen's pixels\n");
  return 0;
}

int Clip(const char* path) {
  if (!pm::test::Start("headless:320x200x24", false)) return 2;
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  TovImage* image = nullptr;
  const ULONG got = PasteImageFromClipboard(hab, &image, nullptr);
  const TovImagePtr owned(image);
  const Picture p = FromImage(image);
  int status = 1;
  if (!got) std::printf("no image on the clipboard\n");
  else if (p.px.empty()) std::printf("the clipboard's image is not true colour\n");
  else status = WritePpm(p, path) ? 0 : 2;
  if (!status) std::printf("image %d %d\n", p.width, p.height);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return status;
}

Picture Screen() { return Picture{pm::test::ScreenWidth(), pm::test::ScreenHeight(), pm::test::ReadScreen()}; }

// Runs the program (in real time; the virtual clock stands) until the screen shows the picture's
// view; false after 60 s.
bool WaitForView(const Picture& picture) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    driver::Run();
    if (Judge(FindView(Screen(), picture, ViewCheck{}), picture, ViewCheck{}, Shown()).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The keys of Edit / Screen capture in the main menu of the language module: two, or empty.
std::string CaptureKeys(HMODULE nls) {
  const std::string keys = MenuKeys(nls, ID_MAINFRAME, {IDM_EDIT, IDM_CAPTURE});
  return keys.size() == 2 && keys[0] && keys[1] ? keys : std::string();
}

int Keys(const char* nlsPath) {
  WinCreateMsgQueue(WinInitialize(0), 0);
  HMODULE nls = 0;
  if (DosLoadModule(nullptr, 0, nlsPath, &nls)) return 2;
  const std::string keys = CaptureKeys(nls);
  if (keys.empty()) return 1;
  std::printf("%c %c\n", keys[0], keys[1]);
  return 0;
}

int Run(const char* orvos, bool hide) {
  const std::string file = out + "/pattern.bmp";
  if (!pm::test::Start(std::getenv("PM_SCREEN") ? std::getenv("PM_SCREEN") : "headless:1024x768x24", true)) return 2;
  driver::Session s;
  s.hab = WinInitialize(0);
  s.hmq = WinCreateMsgQueue(s.hab, 0);
  driver::g_idleMs = 200;
  const char* args[] = {orvos, file.c_str()};
  const CommandLine line = FilterCommandLine(2, args);
  char nlsPath[ORV_PATH_MAX] = "";
  std::snprintf(nlsPath, sizeof nlsPath, "%s", orvos);
  if (!ReplaceExtension(nlsPath, sizeof nlsPath, "NLS") || DosLoadModule(nullptr, 0, nlsPath, &g_languageModule))
    Fail(std::string("no language module beside ") + orvos);
  if (StartProgram(s.hab, line, nlsPath) != 0) Fail("the program did not start");
  const Picture picture = PatternPicture();
  if (!WaitForView(picture)) Fail("the document never showed its picture");
  WritePpm(Screen(), out + "/document.ppm");

  // Edit / Screen capture: the setting asks for a delayed capture of the whole screen after 1 s.
  const std::string keys = CaptureKeys(g_languageModule);
  if (keys.empty()) Fail("no mnemonic keys for Edit / Screen capture");
  pm::test::ClearAlarms();
  driver::Chord(VK_ALT, 0, USHORT(keys[0]), false);
  driver::Key(0, USHORT(keys[1]));
  if (hide && WinIsWindowVisible(g_mainFrame)) Fail("the main frame is shown during the countdown");
  const Picture before = Screen();
  WritePpm(before, out + "/before.ppm");
  // The clock moved by hand: running until idle after each step would wait out the I/O worker.
  pm::test::StepClock(900);
  driver::Run();
  if (driver::Documents().size() != 1) Fail("captured before the second was up");
  pm::test::StepClock(200);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (driver::Documents().size() < 2) {
    if (std::chrono::steady_clock::now() > until) Fail("no captured document");
    driver::Run();
  }
  driver::Run();
  const Picture after = Screen();
  WritePpm(after, out + "/after.ppm");
  if (pm::test::Alarms() != std::vector<ULONG>{WA_ERROR}) Fail("not the one error beep of the last second");
  if (!WinIsWindowVisible(g_mainFrame)) Fail("the main frame stayed hidden");
  const HWND captured = driver::Documents().front();  // the newest is at the top
  const Picture shot = FromImage(static_cast<const TovImage*>(PVOIDFROMMR(WinSendMsg(captured, XMM_QUERYIMAGE, 0, 0))));
  if (shot.px.empty()) Fail("the captured document holds no true-colour image");
  WritePpm(shot, out + "/captured.ppm");
  // Nothing ran between the screen's read and the timer on the virtual clock: the whole screen is
  // compared. Hidden, the main frame and the document in it are not in the capture.
  std::string problem = Compare(before, before, shot, hide ? nullptr : &picture);
  if (problem.empty() && hide && FindView(shot, picture, ViewCheck{}).found)
    problem = "the hidden main frame's document is in the capture";
  if (!problem.empty()) Fail(problem);
  std::printf("pass: the %dx%d capture holds the screen%s\n", shot.width, shot.height,
              hide ? " without the hidden main frame" : " with the document");
  std::fflush(stdout);
  EndProgram();
  WinDestroyMsgQueue(s.hmq);
  WinTerminate(s.hab);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc >= 4) {
    out = argv[3];
    return Run(argv[2], argc > 4 && std::strcmp(argv[4], "hide") == 0);
  }
  if (mode == "keys" && argc == 3) return Keys(argv[2]);
  if (mode == "clip" && argc == 4) {
    if (!BindFormats(argv[2])) return 2;
    return Clip(argv[3]);
  }
  if (mode == "compare" && argc == 7) return CompareFiles(argv + 2);
  std::fprintf(stderr,
               "usage: capture_driver run ORVOS DIR [hide] | keys NLS | clip BIN_DIR OUT.ppm |"
               " compare BIN_DIR BEFORE AFTER CAPTURED PICTURE\n");
  return 2;
}
