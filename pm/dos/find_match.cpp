/*
 * Matches a whole name against a pattern in one loop without recursion, then retries dotless names
 * with a trailing ".*" cut off.
 */
#include "dos/find_match.h"

#include <cctype>

namespace pm::dos {
namespace {

bool Same(char a, char b) {
  // tolower is undefined for negative values, hence the casts.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool Glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Same(p[pi], n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      // The latest star takes one more character: "*ab" on "aab" fails at the second a, then
      // resumes there and matches.
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool FindPatternMatches(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  // "READ.*" matches "READ" here, but "a.b.*" fails on "a.b", which has a dot.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

}  // namespace pm::dos
