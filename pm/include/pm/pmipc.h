// What crosses processes: the system atom table, the clipboard, the switch list, dynamic data
// exchange and shared memory given to another process. Names, structures and values are the
// platform's; every process of the user's session (one session directory) sees the same atom
// table, clipboard and switch list, and reaches the others' top-level windows by DDE.
#pragma once

#include "pmtypes.h"

// ---- Atoms --------------------------------------------------------------------------------------
// String atoms are 0xC000..0xFFFF; "#123" (or MAKEINTATOM(123)) is the integer atom 123, which
// needs no table entry. Names are compared exactly (case matters) and hold at most 255 bytes.
typedef ULONG ATOM;
typedef ATOM* PATOM;
#define MAKEINTATOM(a) ((PCSZ)(uintptr_t)MAKEULONG(a, 0xffff))

PM_EXTERN_C HATOMTBL APIENTRY WinQuerySystemAtomTable(void);
PM_EXTERN_C ATOM APIENTRY WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
PM_EXTERN_C ATOM APIENTRY WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
// 0 when the use was removed, else the atom.
PM_EXTERN_C ATOM APIENTRY WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom);
PM_EXTERN_C ULONG APIENTRY WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom);
PM_EXTERN_C ULONG APIENTRY WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom);
PM_EXTERN_C ULONG APIENTRY WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax);

// ---- Clipboard ----------------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DSPTEXT 3
#define CF_DSPBITMAP 4
#define CF_METAFILE 5
#define CF_DSPMETAFILE 6
#define CF_PALETTE 9

#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
#define CFI_HANDLE 0x0200
#define CFI_POINTER 0x0400

// Clipboard data is pointer-sized here: a CFI_POINTER item is the address of a giveable shared
// block (the clipboard takes it over: the caller does not free it), a CFI_HANDLE item a handle.
// What WinQueryClipbrdData returns belongs to the clipboard and stays valid while it is open;
// a pointer item's size is what DosQueryMem reports.
PM_EXTERN_C BOOL APIENTRY WinOpenClipbrd(HAB hab);
PM_EXTERN_C BOOL APIENTRY WinEmptyClipbrd(HAB hab);
PM_EXTERN_C BOOL APIENTRY WinSetClipbrdData(HAB hab, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
PM_EXTERN_C uintptr_t APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt);
PM_EXTERN_C BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
PM_EXTERN_C ULONG APIENTRY WinEnumClipbrdFmts(HAB hab, ULONG fmt);
PM_EXTERN_C BOOL APIENTRY WinCloseClipbrd(HAB hab);

// ---- Switch list --------------------------------------------------------------------------------
#define MAXNAMEL 60
typedef LHANDLE HPROGRAM;

#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02

#define PROG_DEFAULT 0
#define PROG_PM 3

typedef struct _SWCNTRL {
  HWND hwnd;  // in another process's entry: a handle that reaches that window
  HWND hwndIcon;
  HPROGRAM hprog;
  PID idProcess;
  ULONG idSession;
  ULONG uchVisibility;
  ULONG fbJump;
  CHAR szSwtitle[MAXNAMEL + 4];
  ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
  HSWITCH hswitch;
  SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
  ULONG cswentry;
  SWENTRY aswentry[1];
} SWBLOCK, *PSWBLOCK;

// The entry's title follows its window's text (WinSetWindowText) from then on.
PM_EXTERN_C HSWITCH APIENTRY WinAddSwitchEntry(const SWCNTRL* pswctl);
PM_EXTERN_C ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hswitch, const SWCNTRL* pswctl);  // 0: done
PM_EXTERN_C ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hswitch);                          // 0: done
// The number of entries; as many as fit are written to pswblk (cbBuf bytes). With a null
// buffer or cbBuf 0 only the number is returned.
PM_EXTERN_C ULONG APIENTRY WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG cbBuf);
PM_EXTERN_C HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid);
PM_EXTERN_C ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl);  // 0: done
// Brings the entry's window to the front and activates it (in whatever process it lives).
PM_EXTERN_C ULONG APIENTRY WinSwitchToProgram(HSWITCH hswitch);  // 0: done

// ---- Dynamic data exchange ----------------------------------------------------------------------
typedef struct _CONVCONTEXT {
  ULONG cb;
  ULONG fsContext;
  ULONG idCountry;
  ULONG usCodepage;
  ULONG usLangID;
  ULONG usSubLangID;
} CONVCONTEXT, *PCONVCONTEXT;
#define DDECTXT_CASESENSITIVE 0x0001

