// The drag manager's internals: the rendering-mechanism-and-format syntax and the blocks a drop
// from the desktop uses.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pm/pmdrag.h"

namespace pm::drg {

using Rmf = std::pair<std::string, std::string>;  // mechanism, format

// "<m,f>" pairs separated by commas, and cross products "(m1,m2)x(f1,f2)"; blanks around names
// are ignored. A malformed part ends the list (what came before it stays).
std::vector<Rmf> ParseRmf(std::string_view text);
// True when some pair matches; a null mechanism or format matches any.
bool RmfOffers(std::string_view rmf, const char* mech, const char* fmt);
// "Type1,Type2": the names, blanks trimmed.
std::vector<std::string> TypeList(std::string_view text);

// A block the drop itself holds: target frees cannot release it until UnpinBlock.
PDRAGINFO AllocBlock(ULONG cditem, bool pinned);
void UnpinBlock(PDRAGINFO pdinfo);
std::string StrName(HSTR h);

}  // namespace pm::drg
