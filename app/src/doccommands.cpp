// The document commands: open (with the open dialog when no file is named), save and save as,
// activate and close by title, and acquisition. Reading and writing go to the I/O queue.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ks/cprof.h"
#include "ks/docmgr.h"
#include "orv/app_state.h"
#include "orv/documents.h"
#include "orv/io.h"
#include "orv/messages.h"
#include "orv/module.h"
#include "orv/program.h"
#include "pm/pmframe.h"

namespace {

constexpr char kLastIo[] = "LastIO";

// "LastIO": "%d,%s", the format id and the path of the last file opened or saved.
struct LastIo {
  int number = 0;
  std::string path = "*";
};

LastIo ReadLastIo() {
  char value[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP(kLastIo), MPFROMP(value));
  LastIo last;
  std::sscanf(value, "%d", &last.number);
  if (const char* comma = std::strchr(value, ',')) last.path = comma + 1;
  return last;
}

// A value too long for the settings is refused whole there, so "LastIO" keeps its last path.
void WriteLastIo(int number, const std::string& path) {
  const std::string value = std::to_string(number) + "," + path;
  WinSendMsg(g_settingsWindow, XMM_PROF_WRITESTRING, MPFROMP(kLastIo), MPFROMP(const_cast<char*>(value.c_str())));
}

bool SameText(const std::string& a, const char* b) {
  return WinCompareStrings(0, 0, 0, a.c_str(), b, 0) == WCS_EQ;
}

// Copies text into a dialog's starting name; a text that does not fit starts the dialog at "*".
void StartName(char* out, size_t size, const std::string& text) {
  std::snprintf(out, size, "%s", text.size() < size ? text.c_str() : "*");
}

std::string FrameTitle(HWND frame) {
  char title[DOC_PATH_MAX] = "";
  WinQueryWindowText(frame, sizeof title, title);
  return title;
}

bool Untitled(const std::string& name) { return name.rfind("- ", 0) == 0; }

// Anything at the path counts, readable or not: a file the program cannot read is still the
// user's file and is never replaced without the question.
bool Exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

TovImage* DocumentImage(HWND frame) {
  return static_cast<TovImage*>(PVOIDFROMMR(WinSendMsg(WinWindowFromID(frame, FID_CLIENT), XMM_QUERYIMAGE, nullptr, nullptr)));
}

// The format and variant the save-as dialog writes into the image on OK, put back when no save
// follows, so a later plain Save still writes the document's own format.
class SavedAttributes {
 public:
  explicit SavedAttributes(TovImage* image) : image_(image) {
    TovQueryAttr(image_, TOV_ATTR_FORMAT, &format_);
    TovQueryAttr(image_, TOV_ATTR_COMPRESSION, &compression_);
  }
  void Restore() const {
    TovSetAttr(image_, TOV_ATTR_FORMAT, format_);
    TovSetAttr(image_, TOV_ATTR_COMPRESSION, compression_);
  }

 private:
  TovImage* image_;
  int32_t format_ = 0, compression_ = 0;
};

}  // namespace

ULONG QueryFullPath(const char* name, std::string* out) {
  namespace fs = std::filesystem;
  *out = name ? name : "";
  fs::path p(*out);
  if (!p.is_absolute()) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return ERROR_PATH_NOT_FOUND;
    p = fs::path(cwd) / p;
  }
  *out = p.lexically_normal().string();
  while (out->size() > 1 && out->back() == '/') out->pop_back();
  return 0;
}

HWND FrameWithTitle(HWND mainClient, const char* title) {
  HWND found = NULLHANDLE;
  HENUM e = WinBeginEnumWindows(mainClient);
  for (HWND child; !found && (child = WinGetNextWindow(e));)
    if (SameText(FrameTitle(child), title)) found = child;
  WinEndEnumWindows(e);
  return found;
}

bool RunFileDialog(HWND mainClient, FILEDLG* record) {
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_DIALOG), nullptr);
  const bool shown = WinFileDlg(HWND_DESKTOP, mainClient, record) != NULLHANDLE;
  WinSendMsg(mainClient, XMM_STATUSMSG, MPFROMLONG(IDS_READY), nullptr);
  return shown && record->lReturn == DID_OK;
}

ULONG OpenImageFile(const char* path, USHORT formatId, ULONG mode) {
  char chosen[CCHMAXPATH] = "";
  if (!path || !*path || std::strpbrk(path, "*?")) {
    StartName(chosen, sizeof chosen, path && *path ? std::string(path) : ReadLastIo().path);
    if (!RunOpenDialog(g_mainClient, chosen, sizeof chosen, &formatId)) return DOC_CANCELLED;
    path = chosen;
    mode = OPEN_ASK;
  }
  std::string full;
  ULONG result = QueryFullPath(path, &full);
  const bool fits = full.size() < DOC_PATH_MAX;
  if (!fits) result = ERROR_BUFFER_OVERFLOW;
  if (HWND open = fits ? FrameWithTitle(g_mainClient, full.c_str()) : NULLHANDLE) {
    if (mode == OPEN_ASK) {
      if (AskYesNo(g_mainClient, IDS_ASK_REOPEN, full.c_str()) != MBID_YES) {
        ActivateDocWindow(open);
        return DOC_CANCELLED;
      }
    } else if (mode == OPEN_AGAIN) {
      result = DOC_OK;
    } else if (mode == OPEN_KEEP) {
      return DOC_CANCELLED;
    }
  }
  // A path that does not fit is refused there with a notice, never cut.
  if (!QueueIoLoad(full.c_str(), formatId)) return result ? result : DOC_NOT_QUEUED;
  WriteLastIo(formatId, full);
  return result;
}

