// Drawing helpers of the frame controls and menus: boxes, bevels, glyphs and single-line text
// with mnemonics, built on WinFillRect and the character-string calls.
#include <algorithm>
#include <cctype>

#include "frame_int.h"

namespace pm::frame {

// Paints the shapes and text of the frame controls. Bevels, outlines, arrows and check marks are
// built from filled boxes whose right and top bounds are exclusive, with y growing upwards; empty
// boxes are dropped, so edges may shrink to nothing. Text keeps its mnemonic tildes until it is
// used: measuring and drawing strip them first, and drawing then returns to the marked text to
// find the character to underline.
void FillBox(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color) {
  if (x1 <= x0 || y1 <= y0) return;
  RECTL r{x0, y0, x1, y1};
  WinFillRect(hps, &r, color);
}

void Bevel(HPS hps, const RECTL& r, LONG width, bool raised, LONG light, LONG dark) {
  LONG top = raised ? light : dark, bottom = raised ? dark : light;
  for (LONG i = 0; i < width; ++i) {
    LONG x0 = r.xLeft + i, y0 = r.yBottom + i, x1 = r.xRight - i, y1 = r.yTop - i;
    // A ring needs two pixels each way. In a box 5 pixels square, width 3 draws rings of 5 and 3
    // and stops at 1.
    if (x1 - x0 < 2 || y1 - y0 < 2) break;
    FillBox(hps, x0, y1 - 1, x1, y1, top);         // top edge
    FillBox(hps, x0, y0, x0 + 1, y1 - 1, top);     // left edge
    FillBox(hps, x0 + 1, y0, x1, y0 + 1, bottom);  // bottom edge
    FillBox(hps, x1 - 1, y0 + 1, x1, y1 - 1, bottom);  // right edge
  }
}

void Outline(HPS hps, const RECTL& r, LONG color) {
  FillBox(hps, r.xLeft, r.yTop - 1, r.xRight, r.yTop, color);
  FillBox(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, color);
  FillBox(hps, r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, color);
  FillBox(hps, r.xRight - 1, r.yBottom, r.xRight, r.yTop, color);
}

void InvertBox(HPS hps, const RECTL& r) {
  WinInvertRect(hps, &r);
}

LONG TextHeight(HPS hps) {
  FONTMETRICS fm{};
  if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0) return fm.lMaxBaselineExt;
  return 12;
}

std::string StripMnemonic(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A doubled tilde stands for one real tilde; a lone one is dropped, even at the end of the
    // text.
    if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') out += '~', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }
    // tolower needs a value in the unsigned char range, and a plain char above 127 may be
    // negative.
    return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

LONG TextWidth(HPS hps, const std::string& text) {
  std::string s = StripMnemonic(text);
  if (s.empty()) return 0;
  POINTL box[TXTBOX_COUNT] = {};
  if (!GpiQueryTextBox(hps, LONG(s.size()), s.data(), TXTBOX_COUNT, box)) return LONG(s.size()) * 7;
  return std::max(box[TXTBOX_CONCAT].x, box[TXTBOX_TOPRIGHT].x) - box[TXTBOX_TOPLEFT].x;
}

void DrawTextLine(HPS hps, const std::string& text, LONG x, LONG yBottom, LONG yTop, LONG color) {
  std::string s = StripMnemonic(text);
  if (s.empty()) return;
  FONTMETRICS fm{};
  LONG ascent = 10, descent = 3;
  if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0) {
    ascent = fm.lMaxAscender;
    descent = fm.lMaxDescender;
  }
  LONG base = yBottom + (yTop - yBottom - (ascent + descent)) / 2 + descent;
  GpiSetColor(hps, color);
  POINTL at{x, base};
  GpiCharStringAt(hps, &at, LONG(s.size()), s.data());
  // Underline the mnemonic character.
  size_t pos = std::string::npos, skipped = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      ++skipped;
      continue;
    }
    // Each doubled tilde before this one is one character shorter in s. For a~~b~c the mark is at
    // 4 with one skipped, and index 3 of the stripped text is c.
    pos = i - skipped;
    break;
  }
  if (pos == std::string::npos || pos >= s.size()) return;
  LONG x0 = x + TextWidth(hps, s.substr(0, pos));
  LONG x1 = x + TextWidth(hps, s.substr(0, pos + 1));
  FillBox(hps, x0, base - 2, std::max(x1, x0 + 1), base - 1, color);
}

void DrawArrow(HPS hps, const RECTL& r, int direction, LONG color) {
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  // The glyph takes a third of the smaller side: in a 15 by 15 box it has 5 rows, 1, 3, 5, 7 and 9
  // pixels wide from the tip.
  LONG size = std::max<LONG>(2, std::min(w, h) / 3);
  LONG cx = r.xLeft + w / 2, cy = r.yBottom + h / 2;
  for (LONG i = 0; i < size; ++i) {
    switch (direction) {
      case 0: FillBox(hps, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1, color); break;
      case 1: FillBox(hps, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, color); break;
      case 2: FillBox(hps, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, color); break;
      default: FillBox(hps, cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1, color); break;
    }
  }
}

void DrawCheckMark(HPS hps, const RECTL& r, LONG color) {
  LONG h = r.yTop - r.yBottom;
  LONG x = r.xLeft + 2, y = r.yBottom + h / 2 - 1;
  for (LONG i = 0; i < 3; ++i) FillBox(hps, x + i, y - i, x + i + 1, y - i + 2, color);
  // The long stroke starts level with the last column of the short one, so the two join without a
  // gap.
  for (LONG i = 0; i < 5; ++i) FillBox(hps, x + 3 + i, y - 2 + i, x + 4 + i, y + i, color);
}

}  // namespace pm::frame
