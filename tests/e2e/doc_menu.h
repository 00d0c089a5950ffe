// The mnemonic keys that reach a menu item, read from the menu template of a language module,
// so the steps follow the texts wherever they are changed.
#pragma once

#include <string>
#include <vector>

#include "pm/pm.h"

namespace doc_e2e {

// The keys (lower case) of each item of the path: the first item in menu template menuId of the
// module, each further one in the submenu of the one before. Empty on a missing item; '\0' for
// an item without a mnemonic. Needs WinInitialize.
std::string MenuKeys(HMODULE module, ULONG menuId, const std::vector<USHORT>& path);

// The value of an id of the shared id headers by its name, for the scripts; 0 when unknown.
USHORT IdByName(const std::string& name);

}  // namespace doc_e2e
