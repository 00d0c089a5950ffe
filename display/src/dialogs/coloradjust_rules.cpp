// Slider scales, ticks, value texts and the colour rules of the colour-adjust dialogs.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "coloradjust.h"
#include "ops/operations_more.h"
#include "tov/adjust.h"
#include "tov/color.h"

namespace coladj {
namespace {

// The hue kind's first slider counts two degrees to a step; the other sliders count one percent to
// a step.
bool IsHueSlider(const Kind& kind, int i) { return kind.hue && i == 0; }

}  // namespace

LONG LastPosition(const Kind& kind, int i) { return IsHueSlider(kind, i) ? 180 : 200; }

// A position off the scale is clamped first. On the hue slider 0 is -180, 90 is 0 and 180 is +180,
// so just even degrees can be reached; on a percent slider 130 is +30.
LONG ValueOf(const Kind& kind, int i, LONG position) {
  position = std::clamp<LONG>(position, 0, LastPosition(kind, i));
  return IsHueSlider(kind, i) ? position * 2 - 180 : position - 100;
}

// The inverse of ValueOf, except that halving loses an odd degree: a hue of 45 gives position 112,
// which reads back as 44.
LONG PositionOf(const Kind& kind, int i, LONG value) {
  return IsHueSlider(kind, i) ? std::clamp<LONG>((value + 180) / 2, 0, 180) : std::clamp<LONG>(value + 100, 0, 200);
}

USHORT TickSize(const Kind& kind, int i, LONG position) {
  if (position % 5 != 0) return 0;
  const bool hue = IsHueSlider(kind, i);
  const LONG at = hue ? position - 90 : position - 100;
  // Long ticks stand at zero and at each 60 degrees or 50 percent from it. Hue position 120 (+60)
  // gets 8, 100 (+20) gets 5 and 95 (+10) gets 3.
  if (at % (hue ? 30 : 50) == 0) return 8;
  return at % 10 == 0 ? 5 : 3;
}

void FormatValue(const Kind& kind, int i, LONG value, char* text, size_t size) {
  std::snprintf(text, size, IsHueSlider(kind, i) ? "%+d \xF8" : "%+d %%", int(value));
}

// The tables are built once so that the pixel loops need just lookups. Only the set for this kind
// is filled, so hue_ has to be tested before a table is read.
Recolour::Recolour(const Kind& kind, Values values) : hue_(kind.hue) {
  if (!hue_) {
    int32_t table[256];
    TovBrightnessContrastTable(table, values.first, values.second);
    for (size_t k = 0; k < 256; ++k) {
      table_[k] = uint8_t(std::clamp(table[k], 0, 255));
      // The result is already shifted to its place in a pel, blue lowest and red from bit 16, so
      // Pels can join three lookups with OR.
      for (size_t c = 0; c < 3; ++c) pelTables_[c][k] = ULONG(table_[k]) << (8 * c);
    }
    return;
  }
  shift_ = std::clamp<LONG>(values.first, -180, 180);
  const LONG factor = std::clamp<LONG>(values.second, -100, 100) + 100;
  // At +50 the factor is 150: a saturation of 60 becomes 90, and 80 is capped at 100. At -100
  // every saturation becomes 0.
  for (LONG v = 0; v <= 100; ++v) saturation_[size_t(v)] = uint8_t(std::min<LONG>(factor * v / 100, 100));
}

TovColor Recolour::operator()(TovColor c) const {
  Row(&c, 1);
  return c;
}

// Works in place. Row and Copy call each other, but on opposite values of hue_, so the calls end
// after one hop.
void Recolour::Row(TovColor* pixels, size_t count) const {
  if (!hue_) {
    Copy(pixels, pixels, count);
    return;
  }
  // In short runs, so the conversion buffer stays on the stack.
  TovHsv hsv[256]{};  // a grey keeps the hue it is given
  for (size_t done = 0; done < count;) {
    const int n = int(std::min<size_t>(count - done, 256));
    TovRgbToHsv(pixels + done, hsv, n);
    for (int k = 0; k < n; ++k) {
      // The shift is at most 180 either way, so one wrap is enough for a hue below 360: 350
      // shifted by 20 gives 370, then 10.
      LONG h = LONG(hsv[k].hue) + shift_;
      if (h >= 360) h -= 360;
      if (h < 0) h += 360;
      hsv[k].hue = uint16_t(h);
      // The index is held to the table's last entry. Saturation 0 maps to 0, so a grey stays grey
      // whatever its shifted hue.
      hsv[k].saturation = saturation_[std::min<size_t>(hsv[k].saturation, 100)];
    }
    TovHsvToRgb(hsv, pixels + done, n);
    done += size_t(n);
  }
}

void Recolour::Copy(const TovColor* source, TovColor* target, size_t count) const {
  if (hue_) {
    std::copy(source, source + count, target);
    Row(target, count);
    return;
  }
  // Brightness and contrast treat the three channels alike: byte by byte through the table.
  const auto* in = reinterpret_cast<const uint8_t*>(source);
  auto* out = reinterpret_cast<uint8_t*>(target);
  // This relies on TovColor being three packed bytes. Each byte is read before it is written,
  // which lets Row pass the same array as source and target.
  for (size_t k = 0; k < count * 3; ++k) out[k] = table_[in[k]];
}

// Writes one ULONG per pixel with the top byte 0. Hue goes through a short buffer and Copy;
// brightness and contrast read the shifted tables directly.
void Recolour::Pels(const TovColor* source, ULONG* target, size_t count) const {
  if (hue_) {
    TovColor run[256];
    for (size_t done = 0; done < count;) {
      const size_t n = std::min<size_t>(count - done, 256);
      Copy(source + done, run, n);
      for (size_t k = 0; k < n; ++k)
        target[done + k] = ULONG(run[k].blue) | ULONG(run[k].green) << 8 | ULONG(run[k].red) << 16;
      done += n;
    }
    return;
  }
  const auto& [blue, green, red] = pelTables_;
  const auto* in = reinterpret_cast<const uint8_t*>(source);
  size_t k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four pels from three words: a quarter of the byte loads, which bound this loop.
    for (; k + 4 <= count; k += 4, in += 12) {
      uint32_t w0, w1, w2;
      std::memcpy(&w0, in, 4);
      std::memcpy(&w1, in + 4, 4);
      std::memcpy(&w2, in + 8, 4);
      // In memory order the words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, so the second and
      // third pixels each straddle two words.
      target[k] = blue[w0 & 255] | green[w0 >> 8 & 255] | red[w0 >> 16 & 255];
      target[k + 1] = blue[w0 >> 24] | green[w1 & 255] | red[w1 >> 8 & 255];
      target[k + 2] = blue[w1 >> 16 & 255] | green[w1 >> 24] | red[w2 & 255];
      target[k + 3] = blue[w2 >> 8 & 255] | green[w2 >> 16 & 255] | red[w2 >> 24];
    }
  }
  // Takes the one to three pixels left over, or the whole row where the words are not
  // little-endian.
  for (; k < count; ++k, in += 3) target[k] = blue[in[0]] | green[in[1]] | red[in[2]];
}

