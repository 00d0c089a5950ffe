// KsSmi, the tool bar: its record (button size and entries) in window word 0, one KsSmiBtn per
// entry, laid out in rows from the top left.
#include "ks/smi.h"

#include <pm/pmstate.h>

#include <memory>

#include "bevel.h"

namespace {

using State = pm::WindowState<SMIRECORD, 0>;

constexpr LONG kGap = 2;
constexpr ULONG kCommandSource = 0x10002;  // CMDSRC_MENU, with the pointer

// Gives a pointer into the record itself, so a change through it is a change to the tool bar.
// Unknown ids give null, and of equal ids the first one counts.
PSMIENTRY Find(SMIRECORD& rec, USHORT id) {
  for (USHORT i = 0; i < rec.count; ++i)
    if (rec.entries[i].id == id) return &rec.entries[i];
  return nullptr;
}

bool Wide() { return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) > 640; }

void LayOut(HWND hwnd, const SMIRECORD& rec) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // y counts from the bottom, so the first row hangs from the top edge and later rows go down by
  // subtraction. In a bar 100 wide, buttons of 36 stand at x 2 and 40; a third at 78 would need
  // 116 and starts the next row.
  LONG x = kGap, y = r.yTop - rec.cyButton - kGap;
  for (USHORT i = 0; i < rec.count; ++i) {
    // A button that would not fit starts a new row; the first of a row is placed however narrow.
    if (x > kGap && x + rec.cxButton + kGap > r.xRight) {
      x = kGap;
      y -= rec.cyButton + kGap;
    }
    // Buttons are created invisible and appear here, once they have their place.
    WinSetWindowPos(WinWindowFromID(hwnd, rec.entries[i].id), HWND_TOP, x, y, rec.cxButton, rec.cyButton,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
    x += rec.cxButton + kGap;
  }
}

// The windows go first, as their ids are read from the entries. The count is cleared last because
// the loop depends on it.
void DestroyButtons(HWND hwnd, SMIRECORD& rec) {
  for (USHORT i = 0; i < rec.count; ++i) WinDestroyWindow(WinWindowFromID(hwnd, rec.entries[i].id));
  FreeToolbarImages(&rec);
  rec.count = 0;
}

// Replaces the whole set of buttons. Each new window receives the address of its entry as control
// data, so the old windows have to be gone before the template overwrites the record.
void Load(HWND hwnd, SMIRECORD& rec, ULONG templateId, HMODULE module) {
  DestroyButtons(hwnd, rec);
  LoadToolbarTemplate(module, 0, templateId, &rec);
  for (USHORT i = 0; i < rec.count; ++i)
    WinCreateWindow(hwnd, KS_SMIBTN_CLASS, nullptr, 0, 0, 0, rec.cxButton, rec.cyButton, hwnd, HWND_TOP,
                    rec.entries[i].id, &rec.entries[i], nullptr);
  LayOut(hwnd, rec);
}

MRESULT SetAttr(HWND hwnd, SMIRECORD& rec, USHORT id, USHORT mask, USHORT values) {
  PSMIENTRY e = Find(rec, id);
  if (!e) return nullptr;
  // Bits outside the mask survive: attribute 0101 with mask 0011 and values 0010 becomes 0110.
  const USHORT now = USHORT((e->attribute & ~mask) | (values & mask));
  if (now != e->attribute) {
    e->attribute = now;
    WinInvalidateRect(WinWindowFromID(hwnd, id), nullptr, FALSE);
  }
  // Success means that the entry exists, even when its attribute was already as asked and nothing
  // is redrawn.
  return MRFROMLONG(1);
}

void SyncMenu(HWND hwnd, SMIRECORD& rec, HWND menu) {
  constexpr USHORT kTaken = MIA_HILITED | MIA_DISABLED | MIA_CHECKED;
  for (USHORT i = 0; i < rec.count; ++i) {
    const USHORT id = rec.entries[i].id;
    MENUITEM mi{};
    // TRUE extends the search to submenus. An entry the menu lacks becomes disabled and loses its
    // check and highlight; a null menu does this to the whole bar.
    const bool found = menu && WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), &mi);
    SetAttr(hwnd, rec, id, kTaken, found ? USHORT(mi.afAttribute & kTaken) : MIA_DISABLED);
  }
}

