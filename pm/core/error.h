// The calling thread's last PM error, as WinGetLastError reports it.
#pragma once

#include <cstdint>

namespace pm::core {

void SetError(uint32_t code, uint32_t severity = 0x0008);  // severity error by default
void ClearError();
uint32_t TakeError();  // returns the ERRORID and resets it

}  // namespace pm::core
