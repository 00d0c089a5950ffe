// The steps the in-process drivers of the program take on the headless screen, as a person would
// through the layer's test input: commands of the main menu bar and of the document's system
// submenu by their mnemonic keys, File / Open, Save As, close, and waits (in real time, with
// generous bounds) until the screen shows a document's view as it should, each leaving its
// screenshot in the output folder.
#pragma once

#include <string>
#include <vector>

#include "doc_checks.h"
#include "pm/pm.h"

namespace doc_e2e {

// Where screenshots go, and the display module's language module (for the document's menu).
inline std::string g_out;
inline HMODULE g_docNls = 0;

[[noreturn]] void Fail(const std::string& what);
void Step(const std::string& what);

Picture Screen();
Picture Load(const std::string& path);  // fails the run when the file cannot be read
Expect Visible(bool topLeft, bool bottomRight, int minWidth, int minHeight);
Expect Full();

// Runs the program until the screen shows the picture's view at zoom ("1", "4", "1/4") as asked.
void ExpectView(const std::string& name, const Picture& picture, const char* zoom, Expect expect, int exactRank = 0);
void ExpectGone(const std::string& name, const Picture& picture);
void ExpectFile(const std::string& path);

// The keys of the path's items after the first skip ones.
std::string Keys(HMODULE nls, ULONG menu, const std::vector<USHORT>& path, size_t skip = 0);
// A command of the main menu bar, while no document has the focus: Alt with the bar item's key,
// then the item's. Not run: what follows may be the keys of a dialog the command opens.
void MainMenu(USHORT bar, USHORT item);
// The active document's frame: the top document frame among the main client's children.
HWND DocumentFrame();
// A command of the document's system submenu: a click on the frame's system-menu icon, then the
// keys of the items of the path below it. Not run, like MainMenu.
void DocumentMenu(const std::vector<USHORT>& path);
// The same for a submenu and its item, then run.
void DocumentMenu(USHORT submenu, USHORT item);

// File / Open, the whole file name typed over what the field holds, Enter.
void Open(const std::string& path);
// Save As from the document's menu: the format chosen in its list by a letter ('$': the last
// one), the compression by a letter (0: the one preselected), then OK.
void SaveAs(char format, char compression);
// Close from the document's menu; answer "No", "Cancel" or null (no question expected).
void Close(const char* answer);

}  // namespace doc_e2e
