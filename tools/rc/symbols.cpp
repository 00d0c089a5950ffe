/*
 * Expands the platform's value list into a constant array, and the first lookup builds a hash map
 * from it that later lookups reuse.
 */
#include "symbols.h"

#include <string>
#include <unordered_map>

namespace orvrc {
namespace {

struct Sym {
  const char* name;
  int64_t value;
};

#define PM_VALUE(name, value) {#name, int64_t(value)},
#define PM_CLASS(name, value) {#name, int64_t(value)},
constexpr Sym kSymbols[] = {
#include "pm/pmvalues.inc"
};
#undef PM_VALUE
#undef PM_CLASS

}  // namespace

std::optional<int64_t> BuiltinSymbol(std::string_view name) {
  static const std::unordered_map<std::string_view, int64_t> table = [] {
    std::unordered_map<std::string_view, int64_t> t;
    // Keys view string literals, which outlive the map; a repeated name keeps its first row's
    // value.
    for (const Sym& s : kSymbols) t.emplace(s.name, s.value);
    return t;
  }();
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace orvrc
