// The document's settings, read at creation and again on every change notice.
#include <cstdio>
#include <cstring>

#include "document_internal.h"
#include "ks/cprof.h"
#include "orvdisp/view.h"

namespace orvdoc {
namespace {

// Fetches a setting's text from the settings service by message and parses it into the document
// record, one key per call; a key it does not know changes nothing. A new background also
// invalidates the window, and the palette setting is passed on to the view, so neither waits for
// another event.
bool Query(const char* key, char (&value)[KS_PROF_VALUE_MAX]) {
  value[0] = 0;
  WinSendMsg(g_settingsService, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(value));
  value[KS_PROF_VALUE_MAX - 1] = 0;
  return value[0] != 0;
}

}  // namespace

// Values the text lacks keep the defaults set first.
void SettingChanged(HWND hwnd, DocumentState& doc, const char* key) {
  if (!key) return;
  char value[KS_PROF_VALUE_MAX];
  if (std::strcmp(key, "Units") == 0) {
    int unit = 0;
    if (Query(key, value)) std::sscanf(value, "%d,", &unit);
    doc.sizeUnit = ULONG(unit);
  } else if (std::strcmp(key, "ImageBackground") == 0) {
    int background = -2, patternColor = -1, pattern = 8;
    // sscanf stores only the fields it can read: the text "5" sets the background and leaves -1
    // and 8 for the pattern.
    if (Query(key, value)) std::sscanf(value, "%d,%d,%d", &background, &patternColor, &pattern);
    doc.background = background;
    doc.patternColor = patternColor;
    doc.pattern = pattern;
    // FALSE leaves the view out of the repaint, as the background only shows around it.
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else if (std::strcmp(key, "CloseFlags") == 0) {
    int askUntitled = 1, askModified = 1;
    if (Query(key, value)) std::sscanf(value, "%d,%d", &askUntitled, &askModified);
    doc.askUntitled = ULONG(askUntitled);
    doc.askModified = ULONG(askModified);
  } else if (std::strcmp(key, "DynPalette") == 0) {
    doc.dynPalette = ULONG(LONGFROMMR(WinSendMsg(g_settingsService, XMM_PROF_QUERYINT, MPFROMP(key), nullptr)));
    WinSendMsg(DocumentView(hwnd), XMM_SETDYNPALETTE, MPFROMSHORT(USHORT(doc.dynPalette)), nullptr);
  }
}

}  // namespace orvdoc
