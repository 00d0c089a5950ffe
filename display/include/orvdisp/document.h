// The document window OrvDisplay: the client of a document frame. It owns the current image and
// its one undo image, hosts the view, runs operations on a worker of its own and dispatches the
// document's commands through the operation, tool and zoom tables.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "orv/module.h"
#include "pm/pm.h"
#include "tov/image.h"

#define ORV_DOCUMENT_CLASS "OrvDisplay"
#define ORV_DOCUMENT_WINDOW_BYTES 4
#define QWP_DOCSTATE 0
#define ORV_PROGRESS_ID 50

// Messages a document window receives (mp1, mp2 -> result); the ones the main program sends are
// in orv/messages.h.
#define XMM_TAKEIMAGE 0x1000       // TovImage* (ownership passes) or -1 = undo; mp2 low undo text id
#define XMM_SCROLL 0x1100          // mp1 low dx, mp2 low dy (signed view pixels)
#define XMM_QUERYUNDOIMAGE 0x110A  // -> the undo image or 0
#define XMM_TOOLOK 0x1112
#define XMM_TOOLCANCEL 0x1113
#define XMM_TOOLPOS 0x1121         // mp1 x, y; mp2 width, height (signed 16-bit halves)
#define XMM_TOOLPICK 0x1122        // mp1 -> blue, green, red; mp2 low index, high button
#define XMM_TOOLMEASURE 0x1123     // mp1 x0, y0; mp2 x1, y1
#define XMM_MODIFIED 0x112D
#define XMM_TAKEUNDO 0x112E
#define XMM_ZOOMCHANGED 0x112F     // mp1 percent
#define XMM_ANNOTATEDIALOG 0x1132  // mp1 -> the view's image field -> 1 when the dialog gave 1
#define XMM_QUERYTOOLPOINTER 0x1133 // mp1 tool command -> its pointer or 0
#define XMM_QUERYIMAGE 0x2238      // -> the current image (still owned by the document)
#define XMM_SETPALETTE 0x223B      // mp1 -> entries of 4 bytes blue, green, red, unused
#define XMM_QUERYCOLORTYPE 0x223C  // mp1 -> ULONG[256] -> COLORTYPE_*
#define XMM_QUERYCOLOR 0x223D      // mp1 -> 3 bytes; mp2 low 0 foreground / else background -> index
#define XMM_SETCOLOR 0x223E        // mp1 low index, high nonzero = background; mp2 colour -> HPAL
#define XMM_QUERYHPAL 0x223F
#define XMM_ACQUIRE 0x2247         // mp1 path (to a module's window)

enum : ULONG {
  COLORTYPE_BW = 1,
  COLORTYPE_GRAY4 = 2,
  COLORTYPE_GRAY = 3,
  COLORTYPE_PALETTE4 = 4,
  COLORTYPE_PALETTE = 5,
  COLORTYPE_TRUECOLOR = 6,
};

// An image operation: (progress, image, result out) -> TOV_* status.
typedef int (*OperationFn)(TovProgress* progress, TovImage* image, TovImage** result);

enum : USHORT { OPKIND_NONE = 0, OPKIND_INPLACE = 1, OPKIND_NEWIMAGE = 2 };

struct OperationEntry {
  USHORT kind;
  USHORT command;
  PFNWP dialogProc;
  OperationFn operationFn;
  USHORT progressText;
  USHORT dialogId;
  USHORT undoText;
};

// The tool's pointer is loaded at run time and kept apart from the constant rows (ToolPointer).
struct ToolEntry {
  USHORT command;
  USHORT tool;
  ULONG anyImage;
  ULONG undoText;
  PFNWP optionsProc;
};

struct ZoomEntry {
  USHORT command;
  USHORT percent;
};

extern const std::array<OperationEntry, 29> g_operationTable;
extern const std::array<ToolEntry, 20> g_toolTable;
extern const std::array<ZoomEntry, 7> g_zoomTable;
// Commands a document carries out while its operation runs.
extern const std::array<USHORT, 11> g_commandsWhileRunning;

const OperationEntry* FindOperation(USHORT command);
const ToolEntry* FindTool(USHORT command);
const ZoomEntry* FindZoom(USHORT command);
// The tool row's pointer, loaded from the language module on first use; 0 for no such row.
HPOINTER ToolPointer(const ToolEntry& row);

// The document's state, reached through window word QWP_DOCSTATE. The worker reads operation,
// source, client and cancelRef and writes cancel and, as its last access, operation.
struct DocumentState {
  std::atomic<const OperationEntry*> operation{nullptr};
  TovImage* source = nullptr;
  HWND client = NULLHANDLE;
  std::atomic<ULONG>* cancelRef = nullptr;
  TovImage* image = nullptr;
  TovImage* undoImage = nullptr;
  USHORT state = 0;
  std::atomic<ULONG> cancel{0};
  ULONG undoTaken = 0;
  ULONG sizeUnit = 0;
  LONG pattern = 8;
  LONG background = -2;
  LONG patternColor = -1;
  ULONG dynPalette = 0;
  ULONG askUntitled = 1;
  ULONG askModified = 1;
  // Set while the window waits for its cancelled worker: a result sent meanwhile is deleted.
  ULONG discardResult = 0;
};

BOOL RegisterDocumentClass(HAB hab);
MRESULT EXPENTRY DocumentWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// WM_COMMAND of a document window: the refusals, the tables and the single commands.
MRESULT DocumentCommand(HWND hwnd, DocumentState& doc, MPARAM mp1, MPARAM mp2);

// The document's menu: its frame's system submenu.
HWND DocumentMenu(HWND hwnd);
// Undo item 260 reads string IDS_UNDO_FORMAT with string textId as its argument.
void SetUndoText(HWND hwnd, USHORT textId);
// Replaces the undo image by a copy of the current one, sets undoTaken, names the step textId and
// enables undo and the undo brush; false when the copy cannot be made.
bool TakeUndoCopy(HWND hwnd, DocumentState& doc, USHORT textId);

// The operation worker and its progress callback.
void OperationWorkerThread(void* documentState);
int OperationProgressCallback(TovProgress* progress);
// Starts the worker for row on the document; false (nothing running) when it cannot start.
bool StartOperation(HWND hwnd, DocumentState& doc, const OperationEntry& row);

// Fits the document frame to its image at the current zoom.
void FitFrameToImage(HWND hwnd);

// Module-wide values of the display module.
extern HMODULE g_displayNls;       // its language module
extern HWND g_settingsService;     // the KsCProf window of the last DisplayOpenWindow

// The module's one export, and its open slot.
extern "C" int OrvInit(ModuleDescriptor* descriptor, OrvModuleHandle module, OrvWindow mainClient);
int DisplayOpenWindow(TovImage* image, OrvWindow mainClient, OrvWindow settings, const char* title);
