// Images through the clipboard between two runs of the program on the headless screen, with the
// program's start-up and message loop in-process and its session clipboard shared.
//   image_clipboard_driver ORVOS copy FILE   opens FILE, copies its image, then Ctrl+Shift+G
//   image_clipboard_driver ORVOS paste       started with "!", pastes into a new document
// Each prints "image NAME W H BITS MODEL HASH" lines for the script to compare.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "document_windows.h"
#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orv/program.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"
#include "tov/image.h"

namespace {

// Runs the program's messages until none is left (running until idle waits out the program's
// repeating timers).
void Settle(HAB hab) {
  for (int quiet = 0; quiet < 3;) {
    QMSG m;
    if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
      WinDispatchMsg(hab, &m);
      quiet = 0;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++quiet;
    }
  }
}

// Runs the program's messages until there are n documents; false after 30 s.
bool WaitForDocuments(HAB hab, size_t n) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (driver::Documents().size() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    QMSG m;
    if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
      WinDispatchMsg(hab, &m);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  Settle(hab);
  return true;
}

const TovImage* ImageOf(HWND doc) { return static_cast<const TovImage*>(PVOIDFROMMR(WinSendMsg(doc, XMM_QUERYIMAGE, 0, 0))); }

void Print(const char* name, const TovImage* image) {
  if (!image) {
    std::printf("image %s none\n", name);
    return;
  }
  unsigned long long h = 1469598103934665603ull;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (image->bitCount <= 8) mix(reinterpret_cast<const uint8_t*>(image->palette), sizeof(TovColor) << image->bitCount);
  const size_t used = (size_t(image->width) * size_t(image->bitCount) + 7) / 8;
  for (int32_t y = 0; y < image->height; ++y) mix(TovGetRowAddress(image, y), used);
  std::printf("image %s %d %d %d %d %016llx\n", name, image->width, image->height, image->bitCount, image->model, h);
}

// The green channel of a true-colour image, hashed as the grey image it makes would be.
void PrintGreenOf(const TovImage* image) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, image->width, image->height, 8, 0, 0, TOV_MODEL_GRAY) != TOV_OK) return;
  for (int i = 0; i < 256; ++i) raw->palette[i] = TovColor{uint8_t(i), uint8_t(i), uint8_t(i)};
  for (int32_t y = 0; y < image->height; ++y)
    for (int32_t x = 0; x < image->width; ++x) TovGetRowAddress(raw, y)[x] = TovGetRowAddress(image, y)[x * 3 + 1];
  Print("expected-green", raw);
  TovDeleteImage(raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: image_clipboard_driver ORVOS copy FILE | paste\n");
    return 2;
  }
  const bool copy = std::strcmp(argv[2], "copy") == 0;
  if (copy && argc < 4) return 2;
  if (!pm::test::Start(std::getenv("PM_SCREEN") ? std::getenv("PM_SCREEN") : "headless:1024x768x24")) return 2;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  const char* args[] = {argv[1], copy ? argv[3] : "!"};
  const CommandLine line = FilterCommandLine(2, args);
  char nlsPath[ORV_PATH_MAX] = "";
  std::snprintf(nlsPath, sizeof nlsPath, "%s", argv[1]);
  if (!ReplaceExtension(nlsPath, sizeof nlsPath, "NLS") || DosLoadModule(nullptr, 0, nlsPath, &g_languageModule)) {
    std::fprintf(stderr, "no language module %s\n", nlsPath);
    return 1;
  }
  if (StartProgram(hab, line, nlsPath) != 0) return 1;
  Settle(hab);
  int status = 0;
  if (copy) {
    if (!WaitForDocuments(hab, 1)) return 1;
    const HWND doc = driver::Documents().front();
    Print("copied", ImageOf(doc));
    WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_COPY), MPFROM2SHORT(CMDSRC_MENU, 0));
    // Ctrl+Shift+G typed on the document, as a person would.
    WinSetFocus(HWND_DESKTOP, doc);
    pm::test::KeyDown(VK_CTRL);
    pm::test::KeyDown(VK_SHIFT);
    pm::test::PressKey(0, 'G');
    pm::test::KeyUp(VK_SHIFT);
    pm::test::KeyUp(VK_CTRL);
    Settle(hab);
    PrintGreenOf(ImageOf(doc));
    if (WaitForDocuments(hab, 2)) {
      for (HWND d : driver::Documents())
        if (d != doc) Print("green", ImageOf(d));
    } else {
      std::printf("no green document\n");
      status = 1;
    }
  } else {
    // A blank document to paste into, opened the way the main program opens a new image.
    TovImage* blank = nullptr;
    TovCreateImage(&blank, 1, 1, 24, 3780, 3780, TOV_MODEL_TRUECOLOR);
    WinSendMsg(g_mainClient, XMM_OPENIMAGE, MPFROMP(blank), nullptr);
    if (!WaitForDocuments(hab, 1)) return 1;
    const HWND doc = driver::Documents().front();
    WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_PASTE), MPFROM2SHORT(CMDSRC_MENU, 0));
    Settle(hab);
    Print("pasted", ImageOf(doc));
  }
  std::fflush(stdout);
  EndProgram();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return status;
}
