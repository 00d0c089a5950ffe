// The standard file dialog: open and save-as over the Linux file system. The dialog's lists are
// filled before WM_INITDLG reaches its procedure; a name with wildcards applies a filter, a
// folder name changes the folder, anything else ends the dialog with the full name.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "pm/pmctl.h"
#include "pm/pmres.h"
#include "pm/pmstddlg.h"
#include "stdctl/filedlg_fs.h"
#include "win/dlg_internal.h"

namespace pm::filedlg {
namespace {

using pm::Records;

// Runs the file dialog around one State per window, which ties the caller's FILEDLG to the current
// folder and filter. WinFileDlg builds the window, Fill loads it, and WinDefFileDlgProc turns list
// and button notices into ChangeFolder or Accept. Both lead to Refill when the folder or filter
// changes, and Accept otherwise writes the chosen name into the FILEDLG and dismisses the dialog.
// The filling count is raised while code changes the controls, so that the resulting notices are
// not mistaken for the user's choices.
struct State {
  PFILEDLG fd = nullptr;
  std::string dir;
  std::string filter = "*";
  int filling = 0;  // programmatic changes under way: their notices change nothing
};

// The dialog's words are the dialog manager's and the application's (QWL_USER holds the FILEDLG).
Records<State>& Dialogs() {
  static Records<State> r;
  return r;
}

// Marks a programmatic change of the lists for as long as it lives.
class Filling {
 public:
  // A count instead of a flag lets one guard live inside another. Holding the shared pointer keeps
  // the State alive for the decrement, even if the window and its record go away meanwhile.
  explicit Filling(std::shared_ptr<State> st) : st_(std::move(st)) { ++st_->filling; }
  ~Filling() { --st_->filling; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  std::shared_ptr<State> st_;
};

std::string ItemText(HWND dlg, ULONG id) {
  LONG n = WinQueryDlgItemTextLength(dlg, id);
  std::string s(size_t(std::max<LONG>(n, 0)) + 1, '\0');
  WinQueryDlgItemText(dlg, id, LONG(s.size()), s.data());
  // The buffer was sized from the reported length; cutting at the first zero drops the terminator
  // and any unused tail.
  s.resize(std::strlen(s.c_str()));
  return s;
}

std::string ListItemText(HWND list, LONG index) {
  LONG n = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), nullptr)));
  if (n < 0) return {};
  std::string s(size_t(n) + 1, '\0');
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, s.size()), s.data());
  s.resize(std::strlen(s.c_str()));
  return s;
}

LONG Selection(HWND list) {
  // The cast to SHORT keeps the sign, so "nothing selected" comes out negative and callers can
  // test for 0 or more.
  return SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

void Insert(HWND list, const std::string& text) {
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(text.c_str()));
}

std::vector<std::string> StringList(PAPSZ list) {
  std::vector<std::string> out;
  if (!list) return out;
  PSZ* p = reinterpret_cast<PSZ*>(list);
  for (size_t i = 0; p[i] && i < 256; ++i) out.emplace_back(p[i]);
  return out;
}

