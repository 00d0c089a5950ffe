// The main program's start-up, main frame, main client and the small services every command of
// the main program uses. Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pm/pm.h"

// Bytes of a path with its NUL: the program's own path, its language module's and its help
// library's (the longest path the program builds is 266 characters).
inline constexpr size_t ORV_PATH_MAX = 267;
// The longest command-line argument kept (a file path or a command); longer ones are skipped.
inline constexpr size_t ORV_ARG_MAX = ORV_PATH_MAX - 1;

inline constexpr char ORV_APPNAME[] = "OrvOS";

// ---- Command line -------------------------------------------------------------------------------
struct CommandLine {
  std::vector<std::string> args;  // files and "-c" commands, in their order
  bool parentGiven = false;        // a "#" switch was seen
  unsigned long parent = 0;        // its number
  bool ignoreAll = false;          // the first kept argument began with "!"
};
// A switch begins with "-" or "/"; an argument beginning with "/" that names something in the file
// system is an absolute path instead.
bool IsSwitchArgument(const char* arg);
// Writes the diagnostic lines and filters arguments 1 onward.
CommandLine FilterCommandLine(int argc, const char* const* argv);

// Replaces the text after the last "." of the file name (not of a directory) by ext, or appends
// "." and ext; false (buffer unchanged) when the result would not fit in size bytes.
bool ReplaceExtension(char* path, size_t size, const char* ext);

// ---- Start-up and shutdown ----------------------------------------------------------------------
// The program: 0 after a normal end, 1 when it cannot start.
int OrvProgramMain(int argc, const char* const* argv);

// The steps between loading the language module and the message loop (classes, settings service,
// main frame, positions, help, modules, recent files, command-line files). The language module is
// g_languageModule, nlsPath its path. 1 when the program cannot go on (exit code), else 0.
int StartProgram(HAB hab, const CommandLine& line, char* nlsPath);
// The steps after the message loop: module terminate slots, positions, recent files, windows.
void EndProgram();
// The window classes of the program and its controls, in their order; false at the first failure.
bool RegisterProgramClasses(HAB hab);
// The wait or the arrow pointer.
void ShowWaitPointer(bool wait);

// ---- Message boxes ------------------------------------------------------------------------------
ULONG ShowMessageBox(HWND owner, ULONG stringId, ULONG style, const char* argument);
ULONG ShowWarning(HWND owner, ULONG stringId, const char* argument);
ULONG ShowError(HWND owner, ULONG stringId, const char* argument);
ULONG AskYesNo(HWND owner, ULONG stringId, const char* argument);
ULONG AskYesNoCancel(HWND owner, ULONG stringId, const char* argument);
// The text of a box: the language module's string formatted with the argument, or "MSG_<id>".
std::string MessageBoxText(ULONG stringId, const char* argument);

// ---- Window positions ---------------------------------------------------------------------------
ULONG RestoreWindowPos(HWND window, const char* key, BOOL honourMaximised);
// flag 0 or 1 stored as it is; 2 stores 1 when the window is maximised.
void SaveWindowPos(HWND window, const char* key, ULONG flag);

// ---- Help ---------------------------------------------------------------------------------------
HWND CreateHelpInstance(char* path, HWND frame, HMODULE languageModule);
inline HWND g_helpInstance = NULLHANDLE;

// ---- Main frame ---------------------------------------------------------------------------------
MRESULT EXPENTRY MainFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The string shown on the status line while menu item id is highlighted.
ULONG MenuHelpString(USHORT id);
HWND FindActiveImageFrame(HWND window);
ULONG CloseAllImageFrames(HWND mainClient);
ULONG CmdExit(HWND mainClient);
ULONG CmdClose(HWND mainClient);
// True while the handle names an existing window (the tools, palette and notebook frames).
bool IsOpen(HWND window);

// ---- Tools window -------------------------------------------------------------------------------
void OpenToolsWindow(HWND mainClient);
MRESULT EXPENTRY ToolsClientSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The frame size of a tools layout: n buttons of w x h in a row (or a column), before the border.
SIZEL ToolsLayoutSize(bool row, ULONG n, ULONG w, ULONG h);

// ---- Main client --------------------------------------------------------------------------------
inline constexpr char ORV_MAIN_CLASS[] = "OrvMain";
MRESULT EXPENTRY MainClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Enables and checks the items of submenu id (File, Edit, Window) as the documents allow.
void InitMainMenu(HWND mainClient, USHORT submenuId, HWND submenu);
// Tool bar, status line, tools and palette windows in step with the active document.
void UpdateMainUI(HWND mainClient);
// The acquisition items and the module-dependent menu state, with errors 9400 and 9401.
void BuildModuleMenuItems(HWND mainClient);

// The first bound module of this kind (and format id, unless negative), or null.
struct ModuleDescriptor;
const ModuleDescriptor* FirstModule(uint16_t kind, int formatId = -1);

// Commands whose handlers run from the command table.
using CommandHandler = ULONG (*)(HWND mainClient);
struct CommandRow {
  USHORT id;
  CommandHandler handler;
};
// The handler of command id, or null.
CommandHandler FindCommandHandler(USHORT id);
// Runs the table's handler or a built-in command, or sends the command on to the active document.
void DispatchCommand(HWND mainClient, MPARAM mp1, MPARAM mp2);

// Handlers of commands whose part of the program comes later: they say "not available".
ULONG CmdNotAvailable(HWND mainClient);
// The document commands (OpenImageFile, SaveImage, ...) are in orv/documents.h.
