// The status line. Its state is one record per process, shared by every status line and reset
// when one is created; window word 0 points to it.
#include "ks/info.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bevel.h"
#include "info_parts.h"
#include "ks/nls.h"

namespace {

using namespace ks::info;

struct StatusState {
  char decimalSeparator = '.';
  ULONG xResolution = 1000, yResolution = 1000;
  USHORT sizeUnit = SIZEUNIT_CM;
  HMODULE module = 0;
};

StatusState state;

constexpr LONG kMessageGroupPercent = 40;
constexpr LONG kInfoButtonWidth = 30, kNumberGroupWidth = 183, kNumberWidth = 44, kUnitsWidth = 40;
// A choice's position is also its SIZEUNIT number, since SetUnits stores the unit as the button's
// choice; the order and the count must follow those numbers.
constexpr PCSZ kUnitChoices = "cm;inch;pixel";
constexpr USHORT kUnitChoiceCount = 3;

StatusState* Get(HWND hwnd) { return static_cast<StatusState*>(WinQueryWindowPtr(hwnd, 0)); }

// A child, or a child of a group, with the id.
HWND FindField(HWND line, USHORT id) {
  if (HWND w = WinWindowFromID(line, id)) return w;
  HWND found = 0;
  HENUM e = WinBeginEnumWindows(line);
  for (HWND child; !found && (child = WinGetNextWindow(e)) != 0;) found = WinWindowFromID(child, id);
  WinEndEnumWindows(e);
  return found;
}

// Pixels in the unit: hundredths of a centimetre or an inch, any remainder counted as one more.
// Formed in 64 bits, so no position overflows.
std::string FormatValue(LONG value, USHORT unit, ULONG resolution, char sep) {
  const int64_t magnitude = std::llabs(int64_t(value));
  // The sign is kept apart because c / 100 is 0 for small values: -0.05 would otherwise lose its
  // minus.
  const char* sign = value < 0 ? "-" : "";
  char out[48];
  if (unit == SIZEUNIT_PIXEL) {
    std::snprintf(out, sizeof out, "%s%lld", sign, static_cast<long long>(magnitude));
    return out;
  }
  const int64_t perMetre = unit == SIZEUNIT_INCH ? 3937 : 10000;
  const int64_t r = resolution;
  // The resolution is in pixels per metre, perMetre in hundredths of the unit. At 3780, 100 pixels
  // give (1000000 + 3779) / 3780 = 265, shown as 2.65 cm; a zero resolution gives 0 instead of a
  // division by zero.
  const int64_t c = r == 0 ? 0 : (magnitude * perMetre + r - 1) / r;
  std::snprintf(out, sizeof out, "%s%lld%c%02lld", sign, static_cast<long long>(c / 100), sep,
                static_cast<long long>(c % 100));
  return out;
}

void SetValue(HWND line, const StatusState& st, USHORT id, bool x, LONG value) {
  HWND field = FindField(line, id);
  if (!field) return;
  const LONG stored = LONG(WinQueryWindowULong(field, kFieldValue));
  // INFO_VALUE_AGAIN formats the stored number afresh, as after a change of unit; otherwise an
  // equal value returns early and the field's text is not set again. A blank is stored like a
  // number, so it stays blank.
  if (value == INFO_VALUE_AGAIN) value = stored;
  else if (value == stored) return;
  const std::string text =
      value == INFO_VALUE_BLANK ? "" : FormatValue(value, st.sizeUnit, x ? st.xResolution : st.yResolution, st.decimalSeparator);
  WinSetWindowULong(field, kFieldValue, ULONG(value));
  WinSetWindowText(field, text.c_str());
}

void SetText(HWND line, USHORT id, PCSZ text) {
  HWND field = FindField(line, id);
  if (!field) return;
  char now[512] = "";
  WinQueryWindowText(field, sizeof now, now);
  // Setting only changed text spares the field needless repainting, as when the clock is updated
  // twice within a second.
  if (std::strcmp(now, text ? text : "") != 0) WinSetWindowText(field, text ? text : "");
}

std::string LoadText(const StatusState& st, HWND line, ULONG id) {
  char text[128] = "";
  // A string that cannot be loaded shows as its number, such as MSG_120, rather than as an empty
  // field.
  if (WinLoadString(WinQueryAnchorBlock(line), st.module, id, sizeof text, text) <= 0)
    std::snprintf(text, sizeof text, "MSG_%lu", static_cast<unsigned long>(id));
  return text;
}

void SetUnits(HWND line, StatusState& st, ULONG unit) {
  if (unit > SIZEUNIT_PIXEL) return;
  // The unit must be in the record before the fields are formatted again, as SetValue reads it
  // from there.
  st.sizeUnit = USHORT(unit);
  for (USHORT id : {INFO_POSX, INFO_SIZEX}) SetValue(line, st, id, true, INFO_VALUE_AGAIN);
  for (USHORT id : {INFO_POSY, INFO_SIZEY}) SetValue(line, st, id, false, INFO_VALUE_AGAIN);
  if (HWND units = WinWindowFromID(line, INFO_UNITS)) {
    WinSetWindowUShort(units, kButtonChoice, USHORT(unit));
    WinInvalidateRect(units, nullptr, FALSE);
  }
}

// A button's choice moves on, wrapping at its number of choices (a button without choices stays
// at 0); the owner learns the new choice.
void ButtonClicked(HWND line, StatusState& st, USHORT id) {
  HWND button = WinWindowFromID(line, id);
  if (!button) return;
  const USHORT count = WinQueryWindowUShort(button, kButtonCount);
  USHORT choice = USHORT(WinQueryWindowUShort(button, kButtonChoice) + 1);
  if (choice >= count) choice = 0;
  WinSetWindowUShort(button, kButtonChoice, choice);
  WinInvalidateRect(button, nullptr, FALSE);
  // Sent, not posted: the owner has the new choice before the fields below change their unit.
  WinSendMsg(WinQueryWindow(line, QW_OWNER), WM_CONTROL,
             MPFROM2SHORT(WinQueryWindowUShort(line, QWS_ID), INFN_SELECT), MPFROM2SHORT(id, choice));
  if (id == INFO_UNITS) SetUnits(line, st, choice);
}

void ShowClock(HWND line, USHORT id) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  SetText(line, id, text);
}

