// Name patterns of the file search: "*" matches any run, "?" one character, letters match
// regardless of case, and a pattern ending in ".*" also matches a name without a dot.
#pragma once

#include <string_view>

namespace pm::dos {

bool FindPatternMatches(std::string_view pattern, std::string_view name);

}  // namespace pm::dos
