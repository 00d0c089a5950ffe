// Settings values and printer capabilities are texts of comma-separated decimal integers. Shared
// by the program and the display module (header only), so both read them by the same rules.
#pragma once

#include <climits>
#include <cstdlib>
#include <string>

#include "ks/cprof.h"
#include "pm/pm.h"

// Reads up to count integers from "a,b,c"; every value not there, or not a number, is 0, and a
// number beyond 32 bits is held at the nearest 32-bit value. The number of values read.
inline int ParseIntList(const char* text, LONG* values, int count) {
  int read = 0;
  const char* p = text ? text : "";
  for (int i = 0; i < count; ++i) values[i] = 0;
  for (int i = 0; i < count && *p; ++i) {
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    values[i] = LONG(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    ++read;
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
  return read;
}

// A setting of the settings service read as such a list.
inline int ReadSettingInts(HWND prof, const char* key, LONG* values, int count) {
  char text[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(prof, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(text));
  return ParseIntList(text, values, count);
}

inline void WriteSettingInts(HWND prof, const char* key, const LONG* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(values[i]);
  WinSendMsg(prof, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(text.c_str()));
}

// Appends each ","-separated part of a dialog item's text (at most textMax bytes with its NUL) to
// a list, in order; the part after the last "," too.
inline void FillListFromCommaText(HWND dlg, ULONG textId, ULONG listId, LONG textMax) {
  std::string all(size_t(textMax), '\0');
  all.resize(WinQueryDlgItemText(dlg, textId, textMax, all.data()));
  for (size_t start = 0;;) {
    const size_t comma = all.find(',', start);
    const std::string part = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    WinSendDlgItemMsg(dlg, listId, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(part.c_str()));
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}
