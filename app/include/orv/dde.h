// The DDE server of the main program (application "OrvOS"), its execute commands, and the
// single-instance hand-off that sends a second start's arguments to the running instance.
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pm/pm.h"

// Argument slots of one execute command.
inline constexpr int DDE_ARG_SLOTS = 10;
// Result of an execute string with a syntax error or a command name not in the table.
inline constexpr ULONG DDE_SYNTAX_ERROR = 3;
// The longest execute string the hand-off builds for a file: "ImgOpen(" + quote + path + quote + ")".
inline constexpr size_t DDE_HANDOFF_PATH_MAX = 502;
// The time the hand-off waits for an answer (timer 1 of OrvDDE).
inline constexpr ULONG DDE_HANDOFF_TIMEOUT_MS = 6000;
inline constexpr char ORV_DDE_CLASS[] = "OrvDDE";

// Runs the ":"-separated commands of text, which is changed in place. 0 when the last command
// succeeded, else its result, or 3 for a syntax error or an unknown command name.
ULONG ExecuteDdeCommands(char* text);

// Posts a DDE block (header, item name, data) from `from` to `to`; 1 posted, 0 not (no shared
// memory, or the receiver is gone).
ULONG PostDdeData(HWND to, HWND from, ULONG msg, const char* item, USHORT status, USHORT format, const void* data,
                  ULONG length);
ULONG PostDdeAck(HWND to, HWND from, const char* item);
ULONG PostDdeNack(HWND to, HWND from, const char* item);

// The main frame's WM_DDE_INITIATE: true when this program answered it.
bool AnswerDdeInitiate(HWND mainClient, MPARAM mp1, MPARAM mp2);
// The main client's DDE transactions (execute, request, advise, terminate); false for other messages.
bool HandleDdeTransaction(HWND mainClient, ULONG msg, MPARAM mp1, MPARAM mp2);

// The data of a received block as text: bounded by the block's own size, always terminated.
// Empty when the block's offsets do not lie inside it.
bool DdeBlockText(const DDESTRUCT* block, std::string* text);

// The execute string the hand-off sends for one command-line argument: a "/c" or "-c" command, or
// ImgOpen of the file's full path. False (nothing to send) when the path cannot be quoted or is
// longer than DDE_HANDOFF_PATH_MAX.
bool HandOffExecuteString(const char* argument, std::string* execute);

// The hand-off record: the creation data of the OrvDDE window.
struct HandOffRecord {
  ULONG next = 1;                 // next argument to send; 0 = all sent
  ULONG count = 0;                // arguments, the program name included
  std::vector<std::string> args;  // args[0] is the program name
  ULONG quitWhenDone = 0;         // 1 in a second instance: WM_QUIT at the end
  HWND server = NULLHANDLE;       // the window that answered
};

MRESULT EXPENTRY HandOffWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Without a frame: looks for a running instance by its switch-list title, switches to it and sends
// it the arguments (1), or 0 when none runs. With the frame: sends them to this program's own
// server and returns 1 at once.
ULONG HandOffToRunningInstance(int argc, const char* const* argv, HAB hab, HWND frame);
