// The steps of documents_test.sh in-process on the headless screen (PM_SCREEN, 24 or 8 bits),
// given as the layer's test input: files opened through File / Open, the view checked on the
// framebuffer at 100 %, 400 % (and scrolled to its bottom-right corner by keyboard) and 25 %
// chosen in the document's system submenu, Save As in the formats the screen's picture allows,
// the saved files opened again and compared, a mirrored document closed answering No, then
// Cancel. Each check waits (in real time, with generous bounds) until the screen shows what it
// should, and leaves its screenshot in DIR.
//   documents_driver ORVOS DIR BITS     DIR holds the fixtures (doc_tool fixtures)
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "doc_steps.h"
#include "driver_lib.h"
#include "orv/ids.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"

using namespace doc_e2e;

namespace {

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
  g_out = argv[2];
  const bool palette = std::atoi(argv[3]) == 8;
  driver::Session session;
  driver::g_idleMs = 200;
  if (!driver::StartOrvOS(argv[1], false, false, &session)) return 1;
  driver::ActivateMainFrame();
  std::string nls = std::string(argv[1]);
  nls = nls.substr(0, nls.find_last_of('/') + 1) + "OrvXDisp.NLS";
  if (DosLoadModule(nullptr, 0, nls.c_str(), &g_docNls)) Fail("no display language module " + nls);
  if (!BindFormats(std::string(argv[1]).substr(0, std::string(argv[1]).find_last_of('/')))) Fail("no format modules");

  if (!palette) {
    const std::string file = g_out + "/pattern";
    ViewSteps(file + ".bmp", PatternPicture());
    SaveSteps("pattern", file, PatternPicture(), {{'$', 'l', ".TIF", 0}, {'j', 0, ".JPG", 30}});
    const std::string gif = g_out + "/colors200";
    Open(gif + ".gif");
    ExpectView("gif-open", Palette200Picture(), "1", Visible(true, false, 2, 2));
    SaveSteps("gif", gif, Palette200Picture(), {{'g', 0, ".GIF", 0}});
    CloseSteps(file + ".bmp", PatternPicture());
  } else {
    const std::string file = g_out + "/colors200";
    ViewSteps(file + ".gif", Palette200Picture());
    SaveSteps("gif", file, Palette200Picture(), {{'$', 'l', ".TIF", 0}, {'g', 0, ".GIF", 0}});
    // More colours than the palette manager has free slots: the most used exact, the rest near.
    Open(g_out + "/colors256.gif");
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
