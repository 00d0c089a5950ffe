// Resources: the platform's resource types and the string loader. The window system's loaders
// (menus, accelerator tables, dialogs, pointers, bitmaps) read the same resources through the
// layer's internal parser.
#pragma once

#include "pmtypes.h"

#define RT_FONTDIR 6
#define RT_FONT 7
#define RT_DLGINCLUDE 11
#define RT_VKEYTBL 12
#define RT_KEYTBL 13
#define RT_CHARTBL 14
#define RT_DISPLAYINFO 15
#define RT_FKASHORT 16
#define RT_FKALONG 17
#define RT_FDDIR 20
#define RT_FD 21
#define RT_MAX 22

// Copies string id of the module (NULLHANDLE: the program's own) into pchBuffer, at most
// cchMax - 1 characters and a NUL; returns the characters copied. A missing string gives 0 and
// an empty buffer.
PM_EXTERN_C LONG WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
