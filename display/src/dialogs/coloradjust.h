// The colour-adjust dialogs (brightness and contrast 4700, hue and saturation 4750): the rules
// that turn slider positions into values and values into colours, and the dialog procedures of
// both variants.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "orvdisp/ids.h"
#include "orvdisp/view.h"
#include "pm/pm.h"
#include "tov/image.h"

// What the view hands a colour-adjust dialog as its creation data. The animation variants use
// only `palette` (the temporary palette with reserved entries); the preview variants write the
// recoloured display copy into the view's memory bitmap.
struct ColourAdjustTarget {
  HWND view;
  HPAL palette;
  HPS memory;
  const TovImage* display;      // the display copy the memory bitmap was made from
  const ViewBitmapInfo* info;   // the view's own header and colour table
  int32_t model;                // the image's colour model
};

namespace coladj {

// The two values one dialog edits: brightness and contrast, or hue and saturation.
struct Values {
  LONG first = 0, second = 0;
  bool operator==(const Values&) const = default;
  bool Zero() const { return first == 0 && second == 0; }
};

// One dialog's kind: its sliders, texts and scales.
struct Kind {
  bool hue;  // the hue/saturation dialog
  std::array<USHORT, 2> sliders, texts;
};
inline constexpr Kind kBrightness{false, {IDC_ADJ_BRIGHTNESS, IDC_ADJ_CONTRAST}, {IDC_ADJ_BRIGHTNESSTEXT, IDC_ADJ_CONTRASTTEXT}};
inline constexpr Kind kHue{true, {IDC_ADJ_HUE, IDC_ADJ_SATURATION}, {IDC_ADJ_HUETEXT, IDC_ADJ_SATURATIONTEXT}};

// Slider i's last position; the value of a position (out-of-scale positions are clamped).
LONG LastPosition(const Kind& kind, int i);
LONG ValueOf(const Kind& kind, int i, LONG position);
LONG PositionOf(const Kind& kind, int i, LONG value);
// Tick length at a position: 8, 5 or 3 on every fifth position, else 0.
USHORT TickSize(const Kind& kind, int i, LONG position);
// The value text: "%+d %" or, for the hue, "%+d" and the code page's degree sign.
void FormatValue(const Kind& kind, int i, LONG value, char* text, size_t size);

// Maps colours through the dialog's rule (the lookup table, or the hue and saturation rule).
class Recolour {
 public:
  Recolour(const Kind& kind, Values values);
  TovColor operator()(TovColor c) const;
  // Recolours a row of true-colour pixels in place.
  void Row(TovColor* pixels, size_t count) const;
  // Recolours count pixels from source into target.
  void Copy(const TovColor* source, TovColor* target, size_t count) const;
  // Recolours count pixels from source into pels of 0x00RRGGBB (a true-colour bitmap's row).
  void Pels(const TovColor* source, ULONG* target, size_t count) const;

 private:
  bool hue_;
  LONG shift_ = 0;
  std::array<uint8_t, 256> table_{};
  // The table shifted into place for each channel of a pel: blue, green, red.
  std::array<std::array<ULONG, 256>, 3> pelTables_{};
  std::array<uint8_t, 101> saturation_{};
};

// Recolours a true-colour display copy straight into the pels of the 24-bit bitmap selected in
// memory, which was made from it; false (nothing written) when the bitmap is not 24-bit.
bool RecolourIntoBitmap(HPS memory, const TovImage* display, const Recolour& recolour);

// The stored values of a confirmed dialog (the rest zeroed); false when all are 0 (nothing to run).
bool StoreValues(const Kind& kind, Values values);

}  // namespace coladj

MRESULT EXPENTRY BrightnessAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY HueAnimDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY BrightnessPreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY HuePreviewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace coladj {

// What both variants do with their sliders and texts.
// Sets every tick, puts the arms at 0 and shows the values; values becomes all 0.
void SetUpSliders(HWND dlg, const Kind& kind, Values& values);
// A notice from a slider: reads its arm into values and shows it; true when the value changed.
bool ReadSlider(HWND dlg, const Kind& kind, USHORT id, Values& values);

}  // namespace coladj

namespace coladj {

// A dialog's record: what both variants keep, and what each does on a slider, on the preview
// button and when the screen must be put back.
struct Dialog {
  const Kind* kind = nullptr;
  Values values;
  bool shown = false;  // the screen shows adjusted colours that are not confirmed
  virtual ~Dialog() = default;
  virtual void Slide(HWND dlg, USHORT id) = 0;
  virtual void Preview() {}
  virtual void Restore() = 0;
};

// The procedure both variants share; make builds the record on WM_INITDLG (null refuses nothing,
// the dialog then only closes).
using MakeDialog = std::unique_ptr<Dialog> (*)(HWND dlg, const ColourAdjustTarget* target);
MRESULT DialogProc(const Kind& kind, MakeDialog make, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace coladj