// Shows the folder and its lists. The directory and file lists are rebuilt; the drive box
// follows the folder.
void Refill(HWND dlg) {
  const auto st = Dialogs().Get(dlg);
  if (!st) return;
  // Selecting the drive below sends a notice that would otherwise lead back to ChangeFolder and
  // move the dialog from the current folder to the drive's own.
  const Filling filling(st);
  const std::string dir = st->dir;
  const Listing l = ListFolder(dir, st->filter);
  WinSetDlgItemText(dlg, DID_DIRECTORY_TXT, ("Directory: " + dir).c_str());
  if (HWND dirs = WinWindowFromID(dlg, DID_DIRECTORY_LB)) {
    WinSendMsg(dirs, LM_DELETEALL, nullptr, nullptr);
    for (const std::string& d : l.dirs) Insert(dirs, d);
  }
  if (HWND files = WinWindowFromID(dlg, DID_FILES_LB)) {
    WinSendMsg(files, LM_DELETEALL, nullptr, nullptr);
    for (const std::string& f : l.files) {
      // Each name is offered to the dialog procedure, which can keep a file out of the list by
      // answering 0. WinDefFileDlgProc accepts them all.
      const bool wanted = WinSendMsg(dlg, FDM_FILTER, const_cast<char*>(f.c_str()),
                                     st->fd && st->fd->pszIType ? st->fd->pszIType : nullptr) != nullptr;
      if (wanted) Insert(files, f);
    }
  }
  if (HWND drives = WinWindowFromID(dlg, DID_DRIVE_CB)) {
    const std::vector<std::string> all = Drives();
    const std::string drive = DriveOf(dir);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == drive) WinSendMsg(drives, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
  }
}

void ChangeFolder(HWND dlg, const std::string& dir) {
  const auto st = Dialogs().Get(dlg);
  // A path that is not a folder leaves the dialog as it was, with no message.
  if (!st || !IsFolder(dir)) return;
  st->dir = dir;
  Refill(dlg);
}

const char* ErrorText(USHORT code) {
  switch (code) {
    case FDS_ERR_PATH_TOO_LONG: return "The path is too long.";
    case FDS_ERR_INVALID_FILTER: return "The file name pattern is not valid.";
    default: return "The path or file name is not valid.";
  }
}

// The dialog procedure may show its own message instead of the standard one.
void ShowError(HWND dlg, USHORT code) {
  if (WinSendMsg(dlg, FDM_ERROR, MPFROMSHORT(code), nullptr)) return;
  char title[128] = {};
  WinQueryWindowText(dlg, sizeof title, title);
  WinMessageBox(HWND_DESKTOP, dlg, ErrorText(code), title, 0, MB_OK | MB_WARNING | MB_MOVEABLE);
}

// OK, from the name field or the file list: a filter, a folder, or the chosen file.
void Accept(HWND dlg, USHORT source) {
  const auto st = Dialogs().Get(dlg);
  if (!st || !st->fd) return;
  PFILEDLG fd = st->fd;
  std::string typed = ItemText(dlg, DID_FILENAME_ED);
  // For a field of nothing but spaces the search finds no position, and erasing up to that empties
  // the string. The next line then works out to erase from 0, which does no harm.
  typed.erase(0, typed.find_first_not_of(' '));
  typed.erase(typed.find_last_not_of(' ') + 1);
  if (typed.empty()) return;
  const std::string path = Resolve(st->dir, typed);
  std::string parent, name;
  SplitPath(path, &parent, &name);
  if (HasWildcards(name)) {
    if (!IsFolder(parent) || HasWildcards(parent)) {
      ShowError(dlg, FDS_ERR_INVALID_FILTER);
      return;
    }
    st->dir = parent;
    st->filter = name;
    Refill(dlg);
    WinSetDlgItemText(dlg, DID_FILENAME_ED, name.c_str());
    return;
  }
  if (IsFolder(path)) {
    ChangeFolder(dlg, path);
    // The typed folder name is replaced by the filter, so pressing OK again does not resolve it a
    // second time from inside the new folder.
    WinSetDlgItemText(dlg, DID_FILENAME_ED, st->filter.c_str());
    return;
  }
  // A path exactly as long as the buffer is refused too, because the terminator needs a place.
  if (path.size() >= sizeof fd->szFullFile) {
    ShowError(dlg, FDS_ERR_PATH_TOO_LONG);
    return;
  }
  // The file itself need not exist, but the folder that would hold it must.
  if (name.empty() || !IsFolder(parent)) {
    ShowError(dlg, FDS_ERR_INVALID_PATHFILE);
    return;
  }
  // The dialog procedure has the last word. On 0 the dialog stays open and the FILEDLG is not yet
  // changed.
  if (!WinSendMsg(dlg, FDM_VALIDATE, const_cast<char*>(path.c_str()), MPFROMSHORT(source))) return;
  std::memcpy(fd->szFullFile, path.c_str(), path.size() + 1);
  fd->lReturn = DID_OK;
  fd->lSRC = FDS_SUCCESSFUL;
  fd->ulFQFCount = 1;
  // Dismissing ends the loop in WinProcessDlg; WinFileDlg destroys the window afterwards.
  WinDismissDlg(dlg, DID_OK);
}

