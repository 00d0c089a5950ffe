// The child windows of the status line: groups, text fields and cycling buttons. Each keeps the
// width it was created with (0: take what is left) for the layout, in window word 4.
#ifndef KS_INFO_PARTS_H
#define KS_INFO_PARTS_H

#include "pm/pm.h"

namespace ks::info {

inline constexpr PCSZ kGroupClass = "KsInfoGroup";
inline constexpr PCSZ kFieldClass = "KsInfoField";
inline constexpr PCSZ kButtonClass = "KsInfoButton";

// Field words: the value shown (LONG, -1 blank) at 0. Button words: the choice (USHORT) at 0 and
// the number of choices (USHORT) at 2.
inline constexpr LONG kFieldValue = 0;
inline constexpr LONG kButtonChoice = 0;
inline constexpr LONG kButtonCount = 2;
inline constexpr LONG kDesignWidth = 4;
inline constexpr LONG kWords = 8;
inline constexpr LONG kButtonDown = 8;  // USHORT: pressed (buttons only, after the design width)

BOOL RegisterParts(HAB hab);
HWND MakePart(HWND parent, PCSZ cls, USHORT id, ULONG style, LONG width, PCSZ text = nullptr);
// Places the children left to right, each `height` high at y `y` from x `x`, 1 pixel apart (`gap`);
// a child of width 0, or with INFOS_STRETCH, takes what is left less `trail`.
void LayOutRow(HWND parent, LONG x, LONG y, LONG height, LONG gap, LONG trail);
// The part of a ";"-separated text at position n ("" past the end).
void ChoiceText(PCSZ text, ULONG n, char* out, size_t size);

}  // namespace ks::info

#endif
