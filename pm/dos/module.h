// Internal access to modules for the resource loaders.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pm/pmtypes.h"

namespace pm::dos {

// A copy of resource (type, id) of a module; NULLHANDLE is the program.
std::optional<std::vector<uint8_t>> FindModuleResource(HMODULE hmod, uint16_t type, uint16_t id);
bool IsModule(HMODULE hmod);

}  // namespace pm::dos