// mp2 of WM_DDE_INITIATE and WM_DDE_INITIATEACK. The layer owns it: it is valid while the
// message is being handled and is freed by the layer afterwards.
typedef struct _DDEINIT {
  ULONG cb;
  PSZ pszAppName;
  PSZ pszTopic;
  ULONG offConvContext;
} DDEINIT, *PDDEINIT;
#define DDEI_PCONVCONTEXT(pddei) ((PCONVCONTEXT)((PBYTE)(pddei) + (pddei)->offConvContext))

// mp2 of the other WM_DDE_ messages: a giveable shared block holding this header, the item name
// (NUL-terminated, at offszItemName) and the data (at offabData). A block that arrives from
// another window belongs to the receiver, who frees it with DosFreeMem.
typedef struct _DDESTRUCT {
  ULONG cbData;
  USHORT fsStatus;
  USHORT usFormat;
  USHORT offszItemName;
  USHORT offabData;
} DDESTRUCT, *PDDESTRUCT;
#define DDES_PSZITEMNAME(pddes) (((PSZ)(pddes)) + ((PDDESTRUCT)(pddes))->offszItemName)
#define DDES_PABDATA(pddes) (((PBYTE)(pddes)) + ((PDDESTRUCT)(pddes))->offabData)

#define DDE_FACK 0x0001
#define DDE_FBUSY 0x0002
#define DDE_FNODATA 0x0004
#define DDE_FACKREQ 0x0008
#define DDE_FRESPONSE 0x0010
#define DDE_NOTPROCESSED 0x0020
#define DDE_FRESERVED 0x00C0
#define DDE_FAPPSTATUS 0xFF00

#define DDEFMT_TEXT 0x0001

#define DDEPM_RETRY 0x0001
#define DDEPM_NOFREE 0x0002

#define SZDDESYS_TOPIC "System"
#define SZDDESYS_ITEM_TOPICS "Topics"
#define SZDDESYS_ITEM_SYSITEMS "SysItems"
#define SZDDESYS_ITEM_RTNMSG "ReturnMessage"
#define SZDDESYS_ITEM_STATUS "Status"
#define SZDDESYS_ITEM_FORMATS "Formats"
#define SZDDESYS_ITEM_SECURITY "Security"
#define SZDDESYS_ITEM_ITEMFORMATS "ItemFormats"
#define SZDDESYS_ITEM_HELP "Help"
#define SZDDESYS_ITEM_PROTOCOLS "Protocols"
#define SZDDESYS_ITEM_RESTART "Restart"

// Sends WM_DDE_INITIATE to every top-level window of every process of the session (this one
// first) and returns when all have answered; WM_DDE_INITIATEACKs arrive meanwhile.
PM_EXTERN_C BOOL APIENTRY WinDdeInitiate(HWND hwndClient, PCSZ pszAppName, PCSZ pszTopicName, const CONVCONTEXT* pcctxt);
PM_EXTERN_C MRESULT APIENTRY WinDdeRespond(HWND hwndClient, HWND hwndServer, PCSZ pszAppName, PCSZ pszTopicName,
                                           const CONVCONTEXT* pcctxt);
// Posts msg (mp1 hwndFrom, mp2 pddes) to hwndTo. The block goes to the receiver; when that is
// another process the sender's access ends too, unless DDEPM_NOFREE. DDEPM_RETRY retries while
// the receiver's queue is full (never for the caller's own queue, which cannot drain meanwhile).
PM_EXTERN_C BOOL APIENTRY WinDdePostMsg(HWND hwndTo, HWND hwndFrom, ULONG wm, PDDESTRUCT pddes, ULONG flOptions);

// ---- Shared memory given to or taken by another process -----------------------------------------
#define ERROR_INVALID_PROCID 303
#define PAG_SHARED 0x00002000
#define PAG_FREE 0x00004000
#define PAG_BASE 0x00010000

// A giveable block keeps its address in the receiving process, so the address itself can be
// passed on (in a message, say).
PM_EXTERN_C APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);
PM_EXTERN_C APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag);
// *pcb: in, the bytes asked about; out, how many of them (from pb on) lie in the block.
PM_EXTERN_C APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);
