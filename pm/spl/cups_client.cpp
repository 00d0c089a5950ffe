// Destinations of CUPS, read with IPP requests over a connection with short time-outs.
#include "spl/cups_client.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm::spl {
namespace {

constexpr int kConnectMs = 2000;
constexpr double kReplySeconds = 5.0;
constexpr int kMaxCopies = 9999;

int GiveUp(http_t*, void*) { return 0; }  // a reply that does not come in time ends the request

// Lets Ipp free a reply on every way out of a function.
struct IppFree {
  void operator()(ipp_t* p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// ippGetString can give null, from which a std::string must not be built, so that case becomes an
// empty text.
std::string Text(ipp_attribute_t* a, int i = 0) {
  const char* s = ippGetString(a, i, nullptr);
  return s ? s : "";
}

bool ContainsNoCase(const std::string& hay, const char* needle) {
  const size_t n = std::strlen(needle);
  for (size_t i = 0; i + n <= hay.size(); ++i)
    if (strncasecmp(hay.c_str() + i, needle, n) == 0) return true;
  return false;
}

// Gives the horizontal resolution and stores the vertical one in yres, both per inch. Adding 50
// rounds to the nearest: 118 per centimetre gives (29972 + 50) / 100 = 300.
int DpiOf(ipp_attribute_t* a, int i, int* yres) {
  ipp_res_t units;
  int x = ippGetResolution(a, i, yres, &units);
  if (units == IPP_RES_PER_CM) {
    x = (x * 254 + 50) / 100;
    *yres = (*yres * 254 + 50) / 100;
  }
  return x;
}

std::string DpiText(int x, int y) { return x == y ? std::to_string(x) + "dpi" : std::to_string(x) + "x" + std::to_string(y) + "dpi"; }

// Tries the name as a PWG one first, then as a legacy one such as "A4". Sizes are in hundredths of
// a millimetre, so A4 is 21000 x 29700. An unknown name leaves the paper that q already has.
void SetMedia(QueueInfo& q, const std::string& name) {
  pwg_media_t* m = pwgMediaForPWG(name.c_str());
  if (!m) m = pwgMediaForLegacy(name.c_str());
  if (m && m->width > 0 && m->length > 0) {
    q.widthHmm = m->width;
    q.heightHmm = m->length;
  }
}

// Puts one attribute of a reply into q; names it does not know are ignored. Separators between
// groups have no name, hence the null check.
void Apply(QueueInfo& q, ipp_attribute_t* a) {
  const char* n = ippGetName(a);
  if (!n) return;
  const std::string name = n;
  const int count = ippGetCount(a);
  auto list = [&] {
    std::vector<std::string> v;
    // Resolutions are not strings in IPP, so they go through DpiText. The default is written the
    // same way and can be compared with these choices.
    for (int i = 0; i < count; ++i) v.push_back(ippGetValueTag(a) == IPP_TAG_RESOLUTION ? [&] {
      int y = 0;
      int x = DpiOf(a, i, &y);
      return DpiText(x, y);
    }() : Text(a, i));
    return v;
  };
  // Finds the option or adds it, so the default and the choices may arrive in either order. The
  // reference points into q.options and may dangle once another option is added, so use it at
  // once.
  auto option = [&](const char* opt) -> OptionChoice& {
    for (OptionChoice& o : q.options)
      if (o.name == opt) return o;
    q.options.push_back(OptionChoice{opt, {}, {}});
    return q.options.back();
  };
  if (name == "printer-name") {
    q.name = Text(a);
  } else if (name == "printer-info") {
    q.comment = Text(a);
  } else if (name == "printer-make-and-model") {
    q.makeModel = Text(a);
    q.postscript = ContainsNoCase(q.makeModel, "postscript");
  } else if (name == "media-default") {
    SetMedia(q, Text(a));
    option("media").defaultValue = Text(a);
  } else if (name == "media-supported") {
    option("media").choices = list();
  } else if (name == "printer-resolution-default") {
    int y = 0;
    int x = DpiOf(a, 0, &y);
    if (x > 0 && y > 0 && x <= 9600 && y <= 9600) {
      q.dpiX = x;
      q.dpiY = y;
    }
    // Written from q and not from x and y, so that a value out of range leaves the option in step
    // with the resolution q keeps.
    option("printer-resolution").defaultValue = DpiText(q.dpiX, q.dpiY);
  } else if (name == "printer-resolution-supported") {
    option("printer-resolution").choices = list();
  } else if (name == "color-supported") {
    q.color = ippGetBoolean(a, 0) != 0;
  } else if (name == "print-color-mode-supported") {
    option("print-color-mode").choices = list();
    // This can only turn colour on; a list without "color" leaves q.color as it was.
    for (const std::string& c : option("print-color-mode").choices)
      if (c == "color") q.color = true;
  } else if (name == "print-color-mode-default") {
    option("print-color-mode").defaultValue = Text(a);
  } else if (name == "sides-supported") {
    option("sides").choices = list();
  } else if (name == "sides-default") {
    option("sides").defaultValue = Text(a);
  } else if (name == "copies-supported" && ippGetValueTag(a) == IPP_TAG_RANGE) {
    int upper = 0;
    const int lower = ippGetRange(a, 0, &upper);
    OptionChoice& o = option("copies");
    // low is settled first because it is the lower bound for high. A range of 0 to 100000 becomes
    // 1 to 9999.
    o.low = std::clamp(lower, 1, kMaxCopies);
    o.high = std::clamp(upper, o.low, kMaxCopies);
  } else if (name == "copies-default" && ippGetValueTag(a) == IPP_TAG_INTEGER) {
    option("copies").defaultValue = std::to_string(std::clamp(ippGetInteger(a, 0), 1, kMaxCopies));
  }
}

// The paper of the locale, for queues that do not say.
void LocalePaper(QueueInfo& q) {
  // Comparing five characters lets "en_US.UTF-8" match. These locales get 215.9 x 279.4 mm, US
  // Letter; with others, or none set, q is not changed.
  const char* lp = std::getenv("LC_PAPER");
  if (lp && (strncasecmp(lp, "en_US", 5) == 0 || strncasecmp(lp, "en_CA", 5) == 0)) {
    q.widthHmm = 21590;
    q.heightHmm = 27940;
  }
}

}  // namespace

// Gives an empty Http when no connection is made within the limit, so callers must test it before
// use.
Http Connect() {
  http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
  if (h) httpSetTimeout(h, kReplySeconds, GiveUp, nullptr);
  return Http(h);
}

std::vector<QueueInfo> ListQueues() {
  std::vector<QueueInfo> out;
  Http http = Connect();
  if (!http) return out;
  ipp_t* req = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const kAttrs[] = {
      "printer-name", "printer-info", "printer-make-and-model", "media-default", "media-supported",
      "printer-resolution-default", "printer-resolution-supported", "color-supported",
      "print-color-mode-supported", "print-color-mode-default", "sides-supported", "sides-default",
      "copies-supported", "copies-default"};
  ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kAttrs)), nullptr,
                kAttrs);
  // cupsDoRequest frees the request itself, so only the reply needs an owner.
  Ipp resp(cupsDoRequest(http.get(), req, "/"));
  // The success codes go up to this one, so a reply that ignored or replaced some attributes is
  // still used.
  if (!resp || ippGetStatusCode(resp.get()) > IPP_STATUS_OK_CONFLICTING) return out;
  ipp_attribute_t* a = ippFirstAttribute(resp.get());
  // The reply is one flat run of attributes. The inner while skips to the next printer group, and
  // the for below reads that group to its end, giving one queue a pass.
  while (a) {
    while (a && ippGetGroupTag(a) != IPP_TAG_PRINTER) a = ippNextAttribute(resp.get());
    if (!a) break;
    QueueInfo q;
    // Must come before Apply, so that a queue's own "media-default" replaces the locale's paper.
    LocalePaper(q);
    for (; a && ippGetGroupTag(a) == IPP_TAG_PRINTER; a = ippNextAttribute(resp.get())) Apply(q, a);
    if (!q.name.empty()) out.push_back(std::move(q));
  }
  return out;
}

