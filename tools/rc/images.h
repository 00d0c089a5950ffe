// Bitmap files as bitmap and pointer resources (pm/res/FORMAT.md). Errors throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvrc {

std::vector<uint8_t> BitmapResource(const std::string& path);
std::vector<uint8_t> PointerResource(const std::string& path);

}  // namespace orvrc