// False for zero values makes End treat OK as a cancel. Otherwise the other kind's pair is set to
// 0, so no earlier adjustment stays beside the new one.
bool StoreValues(const Kind& kind, Values values) {
  if (values.Zero()) return false;
  const LONG first = std::clamp<LONG>(values.first, kind.hue ? -180 : -100, kind.hue ? 180 : 100);
  const LONG second = std::clamp<LONG>(values.second, -100, 100);
  AdjustBrightness = kind.hue ? 0 : first;
  AdjustContrast = kind.hue ? 0 : second;
  AdjustHue = kind.hue ? first : 0;
  AdjustSaturation = kind.hue ? second : 0;
  return true;
}

}  // namespace coladj

namespace coladj {

// Both values start at 0, and the arms (position 90 for hue, 100 for percent) and texts are set to
// match.
void SetUpSliders(HWND dlg, const Kind& kind, Values& values) {
  values = {};
  for (int i = 0; i < 2; ++i) {
    const HWND slider = WinWindowFromID(dlg, kind.sliders[size_t(i)]);
    for (LONG p = 0; p <= LastPosition(kind, i); p += 5)
      WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(p, TickSize(kind, i, p)), nullptr);
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
               MPFROMLONG(PositionOf(kind, i, 0)));
    char text[32];
    FormatValue(kind, i, 0, text, sizeof text);
    WinSetDlgItemText(dlg, kind.texts[size_t(i)], text);
  }
}

// The text is rewritten for either slider, but the result is true only when the value changed, so
// a caller can skip work on repeated notices.
bool ReadSlider(HWND dlg, const Kind& kind, USHORT id, Values& values) {
  const int i = id == kind.sliders[0] ? 0 : id == kind.sliders[1] ? 1 : -1;
  if (i < 0) return false;
  const LONG position = LONGFROMMR(WinSendDlgItemMsg(dlg, id, SLM_QUERYSLIDERINFO,
                                                     MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
  const LONG value = ValueOf(kind, i, position);
  LONG& slot = i == 0 ? values.first : values.second;
  char text[32];
  FormatValue(kind, i, value, text, sizeof text);
  WinSetDlgItemText(dlg, kind.texts[size_t(i)], text);
  if (slot == value) return false;
  slot = value;
  return true;
}

}  // namespace coladj
