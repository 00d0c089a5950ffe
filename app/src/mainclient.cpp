// OrvMain, the main frame's client: commands, menus in step with the documents, status texts,
// message boxes for other threads and modules, loaded images handed to the display module, and
// files dropped from the desktop.
#include <cstdio>
#include <cstring>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "ks/info.h"
#include "ks/recent.h"
#include "orv/app_state.h"
#include "orv/capture.h"
#include "orv/dde.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orv/program.h"
#include "pm/pmdrag.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"
#include "pm/pmwindraw.h"

namespace {

HWND StatusLine() { return WinWindowFromID(g_mainFrame, ID_STATUSLINE); }

// The title goes to the parent because the client itself has no title bar. After registering for
// setting changes, the window sends itself the "Units" change, so the stored unit takes the same
// path through SettingChanged as later ones.
void Create(HWND hwnd) {
  char title[ORV_PATH_MAX] = "";
  WinLoadString(0, g_languageModule, IDS_TITLE, sizeof title, title);
  WinSetWindowText(WinQueryWindow(hwnd, QW_PARENT), title);
  WinSendMsg(g_settingsWindow, XMM_PROF_REGISTER, MPFROMHWND(hwnd), nullptr);
  WinSendMsg(hwnd, XMM_PROF_CHANGED, MPFROMP("Units"), nullptr);
}

void SettingChanged(const char* key) {
  if (!key || std::strcmp(key, "Units") != 0) return;
  char value[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP("Units"), MPFROMP(value));
  int unit = 0;
  // Reading stops at the comma, so "2,300" gives unit 2. A value that does not start with a number
  // leaves unit at 0.
  std::sscanf(value, "%d", &unit);
  WinSendMsg(StatusLine(), XMM_INFO_SETUNITS, MPFROMLONG(unit), nullptr);
}

// Handles only the status line's select notice. The button runs the image information command as
// if it came from the menu; a unit choice rewrites the first number of "Units" and keeps the
// second.
void StatusButton(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != ID_STATUSLINE || SHORT2FROMMP(mp1) != INFN_SELECT) return;
  if (SHORT1FROMMP(mp2) == INFO_BUTTON) {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_IMAGEINFO), nullptr);
  } else if (SHORT1FROMMP(mp2) == INFO_UNITS) {
    char value[KS_PROF_VALUE_MAX] = "";
    WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP("Units"), MPFROMP(value));
    // Both start at 0, so a missing part is written back as 0. With unit 2 chosen, "1,300" becomes
    // "2,300" and an empty value becomes "2,0".
    int size = 0, resolution = 0;
    std::sscanf(value, "%d,%d", &size, &resolution);
    std::snprintf(value, sizeof value, "%d,%d", int(SHORT2FROMMP(mp2)), resolution);
    WinSendMsg(g_settingsWindow, XMM_PROF_WRITESTRING, MPFROMP("Units"), MPFROMP(value));
  }
}

// A loaded image goes to a module's window; without such a module it is not shown.
void ShowImage(HWND mainClient, TovImage* image, const char* path, const ModuleDescriptor* m) {
  if (!m || !m->open) {
    // The image was handed over with the message, so nobody else would free it when no module
    // takes it.
    TovDeleteImage(image);
    return;
  }
  ShowWaitPointer(true);
  m->open(image, OrvWindow(mainClient), OrvWindow(g_settingsWindow), path);
  // An image without a path has no file that the recent list could reopen.
  if (path) AddRecentFile(mainClient, IDM_RECENT_FIRST, path, KS_RECENT_MAX);
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_READY), nullptr);
  ShowWaitPointer(false);
}

// Takes over the image. A frame whose title equals the path already shows this file, so its
// document gets the new image instead of a second window being opened.
void OpenImage(HWND mainClient, TovImage* image, const char* path) {
  if (path) {
    if (HWND frame = FrameWithTitle(mainClient, path)) {
      HWND doc = WinWindowFromID(frame, FID_CLIENT);
      WinSendMsg(doc, XMM_REPLACEIMAGE, MPFROMP(image), nullptr);
      // The content has just come from the file, so the document must not count as modified.
      WinSendMsg(doc, XMM_SETSTATE, MPFROMLONG(DOCSTATE_SAVED), nullptr);
      return;
    }
  }
  ShowImage(mainClient, image, path, FirstModule(MODULE_KIND_DISPLAY));
}

