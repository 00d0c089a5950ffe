// The resolution rules of the resolution dialogs: the program's and the display module's share
// the template (ids IDC_RES_*) and these rules (header only, as the display module links none of
// the program). Resolutions are pels per metre, kept in window word 0 (QWL_USER) of the two
// centimetre fields; the fields show dots per inch and dots per centimetre.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "ks/cprof.h"
#include "orv/ids.h"
#include "orv/intlist.h"
#include "pm/pm.h"

// Positions in the preset list: an empty entry first, then the presets of item IDC_RES_PRESETNAMES.
#define RES_PRESET_NONE 0
#define RES_PRESET_SCREEN 1
#define RES_PRESET_PRINTER 2
#define RES_PRESET_300 3
#define RES_PRESET_150 4
#define RES_PRESET_75 5

inline constexpr LONG kResFieldMax = 9999;  // each of the four fields

// One notification's values; -1 = not set by it.
struct ResolutionValues {
  LONG xPpm = -1, yPpm = -1, xDpi = -1, yDpi = -1;
  bool userChange = false;
};

// 152, not 127: the rounding the stored values have always had.
inline LONG DpiToPpm(int64_t dpi) { return LONG((dpi * 10000 + 152) / 254); }
inline LONG PpmToDpi(int64_t ppm) { return LONG((ppm * 254 + 5000) / 10000); }

// The link box makes the axes equal (dots per inch first); then each axis's other unit follows.
inline void LinkAndConvert(ResolutionValues& v, bool linked) {
  if (linked) {
    if (v.xDpi != -1)
      v.yDpi = v.xDpi;
    else if (v.yDpi != -1)
      v.xDpi = v.yDpi;
    if (v.xPpm != -1)
      v.yPpm = v.xPpm;
    else if (v.yPpm != -1)
      v.xPpm = v.yPpm;
  }
  for (auto [dpi, ppm] : {std::pair{&v.xDpi, &v.xPpm}, std::pair{&v.yDpi, &v.yPpm}}) {
    if (*dpi != -1)
      *ppm = DpiToPpm(*dpi);
    else if (*ppm != -1)
      *dpi = PpmToDpi(*ppm);
  }
}

inline LONG FieldValue(HWND dlg, ULONG id) {
  LONG v = 0;
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
  return v;
}
inline LONG StoredPpm(HWND dlg, ULONG cmField) {
  return LONG(WinQueryWindowULong(WinWindowFromID(dlg, cmField), QWL_USER));
}

// A preset's resolutions: the screen (the dialog's device), the current printer, or a fixed one.
inline void PresetValues(HWND dlg, HWND prof, LONG preset, ResolutionValues& v) {
  switch (preset) {
    case RES_PRESET_SCREEN: {
      const HPS hps = WinGetPS(dlg);
      LONG caps[2] = {};  // vertical, horizontal
      DevQueryCaps(GpiQueryDevice(hps), CAPS_VERTICAL_RESOLUTION, 2, caps);
      WinReleasePS(hps);
      v.xPpm = caps[1];
      v.yPpm = caps[0];
      break;
    }
    case RES_PRESET_PRINTER: {
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
      char text[KS_PROF_VALUE_MAX] = "";
      // -1 is the settings service's current printer (0xFFFF would name no queue there).
      WinSendMsg(prof, XMM_PROF_PRINTERCAPS, MPFROMLONG(-1), MPFROMP(text));
      LONG caps[6];
      ParseIntList(text, caps, 6);
      v.xPpm = caps[3];
      v.yPpm = caps[2];
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      break;
    }
    case RES_PRESET_300: v.xDpi = v.yDpi = 300; break;
    case RES_PRESET_150: v.xDpi = v.yDpi = 150; break;
    case RES_PRESET_75: v.xDpi = v.yDpi = 75; break;
    default: break;
  }
}

// The values a notification from item id brings (before the link and the conversions).
inline ResolutionValues ResolutionSource(HWND dlg, HWND prof, USHORT id, USHORT code) {
  ResolutionValues v;
  switch (id) {
    case IDC_RES_PRESETS: {
      const LONG preset =
          SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
      PresetValues(dlg, prof, preset, v);
      break;
    }
    case IDC_RES_PRESETNAMES:
      v.xPpm = StoredPpm(dlg, IDC_RES_XDPCM);
      v.yPpm = StoredPpm(dlg, IDC_RES_YDPCM);
      break;
    case IDC_RES_XDPI:
    case IDC_RES_YDPI:
    case IDC_RES_XDPCM:
    case IDC_RES_YDPCM:
      if (code != SPBN_CHANGE) break;
      v.userChange = true;
      if (id == IDC_RES_XDPI)
        v.xDpi = FieldValue(dlg, id);
      else if (id == IDC_RES_YDPI)
        v.yDpi = FieldValue(dlg, id);
      else if (id == IDC_RES_XDPCM)
        v.xPpm = FieldValue(dlg, id) * 100;
      else
        v.yPpm = FieldValue(dlg, id) * 100;
      break;
    default: break;
  }
  return v;
}

// Writes the axes a notification set, with `updating` raised so that the fields' own notices are
// ignored. The field the user is typing in (`source`) already holds its value and is left alone,
// so that its caret stays where it is.
inline void ShowResolution(HWND dlg, const ResolutionValues& v, USHORT source, bool& updating) {
  updating = true;
  auto field = [&](ULONG id, LONG value) {
    if (id != source)
      WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(std::clamp<LONG>(value, 0, kResFieldMax)), nullptr);
  };
  for (auto [ppm, dpi, cmId, dpiId] : {std::tuple{v.xPpm, v.xDpi, IDC_RES_XDPCM, IDC_RES_XDPI},
                                       std::tuple{v.yPpm, v.yDpi, IDC_RES_YDPCM, IDC_RES_YDPI}}) {
    if (ppm == -1) continue;
    WinSetWindowULong(WinWindowFromID(dlg, cmId), QWL_USER, ULONG(ppm));
    field(cmId, LONG((int64_t(ppm) + 50) / 100));
    field(dpiId, dpi);
  }
  if (v.userChange)
    WinSendDlgItemMsg(dlg, IDC_RES_PRESETS, LM_SELECTITEM, MPFROMSHORT(RES_PRESET_NONE), MPFROMSHORT(TRUE));
  updating = false;
}

// The shared rules for one notification of the dialog (ignored while `updating`): the values
// shown afterwards, for the dialog's own decisions (the program's enables OK unless an axis is 0).
inline ResolutionValues ResolutionNotice(HWND dlg, HWND prof, USHORT id, USHORT code, bool& updating) {
  if (updating) return ResolutionValues{};
  ResolutionValues v = ResolutionSource(dlg, prof, id, code);
  const bool linked = WinSendDlgItemMsg(dlg, IDC_RES_LINK, BM_QUERYCHECK, nullptr, nullptr) != nullptr;
  LinkAndConvert(v, linked);
  ShowResolution(dlg, v, id, updating);
  return v;
}