MRESULT Create(HWND hwnd) {
  // Returning TRUE from WM_CREATE cancels the window. The part classes have to be registered
  // before MakePart creates windows of them.
  if (!RegisterParts(WinQueryAnchorBlock(hwnd))) return MRFROMLONG(TRUE);
  state = StatusState{};
  if (char sep = NlsDecimalSeparator()) state.decimalSeparator = sep;
  if (!WinSetWindowPtr(hwnd, 0, &state)) return MRFROMLONG(TRUE);
  // Taken from the screen's width, not the window's: 1280 pixels give 512, whatever size the line
  // has.
  const LONG messageWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) * kMessageGroupPercent / 100;
  HWND group = MakePart(hwnd, kGroupClass, INFO_GROUP, 0, messageWidth);
  MakePart(group, kFieldClass, INFO_MESSAGE, INFOS_LEFT | INFOS_STRETCH, 0);
  MakePart(hwnd, kButtonClass, INFO_BUTTON, 0, kInfoButtonWidth);
  group = MakePart(hwnd, kGroupClass, INFO_GROUP, 0, kNumberGroupWidth);
  for (USHORT id : {INFO_POSX, INFO_POSY, INFO_SIZEX, INFO_SIZEY}) MakePart(group, kFieldClass, id, INFOS_RIGHT, kNumberWidth);
  HWND units = MakePart(hwnd, kButtonClass, INFO_UNITS, 0, kUnitsWidth, kUnitChoices);
  // ButtonClicked wraps at this count; with a count of 0 each click would put the choice back to 0
  // and the other units could not be reached.
  if (units) WinSetWindowUShort(units, kButtonCount, kUnitChoiceCount);
  group = MakePart(hwnd, kGroupClass, INFO_GROUP, 0, 0);
  MakePart(group, kFieldClass, INFO_TEXT, INFOS_LEFT | INFOS_STRETCH, 0);
  ks::SetSmallFont(hwnd);
  return nullptr;
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // The top pixel row is a dark edge, drawn after the fill that would cover it; WM_SIZE lays the
  // parts out in one pixel less of height to keep it free.
  RECTL top{r.xLeft, r.yTop - 1, r.xRight, r.yTop};
  WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE);
  WinFillRect(hps, &top, SYSCLR_BUTTONDARK);
  WinEndPaint(hps);
}

}  // namespace