// Answers other threads and modules, whose sent message waits here until the box is closed; the
// text in mp2 must stay valid that long. The high half of mp1 chooses between a question and a
// plain warning, and the user's answer is the result.
MRESULT MessageBoxFor(HWND mainClient, MPARAM mp1, MPARAM mp2) {
  // This happens before the id is tested, so id 0 removes the bar without showing a box. The
  // worker checks that its bar still exists before using it.
  if (HWND bar = WinWindowFromID(mainClient, ID_IOPROGRESS)) WinDestroyWindow(bar);
  const USHORT id = SHORT1FROMMP(mp1);
  if (!id) return nullptr;
  const char* arg = static_cast<const char*>(PVOIDFROMMP(mp2));
  return MRFROMLONG(SHORT2FROMMP(mp1) ? AskYesNoCancel(mainClient, id, arg) : ShowWarning(mainClient, id, arg));
}

// The low half of mp1 is 0 for a format name; other values ask for a compression name. An unknown
// id leaves the buffer as it was, so the caller should fill it beforehand.
void QueryFormatName(MPARAM mp1, char* buffer) {
  const USHORT id = SHORT2FROMMP(mp1);
  if (!buffer) return;
  if (SHORT1FROMMP(mp1) == 0) {
    for (int i = 0; g_modules && i < g_modules->count; ++i) {
      const ModuleDescriptor& m = g_modules->modules[i];
      if (m.kind != MODULE_KIND_FORMAT || m.formatId != id) continue;
      std::memcpy(buffer, m.description, sizeof m.description);
      // The description is copied as a fixed-size field, so the end is set here. The buffer needs
      // one byte more than that field.
      buffer[sizeof m.description] = 0;
      return;
    }
    return;
  }
  for (const CompressionName& c : CompressionNames)
    if (c.bit == id) {
      // The length is fixed here, so the caller's buffer must hold at least 128 bytes for a
      // compression name.
      WinLoadString(0, g_languageModule, c.stringId, 128, buffer);
      return;
    }
}

// Maximised documents keep covering the client; minimised ones keep their distance to its top.
void Resized(HWND mainClient, MPARAM mp1, MPARAM mp2) {
  const LONG cx = SHORT1FROMMP(mp2), cy = SHORT2FROMMP(mp2), oldCy = SHORT2FROMMP(mp1);
  const LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  for (HWND f = FirstDocWindow(mainClient); f; f = NextDocWindow(f)) {
    const ULONG style = WinQueryWindowULong(f, QWL_STYLE);
    if (style & WS_MAXIMIZED) {
      // The frame is larger than the client by one border on each side, which puts its sizing
      // border out of sight. With a client of 800 x 600 and borders of 4, it sits at -4,-4 and
      // measures 808 x 608.
      WinSetWindowPos(f, NULLHANDLE, -bx, -by, cx + 2 * bx, cy + 2 * by, SWP_MOVE | SWP_SIZE);
    } else if ((style & WS_MINIMIZED) && (SHORT1FROMMP(mp1) || oldCy)) {
      SWP s{};
      WinQueryWindowPos(f, &s);
      WinSetWindowPos(f, NULLHANDLE, s.x, s.y + (oldCy - cy), 0, 0, SWP_MOVE);
    }
  }
}

bool OffersFile(PDRAGITEM item) { return item && DrgVerifyRMF(item, "DRM_OS2FILE", "DRF_TEXT"); }

// One file among the dragged items is enough to accept the whole set; Drop then sorts the items
// one by one.
MRESULT DragOver(MPARAM mp1) {
  auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
  USHORT answer = DOR_NEVERDROP;
  if (info && DrgAccessDraginfo(info)) {
    for (ULONG i = 0; i < info->cditem && answer != DOR_DROP; ++i)
      if (OffersFile(DrgQueryDragitemPtr(info, i))) answer = DOR_DROP;
    // Access is released only where it was obtained, and on each move of the pointer, as this
    // message keeps coming during a drag.
    DrgFreeDraginfo(info);
  }
  return MRFROM2SHORT(answer, DO_UNKNOWN);
}

