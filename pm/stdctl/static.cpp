// WC_STATIC: text with DT_ alignment, rectangles and frames, group boxes, bitmaps and icons.
#include <algorithm>
#include <cstdlib>

#include "ctl.h"
#include "win/dlg_internal.h"

#pragma weak WinDrawBitmap
#pragma weak WinDrawPointer

namespace pm::ctl {
namespace {

// Shows a label, a coloured box or frame, a group box or a picture, chosen by the window style.
// StaticProc attaches one Static record to the window at WM_CREATE, and LoadPicture may then fill
// it from the window text. Paint draws from the current style, text and record each time, so a
// state change only has to invalidate the window. The handle on show is kept apart from the
// handles the control loaded itself, because only the loaded ones are freed at WM_DESTROY.
struct Static {
  LHANDLE handle = 0;  // SS_BITMAP: a bitmap, SS_ICON / SS_SYSICON: a pointer
  HBITMAP loadedBitmap = 0;  // what the control loaded for a text "#n", freed with it
  HPOINTER loadedPointer = 0;
};

// SS_AUTOSIZE lies beside the kind in the style word, so it is masked out; otherwise an autosized
// text would not compare equal to SS_TEXT.
ULONG Kind(HWND h) { return Style(h) & 0x7f & ~ULONG(SS_AUTOSIZE); }

// A picture static whose text is "#n" shows resource n of the module its dialog template came
// from (a system pointer for SS_SYSICON); an empty control takes the picture's size.
void LoadPicture(HWND h, Static* st) {
  const ULONG kind = Kind(h);
  if (kind != SS_ICON && kind != SS_SYSICON && kind != SS_BITMAP) return;
  const std::string text = WindowText(h);
  // A lone "#" has no digits and is refused here, before the number is parsed.
  if (text.size() < 2 || text[0] != '#') return;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text.c_str() + 1, &end, 10);
  // The whole rest of the text must be a number from 1 to 65535: "#12" gives 12, while "#12a"
  // stops at the "a" and loads nothing.
  if (*end || id == 0 || id > 0xFFFF) return;
  SIZEL size{WinQuerySysValue(HWND_DESKTOP, SV_CXICON), WinQuerySysValue(HWND_DESKTOP, SV_CYICON)};
  if (kind == SS_SYSICON) {
    // FALSE asks for the system's own pointer and not a copy, so it goes into handle alone and is
    // not destroyed with the control.
    st->handle = WinQuerySysPointer(HWND_DESKTOP, LONG(id), FALSE);
  } else if (kind == SS_ICON) {
    st->handle = st->loadedPointer = WinLoadPointer(HWND_DESKTOP, dlg::TemplateModule(), id);
  } else {
    st->handle = st->loadedBitmap = GpiLoadBitmap(0, dlg::TemplateModule(), id, 0, 0);
    BITMAPINFOHEADER2 bh{};
    // The query reads cbFix to learn how much of the header to fill in, so it must be set first.
    bh.cbFix = sizeof bh;
    if (st->handle && GpiQueryBitmapInfoHeader(st->loadedBitmap, &bh)) size = SIZEL{LONG(bh.cx), LONG(bh.cy)};
  }
  SWP pos;
  WinQueryWindowPos(h, &pos);
  // Only a control with neither width nor height takes the picture's size; one given either
  // dimension keeps what it has.
  if (st->handle && pos.cx <= 0 && pos.cy <= 0) WinSetWindowPos(h, 0, 0, 0, size.cx, size.cy, SWP_SIZE);
}

void Paint(HWND h, const Static* st) {
  Painter p(h);
  if (!p) return;
  HPS hps = p.hps();
  const RECTL& r = p.rect();
  const ULONG style = Style(h);
  const LONG fg = Foreground(h, SYSCLR_WINDOWSTATICTEXT);
  const LONG bg = Background(h, SYSCLR_DIALOGBACKGROUND);
  switch (Kind(h)) {
    case SS_TEXT: {
      Fill(hps, r, bg);
      // Only these DT_ bits are passed on; the same style word also holds the kind and the general
      // window style bits.
      ULONG dt = style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC | DT_WORDBREAK | DT_HALFTONE);
      LONG color = (dt & DT_HALFTONE) || !WinIsWindowEnabled(h) ? SYSCLR_MENUDISABLEDTEXT : fg;
      DrawTextBlock(hps, WindowText(h), r, color, dt);
      break;
    }
    case SS_GROUPBOX: {
      Fill(hps, r, bg);
      std::string text = WindowText(h);
      FontMetrics m = Metrics(hps);
      // The top line runs through the middle of the label: with yTop 100 and a font height of 16
      // it lies at 92, and the label covers 84 to 100.
      LONG top = text.empty() ? r.yTop - 1 : r.yTop - m.height / 2;
      RECTL frame{r.xLeft, r.yBottom, r.xRight, top};
      // An etched line: dark, with a light line inside it.
      Outline(hps, frame, SYSCLR_BUTTONDARK);
      Outline(hps, Inset(frame, 1, 1), SYSCLR_BUTTONLIGHT);
      if (!text.empty()) {
        LONG w = TextWidth(hps, StripMnemonic(text));
        // The text starts 8 pels in, with 2 pels clear on each side: for xLeft 0 and a text 50
        // wide, the box is 6 to 60. The right edge stops at the window's.
        RECTL label{r.xLeft + 6, r.yTop - m.height, std::min(r.xLeft + 10 + w, r.xRight), r.yTop};
        // This blanks the piece of frame behind the label, so it must follow both outlines and
        // precede the text.
        Fill(hps, label, bg);
        DrawTextLine(hps, text, RECTL{label.xLeft + 2, label.yBottom, label.xRight, label.yTop}, fg,
                     DT_LEFT | DT_TOP | DT_MNEMONIC);
      }
      break;
    }
    case SS_FGNDRECT: Fill(hps, r, Foreground(h, SYSCLR_WINDOWFRAME)); break;
    case SS_BKGNDRECT: Fill(hps, r, Background(h, SYSCLR_BACKGROUND)); break;
    case SS_HALFTONERECT: Fill(hps, r, SYSCLR_BUTTONDARK); break;
    case SS_FGNDFRAME: Outline(hps, r, Foreground(h, SYSCLR_WINDOWFRAME)); break;
    case SS_BKGNDFRAME: Outline(hps, r, Background(h, SYSCLR_BACKGROUND)); break;
    case SS_HALFTONEFRAME: Outline(hps, r, SYSCLR_BUTTONDARK); break;
    case SS_BITMAP:
      Fill(hps, r, bg);
      // The function is a weak symbol, so its address is null in a program that does not link it;
      // the picture is then skipped.
      if (st->handle && WinDrawBitmap) {
        POINTL at{0, 0};
        WinDrawBitmap(hps, st->handle, nullptr, &at, 0, 0, DBM_NORMAL);
      }
      break;
    case SS_ICON:
    case SS_SYSICON:
      Fill(hps, r, bg);
      if (st->handle && WinDrawPointer) {
        LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
        WinDrawPointer(hps, (r.xRight - cx) / 2, (r.yTop - cy) / 2, st->handle, DP_NORMAL);
      }
      break;
    default: break;
  }
}

}  // namespace

