// The dialog manager: dialog items, tab and arrow groups, the default push button, Enter and Esc,
// and the default dialog procedure.
#include <vector>

#include "win/dlg_internal.h"

namespace pm::dlg {
namespace {

// Frame controls are children of a dialog window too, but no dialog items.
bool IsFrameControl(HWND h) {
  const USHORT id = WinQueryWindowUShort(h, QWS_ID);
  return id >= FID_SYSMENU && id <= FID_HORZSCROLL;
}

std::vector<HWND> Items(HWND dlg) {
  std::vector<HWND> items;
  for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (!IsFrameControl(h)) items.push_back(h);
  return items;
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
// Items count by their own bits: while the dialog is still hidden its items are not on screen.
bool Usable(HWND h) { return (Style(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }
bool IsTabStop(HWND h) { return Usable(h) && (Style(h) & WS_TABSTOP); }

int IndexOf(const std::vector<HWND>& items, HWND h) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == h) return int(i);
  return -1;
}

// The group holding item i: from the nearest WS_GROUP item at or before it to the item before
// the next WS_GROUP item.
std::pair<int, int> GroupOf(const std::vector<HWND>& items, int i) {
  const int n = int(items.size());
  if (i < 0) i = 0;
  int first = 0;
  for (int j = i; j >= 0; --j)
    if (Style(items[j]) & WS_GROUP) {
      first = j;
      break;
    }
  int last = n - 1;
  for (int j = i + 1; j < n; ++j)
    if (Style(items[j]) & WS_GROUP) {
      last = j - 1;
      break;
    }
  return {first, last};
}

HWND CheckedRadioOf(const std::vector<HWND>& items, int i) {
  auto [first, last] = GroupOf(items, i);
  for (int m = first; m <= last; ++m)
    if (Usable(items[m]) && (DlgCode(items[m]) & DLGC_RADIOBUTTON) &&
        WinSendMsg(items[m], kBmQueryCheck, nullptr, nullptr))
      return items[m];
  return 0;
}

// The item Tab (forward) or Shift+Tab moves to from `from`: the next tab stop, where a group of
// radio buttons is one stop that lands on its checked button.
HWND NextTabStop(HWND dlg, HWND from, bool forward) {
  const std::vector<HWND> items = Items(dlg);
  const int n = int(items.size());
  if (n == 0) return 0;
  const int idx = IndexOf(items, ItemOf(dlg, from));
  const bool fromRadio = idx >= 0 && (DlgCode(items[idx]) & DLGC_RADIOBUTTON);
  const auto fromGroup = GroupOf(items, idx);
  for (int k = 1; k <= n; ++k) {
    int j = idx < 0 ? (forward ? k - 1 : n - k) : ((idx + (forward ? k : -k)) % n + n) % n;
    HWND h = items[j];
    if (!IsTabStop(h)) continue;
    if (DlgCode(h) & DLGC_RADIOBUTTON) {
      if (fromRadio && j >= fromGroup.first && j <= fromGroup.second) continue;
      if (HWND checked = CheckedRadioOf(items, j)) return checked;
    }
    return h;
  }
  return idx >= 0 ? items[idx] : 0;
}

// Arrows move within the group, over the items a user can act on.
HWND NextGroupStop(HWND dlg, HWND from, bool forward) {
  HWND item = ItemOf(dlg, from);
  if (!item) return 0;
  HWND h = item;
  for (size_t guard = Items(dlg).size(); guard > 0; --guard) {
    h = WinEnumDlgItem(dlg, h, forward ? EDI_NEXTGROUPITEM : EDI_PREVGROUPITEM);
    if (!h || h == item) return item;
    if (!(DlgCode(h) & DLGC_STATIC)) return h;
  }
  return item;
}

bool IsTopLevel(HWND h) { return WinQueryWindow(h, QW_PARENT) == HWND_DESKTOP; }

bool PressButton(HWND h) {
  if (!h || !WinIsWindowEnabled(h) || !(Style(h) & WS_VISIBLE)) return false;
  WinSendMsg(h, kBmClick, MPFROMSHORT(FALSE), nullptr);
  return true;
}

// The default emphasis follows the focus onto push buttons and returns to the template's
// default button when the focus goes elsewhere.
void MoveDefaultEmphasis(HWND dlg) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (!focus || !WinIsChild(focus, dlg)) return;
  HWND item = ItemOf(dlg, focus);
  HWND now = 0, want = 0;
  WithState(dlg, [&](DlgState& s) {
    now = s.defaultNow;
    want = s.defaultButton;
  });
  if (item && (DlgCode(item) & DLGC_PUSHBUTTON)) want = item;
  if (want == now) return;
  if (now && WinIsWindow(0, now)) WinSendMsg(now, kBmSetDefault, MPFROMSHORT(FALSE), nullptr);
  if (want) WinSendMsg(want, kBmSetDefault, MPFROMSHORT(TRUE), nullptr);
  WithState(dlg, [want](DlgState& s) { s.defaultNow = want; });
}

// Mnemonics: Alt with a character, or a plain character the focus item passed on (entry fields
// keep theirs), goes to the next item after the focus that matches it (WM_MATCHMNEMONIC), so
// pressing it again moves on to the next item with the same mnemonic. A matching label gives the
// focus to the item after it; buttons are pressed.
bool MnemonicKey(HWND dlg, USHORT fs, USHORT ch) {
  if ((fs & (KC_KEYUP | KC_CTRL)) || !(fs & KC_CHAR) || ch <= ' ' || ch > 0xff) return false;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND focusItem = focus && WinIsChild(focus, dlg) ? ItemOf(dlg, focus) : 0;
  if (!(fs & KC_ALT) && focusItem && (DlgCode(focusItem) & (DLGC_ENTRYFIELD | DLGC_MLE))) return false;
  const std::vector<HWND> items = Items(dlg);
  const int n = int(items.size()), from = IndexOf(items, focusItem);
  for (int k = 1; k <= n; ++k) {
    const int j = from < 0 ? k - 1 : (from + k) % n;
    HWND h = items[size_t(j)];
    if (!Usable(h) || !WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr)) continue;
    const ULONG code = DlgCode(h);
    if (code & DLGC_STATIC) {
      for (int m = 1; m < n; ++m) {
        HWND t = items[size_t((j + m) % n)];
        if (Usable(t) && !(DlgCode(t) & DLGC_STATIC)) {
          WinSetFocus(HWND_DESKTOP, t);
          break;
        }
      }
      return true;
    }
    WinSetFocus(HWND_DESKTOP, h);
    if (code & (DLGC_PUSHBUTTON | DLGC_CHECKBOX | DLGC_RADIOBUTTON)) PressButton(h);
    return true;
  }
  return false;
}

// The dialog manager's keys; false passes the key on.
bool DialogKey(HWND dlg, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if (MnemonicKey(dlg, fs, SHORT1FROMMP(mp2))) return true;
  if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return false;
  if (fs & (KC_ALT | KC_CTRL)) return false;
  const USHORT vk = SHORT2FROMMP(mp2);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (focus && !WinIsChild(focus, dlg)) focus = 0;
  switch (vk) {
    case VK_TAB:
    case VK_BACKTAB: {
      const bool forward = vk == VK_TAB && !(fs & KC_SHIFT);
      if (HWND to = NextTabStop(dlg, focus == dlg ? 0 : focus, forward)) WinSetFocus(HWND_DESKTOP, to);
      return true;
    }
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT: {
      if (!focus || focus == dlg) return false;
      const bool forward = vk == VK_DOWN || vk == VK_RIGHT;
      HWND to = NextGroupStop(dlg, focus, forward);
      if (!to || to == ItemOf(dlg, focus)) return true;
      WinSetFocus(HWND_DESKTOP, to);
      if (DlgCode(to) & DLGC_RADIOBUTTON) WinSendMsg(to, kBmClick, MPFROMSHORT(FALSE), nullptr);
      return true;
    }
    case VK_ENTER:
    case VK_NEWLINE: {
      HWND item = focus && focus != dlg ? ItemOf(dlg, focus) : 0;
      if (item && (DlgCode(item) & DLGC_PUSHBUTTON) && PressButton(item)) return true;
      HWND def = 0;
      WithState(dlg, [&](DlgState& s) { def = s.defaultNow ? s.defaultNow : s.defaultButton; });
      if (def && WinIsWindow(0, def) && PressButton(def)) return true;
      return IsTopLevel(dlg);  // a dialog inside another lets that one have the key
    }
    case VK_ESC:
      if (!IsTopLevel(dlg)) return false;
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return true;
    default:
      return false;
  }
}

}  // namespace

