// The program's start-up, message loop and shutdown run in-process on the headless screen, with
// the steps of orvos_test.sh given as the layer's test input: the menus walked by keyboard (a
// screenshot per item), the tools window opened with its mnemonic keys, the main frame dragged
// by its title bar and closed with Alt+F4. "second" only starts, takes a screenshot and exits.
//   orvos_driver ORVOS DIR first|second DX DY
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_lib.h"
#include "orv/ids.h"
#include "pm/pmframe.h"

namespace {

using driver::AltKey;
using driver::Key;

std::string out;

void Shot(const std::string& name) {
  pm::test::RunUntilIdle();
  pm::test::WriteScreenshot(out + "/" + name + ".ppm");
}

struct Menu {
  const char* name;
  int items;
};
constexpr Menu kMenus[] = {{"File", 8}, {"Edit", 2}, {"Window", 4}, {"Help", 3}};

void WalkMenus() {
  int right = 0;
  for (const Menu& m : kMenus) {
    Key(VK_F10);
    for (int k = 0; k < right; ++k) Key(VK_RIGHT);
    for (int i = 1; i <= m.items; ++i) {
      Key(VK_DOWN);
      Shot(std::string("menu-") + m.name + "-" + std::to_string(i));
    }
    Key(VK_ESC);
    Key(VK_ESC);
    ++right;
  }
}

// The main frame dragged by its title bar by (dx, dy) (dy down, as X counts).
void Drag(LONG dx, LONG dy) {
  SWP s{};
  WinQueryWindowPos(g_mainFrame, &s);
  const LONG x = s.x + s.cx / 2, y = s.y + s.cy - 8;
  pm::test::MouseMove(x, y);
  pm::test::MouseDown(1);
  pm::test::MouseMove(x + dx / 2, y - dy / 2);
  pm::test::MouseMove(x + dx, y - dy);
  pm::test::MouseUp(1);
  pm::test::RunUntilIdle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: orvos_driver ORVOS DIR first|second DX DY\n");
    return 2;
  }
  out = argv[2];
  const bool first = std::strcmp(argv[3], "first") == 0;
  driver::Session session;
  // The notice that no display module was bound, while there is none; without that box nothing
  // makes the main frame active, so it is clicked as a person would.
  const std::string program = argv[1];
  const bool display = access((program.substr(0, program.find_last_of('/') + 1) + "OrvXDisp.so").c_str(), F_OK) == 0;
  if (!driver::StartOrvOS(argv[1], true, !display, &session)) return 1;
  if (display) driver::ActivateMainFrame();
  if (first) {
    Shot("start");
    Shot("ready");
    WalkMenus();
    AltKey('w');
    Key(0, 't');
    Shot("tools");
    Drag(std::atoi(argv[4]), std::atoi(argv[5]));
    Shot("moved");
    // Left to the message loop below.
    driver::Chord(VK_ALT, VK_F4, 0, false);
  } else {
    Shot("restarted");
    pm::test::PressKey(VK_F3);
  }
  driver::RunToEnd(session);
  return 0;
}
