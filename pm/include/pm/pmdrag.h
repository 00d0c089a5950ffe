// Direct manipulation: drag information, drag items with string handles, the DM_ messages and
// the target's verification calls. Drops come from the desktop the screen lives on (files dropped
// on the screen's window), offered as "<DRM_OS2FILE,DRF_TEXT>" items.
#pragma once

#include "pmtypes.h"

typedef LHANDLE HSTR;
typedef HSTR* PHSTR;

#define WM_DRAGFIRST 0x0310
#define WM_DRAGLAST 0x032f

#define DM_DISCARDOBJECT 0x031f
#define DM_PRINTOBJECT 0x0320
#define DM_DRAGOVERNOTIFY 0x0321
#define DM_RENDERFILE 0x0322
#define DM_FILERENDERED 0x0323
#define DM_DRAGERROR 0x0324
#define DM_EMPHASIZETARGET 0x0325
#define DM_DRAGFILECOMPLETE 0x0326
#define DM_RENDERPREPARE 0x0327
#define DM_RENDERCOMPLETE 0x0328
#define DM_RENDER 0x0329
#define DM_PRINT 0x032a
#define DM_ENDCONVERSATION 0x032b
#define DM_DROPHELP 0x032c
#define DM_DRAGLEAVE 0x032d
#define DM_DRAGOVER 0x032e
#define DM_DROP 0x032f

// DM_DRAGOVER answers: MRFROM2SHORT(DOR_*, DO_*).
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NODROPOP 0x0002
#define DOR_NEVERDROP 0x0003

// Operations.
#define DO_COPYABLE 0x0001
#define DO_MOVEABLE 0x0002
#define DO_LINKABLE 0x0004
#define DO_DEFAULT 0xBFFE
#define DO_UNKNOWN 0xBFFF
#define DO_COPY 0x0010
#define DO_MOVE 0x0020
#define DO_LINK 0x0018
#define DO_CREATE 0x0040

// DRAGITEM fsControl.
#define DC_OPEN 0x0001
#define DC_REF 0x0002
#define DC_GROUP 0x0004
#define DC_CONTAINER 0x0008
#define DC_PREPARE 0x0010
#define DC_REMOVEABLEMEDIA 0x0020

// DM_ENDCONVERSATION mp2.
#define DMFL_TARGETSUCCESSFUL 0x0001
#define DMFL_TARGETFAIL 0x0002

// Types, mechanisms and formats.
#define DRT_ASM "Assembler Code"
#define DRT_BASIC "BASIC Code"
#define DRT_BINDATA "Binary Data"
#define DRT_BITMAP "Bitmap"
#define DRT_C "C Code"
#define DRT_ICON "Icon"
#define DRT_TEXT "Plain Text"
#define DRT_UNKNOWN "Unknown"
#define DRM_OS2FILE "DRM_OS2FILE"
#define DRM_PRINT "DRM_PRINT"
#define DRM_DISCARD "DRM_DISCARD"
#define DRF_TEXT "DRF_TEXT"
#define DRF_UNKNOWN "DRF_UNKNOWN"

typedef struct _DRAGITEM {
  HWND hwndItem;          // the window that answers for the item (DM_ENDCONVERSATION goes there)
  ULONG ulItemID;
  HSTR hstrType;
  HSTR hstrRMF;           // "<mechanism,format>" pairs, or "(m1,m2)x(f1,f2)"
  HSTR hstrContainerName; // the folder, ending in "/"
  HSTR hstrSourceName;    // the file name inside it
  HSTR hstrTargetName;
  SHORT cxOffset;
  SHORT cyOffset;
  USHORT fsControl;
  USHORT fsSupportedOps;
} DRAGITEM, *PDRAGITEM;

typedef struct _DRAGINFO {
  ULONG cbDraginfo;
  USHORT cbDragitem;
  USHORT usOperation;
  HWND hwndSource;
  SHORT xDrop;
  SHORT yDrop;
  USHORT cditem;
  USHORT usReserved;
} DRAGINFO, *PDRAGINFO;

// String handles.
PM_EXTERN_C HSTR APIENTRY DrgAddStrHandle(PCSZ psz);
PM_EXTERN_C BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr);
// Copies at most cbBuffer - 1 characters and a NUL; returns the characters copied (0 for a bad
// handle or buffer).
PM_EXTERN_C ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
PM_EXTERN_C ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr);

// Drag information blocks.
PM_EXTERN_C PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem);
PM_EXTERN_C BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo);
PM_EXTERN_C BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo);
PM_EXTERN_C BOOL APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo);
PM_EXTERN_C ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo);
PM_EXTERN_C PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex);
PM_EXTERN_C BOOL APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem);
PM_EXTERN_C BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem);

// Target-side checks of an item's rendering mechanisms, formats and types. A NULL mechanism or
// format matches any.
PM_EXTERN_C BOOL APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt);
PM_EXTERN_C BOOL APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType);
PM_EXTERN_C BOOL APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType);
PM_EXTERN_C BOOL APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF);

#ifdef __cplusplus
#include <string>
#include <vector>

namespace pm::drg {

// What became of a drop.
struct DropResult {
  HWND target = 0;       // the window under the point, 0 when none
  USHORT answer = DOR_NEVERDROP;  // its DM_DRAGOVER answer
  bool dropped = false;  // DM_DROP was sent
  ULONG ended = 0;       // items whose DM_ENDCONVERSATION came back
  ULONG offered = 0;     // items offered
};

// Files dropped on the screen at desktop point (x, y): the window under the point gets
// DM_DRAGOVER and then DM_DROP or DM_DRAGLEAVE, as for a drag from another program. Paths are
// absolute; a directory is offered as a container the target cannot open as a file, a path too
// long for the platform's path buffer or one that does not exist is not offered. The screen
// driver calls this on its own thread (which needs no message queue).
DropResult DropFiles(LONG x, LONG y, const std::vector<std::string>& paths);

}  // namespace pm::drg
#endif
