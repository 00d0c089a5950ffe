// A document window on the headless screen for the command and worker tests: a main client that
// logs what documents tell it, a frame under it, and a document client that keeps a
// DocumentState, hosts the real view and hands WM_COMMAND to DocumentCommand.
// The document client and the shared document functions are stand-ins for the document window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ks/process.h"
#include "orv/messages.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"
#include "pm/pmstate.h"
#include "pm/pmtest.h"

HMODULE g_displayNls = NULLHANDLE;
HWND g_settingsService = NULLHANDLE;

namespace doctest {

using State = pm::WindowState<DocumentState, QWP_DOCSTATE>;

// What the main client and the document were told, readable: "BOX 9550", "TAKE 9025", "SIZE".
inline std::vector<std::string> g_log;
inline HWND g_menu = NULLHANDLE;
inline int g_undoCopies = 0;
inline int g_fits = 0;

inline void Log(const std::string& s) { g_log.push_back(s); }
inline int Count(const std::string& s) {
  int n = 0;
  for (const std::string& e : g_log) n += e == s;
  return n;
}

}  // namespace doctest

HWND DocumentMenu(HWND) { return doctest::g_menu; }

void SetUndoText(HWND, USHORT textId) { doctest::Log("UNDOTEXT " + std::to_string(textId)); }

bool TakeUndoCopy(HWND hwnd, DocumentState& doc, USHORT textId) {
  TovImage* copy = nullptr;
  if (TovCopyImage(doc.image, &copy) != TOV_OK) return false;
  if (doc.undoImage) TovDeleteImage(doc.undoImage);
  doc.undoImage = copy;
  doc.undoTaken = 1;
  ++doctest::g_undoCopies;
  SetUndoText(hwnd, textId);
  return true;
}

void FitFrameToImage(HWND) { ++doctest::g_fits; }

namespace doctest {

inline void TakeImage(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const USHORT textId = SHORT1FROMMP(mp2);
  auto* image = static_cast<TovImage*>(PVOIDFROMMP(mp1));
  Log("TAKE " + std::to_string(textId));
  if (textId) {
    if (LONG(LONGFROMMP(mp1)) == -1) {  // undo: the two images swap
      image = doc.undoImage;
    } else if (doc.undoImage) {
      TovDeleteImage(doc.undoImage);
    }
    doc.undoImage = doc.image;
  }
  doc.image = image;
  doc.state = DOCSTATE_MODIFIED;
  WinSendMsg(WinWindowFromID(hwnd, ORV_VIEW_ID), XMM_SETIMAGE, MPFROMP(image), nullptr);
}

inline void Destroy(HWND hwnd, DocumentState& doc) {
  doc.cancel = 1;
  // The worker's last messages are sends to this thread: serve them while waiting.
  while (doc.operation.load()) {
    QMSG m;
    if (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
    else std::this_thread::yield();
  }
  if (doc.undoImage && doc.undoImage != doc.image) TovDeleteImage(doc.undoImage);
  TovDeleteImage(doc.image);
  State::Detach(hwnd);
}

inline MRESULT EXPENTRY DocProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
    DocumentState* doc = State::Make(hwnd);
    if (!doc) return MRFROMLONG(1);
    doc->image = static_cast<TovImage*>(PVOIDFROMMP(mp1));
    WinCreateWindow(hwnd, ORV_VIEW_CLASS, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYNCPAINT, 0, 0, doc->image->width,
                    doc->image->height, hwnd, HWND_BOTTOM, ORV_VIEW_ID, nullptr, nullptr);
    (void)cs;
    return nullptr;
  }
  DocumentState* doc = State::Get(hwnd);
  if (!doc) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: Destroy(hwnd, *doc); return nullptr;
    case WM_COMMAND: return DocumentCommand(hwnd, *doc, mp1, mp2);
    case WM_SIZE: Log("SIZE"); return nullptr;
    case XMM_TAKEIMAGE: TakeImage(hwnd, *doc, mp1, mp2); return nullptr;
    case XMM_MODIFIED:
      doc->state = DOCSTATE_MODIFIED;
      doc->undoTaken = 0;
      return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

inline MRESULT EXPENTRY MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case XMM_MESSAGEBOX: Log("BOX " + std::to_string(SHORT1FROMMP(mp1))); return MRFROMLONG(MBID_OK);
    case XMM_MENUCHANGED: Log("MENUCHANGED"); return nullptr;
    case WM_COMMAND: Log("MAIN " + std::to_string(SHORT1FROMMP(mp1))); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Every command of the three tables and the single commands, as items of one menu.
inline HWND MakeMenu() {
  HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, IDM_DOC_TOOLS, nullptr, nullptr);
  auto add = [menu](USHORT id) {
    MENUITEM mi{SHORT(MIT_END), MIS_TEXT, 0, id, 0, 0};
    WinSendMsg(menu, MM_INSERTITEM, &mi, const_cast<char*>("item"));
  };
  for (const OperationEntry& r : g_operationTable) add(r.command);
  for (const ToolEntry& r : g_toolTable) add(r.command);
  for (const ZoomEntry& r : g_zoomTable) add(r.command);
  for (USHORT id : {IDM_DOC_APPLY, IDM_DOC_CANCEL, IDM_UNDO, IDM_DOC_TOOLOPTIONS, IDM_FITFRAME}) add(id);
  return menu;
}

