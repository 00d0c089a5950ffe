// The recent-files list: the menu is the list while the program runs, "LastFiles" between runs.
// Entries are "~n path" (n = 1 for the newest); the disabled item with the first id is the
// template's placeholder. Limits: a stored list gives at most KS_RECENT_MAX entries; a path that
// does not fit an item's text is not listed; "LastFiles" never exceeds KS_RECENT_KEY_MAX bytes (the
// oldest entries are left out) and leaves out paths holding ";", which would read back as two.
#include <algorithm>
#include <string>
#include <vector>

#include "ks/recent.h"

namespace {

constexpr USHORT kLoadRange = 10;  // items first .. first + 9 are cleared before loading
constexpr ULONG kMostNumbered = 9;  // the mnemonic is one digit
constexpr size_t kPrefix = 3;       // "~n "
constexpr size_t kMaxPath = KS_RECENT_TEXT_MAX - kPrefix;

MRESULT Send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return WinSendMsg(h, msg, mp1, mp2); }

bool Exists(HWND menu, USHORT id) {
  MENUITEM mi{};
  return Send(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi)) != nullptr;
}
bool Disabled(HWND menu, USHORT id) {
  return SHORT1FROMMR(Send(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED))) & MIA_DISABLED;
}
std::string Text(HWND menu, USHORT id) {
  char buf[KS_RECENT_TEXT_MAX + 1] = "";
  Send(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), MPFROMP(buf));
  return buf;
}
std::string PathOf(HWND menu, USHORT id) {
  const std::string text = Text(menu, id);
  return text.size() > kPrefix ? text.substr(kPrefix) : std::string();
}
void SetEntry(HWND menu, USHORT id, ULONG index, const std::string& path) {
  const std::string text = "~" + std::to_string(index + 1) + " " + path;
  Send(menu, MM_SETITEMTEXT, MPFROMSHORT(id), MPFROMP(text.c_str()));
}
SHORT PositionOf(HWND menu, USHORT id) {
  return SHORT1FROMMR(Send(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(id, FALSE)));
}
// Entries stay together where the template put the placeholder: after the previous entry, else
// at the placeholder's old place, else at the end.
void Insert(HWND menu, USHORT id, SHORT placeholderAt, const std::string& text) {
  MENUITEM mi{};
  mi.iPosition = MIT_END;
  if (id > 0 && Exists(menu, USHORT(id - 1)) && PositionOf(menu, USHORT(id - 1)) >= 0)
    mi.iPosition = SHORT(PositionOf(menu, USHORT(id - 1)) + 1);
  else if (placeholderAt >= 0)
    mi.iPosition = placeholderAt;
  mi.afStyle = MIS_TEXT;
  mi.id = id;
  Send(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text.c_str()));
}
// Removes the disabled placeholder; its position, or MIT_END when there was none.
SHORT RemovePlaceholder(HWND menu, USHORT first) {
  if (!Exists(menu, first) || !Disabled(menu, first)) return MIT_END;
  const SHORT at = PositionOf(menu, first);
  Send(menu, MM_DELETEITEM, MPFROM2SHORT(first, FALSE));
  return at;
}
bool SamePath(HWND menu, const std::string& a, const char* b) {
  return WinCompareStrings(WinQueryAnchorBlock(menu), 0, 0, a.c_str(), b, 0) == WCS_EQ;
}

}  // namespace

HWND FindSubmenuOfItem(HWND mainClient, USHORT itemId) {
  const HWND bar = WinWindowFromID(WinQueryWindow(mainClient, QW_PARENT), FID_MENU);
  if (!bar) return 0;
  const SHORT count = SHORT1FROMMR(Send(bar, MM_QUERYITEMCOUNT));
  for (SHORT pos = 0; pos < count; ++pos) {
    const USHORT id = SHORT1FROMMR(Send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos)));
    MENUITEM mi{};
    if (Send(bar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi)) && mi.hwndSubMenu &&
        Exists(mi.hwndSubMenu, itemId))
      return mi.hwndSubMenu;
  }
  return 0;
}

