// The drag manager: string handles, drag information blocks and the target's checks.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/handles.h"
#include "drg/drag_int.h"
#include "pm/pmdrag.h"
#include "pm/pmwin.h"

namespace pm::drg {
namespace {

#ifndef PMERR_INVALID_PARAMETERS
// Keeps the strings and item blocks of drag operations and answers a target's questions about an
// item's types and formats. Blocks are found by the address given to the caller, so an unknown
// pointer is refused without being read. A block lives while it has holders or is pinned by a
// running drop; ReleaseIfUnused ends it when both are gone. One lock guards strings and blocks;
// the helpers in the unnamed namespace expect it held, while AllocBlock, UnpinBlock, StrName and
// the Drg calls take it themselves.
constexpr uint32_t kErrInvalidParameters = 0x1208;
#else
constexpr uint32_t kErrInvalidParameters = PMERR_INVALID_PARAMETERS;
#endif

struct Block {
  // Not resized after AllocBlock, since callers hold pointers into it.
  std::vector<uint8_t> bytes;  // DRAGINFO, then the DRAGITEMs
  int holders = 0;             // allocations and accesses not yet freed
  bool pinned = false;         // held by a drop that is still running
  bool ownsStrings = false;    // a drop's block: its strings go with it
};

struct State {
  std::mutex lock;
  core::HandleTable<std::string> strings{core::Kind::Other};
  // Keyed by the address of the DRAGINFO at the start of each block's bytes.
  std::map<const void*, std::unique_ptr<Block>> blocks;
};

State& S() {
  static State s;
  return s;
}

// Lock held.
Block* FindBlock(const void* p) {
  // Compares the address only, so p may be null or stale.
  auto it = S().blocks.find(p);
  return it == S().blocks.end() ? nullptr : it->second.get();
}

// The item count as allocated: the block's own fields may have been written over by its users.
size_t Count(const Block& b) { return (b.bytes.size() - sizeof(DRAGINFO)) / sizeof(DRAGITEM); }

// Zeroing each handle after removal leaves no item naming a deleted string. The walk relies on
// Count, not on the block's cditem field.
void DeleteItemStrings(Block& b) {
  auto* items = reinterpret_cast<PDRAGITEM>(b.bytes.data() + sizeof(DRAGINFO));
  for (size_t i = 0; i < Count(b); ++i) {
    PDRAGITEM it = &items[i];
    for (HSTR* h : {&it->hstrType, &it->hstrRMF, &it->hstrContainerName, &it->hstrSourceName, &it->hstrTargetName}) {
      S().strings.Remove(*h);
      *h = 0;
    }
  }
}

// Call after dropping a holder or the pin; p may be gone afterwards. For a drop's block with one
// access, unpinning leaves holders at 1 and the block stays; the later DrgFreeDraginfo brings it
// to 0, and strings and block go together.
void ReleaseIfUnused(const void* p) {
  Block* b = FindBlock(p);
  if (!b || b->holders > 0 || b->pinned) return;
  if (b->ownsStrings) DeleteItemStrings(*b);
  S().blocks.erase(p);
}

// Lock held: the item, or nullptr for a block or index the manager does not know.
PDRAGITEM ItemLocked(PDRAGINFO pdinfo, ULONG i) {
  Block* b = FindBlock(pdinfo);
  if (!b || i >= Count(*b)) return nullptr;
  return reinterpret_cast<PDRAGITEM>(b->bytes.data() + sizeof(DRAGINFO)) + i;
}

// An unknown handle reads as an empty string. The result is a copy, usable after the lock is
// released.
std::string StrLocked(HSTR h) {
  const std::string* s = S().strings.Get(h);
  return s ? *s : std::string();
}

}  // namespace

PDRAGINFO AllocBlock(ULONG cditem, bool pinned) {
  // cditem is stored in a USHORT, where 0x10000 would become 0.
  if (cditem == 0 || cditem > 0xffff) {
    core::SetError(kErrInvalidParameters);
    return nullptr;
  }
  auto b = std::make_unique<Block>();
  b->bytes.assign(sizeof(DRAGINFO) + size_t(cditem) * sizeof(DRAGITEM), 0);
  // An ordinary block starts with its allocator as holder; a drop's block starts with none and is
  // kept by the pin alone.
  b->holders = pinned ? 0 : 1;
  b->pinned = pinned;
  b->ownsStrings = pinned;
  auto* info = reinterpret_cast<PDRAGINFO>(b->bytes.data());
  info->cbDraginfo = ULONG(b->bytes.size());
  info->cbDragitem = sizeof(DRAGITEM);
  info->usOperation = DO_DEFAULT;
  info->cditem = USHORT(cditem);
  std::lock_guard g(S().lock);
  // Moving the unique_ptr does not move the vector's buffer, so info stays valid as both key and
  // result.
  S().blocks[info] = std::move(b);
  return info;
}

// Ends the drop's hold. The block survives if a target still has access to it, and an unknown
// pointer changes nothing.
void UnpinBlock(PDRAGINFO pdinfo) {
  std::lock_guard g(S().lock);
  if (Block* b = FindBlock(pdinfo)) b->pinned = false;
  ReleaseIfUnused(pdinfo);
}

// Takes the lock, which is not recursive, so code already holding it must use StrLocked.
std::string StrName(HSTR h) {
  std::lock_guard g(S().lock);
  return StrLocked(h);
}

}  // namespace pm::drg