void Clicked(HWND hwnd, SMIRECORD& rec, USHORT id, USHORT code) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  switch (code) {
    case SMN_CLICK:
      // On a radio bar the clicked entry is checked and the others are unchecked before the
      // command is sent, so the owner already finds the new state when it handles WM_COMMAND.
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & SMS_RADIO)
        for (USHORT i = 0; i < rec.count; ++i)
          WinSendMsg(hwnd, MM_SETITEMATTR, MPFROM2SHORT(rec.entries[i].id, FALSE),
                     MPFROM2SHORT(MIA_CHECKED, rec.entries[i].id == id ? MIA_CHECKED : 0));
      WinSendMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROMLONG(kCommandSource));
      break;
    case SMN_CLICK2: WinSendMsg(owner, XMM_SMI_CLICK2, MPFROMSHORT(id), MPFROMLONG(kCommandSource)); break;
    case SMN_PRESSED: WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, 0), MPFROMHWND(hwnd)); break;
    case SMN_RELEASED: WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(0xFFFF, 0), MPFROMHWND(hwnd)); break;
    default: break;
  }
}

MRESULT Create(HWND hwnd, const SMICDATA* cdata, const CREATESTRUCT* cs) {
  // The record must be attached before the load message below, since ToolbarWndProc sends messages
  // without a record to the default procedure.
  SMIRECORD* rec = State::Attach(hwnd, std::make_unique<SMIRECORD>());
  if (!rec) return MRFROMLONG(TRUE);
  rec->cyButton = Wide() ? 28 : 20;
  // Integer arithmetic gives 36 by 28 on a wide screen and 26 by 20 otherwise.
  rec->cxButton = USHORT(rec->cyButton * 13 / 10);
  // Without control data the window's own id serves as the template id, with module 0.
  ULONG id = cdata ? cdata->templateId : (cs ? cs->id : 0);
  const HMODULE module = cdata ? cdata->module : 0;
  // The large images are expected in the template with the next id, so 100 becomes 101, but only
  // on a wide screen.
  if ((cs ? cs->flStyle : 0) & SMS_LARGEIMAGES && Wide()) ++id;
  WinSendMsg(hwnd, XMM_SMI_LOAD, MPFROMLONG(id), MPFROMP(reinterpret_cast<PVOID>(module)));
  return nullptr;
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  ks::Draw3DBox(hps, r, false);
  WinEndPaint(hps);
}

}  // namespace

// The bar clips its buttons: its face is painted after they were, and must not cover them.
BOOL RegisterToolbarClasses(HAB hab) {
  return WinRegisterClass(hab, KS_SMIBTN_CLASS, ToolbarButtonWndProc, CS_SYNCPAINT, 4) &&
         WinRegisterClass(hab, KS_SMI_CLASS, ToolbarWndProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4);
}

MRESULT EXPENTRY ToolbarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE)
    return Create(hwnd, static_cast<const SMICDATA*>(PVOIDFROMMP(mp1)), static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)));
  // Messages that arrive before WM_CREATE has attached the record or after WM_DESTROY has detached
  // it find none.
  SMIRECORD* rec = State::Get(hwnd);
  if (!rec) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      // The buttons and images are released while the record still exists, because their ids and
      // handles are reached through it.
      DestroyButtons(hwnd, *rec);
      State::Detach(hwnd);
      return nullptr;
    case WM_SIZE: LayOut(hwnd, *rec); return nullptr;
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_CONTROL: Clicked(hwnd, *rec, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return nullptr;
    case XMM_SMI_QUERYSIZE:
      if (auto* out = static_cast<ULONG*>(PVOIDFROMMP(mp1))) {
        out[0] = rec->cxButton;
        out[1] = rec->cyButton;
      }
      return nullptr;
    case XMM_SMI_SETSIZE:
      rec->cxButton = SHORT1FROMMP(mp1);
      rec->cyButton = SHORT2FROMMP(mp1);
      LayOut(hwnd, *rec);
      return nullptr;
    case XMM_SMI_QUERYCOUNT: return MRFROMLONG(rec->count);
    case XMM_SMI_SYNCMENU: SyncMenu(hwnd, *rec, HWNDFROMMP(mp1)); return nullptr;
    case XMM_SMI_LOAD: Load(hwnd, *rec, LONGFROMMP(mp1), HMODULE(reinterpret_cast<uintptr_t>(mp2))); return nullptr;
    case MM_QUERYITEMATTR: {
      PSMIENTRY e = Find(*rec, SHORT1FROMMP(mp1));
      // Only the bits asked for are returned, so an unknown id looks the same as an entry with
      // none of them set.
      return e ? MRFROMLONG(e->attribute & SHORT1FROMMP(mp2)) : nullptr;
    }
    case MM_SETITEMATTR: return SetAttr(hwnd, *rec, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
