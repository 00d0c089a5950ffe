// Presentation parameters: kept per window, inherited from ancestors, announced with
// WM_PRESPARAMCHANGED to the window and to the descendants that inherit the value.
#include <cstring>

#include "core/error.h"
#include "gpi/colors.h"
#include "paint.h"

using namespace pm::win;
using pm::core::SetError;

namespace {

// Stores presentation parameters in each window's own list and answers queries by walking from the
// window up through its parents. Setting or removing a value changes the list under the system
// lock, then lets go of the lock and announces the change down the tree, because the announcement
// runs window procedures. A query holds the lock throughout and sends no messages.
const PresParam* FindParam(const Window* w, ULONG id) {
  for (const PresParam& p : w->presParams)
    if (p.id == id) return &p;
  return nullptr;
}

// Index attributes (PP_*INDEX) are the even ids up to PP_MENUDISABLEDBGNDCOLORINDEX, except the font ones.
bool IsIndexAttr(ULONG id) { return id <= PP_MENUDISABLEDBGNDCOLORINDEX && id % 2 == 0 && id != PP_FONTHANDLE; }

// The recursion stops at a child that holds its own value for id, so that child's whole subtree is
// skipped. Children are collected as handles, not pointers, because the messages run without this
// lock and a window may be gone by the time its turn comes.
void Announce(HWND hwnd, ULONG id) {
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  std::vector<HWND> inherit;
  {
    Lock lk(Sys().lock);
    Window* w = Find(hwnd);
    if (!w) return;
    for (Window* c : w->children)
      if (!FindParam(c, id)) inherit.push_back(c->hwnd);
  }
  for (HWND c : inherit) Announce(c, id);
}

}  // namespace

PM_EXTERN_C BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  if (cbParam && !pbParam) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w || IsRoot(w)) return FALSE;
    std::vector<BYTE> value(static_cast<const BYTE*>(pbParam), static_cast<const BYTE*>(pbParam) + cbParam);
    bool found = false;
    for (PresParam& p : w->presParams)
      if (p.id == id) {
        p.value = std::move(value);
        found = true;
        break;
      }
    if (!found) w->presParams.push_back(PresParam{id, std::move(value)});
  }
  Announce(hwnd, id);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w) return FALSE;
    auto& v = w->presParams;
    auto it = std::find_if(v.begin(), v.end(), [&](const PresParam& p) { return p.id == id; });
    if (it == v.end()) return FALSE;
    v.erase(it);
  }
  Announce(hwnd, id);
  return TRUE;
}

PM_EXTERN_C ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                             ULONG fs) {
  if (fs & ~ULONG(QPF_VALIDFLAGS)) {
    SetError(PMERR_INVALID_FLAG);
    return 0;
  }
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return 0;
  // Each window is asked for id1, then id2, before its parent is.
  for (; w && !IsRoot(w); w = (fs & QPF_NOINHERIT) ? nullptr : w->parent) {
    for (int pass = 0; pass < 2; ++pass) {
      ULONG id = pass == 0 ? id1 : id2;
      if (!id) continue;
      const PresParam* p = FindParam(w, id);
      if (!p) continue;
      if (pulId) *pulId = id;
      // Conversion needs the flag that belongs to this pass, an index attribute and at least four
      // stored bytes; otherwise the raw value is returned.
      bool toRgb = (pass == 0 ? (fs & QPF_ID1COLORINDEX) : (fs & QPF_ID2COLORINDEX)) && IsIndexAttr(id) && p->value.size() >= 4;
      if (toRgb) {
        LONG index;
        std::memcpy(&index, p->value.data(), 4);
        uint32_t rgb = 0;
        pm::gpi::ColorTable defaults;
        // An index that the default table cannot resolve counts as not set, so the search goes on
        // with id2 or the parent.
        if (!defaults.Resolve(index, false, &rgb)) continue;
        if (cbBuf < 4 || !pbBuf) return 0;
        std::memcpy(pbBuf, &rgb, 4);
        return 4;
      }
      // Raw values are cut to fit: a 12-byte value with an 8-byte buffer copies and returns 8. A
      // converted colour is refused instead when four bytes do not fit.
      ULONG n = std::min<ULONG>(cbBuf, ULONG(p->value.size()));
      if (n && pbBuf) std::memcpy(pbBuf, p->value.data(), n);
      return n;
    }
  }
  return 0;
}
