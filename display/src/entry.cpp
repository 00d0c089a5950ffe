// The display module's export and its open slot: the language module beside the module file,
// the descriptor, and a document frame with its client for each image.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "entry_internal.h"
#include "text_format.h"
#include "ks/winutil.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "orvdisp/document.h"
#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"

// Set by InitDisplayModule once the language module has loaded. The menu template, the untitled
// format and the frame's resources are all looked up through it, so it has to be filled before a
// window opens.
HMODULE g_displayNls = NULLHANDLE;
HWND g_settingsService = NULLHANDLE;

namespace {

constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_NOBYTEALIGN | FCF_ACCELTABLE;
// Pins the combined value: a changed flag list that alters it stops the build.
static_assert(kFrameFlags == 0x90FB);
constexpr char kDescription[] = "Default Display Module";
constexpr LONG kUntitledFormatMax = 32;

// Shared by every untitled document and never reset here; as a USHORT it goes from 65535 back to
// 0.
USHORT g_untitledCount = 0;

// The module's own file, wherever it was loaded from.
std::string OwnPath() {
  // The address of a function in this module lets the loader name the file that contains it. If
  // realpath cannot resolve that name, it is used as reported; an empty answer makes
  // InitDisplayModule leave the descriptor unfilled.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OrvInit), &info) || !info.dli_fname) return {};
  char full[4096];
  return realpath(info.dli_fname, full) ? std::string(full) : std::string(info.dli_fname);
}

// The frame's system submenu becomes the template's, whose static items open as conditional
// cascades; the template's own menu window is not kept.
void InstallSystemSubmenu(HWND frame) {
  const HWND sys = WinWindowFromID(frame, FID_SYSMENU);
  const HWND loaded = WinLoadMenu(HWND_OBJECT, g_displayNls, ID_DOCUMENT);
  if (!sys || !loaded) {
    if (loaded) WinDestroyWindow(loaded);
    return;
  }
  MENUITEM ours{}, theirs{};
  if (WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&ours)) &&
      WinSendMsg(loaded, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&theirs)) && theirs.hwndSubMenu) {
    // The old submenu goes first, because the next line overwrites the only handle to it held
    // here.
    if (ours.hwndSubMenu) WinDestroyWindow(ours.hwndSubMenu);
    ours.hwndSubMenu = theirs.hwndSubMenu;
    ours.afStyle |= MIS_SUBMENU;
    WinSendMsg(sys, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&ours));
    MakeConditionalCascades(ours.hwndSubMenu);
  }
  WinDestroyWindow(loaded);  // its submenu now belongs to the frame's menu
}

// The title of the next untitled document: the first "%d" of the format gets the counter.
std::string UntitledTitle() {
  char format[kUntitledFormatMax] = "";
  WinLoadString(0, g_displayNls, IDS_UNTITLED, kUntitledFormatMax, format);
  // Counted up before use, so the first untitled document gets 1.
  ++g_untitledCount;
  return FormatNumber(format, g_untitledCount);
}

}  // namespace

std::string LanguageModulePath(const std::string& modulePath) {
  const size_t slash = modulePath.rfind('/');
  const size_t dot = modulePath.rfind('.');
  // A dot before the last slash belongs to a directory: "/a.d/disp" gives an empty path, while
  // "/a.d/disp.so" gives "/a.d/disp.NLS".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return modulePath.substr(0, dot) + ".NLS";
}

int InitDisplayModule(ModuleDescriptor* descriptor, const std::string& modulePath) {
  std::printf("Info: NLS display module name '%s'\n", modulePath.c_str());
  std::fflush(stdout);
  const std::string nls = LanguageModulePath(modulePath);
  // Each path returns 0, so a failure shows only in the descriptor, which is written to only after
  // the language module has loaded.
  if (!descriptor || nls.empty()) return 0;
  HMODULE module = NULLHANDLE;
  if (DosLoadModule(nullptr, 0, nls.c_str(), &module) != NO_ERROR) return 0;
  g_displayNls = module;
  descriptor->formatId = DISPLAY_MODULE_ID;
  descriptor->level = MODULE_LEVEL;
  descriptor->kind = MODULE_KIND_DISPLAY;
  descriptor->open = DisplayOpenWindow;
  // Both sizes count the terminating null, so the copy below always ends the description.
  static_assert(sizeof kDescription <= sizeof descriptor->description);
  std::memcpy(descriptor->description, kDescription, sizeof kDescription);
  return 0;
}

extern "C" __attribute__((visibility("default"))) int OrvInit(ModuleDescriptor* descriptor, OrvModuleHandle,
                                                              OrvWindow) {
  return InitDisplayModule(descriptor, OwnPath());
}

// Returns 1 once the frame and its client exist, 0 when either cannot be created. A null title
// marks an untitled image: its format and compression attributes are zeroed, and it gets a counted
// title and the untitled state.
int DisplayOpenWindow(TovImage* image, OrvWindow mainClientValue, OrvWindow settings, const char* title) {
  const HWND mainClient = HWND(mainClientValue);
  g_settingsService = HWND(settings);
  const HAB hab = WinQueryAnchorBlock(mainClient);
  RegisterDocumentClass(hab);
  RegisterViewClass(hab);

  std::string text;
  USHORT state = DOCSTATE_SAVED;
  if (!title) {
    TovSetAttr(image, TOV_ATTR_FORMAT, 0);
    TovSetAttr(image, TOV_ATTR_COMPRESSION, 0);
    text = UntitledTitle();
    state = DOCSTATE_UNTITLED;
  } else {
    text = title;
  }

  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = kFrameFlags;
  fcd.hmodResources = g_displayNls;
  fcd.idResources = ID_DOCUMENT;
  const HWND frame = WinCreateWindow(mainClient, WC_FRAME, text.c_str(), WS_VISIBLE, 0, 0, 0, 0, mainClient, HWND_TOP,
                                     ID_DOCFRAME, &fcd, nullptr);
  if (!frame) return 0;
  InstallSystemSubmenu(frame);
  // The image travels as the client's creation data, so the client receives it while it is being
  // created.
  const HWND client = WinCreateWindow(frame, ORV_DOCUMENT_CLASS, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                      FID_CLIENT, image, nullptr);
  if (!client) {
    // Destroying the frame also removes its children, so no half-built document stays on screen.
    WinDestroyWindow(frame);
    return 0;
  }
  // Sent only after both windows exist, so the main client never hears of a failed open.
  WinSendMsg(mainClient, XMM_FRAMECREATED, MPFROMHWND(frame), nullptr);
  WinSendMsg(client, XMM_SETSTATE, MPFROMSHORT(state), nullptr);
  return 1;
}
