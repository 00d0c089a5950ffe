// Document windows on the headless screen as the display module makes them: the built language
// module OrvXDisp.NLS, a real settings service on a profile of its own, and a stand-in main
// window whose client logs what the documents send it and answers their questions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../pm/res_testutil.h"
#include "ks/cprof.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pm.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"

namespace doctest {

using ImagePtr = std::unique_ptr<TovImage, TovImageDeleter>;

// What the main client was sent, one readable line per message.
inline std::vector<std::string> g_mainLog;
inline ULONG g_answer = MBID_NO;  // to XMM_MESSAGEBOX questions
inline ULONG g_saveResult = 0;    // to XMM_SAVEFRAME
// Set by the XMM_FRAMECREATED case below; Open clears it first and then finds the new document's
// client through it.
inline HWND g_lastFrame = NULLHANDLE;

// Logs before answering, so a test can check both the wording and the order of what arrived.
// Messages without a case go to WinDefWindowProc and leave no line.
inline MRESULT EXPENTRY MainClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A null parameter becomes the empty string, since building a std::string from a null pointer is
  // undefined; such a message box logs as "MESSAGEBOX id,0 ''".
  auto text = [](MPARAM p) { return std::string(p ? static_cast<const char*>(PVOIDFROMMP(p)) : ""); };
  switch (msg) {
    case XMM_FRAMECREATED:
      g_lastFrame = HWNDFROMMP(mp1);
      g_mainLog.push_back("FRAMECREATED");
      return nullptr;
    case XMM_MESSAGEBOX:
      g_mainLog.push_back("MESSAGEBOX " + std::to_string(SHORT1FROMMP(mp1)) + "," + std::to_string(SHORT2FROMMP(mp1)) +
                          " '" + text(mp2) + "'");
      // Only a nonzero second half of mp1 makes the box a question that gets g_answer; with 0 the
      // reply is MBID_OK whatever the test has set.
      return MRFROMLONG(SHORT2FROMMP(mp1) ? g_answer : MBID_OK);
    case XMM_SAVEFRAME:
      g_mainLog.push_back("SAVEFRAME " + std::to_string(SHORT1FROMMP(mp2)));
      return MRFROMLONG(g_saveResult);
    case XMM_MENUCHANGED: g_mainLog.push_back("MENUCHANGED"); return nullptr;
    case WM_CHAR:  // keys the document passed on to its frame's owner
      // The mask drops the other flag bits, so the logged number depends on Alt, Ctrl and the
      // virtual-key flag alone.
      g_mainLog.push_back("CHAR " + std::to_string(SHORT1FROMMP(mp1) & (KC_ALT | KC_CTRL | KC_VIRTUALKEY)) + "," +
                          std::to_string(SHORT1FROMMP(mp2)) + "," + std::to_string(SHORT2FROMMP(mp2)));
      return MRFROMLONG(TRUE);
    case XMM_COLORPICKED: g_mainLog.push_back("COLORPICKED"); return nullptr;
    case XMM_STATUSTEXT: g_mainLog.push_back("STATUSTEXT '" + text(mp1) + "'"); return nullptr;
    case XMM_STATUSPOS:
    case XMM_STATUSSIZE:
      g_mainLog.push_back(std::string(msg == XMM_STATUSPOS ? "STATUSPOS " : "STATUSSIZE ") +
                          std::to_string(LONG(LONGFROMMP(mp1))) + "," + std::to_string(LONG(LONGFROMMP(mp2))));
      return nullptr;
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

// An image of the given kind whose pixels vary with x and y.
inline ImagePtr MakeImage(int bits, int model, LONG w, LONG h) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCreateImage(&raw, w, h, bits, 3780, 3780, model), TOV_OK);
  ImagePtr image(raw);
  if (bits <= 8) {
    std::vector<TovColor> pal(size_t(1) << bits);
    for (size_t i = 0; i < pal.size(); ++i) {
      // Spreads the entries evenly over 0 to 255: 1 bit gives 0 and 255, 4 bits give steps of 17,
      // and 8 bits give i itself.
      const auto v = uint8_t(i * 255 / (pal.size() - 1));
      // The third component wraps at 256, so entry 7 gets 259 - 256 = 3.
      pal[i] = model == TOV_MODEL_GRAY || model == TOV_MODEL_BW ? TovColor{v, v, v}
                                                                : TovColor{v, uint8_t(255 - v), uint8_t(i * 37)};
    }
    TovSetPalette(image.get(), 0, int(pal.size()), pal.data());
  }
  // The index runs along the diagonals and wraps at the palette size: with 4 bits, x + y = 17
  // gives index 1. Above 8 bits the modulus is 1, so the index is 0 and the variation lies in the
  // colour argument.
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      TovSetPixel(image.get(), x, y, (x + y) % (bits <= 8 ? (1 << bits) : 1),
                  TovColor{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x + y)});
  return image;
}