ULONG LoadRecentFiles(HWND mainClient, USHORT firstId, PCSZ appName) {
  const HWND menu = FindSubmenuOfItem(mainClient, firstId);
  if (!menu) return 0xFFFF;
  char value[KS_RECENT_KEY_MAX] = "";
  PrfQueryProfileString(HINI_USERPROFILE, appName, KS_RECENT_KEY, "", value, sizeof value);
  if (!value[0]) return 0xFFFF;
  std::vector<std::string> paths;
  const std::string text(value);
  for (size_t start = 0, semi; paths.size() < KS_RECENT_MAX && (semi = text.find(';', start)) != std::string::npos;
       start = semi + 1)
    if (semi > start && semi - start <= kMaxPath) paths.push_back(text.substr(start, semi - start));
  // Nothing usable leaves the menu as it is, placeholder and all.
  if (paths.empty()) return 0xFFFF;
  const SHORT at = PositionOf(menu, firstId);
  for (USHORT i = 0; i < kLoadRange; ++i) Send(menu, MM_DELETEITEM, MPFROM2SHORT(USHORT(firstId + i), FALSE));
  for (ULONG n = 0; n < paths.size(); ++n) Insert(menu, USHORT(firstId + n), at, "~" + std::to_string(n + 1) + " " + paths[n]);
  return 0;
}

ULONG SaveRecentFiles(HWND mainClient, USHORT firstId, PCSZ appName) {
  const HWND menu = FindSubmenuOfItem(mainClient, firstId);
  std::string value;
  for (USHORT id = firstId; menu && Exists(menu, id); ++id) {
    if (Disabled(menu, id)) continue;
    const std::string path = PathOf(menu, id);
    if (path.empty() || path.find(';') != std::string::npos) continue;
    if (value.size() + path.size() + 1 >= KS_RECENT_KEY_MAX) break;
    value += path + ";";
  }
  PrfWriteProfileString(HINI_USERPROFILE, appName, KS_RECENT_KEY, value.c_str());
  return 0;
}

ULONG AddRecentFile(HWND mainClient, USHORT firstId, PCSZ path, ULONG maxCount) {
  const HWND menu = FindSubmenuOfItem(mainClient, firstId);
  if (!menu || !path || !*path || std::char_traits<char>::length(path) > kMaxPath) return 0xFFFF;
  maxCount = std::min(maxCount, kMostNumbered);
  const SHORT at = RemovePlaceholder(menu, firstId);
  ULONG i = 0;
  for (; i < maxCount; ++i) {
    const USHORT id = USHORT(firstId + i);
    if (!Exists(menu, id)) {
      Insert(menu, id, at, "");
      break;
    }
    if (SamePath(menu, PathOf(menu, id), path)) break;
  }
  for (; i >= 1; --i)
    if (Exists(menu, USHORT(firstId + i))) SetEntry(menu, USHORT(firstId + i), i, PathOf(menu, USHORT(firstId + i - 1)));
  SetEntry(menu, firstId, 0, path);
  return 0;
}

ULONG RemoveRecentFile(HWND mainClient, USHORT firstId, PCSZ path) {
  const HWND menu = FindSubmenuOfItem(mainClient, firstId);
  if (!menu || !path) return 0xFFFF;
  USHORT id = firstId;
  for (; Exists(menu, id); ++id)
    if (!Disabled(menu, id) && SamePath(menu, PathOf(menu, id), path)) break;
  if (!Exists(menu, id)) return 0xFFFF;
  for (; Exists(menu, USHORT(id + 1)); ++id) SetEntry(menu, id, id - firstId, PathOf(menu, USHORT(id + 1)));
  // The only entry stays as a disabled placeholder, so that the list can be found and grow again.
  if (id == firstId) Send(menu, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  else Send(menu, MM_DELETEITEM, MPFROM2SHORT(id, FALSE));
  return 0;
}