inline bool SameImage(const TovImage* a, const TovImage* b) {
  if (a->bitCount != b->bitCount || a->width != b->width || a->height != b->height || a->model != b->model ||
      a->rowBytes != b->rowBytes)
    return false;
  if (a->bitCount <= 8 && std::memcmp(a->palette, b->palette, sizeof a->palette) != 0) return false;
  for (int32_t y = 0; y < a->height; ++y)
    if (std::memcmp(TovGetRowAddress(a, y), TovGetRowAddress(b, y), size_t(a->rowBytes)) != 0) return false;
  return true;
}

// A 24-bit or palette image whose pixels differ from row to row and column to column.
inline TovImage* MakeImage(LONG w, LONG h, int bits = 24) {
  TovImage* image = nullptr;
  const int32_t model = bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  if (TovCreateImage(&image, w, h, bits, 2835, 2835, model) != TOV_OK) return nullptr;
  if (bits <= 8) {
    TovColor pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = TovColor{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)};
    TovSetPalette(image, 0, 1 << bits, pal);
  }
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      TovSetPixel(image, x, y, (x * 5 + y * 3) % (bits <= 8 ? 1 << bits : 256),
                  TovColor{uint8_t(x * 9), uint8_t(y * 13), uint8_t((x + 2 * y) * 5)});
  return image;
}

class DocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(pm::test::Start("headless:1024x768x24"));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "TestMain", MainProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "TestDocument", DocProc, CS_CLIPCHILDREN, ORV_DOCUMENT_WINDOW_BYTES));
    ASSERT_TRUE(RegisterViewClass(hab));
    ASSERT_TRUE(RegisterProgressBarClass(hab));
  }
  static void TearDownTestSuite() {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  void SetUp() override {
    g_log.clear();
    g_undoCopies = 0;
    g_fits = 0;
    pm::test::ClearAlarms();
    main = WinCreateWindow(HWND_DESKTOP, "TestMain", "", WS_VISIBLE, 0, 0, 1000, 700, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(main, 0u);
    g_menu = MakeMenu();
  }
  void TearDown() override {
    if (frame) WinDestroyWindow(frame);
    WinDestroyWindow(g_menu);
    WinDestroyWindow(main);
    pm::test::RunUntilIdle();
  }

  // Opens a document on the image (ownership passes).
  HWND Open(TovImage* image) {
    frame = WinCreateWindow(main, WC_FRAME, "doc", WS_VISIBLE, 10, 10, 600, 500, main, HWND_TOP, ID_DOCFRAME, nullptr,
                            nullptr);
    doc = WinCreateWindow(frame, "TestDocument", "", WS_VISIBLE, 0, 0, 600, 500, frame, HWND_BOTTOM, FID_CLIENT, image,
                          nullptr);
    view = WinWindowFromID(doc, ORV_VIEW_ID);
    pm::test::RunUntilIdle();
    return doc;
  }
  DocumentState& Doc() { return *State::Get(doc); }

  MRESULT Command(USHORT command, USHORT source = CMDSRC_MENU) {
    return WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(source, FALSE));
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
  void WaitForWorker() {
    PumpUntil([this] { return Doc().operation.load() == nullptr; });
  }
  bool Checked(USHORT id) { return WinIsMenuItemChecked(g_menu, id); }
  bool Enabled(USHORT id) { return WinIsMenuItemEnabled(g_menu, id); }

  static inline HAB hab = 0;
  static inline HMQ hmq = 0;
  HWND main = 0, frame = 0, doc = 0, view = 0;
};

}  // namespace doctest
