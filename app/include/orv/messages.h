/* Private messages of the program's windows, and the values that travel in them. */
#ifndef ORV_MESSAGES_H
#define ORV_MESSAGES_H

/* Received by the main client (OrvMain). */
#define XMM_FRAMECREATED 0x2230       /* mp1 new document frame */
#define XMM_OPENIMAGE 0x2231          /* mp1 TovImage (ownership passes), mp2 full path or 0 */
#define XMM_STATUSTEXT 0x2232         /* mp1 text */
#define XMM_STATUSMSG 0x2233          /* mp1 string id of the program's language module */
#define XMM_STATUSPOS 0x2234          /* mp1 x, mp2 y (-1 = blank) */
#define XMM_STATUSSIZE 0x2235         /* mp1 width, mp2 height (-1 = blank) */
#define XMM_QUERYSERVICEWINDOW 0x2239 /* -> the settings service window */
#define XMM_MESSAGEBOX 0x223A         /* mp1 low string id, high 0 notice / else Yes-No-Cancel; mp2 "%s" text */
#define XMM_MENUCHANGED 0x2241        /* mp1 document frame */
#define XMM_QUERYFORMATNAME 0x2242    /* mp1 high id, low selector; mp2 buffer of 128 bytes */
#define XMM_OPENFILE 0x2243           /* mp1 path, pattern or 0; mp2 low format id */
#define XMM_SAVEFRAME 0x2244          /* mp1 document frame; mp2 low 1 = close after; -> 1 when queued */
#define XMM_COLORPICKED 0x2245        /* mp1 document frame */
#define XMM_OPENOWNVIEW 0x2246        /* mp1 TovImage (ownership passes), mp2 full path */
/* XMM_UPDATEUI, XMM_DOCMINIMIZED and XMM_DOCRESTORED come from ks/docmgr.h, XMM_PROF_CHANGED
   from ks/cprof.h. */

/* Received by a document window. */
#define XMM_REPLACEIMAGE 0x2236    /* mp1 TovImage (ownership passes) */
#define XMM_SETSTATE 0x2237        /* mp1 DOCSTATE_* */
#define XMM_QUERYIMAGE 0x2238      /* -> the current TovImage (still owned by the document) */
#define XMM_QUERYRESOLUTION 0x2240 /* mp1 -> x, mp2 -> y (32-bit, pels per metre) */

/* Received by the client of an acquisition module's window: acquire into the file mp1. */
#define XMM_ACQUIRE 0x2247

/* Received by the palette window's client. */
#define XMM_PALETTE_SETDOCUMENT 0x1001 /* mp1 document window, the main client, or 0 */
#define DOCSTATE_SAVED 0
#define DOCSTATE_UNTITLED 1
#define DOCSTATE_MODIFIED 2

#endif
