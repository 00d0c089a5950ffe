// The pieces of the module entry that tests reach directly.
#pragma once

#include <string>

#include "orv/module.h"

// The language module beside a module file: the part from the last "." of the file name on is
// replaced by ".NLS"; empty when the file name has no ".".
std::string LanguageModulePath(const std::string& modulePath);
// OrvInit for a module file at modulePath.
int InitDisplayModule(ModuleDescriptor* descriptor, const std::string& modulePath);
