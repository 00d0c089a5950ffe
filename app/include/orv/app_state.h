// The program-wide records (one instance per process). Windows and handles are used on the main
// thread; the two I/O flags are shared with the I/O worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "orv/module_table.h"
#include "pm/pm.h"

// Language module: every string, menu, dialog and tool-bar template of the program comes from it.
inline HMODULE g_languageModule = NULLHANDLE;

inline HWND g_mainFrame = NULLHANDLE;
inline HWND g_mainClient = NULLHANDLE;  // OrvMain
inline HWND g_settingsWindow = NULLHANDLE;  // KsCProf
// 0 until the user opens them; open only while the handle names an existing window.
inline HWND g_toolsFrame = NULLHANDLE;
inline HWND g_paletteFrame = NULLHANDLE;
inline HWND g_notebookFrame = NULLHANDLE;

// The bound modules (filled once at start-up, read-only afterwards, also by the I/O worker).
inline ModuleTable* g_modules = nullptr;

// Set to 1 by the stop button (command 2 of the main client), cleared by the I/O worker at the
// start of every batch, read by its progress callback.
inline std::atomic<uint32_t> g_ioCancel{0};

// Set by Exit when I/O requests are queued; read by the worker when its batch ends. Guarded by
// the I/O queue's lock: set it through IoExitAfterBatch (orv/io.h), never directly.
inline uint32_t g_exitAfterIo = 0;

inline uint16_t g_captureCountdown = 0;
