// The I/O worker: one thread with a message queue of its own (it owns the progress bar), taking
// the queued requests in order and reporting each result to the main thread by sent messages.
#include <cstdint>
#include <string>

#include "io_queue.h"
#include "ks/process.h"
#include "ks/recent.h"
#include "orv/app_state.h"
#include "orv/messages.h"

namespace {

// The language module's text with its first "%s" replaced by the path, taken literally.
std::string WithPath(ULONG stringId, const char* path) {
  char text[64] = {};
  WinLoadString(0, g_languageModule, stringId, sizeof text, text);
  std::string s = text;
  if (auto at = s.find("%s"); at != std::string::npos) s.replace(at, 2, path);
  return s;
}

// The bar may have been removed by the main client (before a notice): it is then left alone.
bool BarExists(HWND bar) { return bar && WinIsWindow(0, bar); }

void ShowRequest(HWND bar, const IoRequest& r) {
  if (!BarExists(bar)) return;
  WinSetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  WinSetWindowText(bar, WithPath(r.op == IO_SAVE ? IDS_IO_SAVING : IDS_IO_LOADING, r.path).c_str());
}

void Saved(const IoRequest& r) {
  WinSetWindowText(r.frame, r.path);
  AddRecentFile(g_mainClient, IDM_RECENT_FIRST, r.path, KS_RECENT_MAX);
  HWND document = WinWindowFromID(r.frame, FID_CLIENT);
  WinSendMsg(document, XMM_SETSTATE, MPFROMSHORT(DOCSTATE_SAVED), nullptr);
  if (r.closeAfter == 1) WinSendMsg(document, WM_CLOSE, nullptr, nullptr);
}

// The image belongs to the main client from here on.
void Loaded(const IoRequest& r, TovImage* image) {
  const ULONG msg = r.formatId == FORMAT_OWNVIEW ? XMM_OPENOWNVIEW : XMM_OPENIMAGE;
  WinSendMsg(g_mainClient, msg, MPFROMP(image), MPFROMP(const_cast<char*>(r.path)));
}

void Failed(const IoRequest& r, int status) {
  WinSendMsg(g_mainClient, XMM_MESSAGEBOX, MPFROM2SHORT(IoStatusMessage(status, r.op), 0),
             MPFROMP(const_cast<char*>(r.path)));
}

// Entries below the count are the worker's alone: the main thread writes only at the count.
bool RunBatch(IoQueue& q, TovProgress& progress) {
  bool exitAfter = false;
  for (uint16_t i = 0; IoBatchHas(q, i, &exitAfter); ++i) {
    IoRequest& r = q.entries[i];
    ShowRequest(progress.window, r);
    TovImage* image = nullptr;
    const int status = r.op == IO_SAVE ? SaveImageFile(&progress, r.image, r.path)
                                       : OrvLoadImage(&progress, &image, r.path, &r.formatId);
    ReleaseIoImage(r);
    if (status == TOV_ERR_CANCELLED) {
      // A cancelled save has already removed its temporary file; the target is untouched.
      if (image) TovDeleteImage(image);
      IoDropBatch(q, &exitAfter);
      break;
    }
    if (status != 0) {
      if (image) TovDeleteImage(image);
      Failed(r, status);
    } else if (r.op == IO_SAVE) {
      Saved(r);
    } else {
      Loaded(r, image);
    }
  }
  return exitAfter;
}

}  // namespace

int IoProgressCallback(TovProgress* progress) {
  const ULONG percent =
      progress->total == 0 ? 100 : static_cast<ULONG>(uint64_t{progress->done} * 100 / progress->total);
  QMSG m;
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
  // Most modules report every row: the bar is given a new percent at the pace a person can follow.
  thread_local ShownProgress shown;
  thread_local HWND shownBar = 0;
  const HWND bar = static_cast<HWND>(progress->window);
  if (shownBar != bar) shown = {}, shownBar = bar;
  if ((!shown.any || USHORT(percent) != shown.percent) && BarExists(bar)) {
    if (const ULONG now = WinGetCurrentTime(0); ProgressDue(USHORT(percent), shown, now)) {
      WinSendMsg(bar, XMM_PROCESS_SETPERCENT, MPFROMSHORT(percent), nullptr);
      shown = {true, USHORT(percent), now};
    }
  }
  return static_cast<int>(g_ioCancel.load());
}

void IoWorkerThread(void* queue) {
  IoQueue& q = *static_cast<IoQueue*>(queue);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  bool exitAfter = false;
  while (!exitAfter && IoWaitForBatch(q)) {
    const HWND bar = CreateProgressBar(g_mainClient, ID_IOPROGRESS, nullptr);
    TovProgress progress{IoProgressCallback, static_cast<uintptr_t>(bar), nullptr, 0, 0};
    g_ioCancel = 0;
    exitAfter = RunBatch(q, progress);
    if (BarExists(bar)) WinDestroyWindow(bar);
  }
  if (exitAfter) WinPostMsg(g_mainClient, WM_QUIT, nullptr, nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  q.ended = true;
}