// The built-in layout, in dialog units.
res::DialogItem StandardTemplate(const FILEDLG& fd) {
  using dlg::Item;
  const bool save = (fd.fl & FDS_SAVEAS_DIALOG) != 0;
  const ULONG vis = WS_VISIBLE;
  res::DialogItem root = Item(WC_FRAME, save ? "Save As" : "Open", DID_FILE_DIALOG, 0, 0, 300, 222,
                              FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS);
  root.hasFrameFlags = true;
  root.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
  auto& c = root.children;
  const ULONG label = SS_TEXT | DT_LEFT | DT_VCENTER | vis | WS_GROUP;
  c.push_back(Item(WC_STATIC, "File name:", DID_FILENAME_TXT, 6, 190, 100, 8, label));
  c.push_back(Item(WC_ENTRYFIELD, "", DID_FILENAME_ED, 8, 178, 284, 10,
                   ES_LEFT | ES_MARGIN | ES_AUTOSCROLL | vis | WS_TABSTOP));
  c.push_back(Item(WC_STATIC, "Drive:", DID_DRIVE_TXT, 6, 164, 100, 8, label));
  // The height of a drop-down combo box includes its opened list. That is why this one spans 104
  // to 162 and overlaps the directory list, which reaches up to 134.
  c.push_back(Item(WC_COMBOBOX, "", DID_DRIVE_CB, 6, 104, 138, 58, CBS_DROPDOWNLIST | vis | WS_TABSTOP));
  c.push_back(Item(WC_STATIC, "Type of file:", DID_FILTER_TXT, 150, 164, 100, 8, label));
  c.push_back(Item(WC_COMBOBOX, "", DID_FILTER_CB, 150, 104, 144, 58, CBS_DROPDOWNLIST | vis | WS_TABSTOP));
  c.push_back(Item(WC_STATIC, "Directory:", DID_DIRECTORY_TXT, 6, 136, 138, 8, label));
  c.push_back(Item(WC_LISTBOX, "", DID_DIRECTORY_LB, 6, 28, 138, 106, vis | WS_TABSTOP));
  c.push_back(Item(WC_STATIC, "File:", DID_FILES_TXT, 150, 136, 144, 8, label));
  c.push_back(Item(WC_LISTBOX, "", DID_FILES_LB, 150, 28, 144, 106, vis | WS_TABSTOP));
  c.push_back(Item(WC_BUTTON, "OK", DID_OK_PB, 6, 6, 50, 14,
                   BS_PUSHBUTTON | BS_DEFAULT | vis | WS_TABSTOP | WS_GROUP));
  c.push_back(Item(WC_BUTTON, "Cancel", DID_CANCEL_PB, 62, 6, 50, 14, BS_PUSHBUTTON | vis | WS_TABSTOP));
  if (fd.fl & FDS_HELPBUTTON)
    c.push_back(Item(WC_BUTTON, "Help", DID_HELP_PB, 118, 6, 50, 14,
                     BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | vis | WS_TABSTOP));
  return root;
}

