// A numeric spin button showing fixed-point numbers: the spin button keeps the integer v, its entry
// field shows v / 10^d with the national separator and accepts only text such a number can hold.
// The digit counts live in the entry field's application words (QWS_USER: digits, then decimals).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ks/nls.h"
#include "ks/winutil.h"

namespace {

constexpr LONG kDigitsWord = QWS_USER, kDecimalsWord = QWS_USER + 2;
// The values are LONGs: nine digits is the most that 10^digits - 1 can hold.
constexpr ULONG kMaxDigits = 9;
constexpr size_t kMaxText = 64;

PFNWP g_entryProc = nullptr;
std::once_flag g_entryProcOnce;

PFNWP EntryProc(HWND hwnd) {
  std::call_once(g_entryProcOnce, [hwnd] {
    CLASSINFO ci{};
    if (WinQueryClassInfo(WinQueryAnchorBlock(hwnd), WC_ENTRYFIELD, &ci)) g_entryProc = ci.pfnWindowProc;
  });
  return g_entryProc ? g_entryProc : WinDefWindowProc;
}

MRESULT Base(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) { return EntryProc(h)(h, msg, mp1, mp2); }

struct Digits {
  ULONG total, decimals;
};
Digits DigitsOf(HWND h) { return {WinQueryWindowUShort(h, kDigitsWord), WinQueryWindowUShort(h, kDecimalsWord)}; }

// Without a national setting the separator is the point, so that the field stays usable.
char Separator() {
  const char sep = NlsDecimalSeparator();
  return sep ? sep : '.';
}

ULONG Pow10(ULONG n) {
  ULONG p = 1;
  while (n--) p *= 10;
  return p;
}

std::string OwnText(HWND h) {
  char buf[kMaxText] = "";
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = sizeof buf;
  wp.pszText = buf;
  Base(h, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  return buf;
}

// The spin button's integer shown as the fixed-point text.
std::string Show(const char* text, Digits dg) {
  const unsigned long v = std::strtoul(text ? text : "", nullptr, 10);
  if (dg.decimals == 0) return std::to_string(v);
  const ULONG scale = Pow10(dg.decimals);
  std::string frac = std::to_string(v % scale);
  frac.insert(0, dg.decimals - frac.size(), '0');
  return std::to_string(v / scale) + Separator() + frac;
}

// The fixed-point text as the spin button's integer. The digits are read here rather than by a
// format scan, so an empty integer part (",5") or an empty field counts as 0.
std::string Value(const std::string& text, Digits dg) {
  const char sep = Separator();
  long long whole = 0, frac = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) whole = whole * 10 + (text[i] - '0');
  if (dg.decimals > 0 && i < text.size() && text[i] == sep) {
    ULONG taken = 0;
    for (++i; i < text.size() && taken < dg.decimals && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++taken)
      frac = frac * 10 + (text[i] - '0');
    for (; taken < dg.decimals; ++taken) frac *= 10;
  }
  return std::to_string(whole * Pow10(dg.decimals) + frac);
}

bool Accepts(HWND h, const char* insert) {
  const Digits dg = DigitsOf(h);
  const std::string current = OwnText(h);
  const MRESULT sel = Base(h, EM_QUERYSEL, nullptr, nullptr);
  const size_t first = std::min<size_t>(SHORT1FROMMR(sel), current.size());
  const size_t last = std::clamp<size_t>(SHORT2FROMMR(sel), first, current.size());
  const std::string ins = insert ? insert : "";
  if (current.size() - (last - first) + ins.size() >= kMaxText) return false;
  const std::string text = current.substr(0, first) + ins + current.substr(last);

  const char sep = dg.decimals > 0 ? Separator() : '\0';
  size_t sepAt = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    if (!sep || text[i] != sep || sepAt != std::string::npos) return false;
    sepAt = i;
  }
  const size_t whole = dg.total > dg.decimals ? dg.total - dg.decimals : 0;
  if (sepAt == std::string::npos) return text.size() <= whole;
  return sepAt <= whole && text.size() - sepAt - 1 <= dg.decimals;
}