ULONG SaveImage(const char* name, USHORT formatId, ULONG compression, ULONG mode, ULONG closeAfter) {
  HWND frame = FindActiveImageFrame(g_mainClient);
  TovImage* image = frame ? DocumentImage(frame) : nullptr;
  if (!image) return DOC_NO_DOCUMENT;
  const LastIo last = ReadLastIo();
  const std::string title = FrameTitle(frame);
  // The document's own file: only a titled document has one.
  const std::string own = Untitled(title) ? std::string() : title;
  std::string file = name && *name ? name : title;
  bool dialog = name && !*name;
  if (Untitled(file)) {
    file = last.path;
    dialog = true;
  }
  int32_t format = formatId, variant = int32_t(compression);
  if (!format) TovQueryAttr(image, TOV_ATTR_FORMAT, &format);
  if (!variant) TovQueryAttr(image, TOV_ATTR_COMPRESSION, &variant);
  if (!format || !variant) dialog = true;

  const SavedAttributes before(image);
  if (dialog) {
    if (mode == SAVE_NO_DIALOG) return DOC_NEEDS_DIALOG;
    char chosen[CCHMAXPATH];
    StartName(chosen, sizeof chosen, file);
    if (!RunSaveAsDialog(g_mainClient, image, chosen, sizeof chosen)) {
      before.Restore();
      return DOC_CANCELLED;
    }
    if (mode != SAVE_NO_QUESTION && !SameText(own, chosen) && Exists(chosen) &&
        AskYesNo(g_mainClient, IDS_ASK_OVERWRITE, chosen) != MBID_YES) {
      before.Restore();
      return DOC_CANCELLED;
    }
    file = chosen;
    TovQueryAttr(image, TOV_ATTR_FORMAT, &format);
  }
  if (!QueueIoSave(file.c_str(), uint16_t(format), image, frame, closeAfter)) {
    if (dialog) before.Restore();
    return DOC_NOT_QUEUED;
  }
  WriteLastIo(last.number, file);
  return DOC_OK;
}

ULONG SaveActiveImage(ULONG mode) { return SaveImage(nullptr, 0, 0, mode, 0); }

ULONG ActivateImageByTitle(const char* path) {
  if (!path) return DOC_NOT_FOUND;
  std::string full;
  QueryFullPath(path, &full);
  HWND frame = full.size() < DOC_PATH_MAX ? FrameWithTitle(g_mainClient, full.c_str()) : NULLHANDLE;
  if (!frame) return DOC_NOT_FOUND;
  ActivateDocWindow(frame);
  return DOC_OK;
}

ULONG CloseActiveImage(ULONG) {
  HWND frame = FindActiveImageFrame(g_mainClient);
  if (!frame) return DOC_OK;
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  return LONGFROMMR(WinSendMsg(client, WM_CLOSE, nullptr, nullptr)) == 1 ? DOC_CANCELLED : DOC_OK;
}

ULONG AcquireImage(const char* path) {
  HWND bar = WinWindowFromID(g_mainFrame, FID_MENU);
  int n = 0;
  for (USHORT id = IDM_ACQUIRE_FIRST; id <= IDM_ACQUIRE_LAST; ++id)
    if (WinIsMenuItemChecked(bar, id)) {
      n = id - IDM_ACQUIRE_FIRST;
      break;
    }
  const ModuleDescriptor* module = nullptr;
  for (int i = 0; !module && g_modules && i < g_modules->count; ++i)
    if (g_modules->modules[i].kind == MODULE_KIND_ACQUIRE && n-- == 0) module = &g_modules->modules[i];
  if (!module) return DOC_OK;
  if (HWND window = WinWindowFromID(g_mainClient, module->formatId)) {
    ActivateDocWindow(window);
    if (path)
      WinSendMsg(WinWindowFromID(window, FID_CLIENT), XMM_ACQUIRE, MPFROMP(const_cast<char*>(path)), nullptr);
    return DOC_OK;
  }
  const std::string description = FieldText(module->description);
  std::printf("Info: scanning on '%s' for image file '%s'\n", description.c_str(), path ? path : "");
  if (module->open) module->open(nullptr, OrvWindow(g_mainClient), OrvWindow(g_settingsWindow), path);
  return DOC_OK;
}

ULONG CmdOpen(HWND) { return OpenImageFile(nullptr, 0, OPEN_ASK) == DOC_OK ? 1 : 0; }
ULONG CmdSave(HWND) { return SaveActiveImage(SAVE_NORMAL) == DOC_OK ? 1 : 0; }
ULONG CmdSaveAs(HWND) { return SaveImage("", 0, 0, SAVE_NORMAL, 0) == DOC_OK ? 1 : 0; }
