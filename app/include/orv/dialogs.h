// The units and printer, new-image and resolution dialogs of the main program. Each runs modally
// from the program's language module and keeps its results in the settings ("Units", "DlgNew",
// "DlgResolution"), through the settings service g_settingsWindow.
#pragma once

#include <cstdint>

#include "pm/pm.h"

// "Units": the size unit and the resolution unit.
#define SIZEUNIT_CM 0
#define SIZEUNIT_INCH 1
#define SIZEUNIT_PIXEL 2
#define RESUNIT_DPI 0
#define RESUNIT_DPCM 1

inline constexpr char kUnitsKey[] = "Units";
inline constexpr char kDlgNewKey[] = "DlgNew";
inline constexpr char kDlgResolutionKey[] = "DlgResolution";

// The printer list holds at most this many queues.
inline constexpr LONG kUnitsMaxPrinters = 20;

MRESULT EXPENTRY UnitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY NewImageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ResolutionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Fills the printer items of the units dialog for the printer selected in its list.
void ShowPrinterInfo(HWND dlg, HWND prof);

// Command 151: the units dialog over the main client, the status line saying so meanwhile.
ULONG CmdUnits(HWND mainClient);

// What the new-image dialog chose: the size in pixels, the type index 0-5 of its list, and the
// resolutions in pels per metre it worked with (those of "DlgResolution", else the screen's).
struct NewImageChoice {
  LONG width = 0, height = 0, type = 0;
  LONG xRes = 0, yRes = 0;
};
// Runs the new-image dialog over owner: DID_OK with the choice (also written to "DlgNew"), else
// DID_CANCEL with the choice untouched.
ULONG RunNewImageDialog(HWND owner, NewImageChoice* choice);
// Runs the resolution dialog over owner: DID_OK after it wrote "DlgResolution", else DID_CANCEL.
ULONG RunResolutionDialog(HWND owner);

// The units dialog's arithmetic: a page length of `pixels` at `resolution` pels per metre in
// hundredths of the size unit (pixels for any other unit), and a resolution in the resolution unit.
LONG PageLengthInUnit(LONG pixels, LONG resolution, LONG sizeUnit);
LONG ResolutionInUnit(LONG resolution, LONG resUnit);

// The new-image dialog's arithmetic for one dimension at xr pels per metre: from whichever of the
// three forms the user changed, all three (hundredths of a centimetre and of an inch, pixels).
struct NewImageLength {
  int64_t cm = -1, in = -1, px = -1;
};
NewImageLength LengthFromPixels(int64_t px, int64_t xr);
NewImageLength LengthFromCm(int64_t cm, int64_t xr);
NewImageLength LengthFromInches(int64_t in, int64_t xr);
