// The status texts of the colour picker and the measure tool.
#include <cstdio>
#include <cstdlib>

#include "document_internal.h"
#include "ks/nls.h"
#include "ks/units.h"
#include "orv/messages.h"
#include "orvdisp/view.h"

namespace orvdoc {
namespace {

// Turns what the picker and measure tools report into one line of text and sends it to the main
// client. A pick with button 1 or 2 first sets the view's colour and tells the main client, then
// shows the value. Measuring uses integers throughout, with a counted square root and a sine
// table.
constexpr char kDegree = '\xF8';  // the degree sign of the system code page
constexpr LONG kMaxLength = 1000001;

// Asks for the separator until it gets one, then keeps it; a dot stands in meanwhile.
char DecimalSeparator() {
  static char separator = 0;
  if (!separator) separator = NlsDecimalSeparator();
  return separator ? separator : '.';
}

// The first table index from 0 up to last whose sine reaches s, or last + 1.
LONG FirstSineAtLeast(LONG s, LONG last) {
  for (LONG j = 0; j <= last; ++j)
    if (kSinDegTable[size_t(j)] >= s) return j;
  return last + 1;
}

// The base is the quadrant's start, and the shorter side's sine gives the angle within it. From
// 0,0 to 3,4 the length is 5, the sine 6000 is first reached at 37, and 90 - 37 gives 53. Towards
// -3,4 the base is 90 and 53 is mirrored to 37, giving 127.
LONG Angle(LONG x0, LONG y0, LONG x1, LONG y1, LONG dx, LONG dy, LONG length) {
  if (length == 0) return 0;
  LONG base = 0;
  if (y1 >= y0 && x1 > x0) base = 0;
  else if (y1 > y0 && x1 <= x0) base = 90;
  else if (y1 <= y0 && x1 < x0) base = 180;
  else base = 270;
  LONG j = 0;
  if (dy > dx) {
    j = 90 - FirstSineAtLeast(dx * 10000 / length, 90);
  } else {
    j = FirstSineAtLeast(dy * 10000 / length, 89);
  }
  if (base == 90 || base == 270) j = 90 - j;
  return base + j;
}

}  // namespace

std::string FormatPixelText(const TovImage* image, TovColor color, LONG index) {
  char text[64];
  if (image && (image->model == TOV_MODEL_BW || image->model == TOV_MODEL_GRAY)) {
    std::snprintf(text, sizeof text, "%d  (%d%%)", color.red, color.red * 100 / 255);
    return text;
  }
  std::snprintf(text, sizeof text, "%d - %d - %d", color.red, color.green, color.blue);
  std::string out = text;
  if (index != -1) {
    std::snprintf(text, sizeof text, "  [%ld]", long(index));
    out += text;
  }
  return out;
}

std::string FormatMeasureText(const TovImage* image, ULONG sizeUnit, LONG x0, LONG y0, LONG x1, LONG y1) {
  long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = std::llabs(static_cast<long long>(y1) - y0);
  const bool metric = sizeUnit == 0 || sizeUnit == 1;
  if (metric) {
    const long long xRes = image ? image->xResolution : 0, yRes = image ? image->yResolution : 0;
    // Adding half the resolution rounds to the nearest hundredth: 200 pixels at 4000 give 500,
    // shown as 5.00, or 196 after the unit 1 conversion. Without a resolution the distance is 0.
    dx = xRes > 0 ? (xRes / 2 + dx * 10000) / xRes : 0;
    dy = yRes > 0 ? (yRes / 2 + dy * 10000) / yRes : 0;
    if (sizeUnit == 1) dx = dx * 100 / 254, dy = dy * 100 / 254;
  }
  // Keeps the sides small enough for Angle's product with 10000 to fit a LONG, at the cost of low
  // digits: 12345 becomes 123 with scale 100.
  long long scale = 1;
  while (dx > 1000 || dy > 1000) dx /= 10, dy /= 10, scale *= 10;
  // Finds the root rounded up: sides 2 and 2 give 3.
  LONG length = 0;
  while (length < kMaxLength && static_cast<long long>(length) * length < dx * dx + dy * dy) ++length;
  const LONG angle = Angle(x0, y0, x1, y1, LONG(dx), LONG(dy), length);
  const long long total = scale * length;
  char text[64];
  if (metric)
    std::snprintf(text, sizeof text, "%lld%c%02lld - %ld%c", total / 100, DecimalSeparator(), total % 100, long(angle), kDegree);
  else
    std::snprintf(text, sizeof text, "%lld - %ld%c", total, long(angle), kDegree);
  return text;
}

void ToolPick(HWND hwnd, const DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const auto* bytes = static_cast<const BYTE*>(PVOIDFROMMP(mp1));
  // The signed cast turns 0xFFFF into -1, which FormatPixelText takes as no index.
  const LONG index = SHORT(SHORT1FROMMP(mp2));
  const USHORT button = SHORT2FROMMP(mp2);
  const HWND main = DocumentMainClient(hwnd);
  if (button == 1 || button == 2) {
    WinSendMsg(DocumentView(hwnd), button == 1 ? XMM_SETFOREGROUND : XMM_SETBACKGROUND, MPFROMLONG(index), mp1);
    WinSendMsg(main, XMM_COLORPICKED, MPFROMHWND(Frame(hwnd)), nullptr);
  }
  const TovColor color = bytes ? TovColor{bytes[0], bytes[1], bytes[2]} : TovColor{0, 0, 0};
  const std::string text = FormatPixelText(doc.image, color, index);
  WinSendMsg(main, XMM_STATUSTEXT, MPFROMP(text.c_str()), nullptr);
}

void ToolMeasure(HWND hwnd, const DocumentState& doc, MPARAM mp1, MPARAM mp2) {
  const std::string text = FormatMeasureText(doc.image, doc.sizeUnit, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)),
                                             SHORT(SHORT1FROMMP(mp2)), SHORT(SHORT2FROMMP(mp2)));
  WinSendMsg(DocumentMainClient(hwnd), XMM_STATUSTEXT, MPFROMP(text.c_str()), nullptr);
}

}  // namespace orvdoc