HWND ItemOf(HWND hwndDlg, HWND hwnd) {
  while (hwnd && hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent == hwndDlg) return hwnd;
    hwnd = parent;
  }
  return 0;
}

void SetInitialFocus(HWND dlg) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (focus && WinIsChild(focus, dlg)) return;
  bool autoFocus = true;
  WithState(dlg, [&](DlgState& s) { autoFocus = s.autoFocus; });
  if (!autoFocus) {
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    return;
  }
  HWND first = NextTabStop(dlg, 0, true);
  WinSetFocus(HWND_DESKTOP, first ? first : dlg);
}

}  // namespace pm::dlg

using namespace pm::dlg;

PM_EXTERN_C HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
  if (!WinIsWindow(0, hwndDlg)) return 0;
  const std::vector<HWND> items = Items(hwndDlg);
  const int n = int(items.size());
  if (n == 0) return 0;
  const int idx = IndexOf(items, ItemOf(hwndDlg, hwnd));
  switch (code) {
    case EDI_FIRSTTABITEM:
      for (int j = 0; j < n; ++j)
        if (IsTabStop(items[j])) return items[j];
      return 0;
    case EDI_LASTTABITEM:
      for (int j = n - 1; j >= 0; --j)
        if (IsTabStop(items[j])) return items[j];
      return 0;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM: {
      const int step = code == EDI_NEXTTABITEM ? 1 : -1;
      for (int k = 1; k <= n; ++k) {
        int j = idx < 0 ? (step > 0 ? k - 1 : n - k) : ((idx + step * k) % n + n) % n;
        if (IsTabStop(items[j])) return items[j];
      }
      return idx >= 0 ? items[idx] : 0;
    }
    case EDI_FIRSTGROUPITEM:
      return items[GroupOf(items, idx).first];
    case EDI_LASTGROUPITEM:
      return items[GroupOf(items, idx).second];
    case EDI_NEXTGROUPITEM:
    case EDI_PREVGROUPITEM: {
      auto [first, last] = GroupOf(items, idx);
      const int size = last - first + 1;
      const int at = idx < 0 ? first : idx;
      const int step = code == EDI_NEXTGROUPITEM ? 1 : -1;
      for (int k = 1; k <= size; ++k) {
        int j = first + ((at - first + step * k) % size + size) % size;
        if (Usable(items[j])) return items[j];
      }
      return items[at];
    }
    default:
      return 0;
  }
}

PM_EXTERN_C MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP frameProc = WinDefWindowProc;
  WithState(hwndDlg, [&](DlgState& s) {
    if (s.frameProc) frameProc = s.frameProc;
  });
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      // Any command ends the dialog with the command's id, as push buttons are meant to.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_CHAR:
      if (DialogKey(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
      break;
    case WM_FOCUSCHANGE:
      if (SHORT1FROMMP(mp2)) MoveDefaultEmphasis(hwndDlg);
      break;
    case WM_DESTROY: {
      HWND owner = 0;
      WithState(hwndDlg, [&](DlgState& s) { owner = s.disabledOwner; });
      if (owner) WinEnableWindow(owner, TRUE);
      MRESULT r = frameProc(hwndDlg, msg, mp1, mp2);
      DropState(hwndDlg);
      return r;
    }
    default:
      break;
  }
  return frameProc(hwndDlg, msg, mp1, mp2);
}