std::optional<QueueInfo> FindQueue(const std::string& name) {
  // Each call asks CUPS for the whole list again. The match ignores case, and the result carries
  // the name as CUPS spells it. Moving out of q is fine because the list is a temporary.
  for (QueueInfo& q : ListQueues())
    if (strcasecmp(q.name.c_str(), name.c_str()) == 0) return std::move(q);
  return std::nullopt;
}

std::string DefaultQueue() {
  Http http = Connect();
  if (!http) return "";
  Ipp resp(cupsDoRequest(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
  if (!resp || ippGetStatusCode(resp.get()) > IPP_STATUS_OK_CONFLICTING) return "";
  ipp_attribute_t* a = ippFindAttribute(resp.get(), "printer-name", IPP_TAG_NAME);
  return a ? Text(a) : "";
}

std::vector<LONG> QueueCaps(const QueueInfo& q) {
  // Entries not set below stay 0.
  std::vector<LONG> c(CAPS_COUNT, 0);
  const LONG cx = PagePels(q.widthHmm, q.dpiX), cy = PagePels(q.heightHmm, q.dpiY);
  c[CAPS_FAMILY] = OD_QUEUED;
  c[CAPS_IO_CAPS] = CAPS_IO_SUPPORTS_OP;
  c[CAPS_TECHNOLOGY] = q.postscript ? CAPS_TECH_POSTSCRIPT : CAPS_TECH_RASTER_PRINTER;
  c[CAPS_DRIVER_VERSION] = 0x0100;
  c[CAPS_HEIGHT] = cy;
  c[CAPS_WIDTH] = cx;
  // At 600 dpi a character cell is 100 pels high and 60 wide. The minimum of 1 also keeps the two
  // divisions below from dividing by 0.
  c[CAPS_CHAR_HEIGHT] = std::max(1, q.dpiY / 6);  // 12 point lines
  c[CAPS_CHAR_WIDTH] = std::max(1, q.dpiX / 10);  // 10 characters an inch
  c[CAPS_HEIGHT_IN_CHARS] = cy / c[CAPS_CHAR_HEIGHT];
  c[CAPS_WIDTH_IN_CHARS] = cx / c[CAPS_CHAR_WIDTH];
  c[CAPS_VERTICAL_RESOLUTION] = PelsPerMetre(q.dpiY);
  c[CAPS_HORIZONTAL_RESOLUTION] = PelsPerMetre(q.dpiX);
  c[CAPS_SMALL_CHAR_HEIGHT] = std::max(1, q.dpiY / 9);
  c[CAPS_SMALL_CHAR_WIDTH] = std::max(1, q.dpiX / 15);
  c[CAPS_COLORS] = c[CAPS_PHYS_COLORS] = q.color ? 16777216 : 2;
  c[CAPS_COLOR_PLANES] = 1;
  c[CAPS_COLOR_BITCOUNT] = q.color ? 24 : 1;
  c[CAPS_COLOR_TABLE_SUPPORT] = CAPS_COLTABL_RGB_8 | CAPS_COLTABL_TRUE_MIX;
  c[CAPS_FOREGROUND_MIX_SUPPORT] = CAPS_FM_OR | CAPS_FM_OVERPAINT | CAPS_FM_XOR | CAPS_FM_LEAVEALONE | CAPS_FM_AND;
  c[CAPS_BACKGROUND_MIX_SUPPORT] = CAPS_BM_OVERPAINT | CAPS_BM_LEAVEALONE;
  c[CAPS_BITMAP_FORMATS] = 4;
  c[CAPS_RASTER_CAPS] = CAPS_RASTER_BITBLT | CAPS_RASTER_BITBLT_SCALING | CAPS_RASTER_SET_PEL | CAPS_RASTER_FONTS;
  c[CAPS_MARKER_HEIGHT] = c[CAPS_MARKER_WIDTH] = std::max(1, q.dpiX / 40);
  c[CAPS_GRAPHICS_SUBSET] = 3;
  c[CAPS_GRAPHICS_VERSION] = 2;
  c[CAPS_ADDITIONAL_GRAPHICS] = CAPS_FONT_OUTLINE_DEFAULT | CAPS_DIRECT_FILL | CAPS_CLIP_FILLS;
  c[CAPS_COLOR_INDEX] = q.color ? 16777215 : 1;
  c[CAPS_GRAPHICS_CHAR_WIDTH] = c[CAPS_CHAR_WIDTH];
  c[CAPS_GRAPHICS_CHAR_HEIGHT] = c[CAPS_CHAR_HEIGHT];
  c[CAPS_HORIZONTAL_FONT_RES] = q.dpiX;
  c[CAPS_VERTICAL_FONT_RES] = q.dpiY;
  c[CAPS_LINEWIDTH_THICK] = std::max(1, q.dpiX / 100);
  return c;
}

// Accepts 1 to 64 letters, digits, '-', '_' and '.'. The cast is needed because isalnum is
// undefined for negative char values.
bool SafeOptionName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// An empty value passes, and so do bytes from 0x80 up, which lets UTF-8 text through. Control
// characters such as a newline are refused, and the limit of 255 counts bytes, not characters.
bool SafeOptionValue(const std::string& s) {
  if (s.size() > 255) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace pm::spl
