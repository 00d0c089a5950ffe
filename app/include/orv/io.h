// Background file I/O: every file the program opens or saves is read or written on one worker
// thread, fed by a queue of requests, with a progress bar over the main client.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/ids.h"
#include "orv/module.h"
#include "pm/pm.h"
#include "tov/image.h"

enum : uint32_t { IO_LOAD = 0, IO_SAVE = 1 };

// Requests one batch can hold (the count is reset only when a batch ends).
inline constexpr int IO_QUEUE_SIZE = 20;
// Bytes of a path with its NUL: the longest path any part of the program builds (266 characters).
// Longer paths are refused, never cut, since a cut path can name another file.
inline constexpr size_t IO_PATH_MAX = 267;
// The one stream buffer of the worker (only one file is open at a time).
inline constexpr size_t IO_STREAM_BUFFER = 32 * 1024;
// Bytes a format module's probe is given.
inline constexpr unsigned IO_PROBE_BYTES = 32;

struct IoRequest {
  uint32_t op;  // IO_LOAD or IO_SAVE
  char path[IO_PATH_MAX];
  // Load: 0 = recognise by probing; the worker writes the loading module's id back.
  // Save: the image's format id when the request was made.
  uint16_t formatId;
  TovImage* image;     // IO_SAVE: owned by its document window
  HWND frame;          // IO_SAVE: the document frame
  uint32_t closeAfter; // IO_SAVE: 1 = close the document after a successful save
};

// Main thread. Copies the request (the caller's record may be reused at once) and starts the
// worker on first use. 1 when queued; 0 when refused (the queue holds 20 requests, the path does
// not fit, or the worker cannot start), after telling the user through the main client.
ULONG QueueIoRequest(const IoRequest* request);

// Main thread: a load request for a path (format id 0 = probe); refused like QueueIoRequest, and
// also when the path is too long for a request.
ULONG QueueIoLoad(const char* path, uint16_t formatId);
// Main thread: a save request of a document's image, refused likewise.
ULONG QueueIoSave(const char* path, uint16_t formatId, TovImage* image, HWND frame, uint32_t closeAfter);

// Main thread, for Exit: under the queue lock, when requests are queued the exit-after-I/O flag
// is set and the result is 1 (the worker posts WM_QUIT to the main client after its batch);
// 0 when nothing is queued (the caller quits itself).
ULONG IoExitAfterBatch();
// Main thread, for an Exit that a document stopped: clears the flag under the queue lock.
void IoCancelExit();

// Main thread, at shutdown before the main client goes: cancels the running batch and ends the
// worker, answering its sends meanwhile. Harmless when no worker was started or it has ended.
void StopIoWorker();

// The worker; ends after a batch that found the exit-after-I/O flag set, or when stopped.
void IoWorkerThread(void* queue);

// -> the cancel flag (non-zero = cancel). Keeps the worker's windows live and the bar current.
int IoProgressCallback(TovProgress* progress);

// The worker's load and save through the bound format modules (g_modules). Statuses are
// TOV_ERR_* of the image library or a module's FMT_ERR_*.
int OrvLoadImage(TovProgress* progress, TovImage** image, const char* path, uint16_t* formatId);
// Writes a temporary file beside the target and renames it over the target only when the module
// succeeded; otherwise the target is left as it was and the temporary file is removed.
int SaveImageFile(TovProgress* progress, TovImage* image, const char* path);

// The string id of the notice for a failed request's status, or 0 for no notice (a cancel).
uint16_t IoStatusMessage(int status, uint32_t op);
