// The open dialog: the standard file dialog with template 4 and a box of formats built from the
// bound format modules. The record's ulUser carries the format id in and out.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "ks/winutil.h"
#include "orv/app_state.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/module_table.h"

namespace {

// Positions of the format box: 0 is any format, k >= 1 the module-table index shown there. The
// box lists at most 19 modules; further ones are left out (the table itself holds 30).
std::array<uint16_t, 20> g_openFormatRows{};
LONG g_openFormatCount = 0;  // positions in use, the entry for any format included
// The name to preselect, handed to the posted WM_USER; and the mark of WM_INITDLG.
char g_openPreselect[256] = "";
bool g_openInitialising = false;

FILEDLG* Record(HWND dlg) { return static_cast<FILEDLG*>(WinQueryWindowPtr(dlg, QWL_USER)); }

LONG Selected(HWND list) {
  return SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

void Append(HWND list, const std::string& text) {
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(text.c_str())));
}

void InitDialog(HWND dlg) {
  g_openInitialising = true;
  FILEDLG* fd = Record(dlg);
  // Read before the first selection: its notice stores the selected position's format in ulUser.
  const uintptr_t wanted = fd ? fd->ulUser : 0;
  HWND box = WinWindowFromID(dlg, IDC_OPEN_FORMATS);
  char label[256] = "";
  WinQueryDlgItemText(dlg, IDC_OPEN_ALLLABEL, sizeof label, label);
  Append(box, label);
  g_openFormatCount = 1;
  LONG chosen = 0;
  for (uint16_t i = 0; g_modules && i < g_modules->count; ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    if (m.kind == MODULE_KIND_FORMAT && m.load && g_openFormatCount < LONG(g_openFormatRows.size())) {
      g_openFormatRows[size_t(g_openFormatCount)] = i;
      Append(box, FieldText(m.description) + " (" + FieldText(m.extension) + ")");
      if (m.formatId == wanted) chosen = g_openFormatCount;
      ++g_openFormatCount;
    }
    WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(chosen), MPFROMSHORT(TRUE));
  }
  if (!g_modules || !g_modules->count) WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  // The file named in the record is looked for in the file list once the dialog is up. A name
  // longer than the buffer is not preselected rather than looked for cut.
  const char* slash = fd ? std::strrchr(fd->szFullFile, '/') : nullptr;
  if (slash && std::strlen(slash + 1) < sizeof g_openPreselect) {
    std::strcpy(g_openPreselect, slash + 1);
    WinPostMsg(dlg, WM_USER, MPFROMP(g_openPreselect), nullptr);
  }
  g_openInitialising = false;
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

void Preselect(HWND dlg, const char* text) {
  if (!text) return;
  HWND files = WinWindowFromID(dlg, DID_FILES_LB);
  const LONG found = SHORT(SHORT1FROMMR(
      WinSendMsg(files, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(const_cast<char*>(text)))));
  if (found < 0) return;
  WinSetDlgItemText(dlg, DID_FILENAME_ED, text);
  WinSendDlgItemMsg(dlg, DID_FILENAME_ED, EM_SETSEL, MPFROM2SHORT(0, 1024), nullptr);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_FILENAME_ED));
  WinSendMsg(files, LM_SELECTITEM, MPFROMSHORT(found), MPFROMSHORT(TRUE));
}

void FormatChosen(HWND dlg) {
  HWND box = WinWindowFromID(dlg, IDC_OPEN_FORMATS);
  const LONG k = Selected(box);
  if (k < 0) return;
  std::string filter = "*";
  uintptr_t format = 0;
  if (k > 0 && k < g_openFormatCount && g_modules) {
    const ModuleDescriptor& m = g_modules->modules[g_openFormatRows[size_t(k)]];
    filter = "*." + FieldText(m.extension);
    format = m.formatId;
  }
  if (FILEDLG* fd = Record(dlg)) fd->ulUser = format;
  WinSetDlgItemText(dlg, DID_FILENAME_ED, filter.c_str());
  // Chosen by keyboard with the list closed: the standard dialog applies the filter at once.
  if (!WinSendMsg(box, CBM_ISLISTSHOWING, nullptr, nullptr) && !g_openInitialising) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_FILENAME_ED));
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  }
}

}  // namespace

MRESULT EXPENTRY OpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: InitDialog(hwnd); return nullptr;
    case WM_USER: Preselect(hwnd, static_cast<const char*>(PVOIDFROMMP(mp1))); break;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == IDC_OPEN_FORMATS && SHORT2FROMMP(mp1) == CBN_EFCHANGE) FormatChosen(hwnd);
      break;
    default: break;
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

bool RunOpenDialog(HWND mainClient, char* file, size_t size, USHORT* format) {
  static PSZ types[] = {const_cast<PSZ>("Bitmap"), nullptr};
  FILEDLG fd;
  std::memset(&fd, 0, sizeof fd);
  fd.cbSize = sizeof fd;
  fd.fl = FDS_CENTER | FDS_CUSTOM | FDS_OPEN_DIALOG;
  fd.ulUser = *format;
  fd.usDlgId = IDD_OPEN;
  fd.hMod = g_languageModule;
  fd.pfnDlgProc = OpenDlgProc;
  fd.papszITypeList = reinterpret_cast<PAPSZ>(types);
  std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", file);
  if (!RunFileDialog(mainClient, &fd) || std::strlen(fd.szFullFile) >= size) return false;
  std::strcpy(file, fd.szFullFile);
  *format = USHORT(fd.ulUser);
  return true;
}
