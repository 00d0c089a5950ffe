// Window utilities shared by the dialogs of the program and the display module. Each returns 1;
// a missing window or menu item makes its step do nothing.
#ifndef KS_WINUTIL_H
#define KS_WINUTIL_H

#include "pm/pm.h"

// Moves a dialog over its owner frame: centred across, its top just below the owner's title bar
// (and menu bar), kept on the desktop. A move only.
ULONG PlaceDialogOverOwner(HWND hwnd);
// Removes the separator before the window list item, then Restore, Size, Minimise, Maximise, Hide
// and the window list item from a frame's system menu.
ULONG TrimFrameSystemMenu(HWND frame);
// Top-level items of the menu that own a submenu and carry MIS_STATIC (the templates' marker)
// make their submenu a conditional cascade; the marker is cleared.
ULONG MakeConditionalCascades(HWND menu);
// Appends each ";"-separated part of a dialog item's text (up to 255 characters) to a list box.
ULONG FillListFromItemText(HWND dialog, ULONG textId, ULONG listId);
// The screen's resolution in pixels per metre (either output may be null).
ULONG QueryScreenResolution(PLONG x, PLONG y);

// Makes a numeric spin button show its integer value v as the fixed-point number v / 10^decimals
// with the national decimal separator, in at most `digits` digits; typing and pasting accept only
// what such a number can hold.
ULONG SetupDecimalSpin(HWND spin, ULONG digits, ULONG decimals);
// The procedure installed over the spin button's entry field.
MRESULT EXPENTRY DecimalEntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Asked of that entry field: mp1 the text that would be inserted at the selection; 1 when the
// result is a number the field may hold, else 0.
#define XMM_DEC_VALIDATE WM_USER

#endif
