// The save-as dialog: the standard file dialog with template 5, a list of the formats that can
// write the image, the variants of the chosen one, and the module's own options. The record's
// ulUser is the image; OK writes the chosen format and variant into it.
#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "ks/winutil.h"
#include "orv/app_state.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/module_table.h"
#include "orv/program.h"

namespace {

struct SaveAsRow {
  uint16_t module;   // index in the module table
  uint32_t chosen;   // the variant shown selected, fixed when the dialog starts
  uint32_t offered;  // the variants the module can write for this image
};
// At most 20 formats are offered; further modules are left out (the table itself holds 30).
std::array<SaveAsRow, 20> g_saveAsRows{};
uint16_t g_saveAsCount = 0;

FILEDLG* Record(HWND dlg) { return static_cast<FILEDLG*>(WinQueryWindowPtr(dlg, QWL_USER)); }
TovImage* ImageOf(HWND dlg) {
  FILEDLG* fd = Record(dlg);
  return fd ? reinterpret_cast<TovImage*>(fd->ulUser) : nullptr;
}

LONG Selected(HWND dlg, ULONG id) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

// The module of the selected format row, or null.
const ModuleDescriptor* SelectedModule(HWND dlg) {
  const LONG k = Selected(dlg, IDC_SAVEAS_FORMATS);
  if (k < 0 || k >= g_saveAsCount || !g_modules) return nullptr;
  return &g_modules->modules[g_saveAsRows[size_t(k)].module];
}

LONG Append(HWND dlg, ULONG id, const std::string& text) {
  return SHORT(SHORT1FROMMR(
      WinSendDlgItemMsg(dlg, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(text.c_str())))));
}

// The name's extension becomes the module's. One that differs only in case is kept as it is: on
// this file system it would otherwise name another file than the one the user sees.
void SetExtension(HWND dlg, const std::string& ext) {
  char name[CCHMAXPATH] = "";
  WinQueryDlgItemText(dlg, DID_FILENAME_ED, sizeof name, name);
  const char* slash = std::strrchr(name, '/');
  const char* dot = std::strrchr(name, '.');
  if (dot && (!slash || dot > slash) && strcasecmp(dot + 1, ext.c_str()) == 0) return;
  if (ReplaceExtension(name, sizeof name, ext.c_str())) WinSetDlgItemText(dlg, DID_FILENAME_ED, name);
}

void FormatChosen(HWND dlg) {
  const LONG k = Selected(dlg, IDC_SAVEAS_FORMATS);
  const ModuleDescriptor* m = SelectedModule(dlg);
  if (m) {
    const SaveAsRow& row = g_saveAsRows[size_t(k)];
    WinSendDlgItemMsg(dlg, IDC_SAVEAS_COMPRESSION, LM_DELETEALL, nullptr, nullptr);
    for (const CompressionName& c : CompressionNames) {
      if (!(c.bit & row.offered)) continue;
      char text[64] = "";
      WinLoadString(0, g_languageModule, c.stringId, sizeof text, text);
      const LONG item = Append(dlg, IDC_SAVEAS_COMPRESSION, text);
      WinSendDlgItemMsg(dlg, IDC_SAVEAS_COMPRESSION, LM_SETITEMHANDLE, MPFROMSHORT(item), MPFROMLONG(c.bit));
      if (c.bit == row.chosen)
        WinSendDlgItemMsg(dlg, IDC_SAVEAS_COMPRESSION, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE));
    }
    SetExtension(dlg, FieldText(m->extension));
  }
  WinEnableControl(dlg, IDC_OPTIONS, m && m->options);
}

void UpdateOk(HWND dlg) {
  const bool named = WinQueryDlgItemTextLength(dlg, DID_FILENAME_ED) > 0;
  WinEnableControl(dlg, DID_OK, Selected(dlg, IDC_SAVEAS_FORMATS) >= 0 && named);
}

