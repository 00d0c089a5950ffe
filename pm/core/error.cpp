/*
 * Packs a per-thread error, severity above code: severity 8, code 0x1001 gives 0x00081001.
 */
#include "error.h"

namespace pm::core {
namespace {
thread_local uint32_t lastError = 0;
}

void SetError(uint32_t code, uint32_t severity) { lastError = (severity << 16) | (code & 0xffff); }
void ClearError() { lastError = 0; }
uint32_t TakeError() {
  uint32_t e = lastError;
  lastError = 0;
  return e;
}

}  // namespace pm::core