// Everything the dialog shows before its procedure hears WM_INITDLG.
void Fill(HWND dlg, PFILEDLG fd, HWND parent) {
  WinSetWindowPtr(dlg, QWL_USER, fd);
  // The State has to exist before the controls are touched, because Refill and the notice handling
  // look it up by window.
  const auto st = Dialogs().Make(dlg);
  st->fd = fd;
  std::string dir, name;
  SplitPath(fd->szFullFile, &dir, &name);
  // A starting name without a folder begins in the current one, and a relative folder is resolved
  // against it. If the result is not a folder, the current one is used after all.
  if (dir.empty()) dir = CurrentFolder();
  else dir = Resolve(CurrentFolder(), dir);
  if (!IsFolder(dir)) dir = CurrentFolder();
  st->dir = dir;
  st->filter = HasWildcards(name) ? name : "*";
  std::optional<Filling> filling(st);

  if (fd->pszTitle) WinSetWindowText(dlg, fd->pszTitle);
  if (fd->pszOKButton) WinSetDlgItemText(dlg, DID_OK_PB, fd->pszOKButton);
  if (HWND drives = WinWindowFromID(dlg, DID_DRIVE_CB))
    for (const std::string& d : Drives()) Insert(drives, d);
  if (HWND types = WinWindowFromID(dlg, DID_FILTER_CB)) {
    // Linux files carry no types: the list is offered, and every file passes it.
    Insert(types, "<All Files>");
    // Entry 0 is the line just inserted, so the caller's types count from 1, and 0 stays selected
    // when none of them matches pszIType.
    LONG select = 0, i = 1;
    for (const std::string& t : StringList(fd->papszITypeList)) {
      Insert(types, t);
      if (fd->pszIType && t == fd->pszIType) select = i;
      ++i;
    }
    WinSendMsg(types, LM_SELECTITEM, MPFROMSHORT(select), MPFROMSHORT(TRUE));
  }
  // The limit must be raised before the name is set: an entry field starts with a limit of 32 and
  // would cut a longer name.
  WinSendDlgItemMsg(dlg, DID_FILENAME_ED, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), nullptr);
  WinSetDlgItemText(dlg, DID_FILENAME_ED, name.c_str());
  if ((fd->fl & FDS_SAVEAS_DIALOG) && !(fd->fl & FDS_ENABLEFILELB)) WinEnableControl(dlg, DID_FILES_LB, FALSE);
  // Refill brings its own guard, so this one can end here.
  filling.reset();
  Refill(dlg);

  SWP swp;
  WinQueryWindowPos(dlg, &swp);
  LONG x = fd->x, y = fd->y;
  if (fd->fl & FDS_CENTER) {
    RECTL r;
    WinQueryWindowRect(parent, &r);
    // Half of the space left over on each side: a parent 1000 wide and a dialog 400 wide give an x
    // of 300.
    x = (r.xRight - swp.cx) / 2;
    y = (r.yTop - swp.cy) / 2;
  }
  // Without SWP_SIZE the two zeros are ignored and the dialog keeps its size.
  WinSetWindowPos(dlg, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ZORDER);
}

}  // namespace
}  // namespace pm::filedlg

using namespace pm::filedlg;

