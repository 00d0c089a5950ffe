// KsCProf, the settings and printer service: an invisible object window that keeps the program's
// settings (strings in the user profile under one application name, with a cache and a change
// notice to registered windows) and the printer queues. Used only by sending it messages.
#ifndef KS_CPROF_H
#define KS_CPROF_H

#include "pm/pm.h"

#define KS_CPROF_CLASS "KsCProf"
#define KS_CPROF_ID 7031
// Values exchanged by the string messages hold at most this much, NUL included.
#define KS_PROF_VALUE_MAX 128
// Listener slots.
#define KS_PROF_LISTENERS 50
// Bytes of the cache: every entry takes key + value + 2.
#define KS_PROF_CACHE_BYTES 4096

// Messages (mp1, mp2 -> result).
#define XMM_PROF_REGISTER 0x8000        // window, 0 -> 1, 0 when every slot is taken
#define XMM_PROF_QUERYINT 0x8001        // key, 0 -> the value's leading integer (0 when missing)
#define XMM_PROF_WRITEINT 0x8002        // key, integer -> as XMM_PROF_WRITESTRING with "%d"
#define XMM_PROF_QUERYSTRING 0x8003     // key, 128-byte buffer -> 1 found, 0 (empty buffer)
#define XMM_PROF_WRITESTRING 0x8004     // key, value -> 1 cached, 0 not (see the README)
#define XMM_PROF_INITPRINTER 0x8005     // 0, scratch buffer of 128 -> 1 when "Printer" is set
#define XMM_PROF_QUERYPRINTER 0x8006    // 0, 0 -> current queue index, 0xFFFF none
#define XMM_PROF_SELECTPRINTER 0x8007   // index, 0 -> result of writing "Printer", 0 bad index
#define XMM_PROF_LISTPRINTERS 0x8008    // capacity n, array of n PCSZ -> queue count
#define XMM_PROF_PRINTERCAPS 0x8009     // index (-1 current), 128-byte buffer -> 1, or 0 (empty)
#define XMM_PROF_JOBPROPERTIES 0x800A   // index (-1 current), 0 -> 1, 0 for a bad index
#define XMM_PROF_QUERYQUEUE 0x800B      // index (0xFFFF current), 0 -> PPRQINFO3 or 0
// The window's own (internal).
#define XMM_PROF_FIND 0x1001    // key, 0 -> the cached value (PCSZ) or 0
#define XMM_PROF_PUT 0x1002     // key, value -> 1 stored, 0 no room
#define XMM_PROF_QUEUES 0x1003  // 0, 0 -> the instance record, queues enumerated
// Sent to every registered window after every write: mp1 the key, mp2 0.
#define XMM_PROF_CHANGED 0x8010

// The profile key of the current printer queue's name.
#define KS_PROF_PRINTER "Printer"

// Registers the class and creates the window under the object-window root for the application
// name (none: "PROFILE"); 0 on failure.
HWND CreateProfileWindow(HAB hab, PCSZ appName);
MRESULT EXPENTRY ProfileWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Message wrappers for the printer part.
ULONG QueryPrinterCaps(HWND prof, LONG index, PSZ buffer);
ULONG ShowJobProperties(HWND prof, LONG index);

#endif
