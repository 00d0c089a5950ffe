// The document commands (open, save, activate, close, acquire) and the two file dialogs they show.
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pm/pm.h"
#include "pm/pmstddlg.h"
#include "tov/image.h"

// Results of the document commands.
enum : ULONG {
  DOC_OK = 0,          // queued, activated or closed
  DOC_CANCELLED = 2,   // dialog cancelled, overwrite declined, the open document kept or refused to close
  DOC_NOT_FOUND = 4,   // no document with that path
  DOC_NEEDS_DIALOG = 5,
  DOC_NO_DOCUMENT = 6,
  DOC_NOT_QUEUED = 7,  // the I/O queue refused the request (the user has been told)
};

// Open modes and save modes.
enum : ULONG { OPEN_ASK = 0, OPEN_AGAIN = 1, OPEN_KEEP = 2 };
enum : ULONG { SAVE_NORMAL = 0, SAVE_NO_DIALOG = 1, SAVE_NO_QUESTION = 3 };

// Bytes of a full path with its NUL, as the I/O requests hold them. Longer paths are refused.
inline constexpr size_t DOC_PATH_MAX = 267;

// A path without "*" or "?" is loaded; none, an empty path or a pattern shows the open dialog.
// 0 queued; 2 cancelled or the open document kept; 7 not queued; otherwise the full-path lookup's
// error code (the request is queued all the same unless the path does not fit).
ULONG OpenImageFile(const char* path, USHORT formatId, ULONG mode);
ULONG SaveActiveImage(ULONG mode);
// name none or "" = the frame's title ("" always asks for the dialog); formatId and compression
// 0 = the image's own. 0 queued; 2; 5 a dialog would be needed in mode 1; 6 no active document; 7.
ULONG SaveImage(const char* name, USHORT formatId, ULONG compression, ULONG mode, ULONG closeAfter);
ULONG ActivateImageByTitle(const char* path);
ULONG CloseActiveImage(ULONG number);
ULONG AcquireImage(const char* path);

// The handlers of commands 120, 140 and 141: 1 when the operation gave 0.
ULONG CmdOpen(HWND mainClient);
ULONG CmdSave(HWND mainClient);
ULONG CmdSaveAs(HWND mainClient);

// The absolute, normalised form of a name against the current folder (no link is followed, so the
// name stays the one the user gave). 0, or ERROR_PATH_NOT_FOUND when the current folder is unknown
// (out is then the name as given). The caller checks the length: a path is never cut.
ULONG QueryFullPath(const char* name, std::string* out);
// The first child frame of the main client whose title equals the text, or 0.
HWND FrameWithTitle(HWND mainClient, const char* title);

// ---- File dialogs -------------------------------------------------------------------------------
// Template 4: ulUser is the format id to preselect on entry and the one chosen on return (0 = any).
MRESULT EXPENTRY OpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Template 5: ulUser is the TovImage to save; OK writes its TOV_ATTR_FORMAT and TOV_ATTR_COMPRESSION.
MRESULT EXPENTRY SaveAsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A file dialog with status messages 9036 while it is open and 9031 after; true on OK.
bool RunFileDialog(HWND mainClient, FILEDLG* record);
// The text of a fixed-size descriptor field that may fill it without a NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}

// Runs the open dialog starting at file (in and out, size bytes) with format (in and out); true on
// OK.
bool RunOpenDialog(HWND mainClient, char* file, size_t size, USHORT* format);
// Runs the save-as dialog for the image starting at file (in and out); true on OK.
bool RunSaveAsDialog(HWND mainClient, TovImage* image, char* file, size_t size);

