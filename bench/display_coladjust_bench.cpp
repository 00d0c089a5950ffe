// One step of the brightness preview on the 24-bit screen for a 1024 x 768 view: the dialog's
// preview button recolours every row straight into the view's bitmap and the view repaints,
// beside memcpy of the view's bytes in the same run; prints milliseconds (best of the runs) and
// the ratio.
#include <cstring>
#include <vector>

#include "dialogs/coloradjust.h"
#include "lib/best_of.h"
#include "lib/view_scene.h"
#include "orvdisp/document.h"

namespace {

constexpr LONG kViewW = 1024, kViewH = 768;
constexpr int kRuns = 15;

}  // namespace

int main() {
  ViewScene scene;
  if (!scene.Open("headless:1024x768x24", kViewW, kViewH)) return 1;
  if (DosLoadModule(nullptr, 0, ORV_DISPLAY_NLS, &g_displayNls) != NO_ERROR) {
    std::fprintf(stderr, "cannot load %s\n", ORV_DISPLAY_NLS);
    return 1;
  }
  auto image = MakeBenchImage(kViewW, kViewH, 24);
  WinSendMsg(scene.view, XMM_SETIMAGE, MPFROMP(image.get()), nullptr);
  pm::test::RunUntilIdle();
  auto& v = *static_cast<ViewState*>(WinQueryWindowPtr(scene.view, QWP_VIEWSTATE));
  ColourAdjustTarget target{scene.view, 0, v.hpsMemory, v.display, &v.bitmapInfo, v.image->model};
  const HWND dialog =
      WinLoadDlg(HWND_DESKTOP, scene.view, BrightnessPreviewDlgProc, g_displayNls, IDD_BRIGHTNESS, &target);
  if (!dialog) return 1;
  pm::test::RunUntilIdle();

  const size_t bytes = size_t(image->rowBytes) * size_t(kViewH);
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  const double copy = BestMs([&] { std::memcpy(b.data(), a.data(), a.size()); }, kRuns);
  LONG position = 100;
  const double step = BestMs([&] {
    position = position == 120 ? 130 : 120;  // a new value, so every press draws
    WinSendDlgItemMsg(dialog, IDC_ADJ_BRIGHTNESS, SLM_SETSLIDERINFO,
                      MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(position));
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_ADJ_PREVIEW), nullptr);
    pm::test::RunUntilIdle();
  }, kRuns);
  // Where a step's time goes: the repaint, and recolouring every row into the bitmap's pels;
  // beside them the way before, through a buffer of the view's bytes and GpiSetBitmapBits.
  const double repaint = BestMs([&] {
    WinInvalidateRect(scene.view, nullptr, FALSE);
    pm::test::RunUntilIdle();
  }, kRuns);
  const coladj::Recolour recolour(coladj::kBrightness, {20, 0});
  const double fill = BestMs([&] { coladj::RecolourIntoBitmap(v.hpsMemory, v.display, recolour); }, kRuns);
  std::vector<unsigned char> all(bytes);
  const double table = BestMs([&] {
    recolour.Copy(reinterpret_cast<const TovColor*>(TovGetRowAddress(image.get(), 0)),
                  reinterpret_cast<TovColor*>(all.data()), bytes / 3);
  }, kRuns);
  const double write = BestMs([&] {
    GpiSetBitmapBits(v.hpsMemory, 0, kViewH, all.data(), reinterpret_cast<const BITMAPINFO2*>(&v.bitmapInfo));
  }, kRuns);
  std::printf("repaint %.3f ms, recolour into the bitmap %.3f ms; through a buffer: recolour %.3f ms, "
              "GpiSetBitmapBits %.3f ms\n", repaint, fill, table, write);
  std::printf("memcpy of the view's %zu bytes %.3f ms; preview step %.3f ms, %.2f x memcpy\n", bytes, copy, step,
              step / copy);
  WinDestroyWindow(dialog);
  WinSendMsg(scene.view, XMM_SETIMAGE, nullptr, nullptr);
  DosFreeModule(g_displayNls);
  return 0;
}
