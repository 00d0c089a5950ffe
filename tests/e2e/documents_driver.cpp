// The steps of documents_test.sh in-process on the headless screen (PM_SCREEN, 24 or 8 bits),
// given as the layer's test input: files opened through File / Open, the view checked on the
// framebuffer at 100 %, 400 % (and scrolled to its bottom-right corner by keyboard) and 25 %
// chosen in the document's system submenu, Save As in the formats the screen's picture allows,
// the saved files opened again and compared, a mirrored document closed answering No, then
// Cancel. Each check waits (in real time, with generous bounds) until the screen shows what it
// should, and leaves its screenshot in DIR.
//   documents_driver ORVOS DIR BITS     DIR holds the fixtures (doc_tool fixtures)
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "doc_checks.h"
#include "doc_menu.h"
#include "driver_lib.h"
#include "orv/ids.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"

using namespace doc_e2e;

namespace {

std::string out;
HMODULE docNls = 0;
constexpr auto kPatience = std::chrono::seconds(60);

[[noreturn]] void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  pm::test::WriteScreenshot(out + "/failed.ppm");
  std::_Exit(1);
}

const auto g_start = std::chrono::steady_clock::now();
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count(); }

void Step(const std::string& what) {
  std::printf("%6.1f s step: %s\n", Seconds(), what.c_str());
  std::fflush(stdout);
}

Picture Screen() {
  return Picture{pm::test::ScreenWidth(), pm::test::ScreenHeight(), pm::test::ReadScreen()};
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

// The active document's frame: the top document frame among the main client's children.
HWND DocumentFrame() {
  for (HWND h = WinQueryWindow(g_mainClient, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (WinQueryWindowUShort(h, QWS_ID) == ID_DOCFRAME) return h;
  Fail("no document frame");
}

// The active document's system-menu icon in desktop coordinates.
RECTL SystemMenuIcon() {
  const HWND icon = WinWindowFromID(DocumentFrame(), FID_SYSMENU);
  RECTL r{};
  WinQueryWindowRect(icon, &r);
  WinMapWindowPoints(icon, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
  return r;
}

// The script by xdotool finds the icon on its screenshots; here the same search must land on
// the icon the frame really has.
void CheckIconFound(const std::string& name, const Picture& shot, const ViewFound& found) {
  int x = 0, y = 0;
  const RECTL r = SystemMenuIcon();
  if (!FindSystemMenuIcon(shot, found, ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLE, 0)),
                          ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLETEXT, 0)), &x, &y))
    Fail(name + ": no system-menu icon found on the screen");
  y = pm::test::ScreenHeight() - 1 - y;
  if (x < r.xLeft || x >= r.xRight || y < r.yBottom || y >= r.yTop)
    Fail(name + ": the system-menu icon found at " + std::to_string(x) + "," + std::to_string(y) + " is not the frame's, " +
         std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "-" + std::to_string(r.xRight) + "," +
         std::to_string(r.yTop));
}