using namespace pm::drg;

PM_EXTERN_C HSTR APIENTRY DrgAddStrHandle(PCSZ psz) {
  if (!psz) {
    pm::core::SetError(kErrInvalidParameters);
    return 0;
  }
  std::lock_guard g(S().lock);
  return S().strings.Add(std::make_unique<std::string>(psz));
}

PM_EXTERN_C BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr) {
  std::lock_guard g(S().lock);
  return S().strings.Remove(hstr) ? TRUE : FALSE;
}

PM_EXTERN_C ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
  if (!pBuffer || cbBuffer == 0) return 0;
  std::lock_guard g(S().lock);
  const std::string* s = S().strings.Get(hstr);
  if (!s) {
    *pBuffer = 0;
    return 0;
  }
  // Leaves room for the terminator, which the returned length excludes: "report.txt" with cbBuffer
  // 7 gives "report" and 6.
  const size_t n = std::min<size_t>(s->size(), cbBuffer - 1);
  std::memcpy(pBuffer, s->data(), n);
  pBuffer[n] = 0;
  return ULONG(n);
}

PM_EXTERN_C ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr) {
  std::lock_guard g(S().lock);
  const std::string* s = S().strings.Get(hstr);
  // Excludes the terminator, so a buffer for the whole string needs one byte more.
  return s ? ULONG(s->size()) : 0;
}

PM_EXTERN_C PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem) { return AllocBlock(cditem, false); }

PM_EXTERN_C BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard g(S().lock);
  Block* b = FindBlock(pdinfo);
  if (!b) {
    pm::core::SetError(kErrInvalidParameters);
    return FALSE;
  }
  // Each access adds a holder and needs its own DrgFreeDraginfo.
  ++b->holders;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard g(S().lock);
  Block* b = FindBlock(pdinfo);
  // A block kept only by its pin has no holder to give up, so a surplus free cannot end a running
  // drop's block.
  if (!b || b->holders <= 0) {
    pm::core::SetError(kErrInvalidParameters);
    return FALSE;
  }
  --b->holders;
  ReleaseIfUnused(pdinfo);
  return TRUE;
}

// Removes the strings but keeps the block and its holders; the items remain with zeroed handles.
PM_EXTERN_C BOOL APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo) {
  std::lock_guard g(S().lock);
  Block* b = FindBlock(pdinfo);
  if (!b) return FALSE;
  DeleteItemStrings(*b);
  return TRUE;
}

PM_EXTERN_C ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo) {
  std::lock_guard g(S().lock);
  Block* b = FindBlock(pdinfo);
  return b ? ULONG(Count(*b)) : 0;
}

// The result points into the block itself and is valid only as long as the block; use through it
// is not covered by the lock.
PM_EXTERN_C PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex) {
  std::lock_guard g(S().lock);
  return ItemLocked(pdinfo, ulIndex);
}

PM_EXTERN_C BOOL APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem) {
  std::lock_guard g(S().lock);
  PDRAGITEM it = ItemLocked(pdinfo, iItem);
  if (!it || !pditem) return FALSE;
  // A smaller buffer gets just the leading bytes of the item, and a larger one is filled only up
  // to its size.
  std::memcpy(pditem, it, std::min<size_t>(cbBuffer, sizeof(DRAGITEM)));
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem) {
  std::lock_guard g(S().lock);
  PDRAGITEM it = ItemLocked(pdinfo, iItem);
  // Unlike the query, a short buffer is refused, because the whole item is assigned.
  if (!it || !pditem || cbBuffer < sizeof(DRAGITEM)) return FALSE;
  *it = *pditem;
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt) {
  if (!pditem) return FALSE;
  // Only the string handle is taken from the item, so pditem may be the caller's own copy.
  return RmfOffers(StrName(pditem->hstrRMF), pszMech, pszFmt) ? TRUE : FALSE;
}

PM_EXTERN_C BOOL APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF) {
  if (!pditem || !pszRMF) return FALSE;
  // The native pair is the first one the item lists.
  const auto pairs = ParseRmf(StrName(pditem->hstrRMF));
  const auto want = ParseRmf(pszRMF);
  if (pairs.empty()) return FALSE;
  // One match is enough: for an item listing X then Y, a request for Y and X passes on X, while Y
  // alone fails.
  for (const auto& w : want)
    if (w == pairs.front()) return TRUE;
  return FALSE;
}

PM_EXTERN_C BOOL APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType) {
  if (!pditem || !pszType) return FALSE;
  const std::string types = StrName(pditem->hstrType);
  // The true type is the first in the item's list, compared with the whole of pszType; an empty
  // list matches nothing.
  return TypeList(types).empty() ? FALSE : (TypeList(types).front() == pszType ? TRUE : FALSE);
}

PM_EXTERN_C BOOL APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType) {
  if (!pditem || !pszType) return FALSE;
  const auto have = TypeList(StrName(pditem->hstrType));
  // Here pszType may itself be a list, and one type in common, at any position, is enough.
  for (const std::string& want : TypeList(pszType))
    for (const std::string& t : have)
      if (t == want) return TRUE;
  return FALSE;
}
