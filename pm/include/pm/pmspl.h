// The spooler: printer queues (the print system's destinations), printer escapes on queued
// device contexts and the job-properties call of the printer driver.
#pragma once

#include "pmdev.h"
#include "pmtypes.h"

typedef ULONG SPLERR;

#define ERROR_MORE_DATA 234
#define NERR_BufTooSmall 2123
#define NERR_QNotFound 2150

// Queue information, level 3. SplEnumQueue packs the records first and the texts and driver data
// they point to behind them, in the caller's buffer.
typedef struct _PRQINFO3 {
  PSZ pszName;
  USHORT uPriority;
  USHORT uStartTime;
  USHORT uUntilTime;
  USHORT fsType;
  PSZ pszSepFile;
  PSZ pszPrProc;
  PSZ pszParms;
  PSZ pszComment;
  USHORT fsStatus;
  USHORT cJobs;
  PSZ pszPrinters;
  PSZ pszDriverName;  // "DRIVER.Device"
  PDRIVDATA pDriverData;
} PRQINFO3, *PPRQINFO3;

#define PRQ_MAX_PRIORITY 1
#define PRQ_DEF_PRIORITY 5
#define PRQ_MIN_PRIORITY 9
#define PRQ3_TYPE_RAW 0x0001
#define PRQ3_PAUSED 0x0001

// Escapes.
#define DEVESC_ERROR (-1L)
#define DEVESC_NOTIMPLEMENTED 0L
#define DEVESC_QUERYESCSUPPORT 0L
#define DEVESC_GETSCALINGFACTOR 1L
#define DEVESC_STARTDOC 8150L
#define DEVESC_ENDDOC 8151L
#define DEVESC_NEXTBAND 8152L
#define DEVESC_ABORTDOC 8153L
#define DEVESC_NEWFRAME 16300L
#define DEVESC_DRAFTMODE 16301L
#define DEVESC_FLUSHOUTPUT 16302L
#define DEVESC_RAWDATA 16303L

// DevPostDeviceModes.
#define DPDM_ERROR (-1L)
#define DPDM_NONE 0L
#define DPDM_POSTJOBPROP 0L
#define DPDM_CHANGEPROP 1L
#define DPDM_QUERYJOBPROP 2L

// Spooler errors (WinGetLastError).
#define PMERR_SPL_DRIVER_ERROR 0x4001
#define PMERR_SPL_DEVICE_ERROR 0x4002
#define PMERR_SPL_QUEUE_ERROR 0x4004
#define PMERR_SPL_NO_MEMORY 0x4007
#define PMERR_SPL_PRINT_ABORT 0x4008
#define PMERR_SPL_SPOOLER_NOT_INSTALLED 0x4009
#define PMERR_SPL_NO_DATA 0x400D
#define PMERR_SPL_INV_DATATYPE 0x400F
#define PMERR_SPL_INV_QUEUE_NAME 0x4015

// Lists the queues of the local print system (pszComputerName NULL). With a buffer too small for
// all records: NERR_BufTooSmall when not one fits, else ERROR_MORE_DATA with the records that fit;
// *pcbNeeded is always the size for all. Without a reachable print system: NO_ERROR and none.
PM_EXTERN_C SPLERR APIENTRY SplEnumQueue(PSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                         PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);

// Queued device contexts: STARTDOC (in: the document name, its length without NUL), RAWDATA
// (in: the bytes), NEWFRAME, ENDDOC (out: the 2-byte job id), ABORTDOC. DEV_OK, DEVESC_ERROR or
// DEVESC_NOTIMPLEMENTED.
PM_EXTERN_C LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount,
                                    PBYTE pbOutData);

// The job properties of a queue's driver data. With pdrivDriverData NULL: the size the driver data
// needs. DPDM_QUERYJOBPROP fills the defaults; DPDM_POSTJOBPROP / DPDM_CHANGEPROP show the job
// properties (the queue's options), modal to the calling thread's active window, and store the
// choice in the driver data on OK. pszDeviceName or the driver data names the queue. DEV_OK,
// DPDM_NONE (cancelled: the driver data is unchanged) or DPDM_ERROR.
PM_EXTERN_C LONG APIENTRY DevPostDeviceModes(HAB hab, PDRIVDATA pdrivDriverData, PCSZ pszDriverName,
                                             PCSZ pszDeviceName, PCSZ pszName, ULONG flOptions);
