// A document as the display module opens it, with spies on the document window, its view and
// the main client that log what the commands send: "TAKE 9025", "SIZE", "SETTOOL 1", "MAIN 141".
#pragma once

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "document_fixture.h"
#include "ks/process.h"
#include "ops/operations.h"

namespace doctest {

inline std::vector<std::string> g_log;
inline PFNWP g_docProc = nullptr, g_viewProc = nullptr, g_mainProc = nullptr;
// The selection the view answers for, as a selection tool would (left, bottom, right, top); none
// while all four are 0.
inline std::array<LONG, 4> g_selection{};

inline int Count(const std::string& line) {
  int n = 0;
  for (const std::string& l : g_log) n += l == line;
  for (const std::string& l : g_mainLog) n += l == line;
  return n;
}

inline MRESULT EXPENTRY DocSpy(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_TAKEIMAGE) g_log.push_back("TAKE " + std::to_string(SHORT1FROMMP(mp2)));
  if (msg == WM_SIZE) g_log.push_back("SIZE");
  return g_docProc(h, msg, mp1, mp2);
}

inline MRESULT EXPENTRY ViewSpy(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_SETTOOL) g_log.push_back("SETTOOL " + std::to_string(SHORT1FROMMP(mp1)));
  if (msg == XMM_TOOLOK) g_log.push_back("TOOLOK");
  if (msg == XMM_TOOLCANCEL) g_log.push_back("TOOLCANCEL");
  if (msg == XMM_QUERYSELECTION && g_selection != std::array<LONG, 4>{}) {
    std::memcpy(PVOIDFROMMP(mp1), g_selection.data(), sizeof g_selection);
    return nullptr;
  }
  return g_viewProc(h, msg, mp1, mp2);
}

inline MRESULT EXPENTRY MainSpy(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) g_log.push_back("MAIN " + std::to_string(SHORT1FROMMP(mp1)));
  return g_mainProc(h, msg, mp1, mp2);
}

inline std::string Box(USHORT id) { return "MESSAGEBOX " + std::to_string(id) + ",0 ''"; }

inline bool SameImage(const TovImage* a, const TovImage* b) {
  if (a->bitCount != b->bitCount || a->width != b->width || a->height != b->height || a->model != b->model ||
      a->rowBytes != b->rowBytes)
    return false;
  if (a->bitCount <= 8 && std::memcmp(a->palette, b->palette, sizeof a->palette) != 0) return false;
  for (int32_t y = 0; y < a->height; ++y)
    if (std::memcmp(TovGetRowAddress(a, y), TovGetRowAddress(b, y), size_t(a->rowBytes)) != 0) return false;
  return true;
}

inline ImagePtr Copy(const TovImage* image) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCopyImage(image, &raw), TOV_OK);
  return ImagePtr(raw);
}

class CommandsFixture : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    RegisterProgressBarClass(hab);  // the program registers it at start-up
    g_selection = {};
    g_mainProc = WinSubclassWindow(mainClient, MainSpy);
  }

  // Opens the image as a document and starts the logs afresh.
  void OpenDocument(ImagePtr image) {
    doc = Open(std::move(image));
    ASSERT_NE(doc, 0u);
    view = ViewOf(doc);
    menu = Menu(doc);
    g_docProc = WinSubclassWindow(doc, DocSpy);
    g_viewProc = WinSubclassWindow(view, ViewSpy);
    g_log.clear();
    g_mainLog.clear();
    pm::test::ClearAlarms();
  }
  DocumentState& State() { return Doc(doc); }

  MRESULT Command(USHORT command, USHORT source = CMDSRC_MENU, USHORT mp2High = 0) {
    return WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(source, mp2High));
  }
  // Runs the main thread's messages until the condition holds; the guard fails the test rather
  // than hanging it.
  void PumpUntil(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      QMSG m;
      if (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &m);
        continue;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the condition never held";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void WaitForOperation() {
    PumpUntil([this] { return State().operation.load() == nullptr; });
    pm::test::RunUntilIdle();
  }
  bool Checked(USHORT id) { return WinIsMenuItemChecked(menu, id); }
  bool Enabled(USHORT id) { return WinIsMenuItemEnabled(menu, id); }

  HWND doc = 0, view = 0, menu = 0;
};

}  // namespace doctest
