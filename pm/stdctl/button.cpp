// WC_BUTTON: push buttons (default, help, system-command), check boxes, radio buttons, three-state
// buttons and user-drawn buttons.
#include <algorithm>
#include <vector>

#include "ctl.h"

namespace pm::ctl {
namespace {

// Runs the button control: ButtonProc keeps one Button per window from WM_CREATE to WM_DESTROY and
// calls the helpers with it. A mouse or space press sets the hilite and waits; the matching
// release reaches Click, which updates check and then posts a command to the owner for push kinds
// or notifies it for the others. Paint reads the same state, so later changes to check or hilite
// ask for a redraw. Radio groups have no record of their own: GroupOf finds the members among the
// sibling windows whenever they are needed.
struct Button {
  // 0 is unchecked, 1 checked and 2 the third state, which BM_SETCHECK lets through for the
  // three-state kinds alone.
  USHORT check = 0;
  bool hilite = false;
  bool tracking = false;  // button 1 went down on it and it holds the capture
  // Set by a space press seen here, so that a release without such a press does not click.
  bool spaceDown = false;
  ULONG paintedState = 0;  // the state the last BN_PAINT showed
  LHANDLE image = 0;
};

// The primary styles are values of one field, not separate bits, so they are compared with ==
// after masking.
ULONG Kind(HWND h) { return Style(h) & BS_PRIMARYSTYLES; }
bool IsPush(ULONG kind) { return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON; }
bool IsRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(ULONG kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }

void Redraw(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }

// The buttons of h's group: from the sibling with WS_GROUP at or before it up to the next one.
std::vector<HWND> GroupOf(HWND h) {
  std::vector<HWND> group;
  HWND parent = WinQueryWindow(h, QW_PARENT);
  bool mine = false;
  // Walks the siblings from the top. With A (WS_GROUP), B, C (WS_GROUP), D, asking for B collects
  // A and B and stops at C; asking for D drops A and B at C and returns C and D. Siblings of other
  // classes are collected too, so callers filter the result.
  for (HWND c = WinQueryWindow(parent, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
    if (Style(c) & WS_GROUP) {
      if (mine) break;
      group.clear();
    }
    group.push_back(c);
    if (c == h) mine = true;
  }
  return mine ? group : std::vector<HWND>{h};
}

bool IsButtonOfKind(HWND c, bool (*test)(ULONG)) {
  char cls[16];
  WinQueryClassName(c, sizeof cls, cls);
  // "#3" is the class name reported for WC_BUTTON. It is checked before the style, because the low
  // style bits mean something else in other classes.
  return std::string_view(cls) == "#3" && test(Kind(c));
}

// Checking an auto radio button, by the user or with BM_SETCHECK, unchecks the others of its group.
void UncheckSiblings(HWND h) {
  for (HWND c : GroupOf(h))
    if (c != h && IsButtonOfKind(c, [](ULONG k) { return k == BS_AUTORADIOBUTTON; }))
      WinSendMsg(c, BM_SETCHECK, MPFROMSHORT(0), nullptr);
}

void SetHilite(HWND h, Button* b, bool on) {
  // Pointer moves call this repeatedly; an unchanged state causes no repaint.
  if (b->hilite == on) return;
  b->hilite = on;
  Redraw(h);
}

// The kinds without AUTO keep their check state here; their owner changes it with BM_SETCHECK
// after BN_CLICKED. pointer is true for a mouse click and false for the space bar and BM_CLICK.
void Click(HWND h, Button* b, bool pointer) {
  const ULONG kind = Kind(h), style = Style(h);
  switch (kind) {
    case BS_AUTOCHECKBOX: b->check = b->check ? 0 : 1; break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: b->check = USHORT((b->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      // Clicking a radio button that is already checked leaves it checked, but the owner is still
      // notified.
      if (!b->check) {
        b->check = 1;
        UncheckSiblings(h);
      }
      break;
    default: break;
  }
  Redraw(h);
  HWND owner = Owner(h);
  if (IsPush(kind)) {
    if (!owner) return;
    // BS_SYSCOMMAND wins when both it and BS_HELP are set. The message is posted, so the owner
    // handles it after the click has finished.
    ULONG msg = (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : (style & BS_HELP) ? WM_HELP : WM_COMMAND;
    WinPostMsg(owner, msg, MPFROMSHORT(Id(h)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer ? TRUE : FALSE));
  } else {
    Notify(h, BN_CLICKED);
  }
}

ULONG DrawState(HWND h, const Button* b) {
  ULONG s = 0;
  if (b->hilite) s |= BDS_HILITED;
  if (!WinIsWindowEnabled(h)) s |= BDS_DISABLED;
  if (Style(h) & BS_DEFAULT) s |= BDS_DEFAULT;
  return s;
}

LONG TextColor(HWND h) {
  return WinIsWindowEnabled(h) ? Foreground(h, SYSCLR_MENUTEXT)
                               : PresColor(h, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX,
                                           SYSCLR_MENUDISABLEDTEXT);
}

void PaintPush(HWND h, const Button* b, HPS hps, const RECTL& r) {
  const ULONG style = Style(h);
  LONG face = Background(h, SYSCLR_BUTTONMIDDLE);
  RECTL inner = r;
  // The border takes one pixel on every side, or two for a default button. With BS_NOBORDER a
  // default button gets no extra frame.
  if (!(style & BS_NOBORDER)) {
    Outline(hps, inner, (style & BS_DEFAULT) ? SYSCLR_BUTTONDEFAULT : SYSCLR_BUTTONDARK);
    inner = Inset(inner, 1, 1);
    if (style & BS_DEFAULT) {
      Outline(hps, inner, SYSCLR_BUTTONDEFAULT);
      inner = Inset(inner, 1, 1);
    }
  }
  Fill(hps, inner, face);
  if (b->hilite) Bevel(hps, inner, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 2);
  else Bevel(hps, inner, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 2);
  RECTL text = Inset(inner, 3, 2);
  // Moves the text one pixel right and down (y grows upward), which together with the swapped
  // bevel colours makes the button look pressed.
  if (b->hilite) WinOffsetRect(0, &text, 1, -1);
  std::string s = WindowText(h);
  DrawTextLine(hps, s, text, TextColor(h), DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  if (HasFocus(h)) DottedOutline(hps, Inset(inner, 2, 2), SYSCLR_BUTTONDARK);
}

void PaintMark(HWND h, const Button* b, HPS hps, const RECTL& r) {
  const ULONG kind = Kind(h);
  Fill(hps, r, Background(h, SYSCLR_DIALOGBACKGROUND));
  FontMetrics m = Metrics(hps);
  // The mark is as high as the font's ascender but at least 9, and no higher than the window. An
  // ascender of 12 in a window 20 high gives side 12, placed 4 above the bottom.
  const LONG side = std::min<LONG>(std::max<LONG>(m.ascender, 9), std::max<LONG>(r.yTop - r.yBottom, 1));
  const LONG y0 = r.yBottom + (r.yTop - r.yBottom - side) / 2;
  RECTL box{r.xLeft, y0, r.xLeft + side, y0 + side};
  const LONG inside = b->hilite ? SYSCLR_BUTTONMIDDLE : SYSCLR_ENTRYFIELD;
  if (IsRadio(kind)) {
    POINTL c{box.xLeft + side / 2, box.yBottom + side / 2};
    GpiSetColor(hps, inside);
    // GpiFullArc leaves the current position alone, so this one move centres the fill, the outline
    // and the dot.
    GpiMove(hps, &c);
    GpiFullArc(hps, DRO_FILL, MAKEFIXED(side / 2, 0));
    GpiSetColor(hps, SYSCLR_BUTTONDARK);
    GpiFullArc(hps, DRO_OUTLINE, MAKEFIXED(side / 2, 0));
    if (b->check) {
      GpiSetColor(hps, TextColor(h));
      GpiFullArc(hps, DRO_OUTLINEFILL, MAKEFIXED(std::max<LONG>(side / 4, 1), 0));
    }
  } else {
    Fill(hps, box, inside);
    Bevel(hps, box, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, 1);
    if (b->check == 2) {
      Fill(hps, Inset(box, 3, 3), SYSCLR_BUTTONDARK);
    } else if (b->check) {
      // A tick: a short stroke down to the bottom and a long one up to the right.
      GpiSetColor(hps, TextColor(h));
      // The second pass is one pixel higher, which thickens the stroke. With side 12 the first
      // runs from (2,6) through (5,2) to (9,9) inside the box.
      for (LONG t = 0; t < 2; ++t) {
        POINTL a{box.xLeft + 2, box.yBottom + side / 2 + t}, mid{box.xLeft + side / 2 - 1, box.yBottom + 2 + t},
            e{box.xRight - 3, box.yTop - 3 + t};
        GpiMove(hps, &a);
        GpiLine(hps, &mid);
        GpiLine(hps, &e);
      }
    }
  }
  RECTL text{box.xRight + 4, r.yBottom, r.xRight, r.yTop};
  std::string s = WindowText(h);
  DrawTextLine(hps, s, text, TextColor(h), DT_LEFT | DT_VCENTER | DT_MNEMONIC);
  if (HasFocus(h)) {
    // The text is measured without its mnemonic mark, so that the outline fits what is drawn; it
    // is cut at the window's right edge.
    LONG w = TextWidth(hps, StripMnemonic(s));
    LONG ty = r.yBottom + (r.yTop - r.yBottom - m.height) / 2;
    DottedOutline(hps, RECTL{text.xLeft - 1, ty - 1, std::min(text.xLeft + w + 2, r.xRight), ty + m.height + 1},
                  SYSCLR_BUTTONDARK);
  }
}

void Paint(HWND h, Button* b) {
  Painter p(h);
  if (!p) return;
  const ULONG kind = Kind(h);
  // This test has to precede IsPush, which also accepts user buttons. The owner does the whole
  // drawing.
  if (kind == BS_USERBUTTON) {
    USERBUTTON ub{h, p.hps(), DrawState(h, b), b->paintedState};
    // ub already holds the old state, so the owner can compare old and new.
    b->paintedState = ub.fsState;
    Notify(h, BN_PAINT, &ub);
    return;
  }
  if (IsPush(kind)) PaintPush(h, b, p.hps(), p.rect());
  else PaintMark(h, b, p.hps(), p.rect());
}

ULONG DialogCode(HWND h) {
  const ULONG kind = Kind(h), style = Style(h);
  if (IsPush(kind)) return DLGC_BUTTON | DLGC_PUSHBUTTON | ((style & BS_DEFAULT) ? DLGC_DEFAULT : 0);
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (IsCheck(kind)) return DLGC_BUTTON | DLGC_CHECKBOX;
  return DLGC_BUTTON;
}

bool Inside(HWND h, MPARAM mp1) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  POINTL p = PointOf(mp1);
  return WinPtInRect(0, &r, &p);
}

}  // namespace

// The first switch handles creation and destruction, when the state may not exist yet or is about
// to go. Messages that arrive without a state get default processing.
MRESULT EXPENTRY ButtonProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Button* b = StateOf<Button>(h);
  switch (msg) {
    case WM_CREATE: {
      b = AttachState<Button>(h);
      // A TRUE reply to WM_CREATE stops the window from being created.
      if (!b) return MRFROMLONG(TRUE);
      // cb has to cover itself and the two state fields, three USHORTs; the image is read only
      // when the full structure was passed.
      if (const auto* cd = static_cast<const BTNCDATA*>(mp1); cd && cd->cb >= sizeof(USHORT) * 3) {
        b->check = cd->fsCheckState;
        b->hilite = cd->fsHiliteState != 0;
        if (cd->cb >= sizeof(BTNCDATA)) b->image = cd->hImage;
      }
      return nullptr;
    }
    case WM_DESTROY:
      DetachState<Button>(h);
      return nullptr;
    default: break;
  }
  if (!b) return WinDefWindowProc(h, msg, mp1, mp2);

  switch (msg) {
    case WM_PAINT: Paint(h, b); return nullptr;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      // On a push button the second press of a double click counts as a new press. The other kinds
      // only report it, and as tracking stays off, the release that follows does nothing.
      if (msg == WM_BUTTON1DBLCLK && !IsPush(Kind(h))) {
        Notify(h, BN_DBLCLICKED);
        return MRFROMLONG(TRUE);
      }
      if (!(Style(h) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, h);
      // With the capture, the release arrives here even when the pointer has left the button.
      WinSetCapture(HWND_DESKTOP, h);
      b->tracking = true;
      SetHilite(h, b, true);
      return MRFROMLONG(TRUE);

    case WM_MOUSEMOVE:
      // Sliding off the button removes the hilite and sliding back restores it while the capture
      // lasts.
      if (b->tracking) SetHilite(h, b, Inside(h, mp1));
      return WinDefWindowProc(h, msg, mp1, mp2);

    case WM_BUTTON1UP:
      if (b->tracking) {
        b->tracking = false;
        WinSetCapture(HWND_DESKTOP, 0);
        const bool inside = Inside(h, mp1);
        SetHilite(h, b, false);
        // A release outside the button cancels the click.
        if (inside) Click(h, b, true);
      }
      return MRFROMLONG(TRUE);

    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK:
      return WinDefWindowProc(h, msg, mp1, mp2);

    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (k.virt() && k.vk == VK_SPACE && !k.alt() && !k.ctrl()) {
        if (!k.up()) {
          // Auto-repeat is swallowed, so holding the space bar gives one click, on release.
          if (!(k.flags & KC_PREVDOWN)) {
            b->spaceDown = true;
            SetHilite(h, b, true);
          }
        } else if (b->spaceDown) {
          b->spaceDown = false;
          SetHilite(h, b, false);
          Click(h, b, false);
        }
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(h, msg, mp1, mp2);
    }

    case WM_SETFOCUS:
      // A zero mp2 means the focus is being lost. This cancels a pending press, since its release
      // would go to another window.
      if (!SHORT1FROMMP(mp2) && b->spaceDown) {
        b->spaceDown = false;
        SetHilite(h, b, false);
      }
      Redraw(h);
      return nullptr;

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
      Redraw(h);
      return nullptr;

    case WM_SETWINDOWPARAMS: {
      MRESULT r = WinDefWindowProc(h, msg, mp1, mp2);
      Redraw(h);
      return r;
    }

    case BM_CLICK:
      Click(h, b, false);
      return nullptr;

    case BM_QUERYCHECK: return MRFROMSHORT(b->check);

    case BM_SETCHECK: {
      USHORT old = b->check;
      // Values too large for the kind are cut: 2 stays 2 for a three-state button but becomes 1
      // for a check box.
      b->check = std::min<USHORT>(SHORT1FROMMP(mp1), Kind(h) == BS_3STATE || Kind(h) == BS_AUTO3STATE ? 2 : 1);
      if (b->check != old) Redraw(h);
      if (b->check && Kind(h) == BS_AUTORADIOBUTTON) UncheckSiblings(h);
      return MRFROMSHORT(old);
    }

    case BM_QUERYCHECKINDEX: {
      SHORT index = 0;
      // Counts radio buttons only. In a group of a static text, an unchecked and a checked radio
      // button, the result is 1; with none checked it is -1.
      for (HWND c : GroupOf(h)) {
        if (!IsButtonOfKind(c, IsRadio)) continue;
        if (SHORT1FROMMR(WinSendMsg(c, BM_QUERYCHECK, nullptr, nullptr))) return Index(index);
        ++index;
      }
      return Index(-1);
    }

    case BM_QUERYHILITE: return MRFROMLONG(b->hilite);

    case BM_SETHILITE: {
      bool old = b->hilite;
      SetHilite(h, b, SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(old);
    }

    case BM_SETDEFAULT: {
      ULONG style = Style(h);
      ULONG want = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~ULONG(BS_DEFAULT));
      if (want != style) {
        WinSetWindowULong(h, QWL_STYLE, want);
        Redraw(h);
      }
      return MRFROMLONG(TRUE);
    }

    case WM_QUERYDLGCODE: return MRFROMLONG(DialogCode(h));

    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(WindowText(h), SHORT1FROMMP(mp1)));

    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
