// Dialogs from templates: dialog units, the dialog window and its items, WM_INITDLG, and the
// state the dialog manager keeps per dialog.
#include <cstring>
#include <vector>
#include <mutex>
#include <unordered_map>

#include "core/error.h"
#include "pm/pmframe.h"
#include "pm/pmgpi.h"
#include "pm/pmres.h"
#include "win/dlg_internal.h"

namespace pm::dlg {
namespace {

// Turns a parsed template into a hidden dialog window, adds its items, and then installs the
// dialog procedure and sends WM_INITDLG. Positions and sizes are scaled by the dialog font, which
// is measured through a probe window and cached by name. The state of each dialog sits in one map
// behind one mutex. A record is entered once the dialog window exists, before its items are made,
// so the default dialog procedure finds it as soon as it is installed. A dialog that cannot get
// all its items is destroyed again.
std::mutex& StateLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<HWND, DlgState>& States() {
  static std::unordered_map<HWND, DlgState> s;
  return s;
}

// Without the frame class, dialogs still get a window of their own: a plain dialog-coloured
// window with the frame's window words.
constexpr const char* kFallbackFrameClass = "PM_DialogFrame";

// Only painting differs from the default window procedure. The fill and the border cover the whole
// window rectangle, not just the update rectangle in r. Right and top edges are exclusive, so in a
// window 50 pels high the top border runs from 49 to 50.
MRESULT EXPENTRY FallbackFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    if (hps) {
      RECTL all;
      WinQueryWindowRect(hwnd, &all);
      WinFillRect(hps, &all, SYSCLR_DIALOGBACKGROUND);
      // A one-pel border in the frame colour.
      RECTL edge[4] = {{all.xLeft, all.yBottom, all.xRight, all.yBottom + 1},
                       {all.xLeft, all.yTop - 1, all.xRight, all.yTop},
                       {all.xLeft, all.yBottom, all.xLeft + 1, all.yTop},
                       {all.xRight - 1, all.yBottom, all.xRight, all.yTop}};
      for (RECTL& e : edge) WinFillRect(hps, &e, SYSCLR_WINDOWFRAME);
      WinEndPaint(hps);
    }
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Registers the class on first use and finds it registered afterwards. FRAME_CBWINDOWDATA reserves
// the same window words as a real frame, so code that reads frame words by offset still works on
// these windows.
PCSZ FallbackClass() {
  CLASSINFO ci;
  if (!WinQueryClassInfo(0, kFallbackFrameClass, &ci))
    WinRegisterClass(0, kFallbackFrameClass, FallbackFrameProc, CS_CLIPCHILDREN | CS_SAVEBITS, FRAME_CBWINDOWDATA);
  return kFallbackFrameClass;
}

PCSZ FrameClass() {
  CLASSINFO ci;
  return WinQueryClassInfo(0, WC_FRAME, &ci) ? WC_FRAME : FallbackClass();
}

// An atom travels as a pointer whose value is the atom itself and must not be read as a string.
// Otherwise the pointer belongs to item, which has to outlive its use.
PCSZ ClassOf(const res::DialogItem& item) {
  return item.classAtom ? reinterpret_cast<PCSZ>(uintptr_t(item.classAtom)) : item.className.c_str();
}

// Empty when the item names no font or its parameters do not parse; DialogCharBox then takes the
// default font. The length is bounded by the value's size, since the bytes may lack a terminating
// zero.
std::string FontOf(const res::DialogItem& item) {
  if (item.presParams.empty()) return {};
  auto pp = res::ParsePresParams(item.presParams);
  if (!pp) return {};
  for (const auto& p : *pp)
    if (p.id == PP_FONTNAMESIZE && !p.value.empty())
      return std::string(reinterpret_cast<const char*>(p.value.data()), strnlen(reinterpret_cast<const char*>(p.value.data()), p.value.size()));
  return {};
}

PVOID PresParamsOf(const res::DialogItem& item) {
  return item.presParams.empty() ? nullptr : const_cast<uint8_t*>(item.presParams.data());
}

PVOID CtlDataOf(const res::DialogItem& item) {
  return item.ctlData.empty() ? nullptr : const_cast<uint8_t*>(item.ctlData.data());
}

// Creates item's children inside hwndParent, in template order (the first on top).
bool CreateChildren(HWND hwndParent, const res::DialogItem& item, CharBox box) {
  for (const res::DialogItem& c : item.children) {
    // Each window goes to the bottom of the z-order, so template order becomes sibling order,
    // which Tab and the arrow keys follow. With a 5 by 13 box, 100 units across give 125 pels and
    // 14 units up give 22, as the division drops the fraction.
    HWND h = WinCreateWindow(hwndParent, ClassOf(c), c.text.c_str(), c.style, UnitsToPelsX(c.x, box),
                             UnitsToPelsY(c.y, box), UnitsToPelsX(c.cx, box), UnitsToPelsY(c.cy, box), hwndParent,
                             HWND_BOTTOM, c.id, CtlDataOf(c), PresParamsOf(c));
    // Windows already made are left in place; the caller destroys the dialog, and they go with it.
    if (!h) return false;
    if (!c.children.empty() && !CreateChildren(h, c, box)) return false;
  }
  return true;
}

thread_local HMODULE templateModule = 0;

}  // namespace

HMODULE TemplateModule() { return templateModule; }

// fn runs with the mutex held, and the mutex is not recursive. It should only copy or set fields:
// sending a message or calling WithState from inside it could deadlock.
bool WithState(HWND hwnd, const std::function<void(DlgState&)>& fn) {
  std::lock_guard g(StateLock());
  auto it = States().find(hwnd);
  if (it == States().end()) return false;
  fn(it->second);
  return true;
}

void DropState(HWND hwnd) {
  std::lock_guard g(StateLock());
  States().erase(hwnd);
}

// Forgets the state of a window that is gone, so a later window given the same handle is not taken
// for a dialog. DropState takes the mutex itself and must be called before it is locked here.
bool IsDialog(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) {
    DropState(hwnd);
    return false;
  }
  std::lock_guard g(StateLock());
  return States().count(hwnd) != 0;
}

