#include "colors.h"

#include <atomic>

namespace pm::gpi {
namespace {

constexpr uint32_t kDefaultTable[16] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
    0x000000,  // CLR_NEUTRAL
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};

// System colours indexed by SYSCLR value + 50, in the grey three-dimensional scheme.
std::atomic<uint32_t> sysColors[41] = {
    0x000080,  // SHADOWHILITEBGND
    0xFFFFFF,  // SHADOWHILITEFGND
    0x808080,  // SHADOWTEXT
    0xFFFFFF,  // ENTRYFIELD
    0x808080,  // MENUDISABLEDTEXT
    0xFFFFFF,  // MENUHILITE
    0x808080,  // MENUHILITEBGND
    0xFFFFFF,  // PAGEBACKGROUND
    0xFFFFFF,  // FIELDBACKGROUND
    0xFFFFFF,  // BUTTONLIGHT
    0xCCCCCC,  // BUTTONMIDDLE
    0x808080,  // BUTTONDARK
    0x000000,  // BUTTONDEFAULT
    0xCCCCCC,  // TITLEBOTTOM
    0x808080,  // SHADOW
    0x000000,  // ICONTEXT
    0xCCCCCC,  // DIALOGBACKGROUND
    0xFFFFFF,  // HILITEFOREGROUND
    0x808080,  // HILITEBACKGROUND
    0xCCCCCC,  // INACTIVETITLETEXTBGND
    0x000080,  // ACTIVETITLETEXTBGND
    0x808080,  // INACTIVETITLETEXT
    0xFFFFFF,  // ACTIVETITLETEXT
    0x000000,  // OUTPUTTEXT
    0x000000,  // WINDOWSTATICTEXT
    0xCCCCCC,  // SCROLLBAR
    0x6E8CA0,  // BACKGROUND (the desktop)
    0x000080,  // ACTIVETITLE
    0xCCCCCC,  // INACTIVETITLE
    0xCCCCCC,  // MENU
    0xFFFFFF,  // WINDOW
    0x000000,  // WINDOWFRAME
    0x000000,  // MENUTEXT
    0x000000,  // WINDOWTEXT
    0xFFFFFF,  // TITLETEXT
    0xCCCCCC,  // ACTIVEBORDER
    0xCCCCCC,  // INACTIVEBORDER
    0xFFFFE0,  // APPWORKSPACE
    0xFFFFE0,  // HELPBACKGROUND
    0x000080,  // HELPTEXT
    0x800000,  // HELPHILITE
};

}  // namespace

uint32_t DefaultColorRGB(LONG index) { return index >= 0 && index < 16 ? kDefaultTable[index] : 0; }

std::array<uint32_t, 256> DefaultHardwarePalette() {
  // Black at 0 and white at 255, so XOR with white inverts; the default colours next, then a
  // colour cube and a grey ramp.
  std::array<uint32_t, 256> p{};
  p[0] = 0x000000;
  for (int i = 1; i <= 6; ++i) p[i] = kDefaultTable[i];
  for (int i = 8; i <= 15; ++i) p[i - 1] = kDefaultTable[i];
  int n = 15;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        uint32_t v = uint32_t((r * 51) << 16 | (g * 51) << 8 | (b * 51));
        if (v != 0 && v != 0xFFFFFF) p[n++] = v;  // black and white have their own places
      }
  for (int i = 0; n < 255; ++i, ++n) {
    uint32_t v = uint32_t(8 + i * 10);
    p[n] = v << 16 | v << 8 | v;
  }
  p[255] = 0xFFFFFF;
  return p;
}

bool SysColorRGB(LONG sysclr, uint32_t* rgb) {
  if (sysclr < -50 || sysclr > -10) return false;
  *rgb = sysColors[sysclr + 50].load(std::memory_order_relaxed);
  return true;
}

void SetSysColorRGB(LONG sysclr, uint32_t rgb) {
  if (sysclr >= -50 && sysclr <= -10) sysColors[sysclr + 50].store(rgb & 0xffffff, std::memory_order_relaxed);
}

bool ColorTable::Resolve(LONG color, bool background, uint32_t* rgb) const {
  if (color == CLR_DEFAULT) color = background ? CLR_BACKGROUND : CLR_NEUTRAL;
  if (color == CLR_WHITE) return *rgb = 0xFFFFFF, true;
  if (color == CLR_BLACK) return *rgb = 0x000000, true;
  if (color == CLR_TRUE) return *rgb = 0xFFFFFF, true;
  if (color == CLR_FALSE) return *rgb = 0x000000, true;
  if (color < 0) return SysColorRGB(color, rgb);
  if (rgbMode) return *rgb = uint32_t(color) & 0xffffff, true;
  if (!entries.empty()) {
    if (size_t(color) >= entries.size()) return false;
    *rgb = entries[size_t(color)];
    return true;
  }
  if (color >= 16) return false;
  *rgb = kDefaultTable[color];
  return true;
}

}  // namespace pm::gpi
