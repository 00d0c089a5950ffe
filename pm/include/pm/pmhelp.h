// The help manager: help instances on a help library, help tables from resources or memory, the
// HM_ messages and F1 help for frames, dialogs and message boxes.
#pragma once

#include "pmtypes.h"

typedef USHORT HELPSUBTABLE, *PHELPSUBTABLE;

typedef struct _HELPTABLE {
  USHORT idAppWindow;  // 0 ends the table
  PHELPSUBTABLE phstHelpSubTable;  // first word: words per item; items (item id, panel id, ...) until 0
  USHORT idExtPanel;
} HELPTABLE, *PHELPTABLE;

typedef struct _HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;  // or (PHELPTABLE)(0xFFFF0000 | id): table id in hmodHelpTableModule
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
} HELPINIT, *PHELPINIT;

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

// HM_DISPLAY_HELP mp2.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

// Help hook modes (mp1 of HM_HELPSUBITEM_NOT_FOUND).
#define HLPM_FRAME (-1)
#define HLPM_WINDOW (-2)
#define HLPM_MENU (-3)

// HM_QUERY selectors (high word of mp1).
#define HMQW_COVERPAGE 0x0001
#define HMQW_INDEX 0x0002
#define HMQW_TOC 0x0003
#define HMQW_ACTIVEVIEWPORT 0x000A

#define HM_MSG_BASE 0x0220
// Sent to the help instance.
#define HM_DISMISS_WINDOW (HM_MSG_BASE + 0x0001)
#define HM_DISPLAY_HELP (HM_MSG_BASE + 0x0002)
#define HM_EXT_HELP (HM_MSG_BASE + 0x0003)
#define HM_GENERAL_HELP HM_EXT_HELP
#define HM_SET_ACTIVE_WINDOW (HM_MSG_BASE + 0x0004)
#define HM_LOAD_HELP_TABLE (HM_MSG_BASE + 0x0005)
#define HM_CREATE_HELP_TABLE (HM_MSG_BASE + 0x0006)
#define HM_SET_HELP_WINDOW_TITLE (HM_MSG_BASE + 0x0007)
#define HM_SET_SHOW_PANEL_ID (HM_MSG_BASE + 0x0008)
#define HM_REPLACE_HELP_FOR_HELP (HM_MSG_BASE + 0x0009)
#define HM_HELP_INDEX (HM_MSG_BASE + 0x000A)
#define HM_HELP_CONTENTS (HM_MSG_BASE + 0x000B)
#define HM_KEYS_HELP (HM_MSG_BASE + 0x000C)
#define HM_SET_HELP_LIBRARY_NAME (HM_MSG_BASE + 0x000D)
#define HM_QUERY (HM_MSG_BASE + 0x001C)
// Sent by the help manager to the application's window.
#define HM_ERROR (HM_MSG_BASE + 0x000E)
#define HM_HELPSUBITEM_NOT_FOUND (HM_MSG_BASE + 0x000F)
#define HM_QUERY_KEYS_HELP (HM_MSG_BASE + 0x0010)
#define HM_TUTORIAL (HM_MSG_BASE + 0x0011)
#define HM_EXT_HELP_UNDEFINED (HM_MSG_BASE + 0x0012)
#define HM_ACTIONBAR_COMMAND (HM_MSG_BASE + 0x0013)
#define HM_INFORM (HM_MSG_BASE + 0x0014)

// Error codes (HELPINIT.ulReturnCode, mp1 of HM_ERROR, results of the HM_ messages).
#define HMERR_NO_FRAME_WND_IN_CHAIN 0x00001001L
#define HMERR_INVALID_ASSOC_APP_WND 0x00001002L
#define HMERR_INVALID_ASSOC_HELP_INST 0x00001003L
#define HMERR_INVALID_DESTROY_HELP_INST 0x00001004L
#define HMERR_NO_HELP_INST_IN_CHAIN 0x00001005L
#define HMERR_INVALID_HELP_INSTANCE_HDL 0x00001006L
#define HMERR_INVALID_QUERY_APP_WND 0x00001007L
#define HMERR_HELP_INST_CALLED_INVALID 0x00001008L
#define HMERR_HELPTABLE_UNDEFINE 0x00001009L
#define HMERR_HELP_INSTANCE_UNDEFINE 0x0000100AL
#define HMERR_HELPITEM_NOT_FOUND 0x0000100BL
#define HMERR_INVALID_HELPSUBITEM_SIZE 0x0000100CL
#define HMERR_HELPSUBITEM_NOT_FOUND 0x0000100DL
#define HMERR_INDEX_NOT_FOUND 0x00002001L
#define HMERR_CONTENT_NOT_FOUND 0x00002002L
#define HMERR_OPEN_LIB_FILE 0x00002003L
#define HMERR_READ_LIB_FILE 0x00002004L
#define HMERR_CLOSE_LIB_FILE 0x00002005L
#define HMERR_INVALID_LIB_FILE 0x00002006L
#define HMERR_NO_MEMORY 0x00002007L
#define HMERR_ALLOCATE_SEGMENT 0x00002008L
#define HMERR_FREE_MEMORY 0x00002009L
#define HMERR_PANEL_NOT_FOUND 0x00002010L
#define HMERR_DATABASE_NOT_OPEN 0x00002011L
#define HMERR_LOAD_DLL 0x00002013L

// A help library that cannot be opened or read gives NULLHANDLE, with ulReturnCode (and the
// last error) set to the reason.
PM_EXTERN_C HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
PM_EXTERN_C BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
// hwndHelpInstance NULLHANDLE ends hwndApp's association.
PM_EXTERN_C BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance of hwndApp or of the first of its parents and owners that has one.
PM_EXTERN_C HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);

#ifdef __cplusplus
namespace pm::hlp {
// WM_HELP that no window procedure took (the default window procedure's share): the panel of the
// window's help table entry, or, for a message box's help button, the panel with the box's id.
void DefaultHelp(HWND hwnd, MPARAM mp1, MPARAM mp2);
// A message box's help: the panel is the box's window id.
bool MessageBoxHelp(HWND hwndOwner, USHORT idWindow);
}  // namespace pm::hlp
#endif