CharBox DialogCharBox(const std::string& fontNameSize) {
  const std::string name = fontNameSize.empty() ? kDefaultDialogFont : fontNameSize;
  static std::mutex m;
  static std::unordered_map<std::string, CharBox> cache;
  // Held while the probe window is made and measured, so nothing reached from there may call
  // DialogCharBox again.
  std::lock_guard g(m);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // Fixed metrics of 8.Helv on a 96-dpi screen, for when no font can be read.
  CharBox box{5, 13};
  // The font's metrics, read through a hidden window that has it as its font parameter.
  std::vector<uint8_t> pp(4 + 8 + name.size() + 1);
  // The block is a total length, then the parameter's id, its byte count and its value; the total
  // leaves out its own 4 bytes. For "8.Helv" the value takes 7 bytes with its zero, the total is
  // 15 and the buffer 19.
  const ULONG cbAll = ULONG(pp.size() - 4), id = PP_FONTNAMESIZE, cb = ULONG(name.size() + 1);
  std::memcpy(pp.data(), &cbAll, 4);
  std::memcpy(pp.data() + 4, &id, 4);
  std::memcpy(pp.data() + 8, &cb, 4);
  std::memcpy(pp.data() + 12, name.c_str(), name.size() + 1);
  if (HWND probe = WinCreateWindow(HWND_DESKTOP, FallbackClass(), "", 0, 0, 0, 1, 1, 0, HWND_BOTTOM, 0, nullptr, pp.data())) {
    if (HPS hps = WinGetPS(probe)) {
      FONTMETRICS fm{};
      if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lAveCharWidth > 0 && fm.lMaxBaselineExt > 0)
        box = CharBox{fm.lAveCharWidth, fm.lMaxBaselineExt};
      WinReleasePS(hps);
    }
    WinDestroyWindow(probe);
  }
  // The fixed metrics are cached too, so a font that could not be measured is not tried again.
  cache[name] = box;
  return box;
}

res::DialogItem Item(uint32_t classAtom, const std::string& text, uint16_t id, int16_t x, int16_t y, int16_t cx,
                     int16_t cy, uint32_t style) {
  res::DialogItem it;
  it.classAtom = classAtom;
  it.text = text;
  it.id = id;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style;
  return it;
}

ULONG DlgCode(HWND hwnd) { return hwnd ? LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, nullptr, nullptr)) : 0; }

