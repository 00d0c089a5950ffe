// Red-blue exchange of 3-byte pixels: the file's red, green, blue against the image's blue,
// green, red. The bulk of every P6 load and save.
#pragma once

#include <cstddef>
#include <cstdint>

// In place (dst == src) is allowed but slower than two buffers.
void SwapRedBlue(uint8_t* dst, const uint8_t* src, size_t pixels);
