// Text is bytes in a code page, as on the platform: 850 (the process code page, and what 0 means),
// or 819/1004 (Latin-1). These map a byte to its character and back.
#pragma once

#include <cstdint>

namespace pm::gpi {

char32_t CodePageToUnicode(unsigned codePage, unsigned char byte);
// The byte of character u in the code page, or -1 when it has none.
int UnicodeToCodePage(unsigned codePage, char32_t u);

}  // namespace pm::gpi
