// The program's message boxes: texts from the language module by id, the caption its title.
#include <cstdio>
#include <string>

#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pmdlg.h"
#include "pm/pmhelp.h"

namespace {
constexpr LONG kCaptionMax = 80;
constexpr LONG kTextMax = 128;
}  // namespace

// Builds the text of a box. If the string cannot be loaded the id itself is shown, for example
// "MSG_12", so the box still says something.
std::string MessageBoxText(ULONG stringId, const char* argument) {
  char format[kTextMax] = "";
  if (WinLoadString(0, g_languageModule, stringId, kTextMax, format) <= 0) return "MSG_" + std::to_string(stringId);
  // The string is the language module's: only its first "%s" is the argument, any other "%" stands.
  std::string text;
  bool used = false;
  for (const char* p = format; *p; ++p) {
    // With "Open %s at 50%?" and "a.bmp" the result is "Open a.bmp at 50%?". The string is not
    // used as a printf format, so a stray "%" cannot read a missing argument.
    if (!used && p[0] == '%' && p[1] == 's') {
      text += argument ? argument : "";
      used = true;
      ++p;
    } else {
      text += *p;
    }
  }
  // The limit applies after the argument is put in, so a long file name is cut at 127 characters
  // in all.
  return text.substr(0, kTextMax - 1);
}

ULONG ShowMessageBox(HWND owner, ULONG stringId, ULONG style, const char* argument) {
  char caption[kCaptionMax] = "";
  WinLoadString(0, g_languageModule, IDS_TITLE, kCaptionMax, caption);
  const std::string text = MessageBoxText(stringId, argument);
  style |= MB_MOVEABLE;
  // The help button appears only when a help instance is there to answer it; the string id passed
  // below as the box's window id identifies the message to help.
  if (owner && WinQueryHelpInstance(owner)) style |= MB_HELP;
  return WinMessageBox(HWND_DESKTOP, owner, text.c_str(), caption, stringId, style);
}

ULONG ShowWarning(HWND owner, ULONG stringId, const char* argument) {
  return ShowMessageBox(owner, stringId, MB_WARNING | MB_OK, argument);
}
ULONG ShowError(HWND owner, ULONG stringId, const char* argument) {
  return ShowMessageBox(owner, stringId, MB_ERROR | MB_OK, argument);
}
ULONG AskYesNo(HWND owner, ULONG stringId, const char* argument) {
  return ShowMessageBox(owner, stringId, MB_QUERY | MB_YESNO, argument);
}
ULONG AskYesNoCancel(HWND owner, ULONG stringId, const char* argument) {
  return ShowMessageBox(owner, stringId, MB_QUERY | MB_YESNOCANCEL, argument);
}
