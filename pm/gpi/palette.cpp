// Palettes: creation, selection, entries, realisation on the palette-managed screen and
// animation of realised entries.
#include "palette.h"

#include <map>

#include "backend/screen.h"
#include "core/error.h"
#include "core/handles.h"
#include "gstate.h"
#include "pm/pmwin.h"
#include "win/paint.h"

namespace pm::gpi {
namespace {

using core::SetError;

core::HandleTable<Palette>& Palettes() {
  static core::HandleTable<Palette> t(core::Kind::Palette);
  return t;
}

// Which palette owns the hardware slots it was given, and on which screen.
struct Hardware {
  HPAL owner = 0;
  const Surface* screen = nullptr;
} hw;

constexpr int kFirstFree = 15, kLastFree = 254;  // slots 0-14 and 255 hold the system colours

bool SystemSlot(int i) { return i < kFirstFree || i > kLastFree; }

Palette* Get(HPAL h) {
  Palette* p = Palettes().Get(h);
  if (!p) SetError(PMERR_INV_HPAL);
  return p;
}

bool TableOk(ULONG ulFormat, ULONG ulCount, const ULONG* aulTable) {
  if (ulFormat != ULONG(LCOLF_CONSECRGB)) {
    SetError(PMERR_INV_COLOR_FORMAT);
    return false;
  }
  if (ulCount > 256 || (ulCount > 0 && !aulTable)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return false;
  }
  return true;
}

// The pels showing one of the changed slots, as a few rectangles: each band of rows gives the
// span from its first such pel to its last.
Region StalePels(const Surface& s, const std::array<bool, 256>& changed) {
  constexpr LONG kBand = 16;
  Region stale;
  for (LONG y0 = 0; y0 < s.Height(); y0 += kBand) {
    const LONG y1 = std::min<LONG>(y0 + kBand, s.Height());
    LONG x0 = s.Width(), x1 = 0;
    for (LONG y = y0; y < y1; ++y) {
      const uint8_t* row = s.Row(y);
      LONG a = 0;
      while (a < x0 && !changed[row[a]]) ++a;
      if (a == s.Width()) continue;
      x0 = std::min(x0, a);
      LONG b = s.Width();
      while (b > x1 && !changed[row[b - 1]]) --b;
      x1 = std::max(x1, b);
    }
    if (x0 < x1) stale |= Region(RECTL{x0, y0, x1, y1});
  }
  return stale;
}

}  // namespace

Palette* FindPalette(HPAL hpal) { return Palettes().Get(hpal); }

bool IsRealized(const Palette* pal) {
  Surface& s = pm::win::ScreenSurface();
  return pal && hw.owner == pal->hpal && hw.screen == &s && s.Bits() == 8 && pal->slots.size() == pal->entries.size();
}

uint32_t PaletteSlot(const Palette* pal, size_t i, Surface& s) {
  if (IsRealized(pal) && &s == &pm::win::ScreenSurface() && i < pal->slots.size()) return pal->slots[i];
  return s.MapRGB(pal->Rgb(i));
}

ULONG RealizeForeground(Palette* pal, Surface& screen, Region* stale) {
  std::lock_guard lk(screen.Lock());
  std::array<bool, 256> changedSlot{};
  std::array<uint32_t, 256> cur = screen.Palette();
  std::vector<uint8_t> slots(pal->entries.size());
  std::vector<bool> owned(pal->entries.size());
  std::map<uint32_t, int> given;  // colours given a slot in this pass, for sharing
  int next = kFirstFree;
  ULONG changed = 0;
  // A palette that fits the free slots gets them in entry order (entry i in slot 15 + i), which
  // keeps bitmaps of its indexes a constant offset from the screen's pels; a larger one shares
  // the system colours and repeated colours where they match exactly.
  const bool share = pal->entries.size() > size_t(kLastFree - kFirstFree + 1);
  for (size_t i = 0; i < pal->entries.size(); ++i) {
    const uint32_t rgb = pal->Rgb(i), flags = pal->entries[i] >> 24;
    int slot = -1;
    if (share && !(flags & PC_RESERVED)) {
      for (int j = 0; j < 256 && slot < 0; ++j)
        if (SystemSlot(j) && cur[size_t(j)] == rgb) slot = j;
      if (slot < 0 && !(flags & PC_NOCOLLAPSE))
        if (auto it = given.find(rgb); it != given.end()) slot = it->second;
    }
    if (slot < 0 && next <= kLastFree) {
      slot = next++;
      owned[i] = true;
      if (cur[size_t(slot)] != rgb) {
        cur[size_t(slot)] = rgb;
        screen.SetPaletteEntry(slot, rgb);
        changedSlot[size_t(slot)] = true;
        ++changed;
      }
      if (!(flags & PC_RESERVED)) given.emplace(rgb, slot);
    }
    if (slot < 0) slot = int(screen.MapRGB(rgb));  // no slot left: the nearest colour
    slots[i] = uint8_t(slot);
  }
  pal->slots = std::move(slots);
  pal->owned = std::move(owned);
  pal->realizedRgb.resize(pal->entries.size());
  for (size_t i = 0; i < pal->entries.size(); ++i) pal->realizedRgb[i] = pal->Rgb(i);
  hw.owner = pal->hpal;
  hw.screen = &screen;
  if (changed) {
    screen.AddDirty(RECTL{0, 0, screen.Width(), screen.Height()});
    // The pels already showing a changed slot were drawn in another colour, by this window or
    // any other: what they show now is wrong until their windows paint again.
    if (stale) *stale = StalePels(screen, changedSlot);
  }
  return changed;
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C HPAL APIENTRY GpiCreatePalette(HAB, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable) {
  if (!TableOk(ulFormat, ulCount, aulTable)) return 0;
  if (flOptions & ~ULONG(LCOL_PURECOLOR | LCOL_OVERRIDE_DEFAULT_COLORS)) {
    SetError(PMERR_INV_COLOR_OPTIONS);
    return 0;
  }
  auto pal = std::make_unique<Palette>();
  pal->options = flOptions;
  pal->entries.assign(aulTable, aulTable + ulCount);
  std::lock_guard g(GpiLock());
  Palette* raw = pal.get();
  HPAL h = Palettes().Add(std::move(pal));
  if (h) raw->hpal = h;
  return h;
}

PM_EXTERN_C BOOL APIENTRY GpiDeletePalette(HPAL hpal) {
  std::lock_guard g(GpiLock());
  Palette* pal = Get(hpal);
  if (!pal) return FALSE;
  if (pal->selected > 0) {
    SetError(PMERR_PALETTE_SELECTED);
    return FALSE;
  }
  if (hw.owner == hpal) hw.owner = 0;
  Palettes().Remove(hpal);
  return TRUE;
}

PM_EXTERN_C HPAL APIENTRY GpiSelectPalette(HPS hps, HPAL hpal) {
  return WithGpi(hps, [&](PresSpace* ps) -> HPAL {
    Palette* pal = nullptr;
    if (hpal && !(pal = Get(hpal))) return HPAL(PAL_ERROR);
    GpiState& gs = GS(ps);
    HPAL old = gs.hpal;
    if (Palette* o = SelectedPalette(ps)) --o->selected;
    gs.hpal = hpal;
    if (pal) ++pal->selected;
    return FindPalette(old) ? old : 0;
  }, HPAL(PAL_ERROR));
}

PM_EXTERN_C HPAL APIENTRY GpiQueryPalette(HPS hps) {
  return WithGpi(hps, [&](PresSpace* ps) -> HPAL { return SelectedPalette(ps) ? GS(ps).hpal : 0; }, HPAL(PAL_ERROR));
}

PM_EXTERN_C LONG APIENTRY GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG, ULONG ulStart, ULONG ulCount,
                                              PULONG aulArray) {
  if (ulCount > 0 && !aulArray) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return PAL_ERROR;
  }
  std::lock_guard g(GpiLock());
  std::vector<uint32_t> entries;
  if (hpal) {
    Palette* pal = Get(hpal);
    if (!pal) return PAL_ERROR;
    entries = pal->entries;
  } else {
    PresSpace* ps = hps ? UsePS(hps) : nullptr;
    if (hps && !ps) return PAL_ERROR;
    if (Palette* pal = ps ? SelectedPalette(ps) : nullptr)
      entries = pal->entries;
    else
      for (LONG i = 0; i < 16; ++i) entries.push_back(DefaultColorRGB(i));
  }
  if (ulCount == 0) return LONG(entries.size());
  if (ulStart >= entries.size()) return 0;
  ULONG n = std::min<ULONG>(ulCount, ULONG(entries.size()) - ulStart);
  for (ULONG i = 0; i < n; ++i) aulArray[i] = entries[ulStart + i];
  return LONG(n);
}

