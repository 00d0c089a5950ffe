// WinMessageBox: a modal dialog built in code from the MB_ style: an icon, the text, a row of
// push buttons whose ids are the MBID_ results, and the alarm that goes with the icon.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pm/pmctl.h"
#include "pm/pmframe.h"
#include "win/dlg_internal.h"

namespace pm::dlg {
namespace {

struct ButtonDef {
  USHORT id;
  const char* text;
};

std::vector<ButtonDef> ButtonsOf(ULONG style) {
  switch (style & 0x000f) {
    case MB_OK: return {{MBID_OK, "OK"}};
    case MB_OKCANCEL: return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_RETRYCANCEL: return {{MBID_RETRY, "Retry"}, {MBID_CANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{MBID_ABORT, "Abort"}, {MBID_RETRY, "Retry"}, {MBID_IGNORE, "Ignore"}};
    case MB_YESNO: return {{MBID_YES, "Yes"}, {MBID_NO, "No"}};
    case MB_YESNOCANCEL: return {{MBID_YES, "Yes"}, {MBID_NO, "No"}, {MBID_CANCEL, "Cancel"}};
    case MB_CANCEL: return {{MBID_CANCEL, "Cancel"}};
    case MB_ENTER: return {{MBID_ENTER, "Enter"}};
    case MB_ENTERCANCEL: return {{MBID_ENTER, "Enter"}, {MBID_CANCEL, "Cancel"}};
    default: return {};
  }
}

// What the box procedure needs, reached through the dialog's user word.
struct BoxData {
  ULONG style = 0;
  USHORT idWindow = 0;
  HWND owner = 0;
  std::vector<ButtonDef> buttons;
  USHORT defaultId = 0;
};

bool HasButton(const BoxData& d, USHORT id) {
  return std::any_of(d.buttons.begin(), d.buttons.end(), [id](const ButtonDef& b) { return b.id == id; });
}

void ShowHelp(HWND box, const BoxData& d) {
  // The owner (or the help hook behind it) finds the panel by the box's window id.
  if (d.owner) WinSendMsg(d.owner, WM_HELP, MPFROMSHORT(d.idWindow), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  (void)box;
}

MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* d = static_cast<BoxData*>(msg == WM_INITDLG ? mp2 : WinQueryWindowPtr(hwnd, QWL_USER));
  if (!d) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_INITDLG:
      WinSetWindowPtr(hwnd, QWL_USER, d);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, d->defaultId));
      return MRFROMLONG(TRUE);
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      if (HasButton(*d, id) && id != MBID_HELP) {
        WinDismissDlg(hwnd, id);
      } else if (id == DID_CANCEL) {
        // Esc and closing: Cancel where there is one, else the only button there is.
        if (HasButton(*d, MBID_CANCEL)) WinDismissDlg(hwnd, MBID_CANCEL);
        else if (d->buttons.size() - ((d->style & MB_HELP) ? 1 : 0) == 1) WinDismissDlg(hwnd, d->buttons[0].id);
      }
      return nullptr;
    }
    case WM_HELP:
      ShowHelp(hwnd, *d);
      return nullptr;
    case WM_CHAR:
      if ((d->style & MB_HELP) && !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
          SHORT2FROMMP(mp2) == VK_F1) {
        ShowHelp(hwnd, *d);
        return MRFROMLONG(TRUE);
      }
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

LONG IconPointer(ULONG style) {
  switch (style & 0x00f0) {
    case MB_ICONHAND: return SPTR_ICONERROR;
    case MB_ICONEXCLAMATION: return SPTR_ICONWARNING;
    case MB_ICONASTERISK: return SPTR_ICONINFORMATION;
    case MB_ICONQUESTION: return SPTR_ICONQUESTION;
    default: return 0;
  }
}

ULONG AlarmOf(ULONG style) {
  switch (style & 0x00f0) {
    case MB_ICONHAND: return WA_ERROR;
    case MB_ICONEXCLAMATION: return WA_WARNING;
    default: return WA_NOTE;
  }
}

// The text broken into lines as the dialog font draws them: at blanks where a line would pass
// maxCx pels, at every line end, and inside a word that is wider than a line by itself.
struct Wrapped {
  std::vector<std::string> lines;
  LONG cx = 0;  // the widest line, in pels
};

Wrapped WrapText(const std::string& text, LONG maxCx) {
  Wrapped w;
  // A hidden window with the dialog font lends its presentation space for measuring.
  HWND probe = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 1, 1, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  if (probe)
    WinSetPresParam(probe, PP_FONTNAMESIZE, ULONG(std::strlen(kDefaultDialogFont) + 1),
                    const_cast<char*>(kDefaultDialogFont));
  HPS hps = probe ? WinGetPS(probe) : 0;
  auto extent = [&](std::string_view s, ULONG dt, LONG* cx) {
    RECTL r{0, 0, maxCx, 1000};
    const LONG used = hps ? WinDrawText(hps, LONG(s.size()), s.data(), &r, 0, 0, dt | DT_QUERYEXTENT) : 0;
    *cx = r.xRight - r.xLeft;
    return size_t(std::max<LONG>(used, 0));
  };
  std::string_view rest = text;
  do {
    LONG cx = 0;
    size_t used = extent(rest, DT_LEFT | DT_TOP | DT_WORDBREAK, &cx);
    size_t shown = used;
    while (shown > 0 && (rest[shown - 1] == ' ' || rest[shown - 1] == '\n' || rest[shown - 1] == '\r')) --shown;
    if (cx > maxCx) {
      // One word wider than the line: as many of its characters as fit, at least one.
      size_t lo = 1, hi = shown;
      while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        LONG midCx = 0;
        extent(rest.substr(0, mid), DT_LEFT | DT_TOP, &midCx);
        if (midCx <= maxCx) lo = mid; else hi = mid - 1;
      }
      used = shown = lo;
      extent(rest.substr(0, lo), DT_LEFT | DT_TOP, &cx);
    }
    if (used == 0) used = rest.size();  // nothing measurable: the rest as it is
    w.lines.emplace_back(rest.substr(0, shown));
    w.cx = std::max(w.cx, std::min(cx, maxCx));
    rest.remove_prefix(used);
  } while (!rest.empty());
  if (hps) WinReleasePS(hps);
  if (probe) WinDestroyWindow(probe);
  return w;
}

}  // namespace
}  // namespace pm::dlg

