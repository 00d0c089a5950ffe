/*
 * Drives the program with synthetic clicks and keys and judges the outcome by reading the screen
 * back. Actions such as Open and SaveAs queue their whole key sequence and only then run the
 * message loop, while the waits alternate between running that loop and looking until the
 * condition holds or the patience runs out. Failures go through Fail, which ends the process, so a
 * caller continues only after success. g_out has to be set before screenshots are written, and
 * both language modules loaded before a menu step looks up its keys.
 */
#include "doc_steps.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "doc_menu.h"
#include "driver_lib.h"
#include "orv/ids.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"

namespace doc_e2e {

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
const auto g_start = std::chrono::steady_clock::now();
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count(); }

// The active document's system-menu icon in desktop coordinates.
RECTL SystemMenuIcon() {
  const HWND icon = WinWindowFromID(DocumentFrame(), FID_SYSMENU);
  RECTL r{};
  WinQueryWindowRect(icon, &r);
  // A RECTL is laid out as two points, lower left then upper right, so mapping a count of 2
  // converts the whole rectangle.
  WinMapWindowPoints(icon, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
  return r;
}

// The scripts by xdotool find the icon on their screenshots; here the same search must land on
// the icon the frame really has, while the frame is shown active (a dialog may be over it).
void CheckIconFound(const std::string& name, const Picture& shot, const ViewFound& found) {
  // The search below uses the active title colours, which an inactive frame does not show, so the
  // check is left out then.
  if (!WinSendMsg(WinWindowFromID(DocumentFrame(), FID_TITLEBAR), TBM_QUERYHILITE, 0, 0)) return;
  int x = 0, y = 0;
  const RECTL r = SystemMenuIcon();
  if (!FindSystemMenuIcon(shot, found, ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLE, 0)),
                          ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLETEXT, 0)), &x, &y))
    Fail(name + ": no system-menu icon found on the screen");
  // Screenshot rows count from the top, window coordinates from the bottom: on a screen 768 high,
  // row 10 becomes y 757.
  y = pm::test::ScreenHeight() - 1 - y;
  // The right and top edges lie outside a rectangle, hence >= there and < at the left and bottom.
  if (x < r.xLeft || x >= r.xRight || y < r.yBottom || y >= r.yTop)
    Fail(name + ": the system-menu icon found at " + std::to_string(x) + "," + std::to_string(y) + " is not the frame's, " +
         std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "-" + std::to_string(r.xRight) + "," +
         std::to_string(r.yTop));
}

}  // namespace

void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  pm::test::WriteScreenshot(g_out + "/failed.ppm");
  // _Exit skips destructors and does not flush stdio, which is why the message is flushed above.
  std::_Exit(1);
}

void Step(const std::string& what) {
  std::printf("%6.1f s step: %s\n", Seconds(), what.c_str());
  std::fflush(stdout);
}

Picture Screen() { return Picture{pm::test::ScreenWidth(), pm::test::ScreenHeight(), pm::test::ReadScreen()}; }

Picture Load(const std::string& path) {
  Picture p;
  if (!LoadPicture(path, &p)) Fail("cannot read " + path);
  return p;
}

Expect Visible(bool topLeft, bool bottomRight, int minWidth, int minHeight) {
  Expect e;
  e.topLeft = topLeft, e.bottomRight = bottomRight, e.minWidth = minWidth, e.minHeight = minHeight;
  return e;
}

Expect Full() {
  Expect e;
  e.full = true;
  return e;
}

