// Control program: modules and resources, memory, threads, semaphores, file search, system
// information. Names, structures and return codes are the platform's; thread arguments and
// handles are pointer-sized.
#pragma once

#include "pmtypes.h"
#include "pmres.h"

// Return codes.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_NO_MORE_FILES 18
#define ERROR_BAD_LENGTH 24
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INTERRUPT 95
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_INVALID_ORDINAL 182
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_TOO_MANY_HANDLES 290
#define ERROR_DUPLICATE_NAME 285
#define ERROR_NOT_OWNER 288
#define ERROR_TOO_MANY_SEM_REQUESTS 103
#define ERROR_TOO_MANY_POSTS 298
#define ERROR_ALREADY_POSTED 299
#define ERROR_ALREADY_RESET 300
#define ERROR_SEM_BUSY 301
#define ERROR_INVALID_ADDRESS 487
#define ERROR_TIMEOUT 640

typedef LONG (*PFN)(void);
typedef PFN* PPFN;

// Modules. A module is a shared object or a binary resource file (a language module); both give
// a handle whose resources DosGetResource and the Win*/Gpi* loaders read. NULLHANDLE names the
// program's own resources.
PM_EXTERN_C APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod);
PM_EXTERN_C APIRET DosFreeModule(HMODULE hmod);
PM_EXTERN_C APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PPFN ppfn);
PM_EXTERN_C APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCH pch);
PM_EXTERN_C APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
PM_EXTERN_C APIRET DosFreeResource(PVOID pb);
PM_EXTERN_C APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize);

// Memory.
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define PAG_DECOMMIT 0x0020
#define OBJ_TILE 0x0040
#define OBJ_PROTECTED 0x0080
#define OBJ_GETTABLE 0x0100
#define OBJ_GIVEABLE 0x0200
#define fPERM (PAG_EXECUTE | PAG_READ | PAG_WRITE)
#define fSHARE (OBJ_GETTABLE | OBJ_GIVEABLE)
#define PAG_DEFAULT 0x0400
PM_EXTERN_C APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
PM_EXTERN_C APIRET DosFreeMem(PVOID pb);
PM_EXTERN_C APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag);
// Named shared memory: names begin "\SHAREMEM\" (case-insensitive). Unnamed blocks must be
// giveable or gettable.
PM_EXTERN_C APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
PM_EXTERN_C APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);

// Threads.
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2
typedef VOID (*PFNTHREAD)(uintptr_t param);
PM_EXTERN_C APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, uintptr_t param, ULONG flag, ULONG cbStack);
PM_EXTERN_C APIRET DosSleep(ULONG msec);
// The C runtime's form: returns the thread id, or -1. The stack argument is not used.
PM_EXTERN_C int _beginthread(void (*start)(void*), void* stack, unsigned stackSize, void* arg);

// Semaphores.
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0
#define DC_SEM_SHARED 0x01
typedef PVOID PSEMRECORD;
PM_EXTERN_C APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState);
PM_EXTERN_C APIRET DosCloseEventSem(HEV hev);
PM_EXTERN_C APIRET DosPostEventSem(HEV hev);
PM_EXTERN_C APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);
PM_EXTERN_C APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);
PM_EXTERN_C APIRET DosQueryEventSem(HEV hev, PULONG pulPostCt);
PM_EXTERN_C APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState);
PM_EXTERN_C APIRET DosCloseMutexSem(HMTX hmtx);
PM_EXTERN_C APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
PM_EXTERN_C APIRET DosReleaseMutexSem(HMTX hmtx);

// File search.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)
#define FIL_STANDARD 1
#define HDIR_SYSTEM ((HDIR)1)
#define HDIR_CREATE ((HDIR)-1)
#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

typedef struct _FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7;  // years since 1980
} FDATE, *PFDATE;
typedef struct _FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
} FTIME, *PFTIME;
typedef struct _FILEFINDBUF3 {
  ULONG oNextEntryOffset;  // 0 for the last entry of a call
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3, *PFILEFINDBUF3;

// Matches are returned sorted case-insensitively by name; the name pattern (after the last "/")
// matches case-insensitively with "*" and "?".
PM_EXTERN_C APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                PULONG pcFileNames, ULONG ulInfoLevel);
PM_EXTERN_C APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
PM_EXTERN_C APIRET DosFindClose(HDIR hDir);

// System information.
#define QSV_MAX_PATH_LENGTH 1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_MAX_PM_SESSIONS 3
#define QSV_MAX_VDM_SESSIONS 4
#define QSV_BOOT_DRIVE 5
#define QSV_DYN_PRI_VARIATION 6
#define QSV_MAX_WAIT 7
#define QSV_MIN_SLICE 8
#define QSV_MAX_SLICE 9
#define QSV_PAGE_SIZE 10
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14
#define QSV_TIME_LOW 15
#define QSV_TIME_HIGH 16
#define QSV_TOTPHYSMEM 17
#define QSV_TOTRESMEM 18
#define QSV_TOTAVAILMEM 19
#define QSV_MAXPRMEM 20
#define QSV_MAXSHMEM 21
#define QSV_TIMER_INTERVAL 22
#define QSV_MAX_COMP_LENGTH 23
#define QSV_MAX QSV_MAX_COMP_LENGTH
PM_EXTERN_C APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
