/*
 * Fills in the descriptor handed to OrvInit and routes its load, save and probe slots to
 * kFormatModule. Small adapters fit those three slots to the format's own functions, while the
 * compression query and options are stored directly.
 */
#include <algorithm>
#include <cstring>

#include "fmt/format.h"

namespace {

int FormatLoadEntry(TovProgress* progress, TovImage** image, FILE* stream, const char* /*path*/) {
  return kFormatModule.load(progress, image, stream);
}

int FormatSaveEntry(TovProgress* progress, TovImage* image, FILE* stream) {
  return kFormatModule.save(progress, image, stream);
}

int FormatProbeEntry(const unsigned char* bytes, unsigned count) {
  return kFormatModule.probe(bytes, static_cast<uint16_t>(count));
}

// Cuts text that is too long and terminates it either way; fieldSize must be at least 1, or the
// subtraction wraps round.
void CopyText(char* field, size_t fieldSize, const char* text) {
  const size_t n = std::min(std::strlen(text), fieldSize - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

// The adapters call kFormatModule whatever m is, so m has to be that table for the slots to agree.
void FormatFillDescriptor(ModuleDescriptor* d, const FormatModule& m) {
  d->level = MODULE_LEVEL;
  d->kind = MODULE_KIND_FORMAT;
  d->formatId = m.formatId;
  CopyText(d->extension, sizeof d->extension, m.extension);
  CopyText(d->description, sizeof d->description, m.description);
  d->load = FormatLoadEntry;
  d->save = FormatSaveEntry;
  d->probe = FormatProbeEntry;
  d->queryCompression = m.queryCompression;
  d->options = m.options;
}

extern "C" __attribute__((visibility("default"))) int OrvInit(ModuleDescriptor* descriptor, OrvModuleHandle module,
                                                              OrvWindow /*mainClient*/) {
  FormatFillDescriptor(descriptor, kFormatModule);
  if (kFormatModule.keepHandle) kFormatModule.keepHandle(module);
  return 0;
}