void ExpectView(const std::string& name, const Picture& picture, const char* zoom, Expect expect, int exactRank) {
  ViewCheck check;
  ParseZoom(zoom, &check);
  check.exactRank = exactRank;
  const auto until = std::chrono::steady_clock::now() + kPatience;
  std::string problem;
  for (;;) {
    driver::Run();
    const Picture shot = Screen();
    const ViewFound found = FindView(shot, picture, check);
    problem = Judge(found, picture, check, expect);
    if (problem.empty()) {
      std::printf("%6.1f s %s: %s\n", Seconds(), name.c_str(), found.Describe().c_str());
      WritePpm(shot, g_out + "/" + name + ".ppm");
      CheckIconFound(name, shot, found);
      return;
    }
    // The deadline is tested after a look, so at least one screenshot is judged however long the
    // run before it took.
    if (std::chrono::steady_clock::now() > until) Fail(name + ": " + found.Describe() + ": " + problem);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ExpectGone(const std::string& name, const Picture& picture) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    driver::Run();
    // A few stray pixels of the picture's colours elsewhere are not a document.
    const Picture shot = Screen();
    // The test is inverted: a complaint from Judge means that not even an 8x8 piece of the picture
    // is visible, with neither corner required.
    if (!Judge(FindView(shot, picture, ViewCheck{}), picture, ViewCheck{}, Visible(false, false, 8, 8)).empty()) {
      pm::test::WriteScreenshot(g_out + "/" + name + ".ppm");
      return;
    }
    if (std::chrono::steady_clock::now() > until) Fail(name + ": the document is still shown");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ExpectFile(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  struct stat st{};
  while (stat(path.c_str(), &st) != 0) {
    if (std::chrono::steady_clock::now() > until) Fail("no file " + path + " was written");
    driver::Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  driver::Run();
}

std::string Keys(HMODULE nls, ULONG menu, const std::vector<USHORT>& path, size_t skip) {
  const std::string keys = MenuKeys(nls, menu, path);
  // A path that is not found gives fewer keys than items. A missing mnemonic is tolerated only
  // among the first skip items, whose keys are not returned.
  if (keys.size() != path.size() || keys.find('\0', skip) != std::string::npos) Fail("a menu item has no mnemonic key");
  return keys.substr(skip);
}

void MainMenu(USHORT bar, USHORT item) {
  const std::string k = Keys(g_languageModule, ID_MAINFRAME, {bar, item});
  driver::Chord(VK_ALT, 0, k[0], false);
  pm::test::PressKey(0, k[1]);
}

HWND DocumentFrame() {
  // Siblings are walked from the top of the z-order down, so the first match is the topmost
  // document.
  for (HWND h = WinQueryWindow(g_mainClient, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (WinQueryWindowUShort(h, QWS_ID) == ID_DOCFRAME) return h;
  Fail("no document frame");
}

void DocumentMenu(const std::vector<USHORT>& path) {
  const RECTL r = SystemMenuIcon();
  std::vector<USHORT> full{SC_SYSMENU};
  full.insert(full.end(), path.begin(), path.end());
  // SC_SYSMENU leads the path only for the lookup; the click opens that level, so its key is
  // skipped. For Save As, three ids give two keys.
  const std::string k = Keys(g_docNls, ID_DOCUMENT, full, 1);
  pm::test::Click((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  for (char c : k) pm::test::PressKey(0, c);
}

void DocumentMenu(USHORT submenu, USHORT item) {
  DocumentMenu({submenu, item});
  driver::Run();
}

void Open(const std::string& path) {
  Step("open " + path);
  MainMenu(IDM_FILE, IDM_OPEN);
  pm::test::PressKey(VK_END);
  // End, then Shift+Home, selects the field's old text, so typing replaces it.
  driver::Chord(VK_SHIFT, VK_HOME, 0, false);
  pm::test::TypeText(path.c_str());
  pm::test::PressKey(VK_ENTER);
  driver::Run();
}

// The file name keeps the document's and takes the format's extension. From the file name
// field, the first item, Shift+Tab goes round past Cancel, OK and the compression list to the
// format list (Options is disabled).
void SaveAs(char format, char compression) {
  Step(std::string("save as ") + format);
  DocumentMenu({IDM_DOC_FILE, IDM_SAVEAS});
  for (int i = 0; i < 4; ++i) driver::Chord(VK_SHIFT, VK_BACKTAB, 0, false);
  pm::test::PressKey(VK_HOME);  // from the first row, so the format's own row is a change too
  if (format == '$') pm::test::PressKey(VK_END);
  else pm::test::PressKey(0, format);
  // Tab now goes forward from the format list to the compression list, and the next one to OK,
  // where Enter ends the dialog.
  pm::test::PressKey(VK_TAB);
  if (compression) pm::test::PressKey(0, compression);
  pm::test::PressKey(VK_TAB);
  pm::test::PressKey(VK_ENTER);
  driver::Run();
}

void Close(const char* answer) {
  Step(std::string("close") + (answer ? std::string(", answering ") + answer : ""));
  DocumentMenu({SC_CLOSE});
  if (answer && std::string(answer) == "No") {
    pm::test::PressKey(VK_TAB);  // from Yes to No
    pm::test::PressKey(VK_ENTER);
  } else if (answer) {
    // A non-null answer other than "No" ends here as Esc; null sends no key at all.
    pm::test::PressKey(VK_ESC);
  }
  driver::Run();
}

}  // namespace doc_e2e
