// Pointers and icons from a module's resources (WinLoadPointer) and what a pointer is made of
// (WinQueryPointerInfo).
#include <vector>

#include "core/error.h"
#include "pm/pmbitmap.h"
#include "pm/pmres.h"
#include "pm/pmwin.h"
#include "res/resfile.h"
#include "win/input.h"

namespace {

using pm::core::SetError;

// A bitmap of cx x rows from bottom-up rows of 24-bit BGR or 1-bit indexes; 0 with the error set.
HBITMAP MakeInfoBitmap(LONG cx, LONG rows, int bits, const std::vector<uint8_t>& data) {
  // info{} zeroes the struct, so index 0 is black, and index 1 is set to white below. A set mask
  // bit thus shows as white.
  struct {
    BITMAPINFOHEADER2 h;
    RGB2 table[2];
  } info{};
  info.h.cbFix = 16;
  info.h.cx = ULONG(cx);
  info.h.cy = ULONG(rows);
  info.h.cPlanes = 1;
  info.h.cBitCount = USHORT(bits);
  info.table[1] = RGB2{0xFF, 0xFF, 0xFF, 0};
  return GpiCreateBitmap(0, &info.h, CBM_INIT, data.data(), reinterpret_cast<const BITMAPINFO2*>(&info));
}

}  // namespace

PM_EXTERN_C HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  auto data = pm::res::LoadResource(hmod, RT_POINTER, uint16_t(idres));
  // The load saw only the low 16 bits of idres. Without this range check, 65537 would give pointer
  // 1.
  auto img = data && idres <= 0xFFFF ? pm::res::ParsePointer(*data) : std::nullopt;
  if (!img) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  auto p = std::make_unique<pm::win::PointerImage>();
  p->cx = img->cx;
  p->cy = img->cy;
  p->xHotspot = img->xHotspot;
  p->yHotspot = img->yHotspot;
  p->argb.resize(size_t(img->cx) * img->cy);
  for (size_t i = 0; i < p->argb.size(); ++i) {
    const uint8_t* q = &img->bgra[i * 4];
    // Turns B, G, R and alpha bytes into one 0xAARRGGBB value. A clear white pixel becomes
    // 0x00FFFFFF and so stays distinct from clear black, which is 0.
    p->argb[i] = (q[3] ? 0xFF000000u : 0u) | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
  }
  return pm::win::RegisterPointer(std::move(p));
}

PM_EXTERN_C BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO ppi) {
  const pm::win::PointerImage* img = pm::win::FindPointer(hptr);
  if (!img) {
    SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  if (!ppi) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  const LONG cx = img->cx, cy = img->cy;
  // The bitmaps are made at the first query and kept with the pointer, so later queries give the
  // same handles.
  if (!img->hbmPointer) {
    const size_t monoStride = ((size_t(cx) + 31) / 32) * 4, colorStride = ((size_t(cx) * 24 + 31) / 32) * 4;
    // Rows are padded to 4 bytes: a width of 33 gives strides of 8 and 100. The mask has twice the
    // rows, XOR in the lower half and AND in the upper, the layout that ParsePointer reads.
    std::vector<uint8_t> mask(monoStride * size_t(cy) * 2, 0), color(colorStride * size_t(cy), 0);
    for (LONG y = 0; y < cy; ++y)
      for (LONG x = 0; x < cx; ++x) {
        uint32_t v = img->argb[size_t(y) * size_t(cx) + size_t(x)];
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        if (!(v >> 24)) mask[size_t(y + cy) * monoStride + size_t(x) / 8] |= bit;      // AND
        if (pm::win::InvertsPel(v)) mask[size_t(y) * monoStride + size_t(x) / 8] |= bit;  // XOR
        uint8_t* c = &color[size_t(y) * colorStride + size_t(x) * 3];
        // Clear pixels keep colour 0; the masks alone tell whether they are clear or invert.
        if (v >> 24) c[0] = uint8_t(v), c[1] = uint8_t(v >> 8), c[2] = uint8_t(v >> 16);
      }
    HBITMAP hm = MakeInfoBitmap(cx, cy * 2, 1, mask), hc = MakeInfoBitmap(cx, cy, 24, color);
    // Until SetPointerBitmaps succeeds both bitmaps belong to this call, so whichever was made is
    // deleted.
    if (!hm || !hc || !pm::win::SetPointerBitmaps(hptr, hm, hc)) {
      if (hm) GpiDeleteBitmap(hm);
      if (hc) GpiDeleteBitmap(hc);
    }
    // The pointer is looked up afresh after the change. If it has bitmaps by now, the query
    // succeeds even when the ones made here were not taken.
    img = pm::win::FindPointer(hptr);
    if (!img || !img->hbmPointer) return FALSE;
  }
  *ppi = POINTERINFO{TRUE, img->xHotspot, img->yHotspot, img->hbmPointer, img->hbmColor, 0, 0};
  return TRUE;
}