void Drop(MPARAM mp1) {
  auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
  if (!info || !DrgAccessDraginfo(info)) return;
  for (ULONG i = 0; i < info->cditem; ++i) {
    PDRAGITEM item = DrgQueryDragitemPtr(info, i);
    if (!item) continue;
    // Stays false for an item that offers no file or whose name is too long, so the source hears
    // of those as failures too.
    bool taken = false;
    if (OffersFile(item)) {
      char path[ORV_PATH_MAX] = "";
      // n is the length of the container name. The source name is written straight after it with
      // no separator, so the container name must bring its own.
      const ULONG n = DrgQueryStrName(item->hstrContainerName, sizeof path, path);
      // A joined name that does not fit is skipped, never cut: a cut path can name another file.
      if (n + DrgQueryStrNameLen(item->hstrSourceName) < sizeof path) {
        DrgQueryStrName(item->hstrSourceName, sizeof path - n, path + n);
        const ULONG r = OpenImageFile(path, 0, OPEN_ASK);
        taken = r == DOC_OK || r == DOC_CANCELLED;  // loading, or already open and kept
      } else {
        std::fprintf(stderr, "Info: dropped file name longer than %zu characters, skipped\n", ORV_ARG_MAX);
      }
    }
    // The source learns which items were not taken.
    WinSendMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
               MPFROMLONG(taken ? DMFL_TARGETSUCCESSFUL : DMFL_TARGETFAIL));
  }
  DrgFreeDraginfo(info);
}

void Paint(HWND hwnd) {
  RECTL r;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
  WinFillRect(hps, &r, SYSCLR_APPWORKSPACE);
  WinEndPaint(hps);
}

// Text and message requests carry their value in mp1, which moves to mp2 to make room for the
// number of the status line's field. Position and size pass through unchanged.
void Forward(ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND status = StatusLine();
  switch (msg) {
    case XMM_STATUSTEXT: WinSendMsg(status, XMM_INFO_SETTEXT, MPFROMSHORT(INFO_TEXT), mp1); break;
    case XMM_STATUSMSG: WinSendMsg(status, XMM_INFO_SETMSG, MPFROMSHORT(INFO_MESSAGE), mp1); break;
    case XMM_STATUSPOS: WinSendMsg(status, XMM_INFO_SETPOS, mp1, mp2); break;
    case XMM_STATUSSIZE: WinSendMsg(status, XMM_INFO_SETSIZE, mp1, mp2); break;
    default: break;
  }
}

}  // namespace

