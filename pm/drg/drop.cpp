// Files dropped from the desktop the screen lives on: offered to the window under the point as a
// drag from another program, one DRM_OS2FILE item per file.
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "drg/drag_int.h"
#include "pm/pmdos.h"
#include "pm/pmtest.h"
#include "pm/pmwin.h"
#include "win/window.h"

namespace pm::drg {
namespace {

constexpr const char* kSourceClass = "#OrvDragSource";

struct Offer {
  std::string container, source;
  bool folder = false;
};

// The windows that stand for the desktop as the drag source, one per target thread: the target
// sends DM_ENDCONVERSATION there, and the drop running on that thread counts it.
struct Sources {
  std::mutex lock;
  std::map<HMQ, HWND> byQueue;
  std::map<HWND, DropResult*> running;
};
Sources& Src() {
  static Sources s;
  return s;
}

MRESULT EXPENTRY SourceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == DM_ENDCONVERSATION) {
    std::lock_guard g(Src().lock);
    auto it = Src().running.find(hwnd);
    if (it != Src().running.end()) ++it->second->ended;
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs on the target's thread.
HWND SourceForThisThread() {
  HMQ hmq = win::CurrentQueue() ? win::CurrentQueue()->hmq : 0;
  if (!hmq) return 0;
  {
    std::lock_guard g(Src().lock);
    auto it = Src().byQueue.find(hmq);
    if (it != Src().byQueue.end() && WinIsWindow(0, it->second)) return it->second;
  }
  const HAB hab = win::CurrentHab();
  WinRegisterClass(hab, kSourceClass, SourceProc, 0, 0);
  HWND h = WinCreateWindow(HWND_OBJECT, kSourceClass, nullptr, 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  if (h) {
    std::lock_guard g(Src().lock);
    Src().byQueue[hmq] = h;
  }
  return h;
}

// Splits an absolute path into folder (with its trailing "/") and name; false for what cannot
// be offered.
bool MakeOffer(const std::string& path, Offer* out) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return false;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // The receiver joins folder and name into a path buffer; a longer path would be cut short
  // and name another file.
  if (p.size() >= CCHMAXPATH) return false;
  const size_t slash = p.rfind('/');
  out->container = p.substr(0, slash + 1);
  out->source = p.substr(slash + 1);
  out->folder = S_ISDIR(st.st_mode);
  return !out->source.empty();
}

}  // namespace

DropResult DropFiles(LONG x, LONG y, const std::vector<std::string>& paths) {
  DropResult r;
  std::vector<Offer> offers;
  for (const std::string& p : paths) {
    Offer o;
    if (MakeOffer(p, &o)) offers.push_back(std::move(o));
  }
  POINTL pt{x, y};
  const HWND target = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
  if (!target || target == HWND_DESKTOP || offers.empty() || offers.size() > 0xffff) return r;
  r.target = target;

  HWND source = 0;
  win::RunOnOwner(target, [&] { source = SourceForThisThread(); });

  PDRAGINFO info = AllocBlock(ULONG(offers.size()), true);
  if (!info) return r;
  info->hwndSource = source;
  info->xDrop = SHORT(x);
  info->yDrop = SHORT(y);
  info->usOperation = DO_DEFAULT;
  for (size_t i = 0; i < offers.size(); ++i) {
    DRAGITEM it{};
    it.hwndItem = source;
    it.ulItemID = ULONG(i);
    it.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
    it.hstrRMF = DrgAddStrHandle(offers[i].folder ? "<DRM_OS2FILE,DRF_UNKNOWN>" : "<DRM_OS2FILE,DRF_TEXT>");
    it.hstrContainerName = DrgAddStrHandle(offers[i].container.c_str());
    it.hstrSourceName = DrgAddStrHandle(offers[i].source.c_str());
    it.hstrTargetName = DrgAddStrHandle(offers[i].source.c_str());
    it.fsControl = offers[i].folder ? DC_CONTAINER : 0;
    it.fsSupportedOps = DO_COPYABLE | DO_LINKABLE;
    DrgSetDragitem(info, &it, sizeof it, ULONG(i));
  }
  r.offered = ULONG(offers.size());
  if (source) {
    std::lock_guard g(Src().lock);
    Src().running[source] = &r;
  }

  MRESULT answer = WinSendMsg(target, DM_DRAGOVER, MPFROMP(info), MPFROM2SHORT(USHORT(x), USHORT(y)));
  r.answer = SHORT1FROMMR(answer);
  if (r.answer == DOR_DROP) {
    r.dropped = true;
    WinSendMsg(target, DM_DROP, MPFROMP(info), MPVOID);
  } else {
    WinSendMsg(target, DM_DRAGLEAVE, MPFROMP(info), MPVOID);
  }

  if (source) {
    std::lock_guard g(Src().lock);
    Src().running.erase(source);
  }
  UnpinBlock(info);
  return r;
}

}  // namespace pm::drg

namespace pm::test {

bool DropFiles(LONG x, LONG y, const std::vector<std::string>& paths) { return pm::drg::DropFiles(x, y, paths).dropped; }

}  // namespace pm::test
