// Profiles. The user profile is a text file (PM_USER_PROFILE, else
// $XDG_CONFIG_HOME/orvane/user.ini), written through at once on every write and safe against other
// processes writing it at the same time. The system profile gives "PM_National" from the locale
// (or the file named by PM_SYSTEM_PROFILE). A NULL application (or key) enumerates the
// applications (or the application's keys) as NUL-separated names ending in an empty one.
#pragma once

#include "pmtypes.h"

#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

PM_EXTERN_C ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                        ULONG cchBufferMax);
PM_EXTERN_C LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
PM_EXTERN_C BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);
PM_EXTERN_C BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
// A NULL value (or data) deletes the key; a NULL key deletes the application.
PM_EXTERN_C BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
PM_EXTERN_C BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen);
