// A module for the binding tests; its answer is set when it is built.
#include <cstring>

#include "orv/module.h"

#ifndef FAKE_NO_INIT
extern "C" __attribute__((visibility("default"))) int OrvInit(ModuleDescriptor* d, OrvModuleHandle, OrvWindow) {
  d->level = FAKE_LEVEL;
  d->kind = FAKE_KIND;
  d->formatId = FAKE_FORMAT;
  std::strcpy(d->description, FAKE_NAME);
  return FAKE_RESULT;
}
#else
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 0; }
#endif
