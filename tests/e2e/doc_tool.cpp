// The documents end-to-end test's helper, for the script that drives the program by xdotool:
//   doc_tool fixtures BIN_DIR DIR        pattern.bmp, colors200.gif and colors256.gif into DIR
//   doc_tool check BIN_DIR SHOT.ppm FILE ZOOM [exact-rank K] [full|top-left|bottom-right|min WxH]...
//       finds the view that shows FILE's image at ZOOM (n or 1/n) on the screenshot; exit 0 when
//       every visible pixel is right and the conditions hold. Prints what it found, and
//       "sysmenu X Y": the system-menu icon of the active frame round the view.
//   doc_tool keys BIN_DIR NLS MENU ITEM...   the mnemonic keys of the path of items (id names of
//       the id headers) in menu template MENU of language module NLS, one word each ("-" none)
//   doc_tool mirror BIN_DIR FILE OUT.bmp      FILE's picture mirrored left to right
//   doc_tool compare BIN_DIR A B [MIN_PSNR]   exit 0 when the two files hold the same pixels
//       (or, with MIN_PSNR, B is within that many dB of A)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "doc_checks.h"
#include "doc_images.h"
#include "doc_menu.h"
#include "doc_screen.h"
#include "orv/module.h"
#include "pm/pm.h"
#include "pm/pmtest.h"

using namespace doc_e2e;

namespace {

int Fixtures(const std::string& dir) {
  return WriteFixtures(dir) ? 0 : 1;
}

int Check(int argc, char** argv) {
  const Picture shot = ReadPpm(argv[0]);
  Picture image;
  if (shot.px.empty()) {
    std::fprintf(stderr, "cannot read the screenshot %s\n", argv[0]);
    return 2;
  }
  if (!LoadPicture(argv[1], &image)) return 2;
  ViewCheck check;
  if (!ParseZoom(argv[2], &check)) return 2;
  Expect expect;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "exact-rank") && i + 1 < argc) check.exactRank = std::atoi(argv[++i]);
    else if (!ParseExpect(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, &expect, &i)) return 2;
  }
  const ViewFound found = FindView(shot, image, check);
  std::printf("%s\n", found.Describe().c_str());
  int iconX = 0, iconY = 0;
  if (FindSystemMenuIcon(shot, found, ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLE, 0)),
                         ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLETEXT, 0)), &iconX, &iconY))
    std::printf("sysmenu %d %d\n", iconX, iconY);
  const std::string problem = Judge(found, image, check, expect);
  if (!problem.empty()) {
    std::printf("wrong: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

int Keys(int argc, char** argv) {
  HMODULE nls = 0;
  WinCreateMsgQueue(WinInitialize(0), 0);
  if (DosLoadModule(nullptr, 0, argv[0], &nls)) {
    std::fprintf(stderr, "cannot load %s\n", argv[0]);
    return 2;
  }
  std::vector<USHORT> path;
  for (int i = 1; i < argc; ++i) {
    if (!IdByName(argv[i])) {
      std::fprintf(stderr, "no id named %s\n", argv[i]);
      return 2;
    }
    if (i > 1) path.push_back(IdByName(argv[i]));
  }
  const std::string keys = MenuKeys(nls, IdByName(argv[1]), path);
  if (keys.size() != path.size()) {
    std::fprintf(stderr, "no such item path in menu %s of %s\n", argv[1], argv[0]);
    return 1;
  }
  for (size_t i = 0; i < keys.size(); ++i) std::printf("%s%c", i ? " " : "", keys[i] ? keys[i] : '-');
  std::printf("\n");
  return 0;
}

int Compare(const char* a, const char* b, const char* minPsnr) {
  Picture pa, pb;
  if (!LoadPicture(a, &pa) || !LoadPicture(b, &pb)) return 2;
  const double psnr = Psnr(pa, pb);
  std::printf("%s against %s: %dx%d and %dx%d, PSNR %.1f dB\n", b, a, pa.width, pa.height, pb.width, pb.height, psnr);
  return psnr >= (minPsnr ? std::atof(minPsnr) : 99.0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: doc_tool fixtures|check|compare BIN_DIR ...\n");
    return 2;
  }
  const std::string what = argv[1];
  // The layer's system values come from a screen; a small memory one answers them here.
  pm::test::Start("headless:64x64x24", false);
  if (what == "keys" && argc >= 6) return Keys(argc - 3, argv + 3);
  if (!BindFormats(argv[2])) {
    std::fprintf(stderr, "no format module in %s\n", argv[2]);
    return 2;
  }
  if (what == "fixtures") return Fixtures(argv[3]);
  if (what == "check" && argc >= 6) return Check(argc - 3, argv + 3);
  if (what == "keys" && argc >= 6) return Keys(argc - 3, argv + 3);
  if (what == "mirror" && argc >= 5) {
    Picture p;
    return LoadPicture(argv[3], &p) && SavePicture(Mirrored(p), 24, FORMAT_BMP, COMPRESSION_NONE, argv[4]) ? 0 : 1;
  }
  if (what == "compare" && argc >= 5) return Compare(argv[3], argv[4], argc > 5 ? argv[5] : nullptr);
  std::fprintf(stderr, "bad arguments\n");
  return 2;
}