// Messages sent by the I/O worker also run here, on the thread that owns this window, so the
// handlers work on windows and documents without a lock while the worker waits for the reply.
MRESULT EXPENTRY MainClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: Create(hwnd); return nullptr;
    case WM_COMMAND: DispatchCommand(hwnd, mp1, mp2); return nullptr;
    case WM_CONTROL: StatusButton(hwnd, mp1, mp2); return nullptr;
    case WM_INITMENU:
      InitMainMenu(hwnd, SHORT1FROMMP(mp1), HWNDFROMMP(mp2));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE: return MRFROMLONG(CmdExit(hwnd));
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_REALIZEPALETTE: {
      ULONG changed = 0;
      HPS hps = WinGetPS(hwnd);
      // Either result means that colours on the screen may have changed, so the client is painted
      // again.
      if (WinRealizePalette(hwnd, hps, &changed) > 0 || changed) WinInvalidateRect(hwnd, nullptr, FALSE);
      WinReleasePS(hps);
      return nullptr;
    }
    case WM_SIZE:
      // A size of zero, as when the main window is minimised, must not reach Resized: maximised
      // documents would shrink to the width of their borders.
      if (SHORT1FROMMP(mp2) == 0 || SHORT2FROMMP(mp2) == 0) return nullptr;
      Resized(hwnd, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kCaptureTimer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      CaptureTick(hwnd);
      return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
      // Clicks belong to the screen capture only while this window holds the mouse; otherwise they
      // get the default handling.
      if (WinQueryCapture(HWND_DESKTOP) != hwnd) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      CaptureClick(hwnd, mp1, msg == WM_BUTTON1DOWN ? 1 : 2);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) return nullptr;
      // The pointer is over the bare client and not over an image, so -1 pairs are passed on in
      // place of a position and a size.
      WinSendMsg(hwnd, XMM_STATUSPOS, MPFROMLONG(-1), MPFROMLONG(-1));
      WinSendMsg(hwnd, XMM_STATUSSIZE, MPFROMLONG(-1), MPFROMLONG(-1));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case XMM_PROF_CHANGED: SettingChanged(static_cast<const char*>(PVOIDFROMMP(mp1))); return nullptr;
    case XMM_UPDATEUI:
    case XMM_MENUCHANGED: UpdateMainUI(hwnd); return nullptr;
    case XMM_STATUSTEXT:
    case XMM_STATUSMSG:
    case XMM_STATUSPOS:
    case XMM_STATUSSIZE: Forward(msg, mp1, mp2); return nullptr;
    case XMM_FRAMECREATED: RegisterDocWindow(HWNDFROMMP(mp1)); return nullptr;
    case XMM_OPENIMAGE:
      OpenImage(hwnd, static_cast<TovImage*>(PVOIDFROMMP(mp1)), static_cast<const char*>(PVOIDFROMMP(mp2)));
      return nullptr;
    case XMM_OPENOWNVIEW:
      // This goes past the title lookup in OpenImage, so a view never replaces the image of a
      // document that is already open.
      ShowImage(hwnd, static_cast<TovImage*>(PVOIDFROMMP(mp1)), static_cast<const char*>(PVOIDFROMMP(mp2)),
                FirstModule(MODULE_KIND_FORMAT, FORMAT_OWNVIEW));
      return nullptr;
    case XMM_MESSAGEBOX: return MessageBoxFor(hwnd, mp1, mp2);
    case XMM_QUERYSERVICEWINDOW: return MRFROMP(reinterpret_cast<void*>(g_settingsWindow));
    case XMM_QUERYFORMATNAME: QueryFormatName(mp1, static_cast<char*>(PVOIDFROMMP(mp2))); return nullptr;
    case XMM_OPENFILE:
      OpenImageFile(static_cast<const char*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2), OPEN_ASK);
      return nullptr;
    case XMM_SAVEFRAME:
      // 1: the save is queued and the worker closes the document after it; 0: it goes on closing.
      ActivateDocWindow(HWNDFROMMP(mp1));
      // SaveImage is not told which frame is meant, which is why the one in mp1 has to be
      // activated first.
      return MRFROMLONG(SaveImage(nullptr, 0, 0, SAVE_NORMAL, SHORT1FROMMP(mp2)) == DOC_OK ? 1 : 0);
    case XMM_COLORPICKED:
      // The palette window may have been closed since its handle was stored. The message names the
      // document's frame, while the palette is given that frame's client.
      if (IsOpen(g_paletteFrame))
        WinSendMsg(WinWindowFromID(g_paletteFrame, FID_CLIENT), XMM_PALETTE_SETDOCUMENT,
                   MPFROMHWND(WinWindowFromID(HWNDFROMMP(mp1), FID_CLIENT)), nullptr);
      return nullptr;
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(IDH_KEYS);
    case DM_DRAGOVER: return DragOver(mp1);
    case DM_DROP: Drop(mp1); return nullptr;
    case DM_DROPHELP:
      if (g_helpInstance) WinSendMsg(g_helpInstance, HM_DISPLAY_HELP, MPFROMSHORT(IDH_KEYS), MPFROMSHORT(HM_RESOURCEID));
      return nullptr;
    default:
      // A DDE message that is not taken there still gets the default handling.
      if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST && HandleDdeTransaction(hwnd, msg, mp1, mp2)) return nullptr;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