// XMM_TAKEIMAGE's "undo" image.
inline TovImage* const kUndo = reinterpret_cast<TovImage*>(intptr_t(-1));

inline std::string MenuText(HWND menu, USHORT id) {
  char text[256] = "";
  WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
  return text;
}
// The undo item's text for a step: string 9000 with the step's text.
inline std::string UndoText(USHORT stepId) {
  char format[64] = "", step[128] = "";
  WinLoadString(0, g_displayNls, IDS_UNDO_FORMAT, sizeof format, format);
  WinLoadString(0, g_displayNls, stepId, sizeof step, step);
  // The format must contain "%s": otherwise find returns npos and replace throws
  // std::out_of_range.
  std::string text = format;
  return text.replace(text.find("%s"), 2, step);
}

// Each test gets its own queue, language module, profile window and main window, built in SetUp
// and taken down in TearDown. A derived fixture must call this SetUp before it uses any of the
// handles.
class DocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(pm::test::Start("headless:1024x768x24")); }

  void SetUp() override {
    // The profile paths are set before WinInitialize and point into this test's temporary
    // directory, so settings do not carry over from another test.
    setenv("PM_USER_PROFILE", temp.File("user.ini").c_str(), 1);
    setenv("PM_SYSTEM_PROFILE", temp.File("system.ini").c_str(), 1);
    // No socket exists at this path, which keeps the tests independent of any print server on the
    // machine.
    setenv("CUPS_SERVER", "/nonexistent/orvdoc/cups.sock", 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    const char* bin = std::getenv("ORV_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string nls = std::string(bin) + "/OrvXDisp.NLS";
    ASSERT_EQ(DosLoadModule(nullptr, 0, nls.c_str(), &g_displayNls), NO_ERROR) << nls;
    prof = CreateProfileWindow(hab, "OrvOS");
    ASSERT_NE(prof, 0u);
    ASSERT_TRUE(WinRegisterClass(hab, "DocTestMain", MainClientProc, CS_CLIPCHILDREN, 0));
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    mainFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DocTestMain", "Main", WS_CLIPCHILDREN, 0, 0, &mainClient);
    ASSERT_NE(mainFrame, 0u);
    WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 900, 700, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    // These globals outlive a test. Clearing them last also removes whatever the main window's own
    // creation logged.
    g_mainLog.clear();
    g_answer = MBID_NO;
    g_saveResult = 0;
  }
  void TearDown() override {
    // Windows go first, and the queue is run until idle while the module, queue and anchor block
    // still exist; those are then released in reverse order of creation.
    WinDestroyWindow(mainFrame);
    WinDestroyWindow(prof);
    pm::test::RunUntilIdle();
    DosFreeModule(g_displayNls);
    g_displayNls = NULLHANDLE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  void Set(const char* key, const char* value) { WinSendMsg(prof, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(value)); }

  // Opens a document for the image (ownership passes) and returns its client window.
  HWND Open(ImagePtr image, const char* title = "/images/test.bmp") {
    // Cleared so that an earlier document's frame cannot pass for the new one if creation fails.
    g_lastFrame = NULLHANDLE;
    EXPECT_EQ(DisplayOpenWindow(image.release(), OrvWindow(mainClient), OrvWindow(prof), title), 1);
    pm::test::RunUntilIdle();
    return WinWindowFromID(g_lastFrame, FID_CLIENT);
  }
  // The reference leads to the window's own record, so later changes by the document show through
  // it; it must not be used after the window is gone.
  static DocumentState& Doc(HWND client) {
    return *static_cast<DocumentState*>(WinQueryWindowPtr(client, QWP_DOCSTATE));
  }
  static HWND ViewOf(HWND client) { return WinWindowFromID(client, ORV_VIEW_ID); }
  static SWP PosOf(HWND w) {
    SWP s{};
    WinQueryWindowPos(w, &s);
    return s;
  }
  static std::string Title(HWND frame) {
    char text[256] = "";
    WinQueryWindowText(frame, sizeof text, text);
    return text;
  }
  static HWND Menu(HWND client) { return DocumentMenu(client); }
  // Takes the document's client window, not its menu, which is looked up on each call.
  static bool Enabled(HWND client, USHORT id) { return WinIsMenuItemEnabled(Menu(client), id); }
  // Compares whole lines, so "MENUCHANGED" matches but a mere prefix of a logged line does not.
  bool Logged(const std::string& line) const {
    for (const std::string& l : g_mainLog)
      if (l == line) return true;
    return false;
  }

  // As a member it is destroyed after TearDown, so the directory outlasts the profile window that
  // uses it.
  pmtest::TempDir temp;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND prof = 0, mainFrame = 0, mainClient = 0;
};

}  // namespace doctest