MRESULT SetText(HWND h, PWNDPARAMS wp) {
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return Base(h, WM_SETWINDOWPARAMS, wp, nullptr);
  const std::string shown = Show(std::string(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0).c_str(),
                                 DigitsOf(h));
  WNDPARAMS mine = *wp;
  mine.pszText = const_cast<PSZ>(shown.c_str());
  mine.cchText = ULONG(shown.size());
  return Base(h, WM_SETWINDOWPARAMS, &mine, nullptr);
}

// The text asked for is the integer; its length is that of the integer too, so that a reader
// sizing its buffer by the length gets all of it.
MRESULT QueryText(HWND h, PWNDPARAMS wp) {
  const ULONG room = wp ? wp->cchText : 0;  // the buffer's size; the answer replaces it
  MRESULT r = Base(h, WM_QUERYWINDOWPARAMS, wp, nullptr);
  if (!wp || !(wp->fsStatus & (WPM_TEXT | WPM_CCHTEXT))) return r;
  const std::string value = Value(OwnText(h), DigitsOf(h));
  if (wp->fsStatus & WPM_TEXT) {
    if (wp->pszText && room > 0) {
      const size_t n = std::min<size_t>(value.size(), room - 1);
      std::memcpy(wp->pszText, value.data(), n);
      wp->pszText[n] = 0;
      wp->cchText = ULONG(n);
    }
  } else {
    wp->cchText = ULONG(value.size());
  }
  return r;
}

// Characters typed are insertions; keys without a character, control characters and Ctrl or Alt
// combinations (the field's own editing and clipboard keys) are not, and pass.
MRESULT Char(HWND h, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  const USHORT ch = SHORT1FROMMP(mp2);
  if ((flags & KC_KEYUP) || !(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT)) || ch < 0x20 || ch == 0x7F)
    return Base(h, WM_CHAR, mp1, mp2);
  const char text[2] = {char(ch), 0};
  if (!WinSendMsg(h, XMM_DEC_VALIDATE, MPFROMP(text), nullptr)) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return nullptr;
  }
  return Base(h, WM_CHAR, mp1, mp2);
}

MRESULT Paste(HWND h, MPARAM mp1, MPARAM mp2) {
  const HAB hab = WinQueryAnchorBlock(h);
  bool ok = false;
  if (WinOpenClipbrd(hab)) {
    const auto* text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
    const std::string copy = text ? text : "";
    WinCloseClipbrd(hab);
    ok = text && WinSendMsg(h, XMM_DEC_VALIDATE, MPFROMP(copy.c_str()), nullptr);
  }
  if (!ok) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return nullptr;
  }
  return Base(h, EM_PASTE, mp1, mp2);
}

}  // namespace

ULONG SetupDecimalSpin(HWND spin, ULONG digits, ULONG decimals) {
  HWND entry = 0;
  const HENUM e = WinBeginEnumWindows(spin);
  for (HWND c; !entry && (c = WinGetNextWindow(e));) {
    char cls[8] = "";
    WinQueryClassName(c, sizeof cls, cls);
    if (std::strcmp(cls, "#6") == 0) entry = c;
  }
  WinEndEnumWindows(e);
  if (!entry) return 1;
  digits = std::min(digits, kMaxDigits);
  decimals = std::min(decimals, digits);
  WinSendMsg(spin, SPBM_SETTEXTLIMIT, MPFROMSHORT(decimals > 0 ? digits + 1 : digits), nullptr);
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(digits ? Pow10(digits) - 1 : 9), MPFROMLONG(0));
  WinSetWindowUShort(entry, kDigitsWord, USHORT(digits));
  WinSetWindowUShort(entry, kDecimalsWord, USHORT(decimals));
  EntryProc(entry);
  // The procedure chains to the class's own, so a second set-up over the first changes nothing.
  WinSubclassWindow(entry, DecimalEntryProc);
  return 1;
}

MRESULT EXPENTRY DecimalEntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SETWINDOWPARAMS: return SetText(hwnd, static_cast<PWNDPARAMS>(mp1));
    case WM_QUERYWINDOWPARAMS: return QueryText(hwnd, static_cast<PWNDPARAMS>(mp1));
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case EM_PASTE: return Paste(hwnd, mp1, mp2);
    case XMM_DEC_VALIDATE: return MRFROMLONG(Accepts(hwnd, static_cast<const char*>(mp1)) ? 1 : 0);
    default: return Base(hwnd, msg, mp1, mp2);
  }
}