HWND CreateDialog(HWND parent, HWND owner, PFNWP proc, const res::DialogItem& root, HMODULE hmod, USHORT id,
                  PVOID createParams, const std::function<void(HWND)>& beforeInit) {
  if (!parent) parent = HWND_DESKTOP;
  const std::string font = FontOf(root);
  const CharBox box = DialogCharBox(font);
  const bool frame = root.classAtom == kWcFrame;
  PCSZ cls = frame ? FrameClass() : ClassOf(root);
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = root.hasFrameFlags ? root.frameFlags : 0;
  fcd.hmodResources = hmod;
  fcd.idResources = id;
  PVOID ctl = frame ? static_cast<PVOID>(&fcd) : CtlDataOf(root);
  // Hidden until its items exist and WM_INITDLG has run.
  HWND dlg = WinCreateWindow(parent, cls, root.text.c_str(), root.style & ~WS_VISIBLE, UnitsToPelsX(root.x, box),
                             UnitsToPelsY(root.y, box), UnitsToPelsX(root.cx, box), UnitsToPelsY(root.cy, box), owner,
                             HWND_TOP, id, ctl, PresParamsOf(root));
  if (!dlg) return 0;
  // Gives the dialog the font its units were computed from, so that items inheriting it fit their
  // sizes.
  if (font.empty()) WinSetPresParam(dlg, PP_FONTNAMESIZE, ULONG(std::strlen(kDefaultDialogFont) + 1), const_cast<char*>(kDefaultDialogFont));
  CLASSINFO ci{};
  char clsName[64] = {};
  WinQueryClassName(dlg, sizeof clsName, clsName);
  // The class procedure has to be known before the subclassing below, because WinDefDlgProc passes
  // on to it whatever it does not handle.
  WinQueryClassInfo(0, clsName, &ci);
  {
    std::lock_guard g(StateLock());
    DlgState st;
    st.frameProc = ci.pfnWindowProc ? ci.pfnWindowProc : WinDefWindowProc;
    States()[dlg] = st;
  }
  // Saved and put back rather than cleared, since creating a control may itself build another
  // dialog on this thread.
  const HMODULE outerModule = templateModule;
  templateModule = hmod;
  const bool made = CreateChildren(dlg, root, box);
  templateModule = outerModule;
  if (!made) {
    // Read before the cleanup, which may change the last error.
    const ERRORID err = WinGetLastError(0);
    DropState(dlg);
    WinDestroyWindow(dlg);
    core::SetError(ERRORIDERROR(err) ? ERRORIDERROR(err) : PMERR_INVALID_STRING_PARM,
                   ERRORIDSEV(err) ? ERRORIDSEV(err) : SEVERITY_ERROR);
    return 0;
  }
  // The template's default push button keeps the default emphasis while no other push button
  // has the focus.
  for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    // DlgCode sends a message, so it is called outside WithState.
    if (DlgCode(h) & DLGC_DEFAULT) {
      WithState(dlg, [h](DlgState& s) { s.defaultButton = s.defaultNow = h; });
      break;
    }
  }
  // Installed only now, so the dialog procedure sees none of the messages sent while the windows
  // were being created.
  WinSubclassWindow(dlg, proc ? proc : WinDefDlgProc);
  if (beforeInit) beforeInit(dlg);
  if (!WinIsWindow(0, dlg)) return 0;
  HWND first = WinEnumDlgItem(dlg, 0, EDI_FIRSTTABITEM);
  // A nonzero answer means the procedure has set the focus itself, and SetInitialFocus then only
  // activates the dialog.
  const bool focusSet = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(first), createParams) != nullptr;
  // The procedure may have destroyed the dialog during WM_INITDLG. Dropping a state that is
  // already gone does nothing.
  if (!WinIsWindow(0, dlg)) {
    DropState(dlg);
    return 0;
  }
  WithState(dlg, [focusSet](DlgState& s) { s.autoFocus = !focusSet; });
  if (root.style & WS_VISIBLE) {
    WinShowWindow(dlg, TRUE);
    SetInitialFocus(dlg);
  }
  return dlg;
}

}  // namespace pm::dlg

using namespace pm;

// The size is checked before parsing because cbTemplate also tells the parser how many bytes it
// may read. No module is given, so the template's own id becomes the window id.
PM_EXTERN_C HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt,
                                       PVOID pCreateParams) {
  if (!pdlgt || pdlgt->cbTemplate < sizeof(DLGTEMPLATE)) {
    core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  auto root = res::ParseDialog(res::Bytes(reinterpret_cast<const uint8_t*>(pdlgt), pdlgt->cbTemplate));
  if (!root) {
    core::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  return dlg::CreateDialog(hwndParent, hwndOwner, pfnDlgProc, *root, 0, root->id, pCreateParams);
}

// A missing resource and one that does not parse both report PMERR_RESOURCE_NOT_FOUND. Only the
// low 16 bits of idDlg are used.
PM_EXTERN_C HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                                     PVOID pCreateParams) {
  auto bytes = res::LoadResource(hmod, RT_DIALOG, uint16_t(idDlg));
  auto root = bytes ? res::ParseDialog(*bytes) : std::nullopt;
  if (!root) {
    core::SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  // The dialog's window id is its template id, whatever the template's root item says.
  return dlg::CreateDialog(hwndParent, hwndOwner, pfnDlgProc, *root, hmod, USHORT(idDlg), pCreateParams);
}
