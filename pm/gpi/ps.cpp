/*
 * Keeps presentation spaces in one handle table and serves painting, rectangle fills and the
 * colour and mix attributes on them. A drawing or attribute call takes GpiLock, then goes through
 * UsePS, which may wait for another thread's hold on the screen and then brings the clip up to
 * date. EffectiveClip combines that clip with the paint region and application clipping just
 * before pixels are written. The lookup helpers take no lock themselves, so their callers must
 * already hold GpiLock.
 */
#include "ps.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include "core/error.h"
#include "core/handles.h"
#include "gstate.h"
#include "raster.h"
#include "win/paint.h"

namespace pm::gpi {
namespace {

core::HandleTable<PresSpace>& Table() {
  static core::HandleTable<PresSpace> t(core::Kind::PresSpace);
  return t;
}

// The clip is recomputed only when the stored generation differs from the window manager's. A PS
// without a window keeps the clip it has and succeeds.
bool Refresh(PresSpace* ps) {
  if (!ps->hwnd) return true;
  if (ps->gen == win::VisGeneration()) return true;
  return win::QueryWindowClip(ps->hwnd, ps->screen, &ps->clip, &ps->origin, &ps->gen);
}

// The owner means something only while depth is above zero, so tests look at depth first. Waiters
// sleep on two different mutexes, which std::condition_variable does not allow at the same time.
struct VisLock {
  std::mutex lock;
  std::condition_variable_any changed;
  std::thread::id owner;
  int depth = 0;
};
VisLock& Vis() {
  static VisLock v;
  return v;
}

// Lock held (GpiLock): waits, with GpiLock released, while another thread holds the screen.
void WaitForVisRegions(std::mutex& gpiLock) {
  VisLock& v = Vis();
  std::unique_lock g(v.lock);
  if (v.depth == 0 || v.owner == std::this_thread::get_id()) return;
  // Sleeping below ends by taking GpiLock again, which must not happen with this lock held.
  g.unlock();
  // GpiLock is taken again before the visible-region lock, in the order every other path uses.
  std::unique_lock<std::mutex> gpi(gpiLock, std::adopt_lock);
  while (true) {
    {
      std::lock_guard check(v.lock);
      if (v.depth == 0 || v.owner == std::this_thread::get_id()) break;
    }
    // The state lock is not held here, so a notify can fall between the check and the wait. The
    // timeout makes the loop look again after 5 ms instead of sleeping on.
    v.changed.wait_for(gpi, std::chrono::milliseconds(5));
  }
  // The caller's guard still owns the mutex, so it goes back locked; unlocking here would make
  // that guard unlock it a second time.
  gpi.release();
}

}  // namespace

bool LockVisRegions(bool lock) {
  VisLock& v = Vis();
  std::unique_lock g(v.lock);
  const auto me = std::this_thread::get_id();
  if (!lock) {
    if (v.depth == 0 || v.owner != me) return false;
    // After two locks, the first unlock leaves depth 1 and the screen still held; the second
    // reaches 0 and wakes the waiters.
    if (--v.depth == 0) v.changed.notify_all();
    return true;
  }
  v.changed.wait(g, [&] { return v.depth == 0 || v.owner == me; });
  v.owner = me;
  ++v.depth;
  return true;
}

std::mutex& GpiLock() {
  static std::mutex lock;
  return lock;
}

HPS CreateWindowPS(HWND hwnd, bool screen) {
  auto ps = std::make_unique<PresSpace>();
  ps->hwnd = hwnd;
  ps->screen = screen;
  ps->cached = true;
  ps->surface = &win::ScreenSurface();
  std::lock_guard g(GpiLock());
  // The table takes ownership below, so this pointer may be used only once Add has returned a
  // handle.
  PresSpace* raw = ps.get();
  const HPS h = Table().Add(std::move(ps));
  if (!h) return 0;
  raw->hps = h;
  // A PS whose first clip cannot be computed is taken out again, so the caller never gets a handle
  // to it.
  if (!Refresh(raw)) {
    Table().Remove(raw->hps);
    return 0;
  }
  return raw->hps;
}

bool ReleaseWindowPS(HPS hps) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = Table().Get(hps);
  if (!ps || !ps->cached) return false;
  Table().Remove(hps);
  return true;
}

bool BeginPaintPS(HPS hps, HWND hwnd, const Region& devUpdate, bool ownsPS) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = Table().Get(hps);
  if (!ps) return false;
  // Clip, origin and generation belong to the old window. Without resetting the generation, a
  // match in Refresh would keep the old clip for the new window.
  if (ps->hwnd != hwnd) {
    ps->hwnd = hwnd;
    ps->screen = false;
    ps->surface = &win::ScreenSurface();
    ps->gen = 0;
  }
  ps->painting = true;
  ps->paint = devUpdate;
  ps->paintOwnsPS = ownsPS;
  return Refresh(ps);
}