PM_EXTERN_C MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const auto st = Dialogs().Get(hwnd);
  switch (msg) {
    case WM_INITDLG:
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_FILENAME_ED));
      // TRUE tells the dialog manager that the focus has been set here and should be left alone.
      return MRFROMLONG(TRUE);
    case WM_CONTROL: {
      // Notices caused by Fill and Refill stop here, as do any that arrive when there is no State.
      if (!st || st->filling) return nullptr;
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      HWND ctl = WinWindowFromID(hwnd, id);
      // A single selection only copies the name into the field. Enter or a double click does the
      // same and then accepts it, so both ways into Accept read the name from that field.
      if (id == DID_FILES_LB && (code == LN_SELECT || code == LN_ENTER)) {
        LONG sel = Selection(ctl);
        if (sel >= 0) WinSetDlgItemText(hwnd, DID_FILENAME_ED, ListItemText(ctl, sel).c_str());
        if (code == LN_ENTER && sel >= 0) Accept(hwnd, FDS_LBSELECTION);
      } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
        LONG sel = Selection(ctl);
        // Directory entries are names relative to the folder shown, so they are resolved against
        // it; the drive entries below are used as paths directly.
        if (sel >= 0) ChangeFolder(hwnd, Resolve(st->dir, ListItemText(ctl, sel)));
      } else if (id == DID_DRIVE_CB && code == CBN_LBSELECT) {
        LONG sel = Selection(ctl);
        if (sel >= 0) ChangeFolder(hwnd, ListItemText(ctl, sel));
      }
      return nullptr;
    }
    case WM_COMMAND:
      if (!st) break;
      // OK is kept from the default procedure, which would dismiss the dialog even when Accept
      // turns the name down.
      if (SHORT1FROMMP(mp1) == DID_OK) {
        Accept(hwnd, FDS_EFSELECTION);
        return nullptr;
      }
      // Other buttons leave their identifier as the result, and the default procedure then ends
      // the dialog.
      st->fd->lReturn = SHORT1FROMMP(mp1);
      break;
    case FDM_FILTER:
    case FDM_VALIDATE:
      return MRFROMLONG(TRUE);
    case FDM_ERROR:
      // A zero answer makes ShowError put up the standard message.
      return nullptr;
    case WM_DESTROY:
      Dialogs().Drop(hwnd);
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

PM_EXTERN_C HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (!pfild) {
    pm::core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  // A record of another size is another layout: nothing of it is trusted.
  if (pfild->cbSize < sizeof(FILEDLG)) {
    pfild->lSRC = FDS_ERR_INVALID_VERSION;
    return 0;
  }
  // Zero marks the result as not yet set, and the end of this function relies on that.
  pfild->lReturn = 0;
  pfild->lSRC = FDS_SUCCESSFUL;
  pfild->ulFQFCount = 0;
  // The caller's buffer is given a terminator at its end, so reading the starting name cannot run
  // past it.
  pfild->szFullFile[CCHMAXPATH - 1] = 0;
  if (!hwndParent) hwndParent = HWND_DESKTOP;

  pm::res::DialogItem root;
  USHORT id = DID_FILE_DIALOG;
  HMODULE hmod = 0;
  // A custom template replaces only the layout. Fill looks controls up by identifier and skips the
  // drive and type boxes if the template leaves them out.
  if (pfild->fl & FDS_CUSTOM) {
    auto bytes = pm::res::LoadResource(pfild->hMod, RT_DIALOG, pfild->usDlgId);
    auto parsed = bytes ? pm::res::ParseDialog(*bytes) : std::nullopt;
    if (!parsed) {
      pfild->lSRC = FDS_ERR_DIALOG_LOAD_ERROR;
      return 0;
    }
    root = std::move(*parsed);
    id = pfild->usDlgId;
    hmod = pfild->hMod;
  } else {
    root = StandardTemplate(*pfild);
  }
  PFNWP proc = pfild->pfnDlgProc ? pfild->pfnDlgProc : WinDefFileDlgProc;
  HWND dlg = pm::dlg::CreateDialog(hwndParent, hwndOwner, proc, root, hmod, id, pfild,
                                   [&](HWND h) { Fill(h, pfild, hwndParent); });
  if (!dlg) {
    pfild->lSRC = FDS_ERR_DIALOG_LOAD_ERROR;
    return 0;
  }
  // The name field starts selected, whatever the procedure put there: typing replaces it.
  WinSendDlgItemMsg(dlg, DID_FILENAME_ED, EM_SETSEL, MPFROM2SHORT(0, CCHMAXPATH), nullptr);
  const ULONG result = WinProcessDlg(dlg);
  // A dialog procedure may dismiss the dialog without setting lReturn. The dismissal code is used
  // then, with DID_ERROR reported as a cancel.
  if (pfild->lReturn == 0) pfild->lReturn = LONG(result == DID_ERROR ? DID_CANCEL : result);
  WinDestroyWindow(dlg);
  return dlg;
}
