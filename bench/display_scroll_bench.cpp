// One scroll step of 32 pels of a view at 400 % (a 1024 x 768 image, so the view is 4096 x 3072)
// inside a parent of 1024 x 768, the view moved by WinSetWindowPos as the document window moves
// it; beside one screen blit of the parent's size by the same step plus the repaint of the
// exposed 32-pel strip measured alone, and beside the full repaint a step cost when moved windows
// were repainted whole. Both screens; milliseconds, best of the runs.
#include "lib/best_of.h"
#include "lib/view_scene.h"

namespace {

constexpr LONG kW = 1024, kH = 768, kStep = 32;
constexpr int kRuns = 31;

double BestMs(const std::function<void()>& f) { return ::BestMs(f, kRuns); }

void Run(const char* screen, int bits) {
  ViewScene scene;
  if (!scene.Open(screen, kW, kH)) return;
  auto image = MakeBenchImage(kW, kH, bits);
  WinSendMsg(scene.view, XMM_SETIMAGE, MPFROMP(image.get()), nullptr);
  const LONG vx = 0, vy = kH - 4 * kH;  // the image's top-left corner in the parent's top-left
  WinSetWindowPos(scene.view, 0, vx, vy, 4 * kW, 4 * kH, SWP_MOVE | SWP_SIZE);
  pm::test::RunUntilIdle();

  // Left and right in turn, so every step exposes a new strip and the view stays in range.
  bool left = true;
  const double step = BestMs([&] {
    WinSetWindowPos(scene.view, 0, left ? vx - kStep : vx, vy, 0, 0, SWP_MOVE);
    pm::test::RunUntilIdle();
    left = !left;
  });

  HPS hps = WinGetScreenPS(HWND_DESKTOP);
  const POINTL blit[3] = {{0, 0}, {kW - kStep, kH}, {kStep, 0}};
  const double copy = BestMs([&] { GpiBitBlt(hps, hps, 3, blit, ROP_SRCCOPY, BBO_IGNORE); });
  WinReleasePS(hps);

  RECTL strip{};
  WinQueryWindowRect(scene.view, &strip);
  const LONG shownRight = kW - vx;  // the view's x of the parent's right edge
  strip = RECTL{shownRight - kStep, strip.yTop - kH, shownRight, strip.yTop};
  const double stripPaint = BestMs([&] {
    WinInvalidateRect(scene.view, &strip, FALSE);
    pm::test::RunUntilIdle();
  });
  const double full = BestMs([&] {
    WinInvalidateRect(scene.view, nullptr, FALSE);
    pm::test::RunUntilIdle();
  });
  std::printf("%s, %d-bit image at 400 %%, step %ld pels:\n", screen, bits, long(kStep));
  std::printf("  screen blit %.3f ms + strip repaint %.3f ms = %.3f ms\n", copy, stripPaint, copy + stripPaint);
  std::printf("  scroll step %.3f ms, %.2f x (blit + strip)\n", step, step / (copy + stripPaint));
  std::printf("  full repaint %.3f ms, %.2f x (blit + strip)\n", full, full / (copy + stripPaint));
  WinSendMsg(scene.view, XMM_SETIMAGE, nullptr, nullptr);
}

}  // namespace

int main() {
  OnBothScreens(Run);
  return 0;
}