BOOL RegisterStatusLineClass(HAB hab) {
  return WinRegisterClass(hab, KS_INFO_CLASS, StatusLineWndProc, CS_CLIPCHILDREN | CS_SIZEREDRAW, 4);
}

MRESULT EXPENTRY StatusLineWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd);
  StatusState* st = Get(hwnd);
  // No record is attached before WM_CREATE has set the word or once WM_DESTROY has cleared it;
  // messages then get default handling, and st is not null below.
  if (!st) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: WinSetWindowPtr(hwnd, 0, nullptr); break;  // the record outlives the window
    case WM_SIZE: LayOutRow(hwnd, 0, 0, SHORT2FROMMP(mp2) - 1, 0, 0); return nullptr;
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_COMMAND: ButtonClicked(hwnd, *st, SHORT1FROMMP(mp1)); return nullptr;
    case WM_TIMER:
      // A timer carries the id of the field that shows the time; timers with ids outside the range
      // go to the default procedure.
      if (SHORT1FROMMP(mp1) >= INFO_MESSAGE && SHORT1FROMMP(mp1) <= INFO_TEXT) {
        ShowClock(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
      }
      break;
    case XMM_INFO_SETTEXT: SetText(hwnd, SHORT1FROMMP(mp1), static_cast<PCSZ>(PVOIDFROMMP(mp2))); return nullptr;
    case XMM_INFO_SETMSG:
      SetText(hwnd, SHORT1FROMMP(mp1), LoadText(*st, hwnd, LONGFROMMP(mp2)).c_str());
      return nullptr;
    case XMM_INFO_SETSIZE:
      SetValue(hwnd, *st, INFO_SIZEX, true, LONGFROMMP(mp1));
      SetValue(hwnd, *st, INFO_SIZEY, false, LONGFROMMP(mp2));
      return nullptr;
    case XMM_INFO_SETPOS:
      SetValue(hwnd, *st, INFO_POSX, true, LONGFROMMP(mp1));
      SetValue(hwnd, *st, INFO_POSY, false, LONGFROMMP(mp2));
      return nullptr;
    case XMM_INFO_SETRESOLUTION:
      // Numbers already shown keep their text: a new resolution takes effect in a field when a
      // different value arrives or the unit is set.
      st->xResolution = LONGFROMMP(mp1);
      st->yResolution = LONGFROMMP(mp2);
      return nullptr;
    case XMM_INFO_SETUNITS: SetUnits(hwnd, *st, LONGFROMMP(mp1)); return nullptr;
    // LoadText reads the module at each load, so it has to be set before the messages that name a
    // string id.
    case XMM_INFO_SETMODULE: st->module = HMODULE(reinterpret_cast<uintptr_t>(mp1)); return nullptr;
    case XMM_INFO_SETUNITSTEXT:
      if (HWND units = WinWindowFromID(hwnd, INFO_UNITS)) WinSetWindowText(units, LoadText(*st, hwnd, LONGFROMMP(mp1)).c_str());
      return nullptr;
    case XMM_INFO_SETVALUE:
      // The high half of mp1 chooses the resolution: 1 for the horizontal one, anything else for
      // the vertical.
      SetValue(hwnd, *st, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) == 1, LONGFROMMP(mp2));
      return nullptr;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