void InitDialog(HWND dlg) {
  TovImage* image = ImageOf(dlg);
  int32_t format = 0, variant = 0;
  TovQueryAttr(image, TOV_ATTR_FORMAT, &format);
  TovQueryAttr(image, TOV_ATTR_COMPRESSION, &variant);
  g_saveAsCount = 0;
  for (uint16_t i = 0; g_modules && i < g_modules->count && g_saveAsCount < g_saveAsRows.size(); ++i) {
    const ModuleDescriptor& m = g_modules->modules[i];
    if (m.kind != MODULE_KIND_FORMAT || !m.save || !m.queryCompression) continue;
    const uint32_t offered = m.queryCompression(image, COMPQUERY_OFFERED);
    if (!offered) continue;
    const bool own = m.formatId == format;
    const bool keep = own && variant != 0 && (uint32_t(variant) & offered) == uint32_t(variant);
    // The row exists before its selection's notice reads it.
    g_saveAsRows[g_saveAsCount] = {i, keep ? uint32_t(variant) : m.queryCompression(image, COMPQUERY_DEFAULT), offered};
    const LONG item = Append(dlg, IDC_SAVEAS_FORMATS, FieldText(m.description) + " (" + FieldText(m.extension) + ")");
    ++g_saveAsCount;
    if (own) WinSendDlgItemMsg(dlg, IDC_SAVEAS_FORMATS, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE));
  }
  UpdateOk(dlg);
  WinEnableControl(dlg, IDC_OPTIONS, FALSE);
  PlaceDialogOverOwner(dlg);
  TrimFrameSystemMenu(dlg);
}

MRESULT Command(HWND dlg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  const ModuleDescriptor* m = SelectedModule(dlg);
  TovImage* image = ImageOf(dlg);
  if (id == IDC_OPTIONS) {
    if (m && m->options && image) m->options(image, OrvWindow(dlg));
    return nullptr;
  }
  if (id == DID_OK) {
    const LONG variant = Selected(dlg, IDC_SAVEAS_COMPRESSION);
    if (!m || variant < 0 || !image) return nullptr;
    const ULONG bit = LONGFROMMR(
        WinSendDlgItemMsg(dlg, IDC_SAVEAS_COMPRESSION, LM_QUERYITEMHANDLE, MPFROMSHORT(variant), nullptr));
    TovSetAttr(image, TOV_ATTR_FORMAT, m->formatId);
    TovSetAttr(image, TOV_ATTR_COMPRESSION, int32_t(bit));
  }
  return WinDefFileDlgProc(dlg, WM_COMMAND, mp1, mp2);
}

}  // namespace

MRESULT EXPENTRY SaveAsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: InitDialog(hwnd); return nullptr;
    case WM_COMMAND: return Command(hwnd, mp1, mp2);
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id != IDC_SAVEAS_FORMATS && id != DID_FILENAME_ED) break;
      if (id == IDC_SAVEAS_FORMATS && SHORT2FROMMP(mp1) == LN_SELECT) FormatChosen(hwnd);
      WinDefFileDlgProc(hwnd, msg, mp1, mp2);
      UpdateOk(hwnd);
      return MRFROMLONG(1);
    }
    default: break;
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

bool RunSaveAsDialog(HWND mainClient, TovImage* image, char* file, size_t size) {
  // One record for the process; the fields not set here stay 0.
  static FILEDLG record;
  record.cbSize = sizeof record;
  record.fl = FDS_CENTER | FDS_CUSTOM | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
  record.ulUser = reinterpret_cast<uintptr_t>(image);
  record.usDlgId = IDD_SAVEAS;
  record.hMod = g_languageModule;
  record.pfnDlgProc = SaveAsDlgProc;
  std::snprintf(record.szFullFile, sizeof record.szFullFile, "%s", file);
  if (!RunFileDialog(mainClient, &record) || std::strlen(record.szFullFile) >= size) return false;
  std::strcpy(file, record.szFullFile);
  return true;
}
