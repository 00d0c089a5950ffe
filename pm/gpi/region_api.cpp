// The GPI region calls over the region engine.
#include "core/error.h"
#include "core/handles.h"
#include "ps.h"

namespace pm::gpi {
namespace {

// The table is built on the first call, so it exists whenever a region call needs it. The exported
// calls take GpiLock() before they use it.
core::HandleTable<Region>& Regions() {
  static core::HandleTable<Region> t(core::Kind::Region);
  return t;
}

// Sets the error for an unknown handle itself, so callers only return their own failure value. The
// pointer leads into the table and is good only while GpiLock() is held.
Region* Get(HRGN h) {
  Region* r = Regions().Get(h);
  if (!r) core::SetError(PMERR_INV_HRGN);
  return r;
}

}  // namespace

// Takes no lock, unlike CopyRegion and StoreRegion: the caller must hold GpiLock() for as long as
// it uses the pointer, or GpiDestroyRegion on another thread could end the region under it.
Region* FindRegion(HRGN hrgn) { return Get(hrgn); }

// Gives a snapshot that can be used after the lock is released. On a bad handle *out stays as it
// was.
bool CopyRegion(HRGN hrgn, Region* out) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r) return false;
  *out = *r;
  return true;
}

bool StoreRegion(HRGN hrgn, const Region& value) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r) return false;
  *r = value;
  return true;
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C HRGN APIENTRY GpiCreateRegion(HPS, LONG lCount, const RECTL* arclRectangles) {
  if (lCount < 0 || (lCount > 0 && !arclRectangles)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return 0;
  }
  // Built before the lock is taken, so a long rectangle list does not hold up other threads. A
  // count of 0 passes the test above even with a null array.
  auto r = std::make_unique<Region>(arclRectangles, size_t(lCount));
  std::lock_guard g(GpiLock());
  return Regions().Add(std::move(r));
}

PM_EXTERN_C BOOL APIENTRY GpiDestroyRegion(HPS, HRGN hrgn) {
  std::lock_guard g(GpiLock());
  if (!Regions().Remove(hrgn)) {
    SetError(PMERR_INV_HRGN);
    return FALSE;
  }
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY GpiSetRegion(HPS, HRGN hrgn, LONG lcount, const RECTL* arclRectangles) {
  if (lcount < 0 || (lcount > 0 && !arclRectangles)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  // The new value is complete before the old one is touched; with a bad handle it is simply
  // dropped.
  Region value(arclRectangles, size_t(lcount));
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r) return FALSE;
  *r = std::move(value);
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
  std::lock_guard g(GpiLock());
  Region* d = Get(hrgnDest);
  Region* a = Get(hrgnSrc1);
  if (!d || !a) return RGN_ERROR;
  Region* b = nullptr;
  // CRGN_COPY has no second source, so hrgnSrc2 may be any value then, 0 included.
  if (lMode != CRGN_COPY) {
    b = Get(hrgnSrc2);
    if (!b) return RGN_ERROR;
  }
  // The destination must be an existing region and may also be a source: each operator yields its
  // result before the assignment replaces *d.
  switch (lMode) {
    case CRGN_COPY: *d = *a; break;
    case CRGN_OR: *d = *a | *b; break;
    case CRGN_AND: *d = *a & *b; break;
    case CRGN_XOR: *d = *a ^ *b; break;
    case CRGN_DIFF: *d = *a - *b; break;
    default: SetError(PMERR_INV_REGION_CONTROL); return RGN_ERROR;
  }
  return d->Complexity();
}

PM_EXTERN_C LONG APIENTRY GpiQueryRegionBox(HPS, HRGN hrgn, PRECTL prclBound) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r || !prclBound) return RGN_ERROR;
  *prclBound = r->Bounds();
  return r->Complexity();
}

PM_EXTERN_C BOOL APIENTRY GpiQueryRegionRects(HPS, HRGN hrgn, const RECTL* prclBound, PRGNRECT ctl, PRECTL prclRect) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r || !ctl) return FALSE;
  // ircStart counts from 1; a 0 would wrap round in the subtraction below.
  if (ctl->ircStart == 0 || ctl->ulDirection < RECTDIR_LFRT_TOPBOT || ctl->ulDirection > RECTDIR_RTLF_BOTTOP) {
    SetError(PMERR_INV_REGION_CONTROL);
    return FALSE;
  }
  // Clips a copy, so the stored region keeps its shape. Counts and positions refer to the clipped
  // list.
  Region clipped = *r;
  if (prclBound) clipped &= *prclBound;
  std::vector<RECTL> rects = clipped.Rects(LONG(ctl->ulDirection));
  if (ctl->crc == 0) {
    ctl->crcReturned = ULONG(rects.size());  // asking for none tells how many there are
    return TRUE;
  }
  if (!prclRect) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  ULONG n = 0;
  // With five rectangles, ircStart 3 and crc 2, this copies indexes 2 and 3 and reports 2. A start
  // past the end reports 0 and still succeeds, which ends a caller's loop.
  for (size_t i = ctl->ircStart - 1; i < rects.size() && n < ctl->crc; ++i) prclRect[n++] = rects[i];
  ctl->crcReturned = n;
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY GpiPtInRegion(HPS, HRGN hrgn, const POINTL* pptlPoint) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r || !pptlPoint) return PRGN_ERROR;
  return r->Contains(pptlPoint->x, pptlPoint->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

PM_EXTERN_C LONG APIENTRY GpiRectInRegion(HPS, HRGN hrgn, const RECTL* prclRect) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r || !prclRect) return RRGN_ERROR;
  return r->RectIn(*prclRect);
}

PM_EXTERN_C BOOL APIENTRY GpiOffsetRegion(HPS, HRGN hrgn, const POINTL* pptlOffset) {
  std::lock_guard g(GpiLock());
  Region* r = Get(hrgn);
  if (!r || !pptlOffset) return FALSE;
  r->Offset(pptlOffset->x, pptlOffset->y);
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY GpiEqualRegion(HPS, HRGN a, HRGN b) {
  std::lock_guard g(GpiLock());
  Region* ra = Get(a);
  Region* rb = Get(b);
  if (!ra || !rb) return EQRGN_ERROR;
  return *ra == *rb ? EQRGN_EQUAL : EQRGN_NOTEQUAL;
}