using namespace pm::dlg;

PM_EXTERN_C ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                                         ULONG idWindow, ULONG flStyle) {
  BoxData d;
  d.style = flStyle;
  d.idWindow = USHORT(idWindow);
  d.owner = hwndOwner;
  d.buttons = ButtonsOf(flStyle);
  if (d.buttons.empty()) return MBID_ERROR;
  const size_t defIndex = std::min<size_t>((flStyle >> 8) & 0x3, d.buttons.size() - 1);
  d.defaultId = d.buttons[defIndex].id;
  if (flStyle & MB_HELP) d.buttons.push_back({MBID_HELP, "Help"});

  const std::string text = pszText ? pszText : "";
  const std::string caption = pszCaption ? pszCaption : "";
  const CharBox box = DialogCharBox("");
  constexpr int kMargin = 6, kGap = 6, kButtonCy = 14, kIcon = 22;
  const LONG icon = IconPointer(flStyle);

  // Sizes in dialog units; the title bar and border come from the system values in pels.
  const int border = int(WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME) * 4 / std::max<LONG>(box.cx, 1)) + 1;
  const int titleCy = int(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) * 8 / std::max<LONG>(box.cy, 1)) + 1;
  // The box widens to two thirds of the screen before its text wraps, and grows no taller than
  // the screen (the text is cut below what fits).
  const int iconCx = icon ? kIcon + kMargin : 0, frameCx = 2 * (kMargin + border);
  const int fixedCy = kButtonCy + 3 * kMargin + titleCy + 2 * border;
  const int screenCx = int(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) * 4 / std::max<LONG>(box.cx, 1));
  const int maxTextCx = std::max(40, screenCx * 2 / 3 - iconCx - frameCx);
  const int maxLines =
      std::max(1, (int(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) * 8 / std::max<LONG>(box.cy, 1)) - fixedCy) / 8);
  const Wrapped wrapped = WrapText(text, UnitsToPelsX(maxTextCx, box));
  const int textCx = int((wrapped.cx * 4 + box.cx - 1) / std::max<LONG>(box.cx, 1));
  const int textCy = std::min(int(wrapped.lines.size()), maxLines) * 8;
  // The static is given the lines as measured, so it breaks them where the box was sized for.
  std::string shown = wrapped.lines[0];
  for (size_t i = 1; i < wrapped.lines.size(); ++i) shown += "\n" + wrapped.lines[i];
  int buttonsCx = 0;
  std::vector<int> widths;
  for (const ButtonDef& b : d.buttons) {
    widths.push_back(std::max<int>(40, int(std::strlen(b.text)) * 4 + 12));
    buttonsCx += widths.back();
  }
  buttonsCx += kGap * int(d.buttons.size() - 1);
  const int bodyCx = std::max({iconCx + textCx, buttonsCx, int(caption.size()) * 4 + 24});
  const int cx = bodyCx + frameCx;
  const int bodyCy = std::max(textCy, icon ? kIcon : 0);
  const int cy = bodyCy + fixedCy;

  pm::res::DialogItem root = Item(WC_FRAME, caption, USHORT(idWindow), 0, 0, int16_t(cx), int16_t(cy),
                                  FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS |
                                      ((flStyle & MB_SYSTEMMODAL) ? FS_SYSMODAL : 0));
  root.hasFrameFlags = true;
  root.frameFlags = FCF_TITLEBAR | ((flStyle & MB_MOVEABLE) ? FCF_SYSMENU : 0);
  const int bodyY = border + 2 * kMargin + kButtonCy;
  int textX = border + kMargin;
  if (icon) {
    root.children.push_back(Item(WC_STATIC, "#" + std::to_string(icon), 0xffff, int16_t(textX),
                                 int16_t(bodyY + bodyCy - kIcon), kIcon, kIcon, SS_SYSICON | WS_VISIBLE | WS_GROUP));
    textX += kIcon + kMargin;
  }
  root.children.push_back(Item(WC_STATIC, shown, 0xffff, int16_t(textX), int16_t(bodyY + bodyCy - textCy),
                               int16_t(std::max(textCx, 8)), int16_t(textCy),
                               SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK | WS_VISIBLE | WS_GROUP));
  int x = (cx - buttonsCx) / 2;
  for (size_t i = 0; i < d.buttons.size(); ++i) {
    const ButtonDef& b = d.buttons[i];
    ULONG style = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
    if (b.id == d.defaultId) style |= BS_DEFAULT;
    if (b.id == MBID_HELP) style |= BS_HELP | BS_NOPOINTERFOCUS;
    root.children.push_back(Item(WC_BUTTON, b.text, b.id, int16_t(x), int16_t(border + kMargin), int16_t(widths[i]),
                                 kButtonCy, style));
    x += widths[i] + kGap;
  }

  HWND dlg = CreateDialog(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, MessageBoxProc, root, 0,
                          USHORT(idWindow), &d, [&](HWND h) { CentreOverOwner(h, hwndOwner); });
  if (!dlg) return MBID_ERROR;
  WinAlarm(HWND_DESKTOP, AlarmOf(flStyle));
  ULONG result = WinProcessDlg(dlg);
  WinDestroyWindow(dlg);
  return result == DID_ERROR ? MBID_ERROR : result;
}
