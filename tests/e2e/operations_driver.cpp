// The image operations end-to-end steps, for operations_test.sh:
//   operations_driver expect BIN_DIR DIR    writes DIR/fixture.bmp (96 x 96, true colour) and what
//       each step should leave, computed by the image library: rotated.bmp (90 degrees
//       clockwise), resized.bmp (half of each side, nearest pixel), mosaic.bmp (tiles of 4),
//       brighter.bmp (brightness +20 %)
//   operations_driver run ORVOS DIR         the steps in-process on the headless screen (PM_SCREEN),
//       given as the layer's test input: the fixture opened through File / Open, rotated by the
//       rotate dialog, resized by the resize dialog with the proportions kept, the mosaic filter
//       by its dialog, the brightness raised with the preview checked on the screen before OK,
//       undone, saved as LZW TIFF; each step checked on the screen and its screenshot left in DIR.
//       DIR holds the pictures above and im-rotated.pnm, ImageMagick's turn of the fixture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "doc_steps.h"
#include "driver_lib.h"
#include "orv/ids.h"
#include "orv/module.h"
#include "orv/messages.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "pm/pmframe.h"
#include "tov/adjust.h"
#include "tov/resize.h"
#include "tov/rotate.h"

using namespace doc_e2e;

namespace {

constexpr int kWidth = 96, kHeight = 96;  // square: the turned image fits the frame too
constexpr int kTile = 4, kBrightness = 20;

// Every pixel its own colour; blue above red and green everywhere, so no pixel is a grey of the
// frames and controls, before or after the steps.
Picture Fixture() {
  Picture p{kWidth, kHeight, {}};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p.px.push_back(uint32_t(10 + x) << 16 | uint32_t(10 + 2 * y) << 8 | uint32_t(210 + (x + y) % 40));
  return p;
}

TovImagePtr ToImage(const Picture& p) {
  TovImage* raw = nullptr;
  if (TovCreateImage(&raw, p.width, p.height, 24, 2835, 2835, TOV_MODEL_TRUECOLOR) != 0) return nullptr;
  TovImagePtr image(raw);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.at(x, y);
      TovSetPixel(raw, x, p.height - 1 - y, -1, TovColor{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  return image;
}

Picture FromImage(const TovImage& image) {
  Picture p{image.width, image.height, {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int32_t index = 0;
      TovColor c{};
      TovGetPixel(&image, x, image.height - 1 - y, &index, &c);
      p.px.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
    }
  return p;
}

bool Save(const TovImage& image, const std::string& path) {
  return SavePicture(FromImage(image), 24, FORMAT_BMP, COMPRESSION_NONE, path);
}

int Expected(const std::string& dir) {
  TovProgress none{};
  TovImagePtr image = ToImage(Fixture());
  TovImage* raw = nullptr;
  if (!image || !Save(*image, dir + "/fixture.bmp")) return 1;
  // The library turns counter-clockwise by a positive angle in tenths of a degree.
  if (TovRotateImage(&none, image.get(), &raw, 2700, TovColor{255, 255, 255}) != 0) return 1;
  image.reset(raw);
  if (!Save(*image, dir + "/rotated.bmp")) return 1;
  if (TovResizeImage(&none, image.get(), &raw, image->width / 2, image->height / 2) != 0) return 1;
  image.reset(raw);
  if (!Save(*image, dir + "/resized.bmp")) return 1;
  if (TovMosaic(&none, image.get(), kTile) != 0 || !Save(*image, dir + "/mosaic.bmp")) return 1;
  if (TovAdjustBrightnessContrast(&none, image.get(), kBrightness, 0) != 0 || !Save(*image, dir + "/brighter.bmp"))
    return 1;
  return 0;
}

// Alt with a dialog item's mnemonic.
void Alt(char c) { driver::Chord(VK_ALT, 0, c, false); }
// A spin field's whole text typed over.
void TypeOver(const char* text) {
  pm::test::PressKey(VK_END);
  driver::Chord(VK_SHIFT, VK_HOME, 0, false);
  pm::test::TypeText(text);
}

// What runs inside a dialog's modal loop: a step on a timer of an object window of the driver,
// taken once the dialog of the id is the active window (the timer, not a posted message, so the
// input that opens the dialog is not held up behind it).
struct InDialog {
  HWND window = 0;
  ULONG dialogId = 0;
  std::function<void()> step;
};
InDialog g_inDialog;

MRESULT EXPENTRY InDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER || !g_inDialog.step) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  if (!active || WinQueryWindowUShort(active, QWS_ID) != g_inDialog.dialogId) return nullptr;
  WinStopTimer(0, hwnd, 1);
  const std::function<void()> step = std::move(g_inDialog.step);
  g_inDialog.step = nullptr;
  step();
  return nullptr;
}

// Runs step once the dialog dialogId (opened by the input given before) is up.
void WhenDialog(HAB hab, ULONG dialogId, std::function<void()> step) {
  if (!g_inDialog.window) {
    WinRegisterClass(hab, "OpsDriverStep", InDialogProc, 0, 0);
    g_inDialog.window = WinCreateWindow(HWND_OBJECT, "OpsDriverStep", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  }
  g_inDialog.dialogId = dialogId;
  g_inDialog.step = std::move(step);
  WinStartTimer(hab, g_inDialog.window, 1, 20);
}

// The image at 100 %, wherever the view puts it: all but a last column and row, which the frame
// fitted to the view at the start may cover.
void ExpectWhole(const std::string& name, const Picture& picture) {
  ExpectView(name, picture, "1", Visible(false, false, picture.width - 1, picture.height - 1));
}

// The file exists before it is written to the end; the document counts as saved once the I/O
// worker says so, and a close before that rightly asks about the changes.
void ExpectSaved() {
  const HWND document = WinWindowFromID(DocumentFrame(), FID_CLIENT);
  const auto* state = static_cast<const DocumentState*>(WinQueryWindowPtr(document, QWP_DOCSTATE));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!state || state->state != DOCSTATE_SAVED) {
    if (std::chrono::steady_clock::now() > until) Fail("the document never counted as saved");
    driver::Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A step that never comes back (a modal loop waiting for input it did not get) still leaves the
// screen it stopped at.
void Watchdog(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::printf("FAIL: no end after %d s\n", seconds);
    std::fflush(stdout);
    pm::test::WriteScreenshot(g_out + "/hung.ppm");
    std::_Exit(1);
  }).detach();
}

int Run(const char* orvos) {
  Watchdog(std::getenv("OPS_WATCHDOG") ? std::atoi(std::getenv("OPS_WATCHDOG")) : 240);
  driver::Session session;
  driver::g_idleMs = 200;
  if (!driver::StartOrvOS(orvos, false, false, &session)) return 1;
  driver::ActivateMainFrame();
  const std::string bin = std::string(orvos).substr(0, std::string(orvos).find_last_of('/'));
  if (DosLoadModule(nullptr, 0, (bin + "/OrvXDisp.NLS").c_str(), &g_docNls)) Fail("no display language module");
  if (!BindFormats(bin)) Fail("no format modules");

  Open(g_out + "/fixture.bmp");
  ExpectWhole("open", Load(g_out + "/fixture.bmp"));

  Step("rotate 90 degrees clockwise");
  DocumentMenu({IDM_DOC_IMAGE, IDM_DOC_ROTATE, IDM_ROTATE});
  Alt('9');
  Alt('l');
  pm::test::PressKey(VK_ENTER);
  ExpectWhole("rotated", Load(g_out + "/im-rotated.pnm"));

  Step("resize to half, the proportions kept");
  DocumentMenu({IDM_DOC_IMAGE, IDM_RESIZE});
  Alt('k');
  Alt('p');
  TypeOver("50");
  pm::test::PressKey(VK_ENTER);
  ExpectWhole("resized", Load(g_out + "/resized.bmp"));

  Step("mosaic");
  DocumentMenu({IDM_DOC_IMAGE, IDM_DOC_FILTERS, IDM_FILTER_MOSAIC});
  Alt('t');
  TypeOver(std::to_string(kTile).c_str());
  pm::test::PressKey(VK_ENTER);
  const Picture mosaic = Load(g_out + "/mosaic.bmp");
  ExpectWhole("mosaic", mosaic);

  Step("brightness with its preview");
  DocumentMenu({IDM_DOC_IMAGE, IDM_BRIGHTNESS});
  Alt('b');
  for (int i = 0; i < kBrightness; ++i) pm::test::PressKey(VK_RIGHT);
  Alt('p');
  const Picture brighter = Load(g_out + "/brighter.bmp");
  WhenDialog(session.hab, IDD_BRIGHTNESS, [&] {
    ExpectWhole("preview", brighter);
    Alt('b');  // back on the slider, so Enter is the default button's
    pm::test::PressKey(VK_ENTER);
  });
  driver::Run();
  ExpectWhole("brighter", brighter);

  Step("undo");
  DocumentMenu(IDM_DOC_EDIT, IDM_UNDO);
  ExpectWhole("undone", mosaic);

  SaveAs('$', 'l');
  ExpectFile(g_out + "/fixture.TIF");
  ExpectSaved();
  if (Load(g_out + "/fixture.TIF").px != mosaic.px) Fail("fixture.TIF does not hold the mosaic's pixels");
  Close(nullptr);
  ExpectGone("closed", mosaic);
  Step("exit");
  MainMenu(IDM_FILE, IDM_EXIT);
  driver::RunToEnd(session);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: operations_driver expect BIN_DIR DIR | run ORVOS DIR\n");
    return 2;
  }
  const std::string what = argv[1];
  g_out = argv[3];
  if (what == "expect") {
    // The format modules ask the layer's system values, which come from a screen.
    pm::test::Start("headless:64x64x24", false);
    if (!BindFormats(argv[2])) {
      std::fprintf(stderr, "no format module in %s\n", argv[2]);
      return 2;
    }
    return Expected(g_out);
  }
  if (what == "run") return Run(argv[2]);
  std::fprintf(stderr, "bad arguments\n");
  return 2;
}
