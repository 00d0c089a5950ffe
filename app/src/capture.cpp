// Command 620, screen capture: the whole screen at once or after a countdown on timer 20, or the
// window the user clicks (with its frame, its client area, or the window itself).
#include <algorithm>
#include <cstring>

#include "orv/app_state.h"
#include "orv/capture.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "orv/messages.h"
#include "orv/program.h"
#include "pm/pmdev.h"
#include "pm/pmframe.h"
#include "pm/pmwindraw.h"

namespace {

// Null until a CmdCapture loads it, then kept for later captures. If the load fails, the next
// command tries again and the click modes run with the pointer left as it is.
HPOINTER g_capturePointer = NULLHANDLE;

// PM reports a predefined class as "#" and its number, and "#1" is WC_FRAME. A longer class name
// cut to seven characters still cannot match.
bool IsFrame(HWND w) {
  char name[8] = "";
  WinQueryClassName(w, sizeof name, name);
  return std::strcmp(name, "#1") == 0;
}

// The search starts at w itself and climbs the parents, so it gives the innermost frame. It is
// null when the desktop is reached first.
HWND FrameAbove(HWND w) {
  for (; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT))
    if (IsFrame(w)) return w;
  return NULLHANDLE;
}

// A RECTL has the layout of two POINTLs, so one call maps both corners.
RECTL DesktopRect(HWND w) {
  RECTL r{0, 0, 0, 0};
  WinQueryWindowRect(w, &r);
  WinMapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
  return r;
}

// The rectangle of the screen (desktop coordinates) as an image, the pointer drawn in on request.
int GrabRectImage(TovImage** image, RECTL r, BOOL withPointer) {
  *image = nullptr;
  RECTL screen{0, 0, 0, 0};
  WinQueryWindowRect(HWND_DESKTOP, &screen);
  // A window partly off the screen yields only its part on it: with the screen starting at 0, a
  // window from -10 to 200 gives an image 200 wide.
  r = RECTL{std::max(r.xLeft, screen.xLeft), std::max(r.yBottom, screen.yBottom), std::min(r.xRight, screen.xRight),
            std::min(r.yTop, screen.yTop)};
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return TOV_ERR_INVALID;
  const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
  BitmapContext ctx;
  if (!OpenBitmapContext(&ctx, NULLHANDLE, cx, cy)) return TOV_ERR_NOMEMORY;
  LONG format[2] = {1, 24};
  GpiQueryDeviceBitmapFormats(ctx.hps, 2, format);
  BITMAPINFOHEADER2 header{};
  header.cbFix = sizeof header;
  header.cx = ULONG(cx);
  header.cy = ULONG(cy);
  // Any depth above 8 bits is requested as one plane of 24, so a colour table never needs more
  // than 256 entries.
  header.cPlanes = format[1] > 8 ? 1 : USHORT(format[0]);
  header.cBitCount = format[1] > 8 ? 24 : USHORT(format[1]);
  ctx.hbm = GpiCreateBitmap(ctx.hps, &header, 0, nullptr, nullptr);
  if (!ctx.hbm || ctx.hbm == HBM_ERROR || GpiSetBitmap(ctx.hps, ctx.hbm) == HBM_ERROR) {
    // FreeBitmapContext deletes any non-null bitmap handle, so the error value must be cleared
    // first.
    if (ctx.hbm == HBM_ERROR) ctx.hbm = NULLHANDLE;
    FreeBitmapContext(&ctx);
    return TOV_ERR_NOMEMORY;
  }
  // Window visibility is frozen while the screen is copied. The unlock below must be reached even
  // when no screen presentation space is obtained.
  WinLockVisRegions(HWND_DESKTOP, TRUE);
  if (HPS screenPs = WinGetScreenPS(HWND_DESKTOP)) {
    const POINTL pts[3] = {{0, 0}, {cx - 1, cy - 1}, {r.xLeft, r.yBottom}};
    GpiBitBlt(ctx.hps, screenPs, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    WinReleasePS(screenPs);
  }
  WinLockVisRegions(HWND_DESKTOP, FALSE);
  if (withPointer) {
    const HPOINTER hptr = WinQueryPointer(HWND_DESKTOP);
    POINTL at{0, 0};
    POINTERINFO info{};
    // The pointer's position becomes relative to the rectangle, less the hotspot: at x 500, with
    // left edge 400 and hotspot 8, it is drawn at 92.
    if (hptr && WinQueryPointerPos(HWND_DESKTOP, &at) && WinQueryPointerInfo(hptr, &info))
      WinDrawPointer(ctx.hps, at.x - r.xLeft - info.xHotspot, at.y - r.yBottom - info.yHotspot, hptr, DP_NORMAL);
  }
  const int rc = BitmapToImage(image, &ctx);
  FreeBitmapContext(&ctx);
  return rc;
}

// The end of every capture, whether an image was made or not.
void EndCapture(const CaptureSettings& s) {
  ShowWaitPointer(true);
  if (s.hide) WinShowWindow(g_mainFrame, TRUE);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  ShowWaitPointer(false);
}

}  // namespace

