// Shared pieces of the frame, menu and accelerator tests: a frame with a recording client, and
// menu templates built in memory in the platform's binary layout.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win_testutil.h"

namespace frametest {

using namespace wintest;

inline LONG Sv(LONG i) { return WinQuerySysValue(HWND_DESKTOP, i); }

inline SWP PosOf(HWND h) {
  SWP s{};
  WinQueryWindowPos(h, &s);
  return s;
}

inline RECTL RectOf(HWND h) {
  SWP s = PosOf(h);
  return RECTL{s.x, s.y, s.x + s.cx, s.y + s.cy};
}

// Builder of a binary menu template (u32 length, u16 code page, u16 0, u16 count, items).
struct MenuTpl {
  struct Item {
    USHORT style, attr, id;
    std::string text;
    std::vector<Item> sub;
  };
  std::vector<Item> items;

  static void Put16(std::vector<uint8_t>& b, USHORT v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  static std::vector<uint8_t> Encode(const std::vector<Item>& items) {
    std::vector<uint8_t> b(4, 0);
    Put16(b, 850);
    Put16(b, 0);
    Put16(b, USHORT(items.size()));
    for (const Item& it : items) {
      Put16(b, it.style);
      Put16(b, it.attr);
      Put16(b, it.id);
      if (it.style & MIS_SUBMENU) {
        b.insert(b.end(), it.text.begin(), it.text.end());
        b.push_back(0);
        std::vector<uint8_t> s = Encode(it.sub);
        b.insert(b.end(), s.begin(), s.end());
      } else if (it.style & (MIS_BITMAP | MIS_OWNERDRAW)) {
        b.insert(b.end(), it.text.begin(), it.text.end());
        b.push_back(0);
      } else {
        b.insert(b.end(), it.text.begin(), it.text.end());
        b.push_back(0);
        Put16(b, 0);
      }
    }
    uint32_t n = uint32_t(b.size());
    std::memcpy(b.data(), &n, 4);
    return b;
  }
  std::vector<uint8_t> Bytes() const { return Encode(items); }
};

inline MenuTpl::Item Text(USHORT id, const char* text, USHORT attr = 0) { return {MIS_TEXT, attr, id, text, {}}; }
inline MenuTpl::Item Sub(USHORT id, const char* text, std::vector<MenuTpl::Item> sub) {
  return {USHORT(MIS_TEXT | MIS_SUBMENU), 0, id, text, std::move(sub)};
}
inline MenuTpl::Item Separator() { return {MIS_SEPARATOR, 0, 0, "", {}}; }

class FrameTest : public WinTest {
 protected:
  // A frame with the given creation flags and a recording client; not yet visible.
  HWND MakeFrame(ULONG fcf, Rec& client, LONG x = 50, LONG y = 40, LONG cx = 400, LONG cy = 300,
                 HWND parent = HWND_DESKTOP, ULONG style = 0) {
    FRAMECDATA fcd{sizeof(FRAMECDATA), fcf, 0, 1};
    HWND f = WinCreateWindow(parent, WC_FRAME, "Title", style, x, y, cx, cy, 0, HWND_TOP, 1, &fcd, nullptr);
    if (!f) return 0;
    if (!client.log) client.log = &log;
    HWND c = WinCreateWindow(f, kRecClass, "", WS_VISIBLE, 0, 0, 0, 0, f, HWND_BOTTOM, FID_CLIENT, &client, nullptr);
    if (!c) return 0;
    WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(fcf), nullptr);
    return f;
  }
  void Show(HWND f) { WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE); }
};

// Points of a window on the desktop.
inline POINTL ScreenPoint(HWND h, LONG x, LONG y) {
  POINTL p{x, y};
  WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
  return p;
}

// Pels of colour rgb (0x00RRGGBB) on the screen within rectangle r of window h.
inline int CountPels(HWND h, RECTL r, uint32_t rgb) {
  pm::test::RunUntilIdle();
  int n = 0;
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) {
      POINTL p = ScreenPoint(h, x, y);
      n += pm::test::ReadPixel(p.x, p.y) == rgb;
    }
  return n;
}

inline uint32_t SysRgb(LONG sysclr) { return uint32_t(WinQuerySysColor(HWND_DESKTOP, sysclr, 0)) & 0xFFFFFF; }

}  // namespace frametest
