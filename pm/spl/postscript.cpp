// PostScript pages from page bitmaps.
#include "spl/postscript.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pm::spl {
namespace {

std::string Format(const char* fmt, double a, double b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Title text inside a DSC comment: printable ASCII only, so it cannot end the comment line.
std::string CommentText(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

}  // namespace

void RunLengthEncode(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && p[i + run] == p[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(257 - run));
      out.push_back(p[i]);
      i += run;
      continue;
    }
    // A literal stretch, up to the next pair of equal bytes.
    size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && p[i + lit] == p[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), p + i, p + i + lit);
    i += lit;
  }
  out.push_back(128);
}

void Ascii85Encode(const uint8_t* p, size_t n, std::string& out) {
  size_t col = 0;
  auto put = [&](char c) {
    out += c;
    if (++col == 75) {
      out += '\n';
      col = 0;
    }
  };
  for (size_t i = 0; i < n; i += 4) {
    const size_t k = std::min<size_t>(4, n - i);
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) v = v << 8 | (j < k ? p[i + j] : 0);
    if (k == 4 && v == 0) {
      put('z');
      continue;
    }
    char d[5];
    for (int j = 4; j >= 0; --j) {
      d[j] = char('!' + v % 85);
      v /= 85;
    }
    for (size_t j = 0; j < k + 1; ++j) put(d[j]);
  }
  out += "~>\n";
}

std::string PostScriptProlog(const std::string& title, double widthPt, double heightPt) {
  std::string s = "%!PS-Adobe-3.0\n%%Creator: Orvane PM printer\n%%Title: " + CommentText(title) + "\n";
  s += "%%Pages: (atend)\n";
  s += Format("%%%%BoundingBox: 0 0 %.0f %.0f\n", widthPt, heightPt);
  s += "%%LanguageLevel: 2\n%%EndComments\n%%BeginSetup\n";
  s += Format("/setpagedevice where { pop << /PageSize [%.3f %.3f] >> setpagedevice } if\n", widthPt, heightPt);
  s += "%%EndSetup\n";
  return s;
}

bool PostScriptPage(const Sink& out, int pageNo, const std::vector<uint8_t>& rgb, int cx, int cy, double widthPt,
                    double heightPt) {
  if (cx <= 0 || cy <= 0 || rgb.size() != size_t(cx) * size_t(cy) * 3) return false;
  char head[512];
  std::snprintf(head, sizeof head,
                "%%%%Page: %d %d\ngsave\n%.3f %.3f scale\n%d %d 8 [%d 0 0 %d 0 %d]\n"
                "currentfile /ASCII85Decode filter /RunLengthDecode filter\nfalse 3 colorimage\n",
                pageNo, pageNo, widthPt, heightPt, cx, cy, cx, -cy, cy);
  if (!out(head, std::strlen(head))) return false;
  // Coded a band of rows at a time, so the text never holds the whole page. Run-length runs
  // may cross band edges only through the end mark, which comes once at the end.
  const size_t band = size_t(cx) * 3 * 64;
  std::vector<uint8_t> rle, carry;  // carry: coded bytes not yet a whole ASCII85 group
  std::string a85;
  for (size_t off = 0; off < rgb.size(); off += band) {
    const size_t n = std::min(band, rgb.size() - off);
    rle.clear();
    RunLengthEncode(rgb.data() + off, n, rle);
    rle.pop_back();  // the end mark, added after the last band
    if (off + n == rgb.size()) rle.push_back(128);
    carry.insert(carry.end(), rle.begin(), rle.end());
    const bool last = off + n == rgb.size();
    const size_t whole = last ? carry.size() : carry.size() / 4 * 4;
    a85.clear();
    Ascii85Encode(carry.data(), whole, a85);
    if (!last) {
      a85.resize(a85.size() - 3);  // the end mark "~>" only once, at the end
      if (!a85.empty() && a85.back() != '\n') a85 += '\n';
    }
    carry.erase(carry.begin(), carry.begin() + std::ptrdiff_t(whole));
    if (!out(a85.data(), a85.size())) return false;
  }
  static const char tail[] = "grestore\nshowpage\n";
  return out(tail, sizeof tail - 1);
}

std::string PostScriptTrailer(int pages) { return "%%Trailer\n%%Pages: " + std::to_string(pages) + "\n%%EOF\n"; }

}  // namespace pm::spl