bool EndPaintPS(HPS hps, bool* release) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = Table().Get(hps);
  *release = false;
  if (!ps) return false;
  // The paint region was never merged into the stored clip, so leaving painting has no clip to
  // restore. A second call reports no release, because the ownership flag is reset too.
  ps->painting = false;
  ps->paint.Clear();
  *release = ps->paintOwnsPS;
  ps->paintOwnsPS = false;
  return true;
}

HPS AddPS(std::unique_ptr<PresSpace> ps) {
  PresSpace* raw = ps.get();
  HPS h = Table().Add(std::move(ps));
  if (h) raw->hps = h;
  return h;
}

std::unique_ptr<PresSpace> RemovePS(HPS hps) { return Table().Remove(hps); }

PresSpace* FindPS(HPS hps) { return Table().Get(hps); }

PresSpace* UsePS(HPS hps) {
  // This first lookup only decides whether to wait; an unknown handle falls through to the error
  // below.
  if (PresSpace* found = Table().Get(hps); found && found->surface == &win::ScreenSurface())
    WaitForVisRegions(GpiLock());
  // Waiting releases GpiLock, and another thread may have removed the PS meanwhile, so the earlier
  // pointer must not be reused.
  PresSpace* ps = Table().Get(hps);
  if (!ps) {
    core::SetError(PMERR_INV_HPS);
    return nullptr;
  }
  if (!Refresh(ps)) {
    ps->clip.Clear();  // its window is gone: draw nothing
    // With no window, later refreshes succeed at once and the clip stays empty.
    ps->hwnd = 0;
  }
  return ps;
}

// The result refers either to the PS's own clip or to scratch, so scratch must outlive its use and
// GpiLock must stay held. While painting, a clip of x 0 to 100 and an update region of 50 to 150
// leave 50 to 100.
const Region& EffectiveClip(PresSpace* ps, Region& scratch) {
  const bool app = HasGpiClip(ps);
  if (!ps->painting && !app) return ps->clip;
  scratch = ps->painting ? ps->clip & ps->paint : ps->clip;
  if (app) ApplyGpiClip(ps, scratch);
  return scratch;
}

}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  if (!prcl) return FALSE;
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hps);
  if (!ps) return FALSE;
  uint32_t rgb;
  if (!ResolveRGB(ps, lColor, lColor == CLR_BACKGROUND, &rgb)) {
    SetError(PMERR_INV_COLOR_ATTR);
    return FALSE;
  }
  if (!ps->surface) return TRUE;
  // Moves the rectangle to device coordinates: with origin (100, 50), a box from (0, 0) to (10,
  // 10) becomes (100, 50) to (110, 60).
  RECTL r{prcl->xLeft + ps->origin.x, prcl->yBottom + ps->origin.y, prcl->xRight + ps->origin.x,
          prcl->yTop + ps->origin.y};
  Region scratch;
  const Region& clip = EffectiveClip(ps, scratch);
  // The surface lock is taken inside GpiLock and covers just the fill, which overpaints whatever
  // mix the PS has set.
  std::lock_guard s(ps->surface->Lock());
  FillRect(*ps->surface, r, clip, PixelOfRGB(ps, rgb), FM_OVERPAINT);
  return TRUE;
}

namespace {

// Holds GpiLock for the whole of f, so f must not take it again. For a bad handle f is not run and
// fail is returned, with the error already set by UsePS.
template <class F>
auto WithPS(HPS hps, F&& f, decltype(f(std::declval<PresSpace*>())) fail) {
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hps);
  return ps ? f(ps) : fail;
}

}  // namespace

