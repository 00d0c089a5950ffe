// A full repaint of a 1024 x 768 view at 100 %, 25 % and 400 % on the 24-bit screen (a 24-bit
// image) and on the 8-bit palette screen (an 8-bit image), beside memcpy of the window's bytes
// in the same run; prints milliseconds (best of the runs) and the ratio to memcpy.
#include "lib/best_of.h"
#include "lib/view_scene.h"
#include <cstring>
#include <vector>

namespace {

constexpr LONG kViewW = 1024, kViewH = 768;
constexpr int kRuns = 15;

double BestMs(const std::function<void()>& f) { return ::BestMs(f, kRuns); }

void Run(const char* screen, int bits) {
  ViewScene scene;
  if (!scene.Open(screen, kViewW, kViewH)) return;
  const size_t windowBytes = ViewScene::ScreenBytes(kViewW, kViewH);
  std::vector<unsigned char> a(windowBytes, 1), b(windowBytes);
  const double copy = BestMs([&] { std::memcpy(b.data(), a.data(), a.size()); });
  std::printf("%s, %d-bit image: memcpy of the window %.3f ms\n", screen, bits, copy);
  for (int percent : {100, 25, 400}) {
    auto image = MakeBenchImage(kViewW * 100 / percent, kViewH * 100 / percent, bits);
    WinSendMsg(scene.view, XMM_SETIMAGE, MPFROMP(image.get()), nullptr);
    pm::test::RunUntilIdle();
    const double paint = BestMs([&] {
      WinInvalidateRect(scene.view, nullptr, FALSE);
      pm::test::RunUntilIdle();
    });
    std::printf("  %4d %%: repaint %.3f ms, %.2f x memcpy\n", percent, paint, paint / copy);
    WinSendMsg(scene.view, XMM_SETIMAGE, nullptr, nullptr);
  }
}

}  // namespace

int main() {
  OnBothScreens(Run);
  return 0;
}