MRESULT EXPENTRY StaticProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Static* st = StateOf<Static>(h);
  switch (msg) {
    case WM_CREATE: {
      Static* made = AttachState<Static>(h);
      // TRUE from WM_CREATE makes the window creation fail.
      if (!made) return MRFROMLONG(TRUE);
      LoadPicture(h, made);
      return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
      // These fields still name the loaded picture after SM_SETHANDLE has put another in handle,
      // so it is freed here and the sender's is left alone. Both must be read before DetachState.
      if (st && st->loadedBitmap) GpiDeleteBitmap(st->loadedBitmap);
      if (st && st->loadedPointer) WinDestroyPointer(st->loadedPointer);
      DetachState<Static>(h);
      return nullptr;
    default: break;
  }
  if (!st) return WinDefWindowProc(h, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(h, st); return nullptr;
    case WM_SETWINDOWPARAMS: {
      // The default procedure runs first so that the repaint finds the new text.
      MRESULT r = WinDefWindowProc(h, msg, mp1, mp2);
      WinInvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
      WinInvalidateRect(h, nullptr, FALSE);
      return nullptr;
    case SM_SETHANDLE:
      st->handle = LHANDLE(uintptr_t(mp1));
      WinInvalidateRect(h, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case SM_QUERYHANDLE: return MRFROMP(reinterpret_cast<PVOID>(st->handle));
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC:
      return MRFROMLONG(Kind(h) == SS_TEXT || Kind(h) == SS_GROUPBOX ? MatchesMnemonic(WindowText(h), SHORT1FROMMP(mp1))
                                                                     : FALSE);
    // Clicks pass through a static to what lies beneath: group boxes overlap the controls they hold.
    case WM_HITTEST: return MRFROMLONG(ULONG(LONG(HT_TRANSPARENT)));
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

}  // namespace pm::ctl