CaptureSettings ReadCaptureSettings() {
  LONG v[5] = {0, 0, 0, 0, 0};
  ReadSettingInts(g_settingsWindow, "Capture", v, 5);
  CaptureSettings s{v[0], v[1], v[2], v[3], v[4]};
  // A mode of 0, the preset value, also becomes 1, the whole screen.
  if (s.mode < 1 || s.mode > 4) s.mode = 1;
  s.delay = std::clamp<LONG>(s.delay, 0, kCaptureMaxDelay);
  return s;
}

// The pixels come from the screen, so whatever overlaps the window appears in the image.
int GrabWindowImage(TovImage** image, HWND window, BOOL withPointer) {
  return GrabRectImage(image, DesktopRect(window), withPointer);
}

// Mode 1 ignores the window passed in, modes 2 and 3 climb from it to its frame, and mode 4 takes
// it as it is. The image is sent on only after EndCapture has restored the main window and
// released the mouse.
int CaptureNow(HWND mainClient, HWND window) {
  ShowWaitPointer(false);
  const CaptureSettings s = ReadCaptureSettings();
  RECTL area{0, 0, 0, 0};
  HWND frame = NULLHANDLE;
  if (s.mode == 1) {
    window = HWND_DESKTOP;
  } else if (s.mode == 2 || s.mode == 3) {
    frame = FrameAbove(window);
    window = frame;
    if (frame && s.mode == 3) {
      window = WinWindowFromID(frame, FID_CLIENT);
      if (!window) {
        // A dialog has no client window: its client area is the frame less its frame controls.
        area = DesktopRect(frame);
        WinCalcFrameRect(frame, &area, TRUE);
      }
    }
  }
  int rc = TOV_ERR_INVALID;
  TovImage* image = nullptr;
  if (window || (frame && area.xRight > area.xLeft)) {
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (s.mode == 2) {
      // The frame is activated and repainted first, or windows covering it would be copied
      // instead.
      WinSetActiveWindow(HWND_DESKTOP, frame);
      WinUpdateWindow(frame);
    }
    rc = window ? GrabWindowImage(&image, window, s.pointer) : GrabRectImage(&image, area, s.pointer);
    if (active) WinSetActiveWindow(HWND_DESKTOP, active);
  } else {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
  EndCapture(s);
  if (rc == TOV_OK) WinSendMsg(mainClient, XMM_OPENIMAGE, MPFROMP(image), nullptr);
  return rc;
}

ULONG CmdCapture(HWND mainClient) {
  if (!g_capturePointer) g_capturePointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, IDP_CAPTURE);
  const CaptureSettings s = ReadCaptureSettings();
  const HAB hab = WinQueryAnchorBlock(mainClient);
  // Repeating the command during a countdown starts it afresh.
  WinStopTimer(hab, mainClient, kCaptureTimer);
  if (s.hide) WinShowWindow(g_mainFrame, FALSE);
  if (s.mode == 1 && s.delayed) {
    // A stored delay of 0 captures at the first tick rather than wrapping the countdown.
    g_captureCountdown = uint16_t(std::max<LONG>(s.delay - 1, 0));
    WinStartTimer(hab, mainClient, kCaptureTimer, 1000);
  } else if (s.mode == 1) {
    if (s.hide) {
      WinUpdateWindow(HWND_DESKTOP);
      DosSleep(500);  // other programs repaint what the main window covered
    }
    CaptureNow(mainClient, HWND_DESKTOP);
  } else {
    if (g_capturePointer) WinSetPointer(HWND_DESKTOP, g_capturePointer);
    // With the mouse captured, clicks over other windows also reach the main client; CaptureClick
    // then finishes or cancels.
    WinSetCapture(HWND_DESKTOP, mainClient);
  }
  return 1;
}

void CaptureTick(HWND mainClient) {
  if (g_captureCountdown) {
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    --g_captureCountdown;
    return;
  }
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  // Stopped before the capture, so that no further tick starts another.
  WinStopTimer(WinQueryAnchorBlock(mainClient), mainClient, kCaptureTimer);
  CaptureNow(mainClient, HWND_DESKTOP);
}

void CaptureClick(HWND mainClient, MPARAM mp1, int button) {
  if (button == 2) {
    WinShowWindow(g_mainFrame, TRUE);
    ShowWaitPointer(false);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return;
  }
  // Captured clicks can lie left of or below the client, so the coordinates are signed: 0xFFF6
  // means -10.
  POINTL pt{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
  WinMapWindowPoints(mainClient, HWND_DESKTOP, &pt, 1);
  // TRUE searches descendants too, so mode 4 gets the innermost window under the click.
  CaptureNow(mainClient, WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE));
}
