/*
 * Opens a resource file held in memory and finds its entries by type and id, and takes single
 * strings out of their bundles. Open accepts only a directory in strictly rising order, which the
 * binary search in Find depends on. WinLoadString goes through LoadString, which loads the bundle,
 * and FindString, which walks it.
 */
#include "res/resfile.h"

#include <algorithm>
#include <cstring>

#include "res/resformat.h"

namespace pm::res {

bool ResFile::LooksLikeResFile(Bytes head) {
  return head.size() >= sizeof fmt::kMagic && std::memcmp(head.data(), fmt::kMagic, sizeof fmt::kMagic) == 0;
}

std::optional<ResFile> ResFile::Open(Bytes blob) {
  if (!LooksLikeResFile(blob)) return std::nullopt;
  Reader r(blob, sizeof fmt::kMagic);
  const uint16_t version = r.U16();
  const uint16_t headerSize = r.U16();
  const uint32_t count = r.U32();
  const uint32_t dirOffset = r.U32();
  const uint32_t total = r.U32();
  if (!r.Ok() || version != fmt::kVersion || headerSize < fmt::kHeaderSize || total != blob.size()) return std::nullopt;
  // Dividing the room left avoids a product that could overflow, and it bounds the reserve below.
  // With total 100 and dirOffset 20, at most 80 / 12 = 6 entries pass.
  if (dirOffset < headerSize || dirOffset > total || count > (total - dirOffset) / fmt::kEntrySize) return std::nullopt;
  const uint64_t dataStart = uint64_t{dirOffset} + uint64_t{count} * fmt::kEntrySize;
  ResFile file;
  file.entries_.reserve(count);
  Reader dir(blob, dirOffset);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t type = dir.U16();
    const uint16_t id = dir.U16();
    const uint32_t offset = dir.U32();
    const uint32_t size = dir.U32();
    // offset is checked first so that total - offset cannot wrap; offset + size could wrap in 32
    // bits.
    if (!dir.Ok() || offset < dataStart || offset > total || size > total - offset) return std::nullopt;
    if (!file.entries_.empty()) {
      const ResEntry& prev = file.entries_.back();
      if (prev.type > type || (prev.type == type && prev.id >= id)) return std::nullopt;  // unsorted or duplicate
    }
    file.entries_.push_back({type, id, blob.subspan(offset, size)});
  }
  return file;
}

std::optional<Bytes> ResFile::Find(uint16_t type, uint16_t id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair{type, id},
                             [](const ResEntry& e, std::pair<uint16_t, uint16_t> key) {
                               return e.type < key.first || (e.type == key.first && e.id < key.second);
                             });
  if (it == entries_.end() || it->type != type || it->id != id) return std::nullopt;
  return it->data;
}

// Slots vary in length, so the earlier ones must be read to reach the wanted one. Id 35 is slot 3
// of bundle 3.
std::optional<std::string> FindString(Bytes bundle, uint16_t id) {
  Reader r(bundle);
  r.U16();  // code page
  const unsigned slot = id % fmt::kStringsPerBundle;
  for (unsigned i = 0; i < fmt::kStringsPerBundle; ++i) {
    const uint16_t len = r.U16();
    Bytes text = r.Take(len);
    if (!r.Ok()) return std::nullopt;
    if (i != slot) continue;
    if (len == 0 || text.back() != 0) return std::nullopt;
    const char* p = reinterpret_cast<const char*>(text.data());
    // len counts the final NUL, hence len - 1; an earlier NUL ends the text sooner.
    return std::string(p, strnlen(p, len - 1));
  }
  return std::nullopt;
}

std::optional<std::string> LoadString(HMODULE hmod, uint32_t id) {
  if (id > 0xFFFF) return std::nullopt;
  const auto bundle = LoadResource(hmod, 5 /* RT_STRING */, static_cast<uint16_t>(id / fmt::kStringsPerBundle + 1));
  if (!bundle) return std::nullopt;
  return FindString(*bundle, static_cast<uint16_t>(id));
}

}  // namespace pm::res

PM_EXTERN_C LONG WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (pchBuffer == nullptr || cchMax <= 0) return 0;
  // A missing string leaves the buffer as it was: callers put a fallback text there first.
  const auto text = pm::res::LoadString(hmod, id);
  if (!text) return 0;
  // cchMax includes the NUL: with 5, "Cancel" is cut to "Canc" and 4 is returned.
  const size_t n = std::min(text->size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(pchBuffer, text->data(), n);
  pchBuffer[n] = 0;
  return static_cast<LONG>(n);
}
