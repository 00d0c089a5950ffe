// The platform's names a resource script may use without including a header: window, frame,
// control, menu and accelerator styles, class names, presentation parameters, system commands,
// colours and virtual keys, with the platform's values: the rows of pm/include/pm/pmvalues.inc,
// the list the layer's headers are made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvrc {

std::optional<int64_t> BuiltinSymbol(std::string_view name);

}  // namespace orvrc
