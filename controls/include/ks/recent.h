// The recent-files list: menu items first .. first + n - 1 of a submenu of the main frame's menu
// bar, "~1 path" newest first, kept between runs in the profile key "LastFiles" (paths each
// followed by ";").
#ifndef KS_RECENT_H
#define KS_RECENT_H

#include "pm/pm.h"

#define KS_RECENT_KEY "LastFiles"
// Bytes of "LastFiles", its NUL included.
#define KS_RECENT_KEY_MAX 1024
// The most entries a stored list gives.
#define KS_RECENT_MAX 5
// Text of an item: "~n " and the path.
#define KS_RECENT_TEXT_MAX 265

// The submenu of the main frame's menu bar that holds the item, or 0.
HWND FindSubmenuOfItem(HWND mainClient, USHORT itemId);
// 0, or 0xFFFF when the menu or the key is missing or empty.
ULONG LoadRecentFiles(HWND mainClient, USHORT firstId, PCSZ appName);
ULONG SaveRecentFiles(HWND mainClient, USHORT firstId, PCSZ appName);
// 0, or 0xFFFF when the menu is missing (or the path cannot be listed, see the README).
ULONG AddRecentFile(HWND mainClient, USHORT firstId, PCSZ path, ULONG maxCount);
// 0, or 0xFFFF when the path is not listed.
ULONG RemoveRecentFile(HWND mainClient, USHORT firstId, PCSZ path);

#endif
