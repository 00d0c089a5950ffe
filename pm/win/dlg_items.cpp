// Dialog items by id: their text, their text as a number, and messages to them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "win/dlg_internal.h"

// Finds a dialog item by its id and hands the request to the matching window function; numbers
// travel as decimal text. When there is no such item, the call returns 0, FALSE or a null result,
// and a text query also leaves an empty string in the caller's buffer.
PM_EXTERN_C ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return ULONG(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

PM_EXTERN_C LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinQueryWindowTextLength(item) : 0;
}

PM_EXTERN_C BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText ? pszText : "") : FALSE;
}

// The caller's result is written only on success. An unsigned 65535 is stored with the same bits
// as -1, so the caller must read it back as a USHORT.
PM_EXTERN_C BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  if (!pResult) return FALSE;
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) return FALSE;
  const LONG len = WinQueryWindowTextLength(item);
  std::string text(size_t(std::max<LONG>(len, 0)) + 1, '\0');
  WinQueryWindowText(item, LONG(text.size()), text.data());
  // Cuts the string at its first zero, so the unused part of the buffer is not parsed as digits.
  text.resize(std::char_traits<char>::length(text.c_str()));
  // Blanks around the number are allowed; anything else is not a number.
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-' && !fSigned) return FALSE;
    negative = text[i] == '-';
    ++i;
  }
  // Rejects empty text, blanks alone and a sign with no digits.
  if (i == end) return FALSE;
  long value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return FALSE;
    value = value * 10 + (text[i] - '0');
    // Checked at each digit, so a long string of digits cannot overflow value.
    if (value > 65535) return FALSE;
  }
  if (negative) value = -value;
  // The signed range is narrower than the loop's limit: 40000 passes the loop but fails here,
  // while -32768 is accepted.
  if (fSigned ? (value < -32768 || value > 32767) : value > 65535) return FALSE;
  *pResult = SHORT(value);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char buf[16];
  // The same 16 bits read either way: 65535 is shown as -1 when signed and as 65535 otherwise.
  if (fSigned) std::snprintf(buf, sizeof buf, "%d", int(SHORT(usValue)));
  else std::snprintf(buf, sizeof buf, "%u", unsigned(usValue));
  return WinSetDlgItemText(hwndDlg, idItem, buf);
}

PM_EXTERN_C MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}