PM_EXTERN_C BOOL APIENTRY GpiSetPaletteEntries(HPAL hpal, ULONG ulFormat, ULONG ulStart, ULONG ulCount,
                                               const ULONG* aulTable) {
  if (!TableOk(ulFormat, ulCount, aulTable) || ulStart + ulCount > 256) {
    if (ulStart + ulCount > 256) SetError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  std::lock_guard g(GpiLock());
  Palette* pal = Get(hpal);
  if (!pal) return FALSE;
  if (pal->entries.size() < ulStart + ulCount) pal->entries.resize(ulStart + ulCount, 0);
  for (ULONG i = 0; i < ulCount; ++i) pal->entries[ulStart + i] = aulTable[i];
  if (hw.owner == hpal) hw.owner = 0;  // must be realised again
  return TRUE;
}

PM_EXTERN_C LONG APIENTRY GpiAnimatePalette(HPAL hpal, ULONG ulFormat, ULONG ulStart, ULONG ulCount,
                                            const ULONG* aulTable) {
  if (!TableOk(ulFormat, ulCount, aulTable)) return PAL_ERROR;
  bool present = false;
  LONG done = 0;
  {
    std::lock_guard g(GpiLock());
    Palette* pal = Get(hpal);
    if (!pal) return PAL_ERROR;
    if (ulStart + ulCount > pal->entries.size()) {
      SetError(PMERR_INV_LENGTH_OR_COUNT);
      return PAL_ERROR;
    }
    const bool realized = IsRealized(pal);
    Surface& screen = pm::win::ScreenSurface();
    std::lock_guard lk(screen.Lock());
    for (ULONG i = 0; i < ulCount; ++i) {
      const size_t k = ulStart + i;
      const bool reserved = ((pal->entries[k] | aulTable[i]) >> 24) & PC_RESERVED;
      pal->entries[k] = aulTable[i];
      ++done;
      // A realised reserved entry owns its slot: changing the slot recolours the screen. One
      // left without a slot of its own shows a nearest colour that others hold: it stays.
      if (realized && reserved && pal->owned[k]) {
        screen.SetPaletteEntry(pal->slots[k], aulTable[i] & 0xffffff);
        present = true;
      }
    }
    if (present) screen.AddDirty(RECTL{0, 0, screen.Width(), screen.Height()});
  }
  if (present) pm::backend::Screen().Present();
  return done;
}

PM_EXTERN_C LONG APIENTRY WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr) {
  ULONG changed = 0;
  Region stale;
  {
    std::lock_guard g(GpiLock());
    PresSpace* ps = UsePS(hps);
    if (!ps) return PAL_ERROR;
    Palette* pal = SelectedPalette(ps);
    if (pal && pm::backend::Screen().HasPaletteManager()) {
      // Only the window holding the focus (or inside it, or around it) takes hardware slots;
      // the others map to the nearest colours, so realisations answering each other settle.
      HWND focus = WinQueryFocus(HWND_DESKTOP);
      bool foreground = !focus || !hwnd || WinIsChild(focus, hwnd) || WinIsChild(hwnd, focus);
      if (foreground) changed = RealizeForeground(pal, pm::win::ScreenSurface(), &stale);
    }
  }
  if (pcclr) *pcclr = changed;
  if (changed) {
    // Windows drawn with the entries that changed repaint, mapped to the nearest colours now.
    if (!stale.Empty()) pm::win::InvalidateScreenArea(stale);
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    std::vector<HWND> tops;
    for (HWND h; (h = WinGetNextWindow(e)) != 0;) tops.push_back(h);
    WinEndEnumWindows(e);
    for (HWND h : tops) WinPostMsg(h, WM_REALIZEPALETTE, MPVOID, MPVOID);
    pm::backend::Screen().Present();
  }
  return LONG(changed);
}