PM_EXTERN_C BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  return WithPS(hps, [&](PresSpace* ps) -> BOOL {
    uint32_t rgb;
    // Resolving only validates the colour. The value stored is the caller's own, so the query
    // returns exactly what was set.
    if (!ResolveRGB(ps, lColor, false, &rgb)) {
      SetError(PMERR_INV_COLOR_ATTR);
      return FALSE;
    }
    ps->color = lColor;
    return TRUE;
  }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryColor(HPS hps) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG { return ps->color; }, CLR_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
  return WithPS(hps, [&](PresSpace* ps) -> BOOL {
    uint32_t rgb;
    if (!ResolveRGB(ps, lColor, true, &rgb)) {
      SetError(PMERR_INV_COLOR_ATTR);
      return FALSE;
    }
    ps->backColor = lColor;
    return TRUE;
  }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryBackColor(HPS hps) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG { return ps->backColor; }, CLR_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
  // The value 3 lies inside the range but is refused. This runs before the handle lookup, so a bad
  // mix is reported even when the handle is bad too.
  if (lMixMode < FM_DEFAULT || lMixMode > FM_ONE || lMixMode == 3) {
    SetError(PMERR_INV_MIX_ATTR);
    return FALSE;
  }
  return WithPS(hps, [&](PresSpace* ps) -> BOOL { return ps->mix = lMixMode, TRUE; }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryMix(HPS hps) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG { return ps->mix; }, FM_ERROR);
}
PM_EXTERN_C BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  if (lMixMode < BM_DEFAULT || lMixMode > FM_ONE || lMixMode == 3) {
    SetError(PMERR_INV_MIX_ATTR);
    return FALSE;
  }
  return WithPS(hps, [&](PresSpace* ps) -> BOOL { return ps->backMix = lMixMode, TRUE; }, FALSE);
}
PM_EXTERN_C LONG APIENTRY GpiQueryBackMix(HPS hps) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG { return ps->backMix; }, BM_ERROR);
}

PM_EXTERN_C BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                                 const LONG* alTable) {
  return WithPS(hps, [&](PresSpace* ps) -> BOOL {
    if ((flOptions & ~(LCOL_RESET | LCOL_REALIZABLE | LCOL_PURECOLOR | LCOL_OVERRIDE_DEFAULT_COLORS)) != 0) {
      SetError(PMERR_INV_COLOR_OPTIONS);
      return FALSE;
    }
    if (lCount < 0 || (lCount > 0 && !alTable) || lStart < 0) {
      SetError(PMERR_INV_COLOR_DATA);
      return FALSE;
    }
    // Changes go to a copy that replaces the PS's table only at the end, so a bad entry halfway
    // through leaves the old table whole.
    ColorTable t = ps->colors;
    if (flOptions & LCOL_RESET) t = ColorTable{};
    // An empty table gets the 16 default colours first; otherwise growing it would leave the
    // indexes the caller did not set at zero.
    auto base = [&] {
      if (t.entries.empty())
        for (LONG i = 0; i < 16; ++i) t.entries.push_back(DefaultColorRGB(i));
    };
    switch (lFormat) {
      case LCOLF_DEFAULT: t = ColorTable{}; break;
      case LCOLF_RGB: t.rgbMode = true; break;
      case LCOLF_CONSECRGB:
        t.rgbMode = false;
        base();
        // Start 65530 with count 10 gives 65540 and is refused. Passing this test also bounds the
        // LONG sums below.
        if (size_t(lStart) + size_t(lCount) > 65536) {
          SetError(PMERR_INV_COLOR_START_INDEX);
          return FALSE;
        }
        // With 16 entries, start 20 and count 2 grow the table to 22, and entries 16 to 19 become
        // 0.
        if (t.entries.size() < size_t(lStart + lCount)) t.entries.resize(size_t(lStart + lCount), 0);
        for (LONG i = 0; i < lCount; ++i) t.entries[size_t(lStart + i)] = uint32_t(alTable[i]) & 0xffffff;
        break;
      case LCOLF_INDRGB:
        t.rgbMode = false;
        base();
        if (lCount % 2) {
          SetError(PMERR_INV_LENGTH_OR_COUNT);
          return FALSE;
        }
        // The data are index and colour pairs, which is why an odd count was refused. A repeated
        // index takes its last colour.
        for (LONG i = 0; i + 1 < lCount; i += 2) {
          LONG idx = alTable[i];
          if (idx < 0 || idx >= 65536) {
            SetError(PMERR_INV_COLOR_INDEX);
            return FALSE;
          }
          if (t.entries.size() <= size_t(idx)) t.entries.resize(size_t(idx) + 1, 0);
          t.entries[size_t(idx)] = uint32_t(alTable[i + 1]) & 0xffffff;
        }
        break;
      default: SetError(PMERR_INV_COLOR_FORMAT); return FALSE;
    }
    ps->colors = std::move(t);
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG {
    uint32_t rgb;
    if (!ResolveRGB(ps, lColorIndex, false, &rgb)) {
      SetError(PMERR_INV_COLOR_INDEX);
      return RGB_ERROR;
    }
    return LONG(rgb);
  }, RGB_ERROR);
}

PM_EXTERN_C LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
  return WithPS(hps, [&](PresSpace* ps) -> LONG { return ColorIndexOf(ps, uint32_t(lRgbColor) & 0xffffff); }, CLR_ERROR);
}
