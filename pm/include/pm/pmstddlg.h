// The standard file dialog: FILEDLG, the FDS_ flags, its messages and its item ids.
#pragma once

#include "pmdos.h"
#include "pmtypes.h"

#ifndef APSZ_DEFINED
#define APSZ_DEFINED
typedef PSZ APSZ[1];
typedef APSZ* PAPSZ;  // a NULL-terminated array of strings
#endif

// ---- Flags (FILEDLG.fl) ---------------------------------------------------------------------------
#define FDS_CENTER 0x00000001L
#define FDS_CUSTOM 0x00000002L
#define FDS_FILTERUNION 0x00000004L
#define FDS_HELPBUTTON 0x00000008L
#define FDS_APPLYBUTTON 0x00000010L
#define FDS_PRELOAD_VOLINFO 0x00000020L
#define FDS_MODELESS 0x00000040L
#define FDS_INCLUDE_EAS 0x00000080L
#define FDS_OPEN_DIALOG 0x00000100L
#define FDS_SAVEAS_DIALOG 0x00000200L
#define FDS_MULTIPLESEL 0x00000400L
#define FDS_ENABLEFILELB 0x00000800L

// FDM_VALIDATE mp2: where the name came from
#define FDS_EFSELECTION 0
#define FDS_LBSELECTION 1

// ---- Results (FILEDLG.lSRC) -----------------------------------------------------------------------
#define FDS_SUCCESSFUL 0
#define FDS_ERR_DEALLOCATE_MEMORY 1
#define FDS_ERR_FILTER_TRUNC 2
#define FDS_ERR_INVALID_DIALOG 3
#define FDS_ERR_INVALID_DRIVE 4
#define FDS_ERR_INVALID_FILTER 5
#define FDS_ERR_INVALID_PATHFILE 6
#define FDS_ERR_OUT_OF_MEMORY 7
#define FDS_ERR_PATH_TOO_LONG 8
#define FDS_ERR_TOO_MANY_FILE_TYPES 9
#define FDS_ERR_INVALID_VERSION 10
#define FDS_ERR_INVALID_CUSTOM_HANDLE 11
#define FDS_ERR_DIALOG_LOAD_ERROR 12
#define FDS_ERR_DRIVE_ERROR 13

// ---- Messages to the dialog procedure ------------------------------------------------------------
#define FDM_FILTER (0x1000 + 40)    // mp1 file name, mp2 its type: TRUE lists it
#define FDM_VALIDATE (0x1000 + 41)  // mp1 full name, mp2 FDS_EFSELECTION/LBSELECTION: TRUE accepts it
#define FDM_ERROR (0x1000 + 42)     // mp1 error message id: 0 shows the standard message

// ---- Item ids of the standard dialog (custom templates use the same): DID_FILE_DIALOG ... in
// pmvalues.inc, so resource scripts know them too.

// The record is sized by cbSize = sizeof(FILEDLG). ulUser is pointer-sized so that the
// application can keep a pointer in it.
typedef struct _FILEDLG {
  ULONG cbSize;
  ULONG fl;
  uintptr_t ulUser;
  LONG lReturn;   // DID_OK or DID_CANCEL
  LONG lSRC;      // FDS_SUCCESSFUL or an FDS_ERR_ value
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;
  PSZ pszIType;
  PAPSZ papszITypeList;
  PSZ pszIDrive;
  PAPSZ papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];
  PAPSZ papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
} FILEDLG, *PFILEDLG;

// Modal: returns a nonzero value when the dialog ran (the result is in the record), 0 when it
// could not be shown (lSRC tells why). The dialog's user word (QWL_USER) points to the record.
PM_EXTERN_C HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
PM_EXTERN_C MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