// Runs the program until the screen shows the picture's view as asked.
void ExpectView(const std::string& name, const Picture& picture, const char* zoom, Expect expect, int exactRank = 0) {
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
      WritePpm(shot, out + "/" + name + ".ppm");
      CheckIconFound(name, shot, found);
      return;
    }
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
    if (!Judge(FindView(shot, picture, ViewCheck{}), picture, ViewCheck{}, Visible(false, false, 8, 8)).empty()) {
      pm::test::WriteScreenshot(out + "/" + name + ".ppm");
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

// The keys of the path's items after the first skip ones.
std::string Keys(HMODULE nls, ULONG menu, const std::vector<USHORT>& path, size_t skip = 0) {
  const std::string keys = MenuKeys(nls, menu, path);
  if (keys.size() != path.size() || keys.find('\0', skip) != std::string::npos) Fail("a menu item has no mnemonic key");
  return keys.substr(skip);
}

// A command of the main menu bar, while no document has the focus: Alt with the bar item's key,
// then the item's. Not run: what follows may be the keys of a dialog the command opens.
void MainMenu(USHORT bar, USHORT item) {
  const std::string k = Keys(g_languageModule, ID_MAINFRAME, {bar, item});
  driver::Chord(VK_ALT, 0, k[0], false);
  pm::test::PressKey(0, k[1]);
}

// A command of the document's system submenu: a click on the frame's system-menu icon, then the
// keys of the items of the path below it. Not run, like MainMenu.
void DocumentMenu(const std::vector<USHORT>& path) {
  const RECTL r = SystemMenuIcon();
  std::vector<USHORT> full{SC_SYSMENU};
  full.insert(full.end(), path.begin(), path.end());
  const std::string k = Keys(docNls, ID_DOCUMENT, full, 1);
  pm::test::Click((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  for (char c : k) pm::test::PressKey(0, c);
}
void DocumentMenu(USHORT submenu, USHORT item) {
  DocumentMenu({submenu, item});
  driver::Run();
}

// File / Open, the whole file name typed over what the field holds, Enter.
void Open(const std::string& path) {
  Step("open " + path);
  MainMenu(IDM_FILE, IDM_OPEN);
  pm::test::PressKey(VK_END);
  driver::Chord(VK_SHIFT, VK_HOME, 0, false);
  pm::test::TypeText(path.c_str());
  pm::test::PressKey(VK_ENTER);
  driver::Run();
}

// Save As from the document's menu: the format chosen in its list by a letter (or End for the last one), the
// compression by a letter (0: the one preselected), then OK. The file name keeps the document's
// and takes the format's extension. From the file name field, the first item, Shift+Tab goes
// round past Cancel, OK and the compression list to the format list (Options is disabled).
void SaveAs(char format, char compression) {
  Step(std::string("save as ") + format);
  DocumentMenu({IDM_DOC_FILE, IDM_SAVEAS});
  for (int i = 0; i < 4; ++i) driver::Chord(VK_SHIFT, VK_BACKTAB, 0, false);
  pm::test::PressKey(VK_HOME);  // from the first row, so the format's own row is a change too
  if (format == '$') pm::test::PressKey(VK_END);
  else pm::test::PressKey(0, format);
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
    pm::test::PressKey(VK_ESC);
  }
  driver::Run();
}

Picture Load(const std::string& path) {
  Picture p;
  if (!LoadPicture(path, &p)) Fail("cannot read " + path);
  return p;
}

// Open, the three zooms and the corner, on the document of the picture at path.
void ViewSteps(const std::string& path, const Picture& picture) {
  Open(path);
  // At 100 % the frame fits the view; at least all but a last column and row show.
  ExpectView("open", picture, "1", Visible(true, false, picture.width - 1, picture.height - 1));
  Step("zoom 400 %");
  DocumentMenu(IDM_DOC_VIEW, IDM_ZOOM_400);
  ExpectView("zoom400", picture, "4", Visible(true, false, 64, 40));
  Step("scroll to the bottom-right corner");
  driver::Key(VK_END);
  driver::Chord(VK_CTRL, VK_END);
  ExpectView("zoom400-corner", picture, "4", Visible(false, true, 64, 40));
  Step("zoom 25 %");
  DocumentMenu(IDM_DOC_VIEW, IDM_ZOOM_25);
  ExpectView("zoom25", picture, "1/4", Full());
  Step("zoom 100 %");
  DocumentMenu(IDM_DOC_VIEW, IDM_ZOOM_100);
  ExpectView("zoom100", picture, "1", Visible(true, false, picture.width - 1, picture.height - 1));
}

// The saved file opened again shows the picture (exactly, or as the file decodes with a bound).
void Reopen(const std::string& name, const std::string& path, const Picture& picture, double minPsnr = 0) {
  const Picture saved = Load(path);
  if (minPsnr > 0) {
    const double psnr = Psnr(picture, saved);
    std::printf("%s: PSNR %.1f dB\n", path.c_str(), psnr);
    if (psnr < minPsnr) Fail(path + " is too far from the picture");
  } else if (saved.px != picture.px) {
    Fail(path + " does not hold the picture's pixels");
  }
  Open(path);
  ExpectView(name, saved, "1", Visible(true, false, picture.width - 1, picture.height - 1));
  Close(nullptr);
  ExpectGone(name + "-closed", saved);
}

// The open document saved as each row asks (format key, compression key, the file's extension,
// a PSNR bound for a lossy format or 0 for exact), closed, and each file opened again.
struct SaveRow {
  char format, compression;
  const char* extension;
  double minPsnr;
};
void SaveSteps(const std::string& name, const std::string& base, const Picture& picture,
               std::initializer_list<SaveRow> rows) {
  for (const SaveRow& r : rows) {
    SaveAs(r.format, r.compression);
    ExpectFile(base + r.extension);
  }
  Close(nullptr);
  ExpectGone(name + "-closed", picture);
  for (const SaveRow& r : rows) Reopen("reopen" + std::string(r.extension), base + r.extension, picture, r.minPsnr);
}

// A mirrored document closed with No (the file stays as it was), then with Cancel (it stays
// open), then with No again.
void CloseSteps(const std::string& path, const Picture& picture) {
  const Picture mirrored = Mirrored(picture);
  Open(path);
  ExpectView("modify-open", picture, "1", Visible(true, false, 2, 2));
  Step("mirror");
  DocumentMenu(IDM_DOC_IMAGE, IDM_MIRROR);
  ExpectView("mirrored", mirrored, "1", Visible(false, false, picture.width - 1, picture.height - 1));
  Close("No");
  ExpectGone("closed-no", mirrored);
  if (Load(path).px != picture.px) Fail(path + " changed although the close answered No");
  Open(path);
  ExpectView("reopened", picture, "1", Visible(true, false, 2, 2));
  DocumentMenu(IDM_DOC_IMAGE, IDM_MIRROR);
  ExpectView("mirrored-again", mirrored, "1", Visible(false, false, picture.width - 1, picture.height - 1));
  Close("Cancel");
  ExpectView("kept", mirrored, "1", Visible(false, false, picture.width - 1, picture.height - 1));
  Close("No");
  ExpectGone("closed-at-end", mirrored);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: documents_driver ORVOS DIR BITS\n");
    return 2;
  }
  out = argv[2];
  const bool palette = std::atoi(argv[3]) == 8;
  driver::Session session;
  driver::g_idleMs = 200;
  if (!driver::StartOrvOS(argv[1], false, false, &session)) return 1;
  driver::ActivateMainFrame();
  std::string nls = std::string(argv[1]);
  nls = nls.substr(0, nls.find_last_of('/') + 1) + "OrvXDisp.NLS";
  if (DosLoadModule(nullptr, 0, nls.c_str(), &docNls)) Fail("no display language module " + nls);
  if (!BindFormats(std::string(argv[1]).substr(0, std::string(argv[1]).find_last_of('/')))) Fail("no format modules");

  if (!palette) {
    const std::string file = out + "/pattern";
    ViewSteps(file + ".bmp", PatternPicture());
    SaveSteps("pattern", file, PatternPicture(), {{'$', 'l', ".TIF", 0}, {'j', 0, ".JPG", 30}});
    const std::string gif = out + "/colors200";
    Open(gif + ".gif");
    ExpectView("gif-open", Palette200Picture(), "1", Visible(true, false, 2, 2));
    SaveSteps("gif", gif, Palette200Picture(), {{'g', 0, ".GIF", 0}});
    CloseSteps(file + ".bmp", PatternPicture());
  } else {
    const std::string file = out + "/colors200";
    ViewSteps(file + ".gif", Palette200Picture());
    SaveSteps("gif", file, Palette200Picture(), {{'$', 'l', ".TIF", 0}, {'g', 0, ".GIF", 0}});
    // More colours than the palette manager has free slots: the most used exact, the rest near.
    Open(out + "/colors256.gif");
    ExpectView("colors256", Palette256Picture(), "1", Visible(true, false, 2, 2), 240);
    Close(nullptr);
    ExpectGone("colors256-closed", Palette256Picture());
    CloseSteps(file + ".gif", Palette200Picture());
  }
  Step("exit");
  MainMenu(IDM_FILE, IDM_EXIT);
  driver::RunToEnd(session);
  return 0;
}
