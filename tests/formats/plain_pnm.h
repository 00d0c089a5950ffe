// Reads the plain (text) PNM forms netpbm's pnmtoplainpnm writes, so the PNM module's tests can
// take a tool's decode of a file without parsing the raw forms themselves.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "harness.h"

namespace fmt_test {

// P1, P2 or P3 to RGB (values scaled to 255); false when not one of them.
inline bool ParsePlainPnm(const std::vector<uint8_t>& b, Rgb& out) {
  size_t i = 2;
  auto number = [&](int& v) {
    while (i < b.size() && (std::isspace(b[i]) || b[i] == '#')) {
      if (b[i] == '#')
        while (i < b.size() && b[i] != '\n') ++i;
      else
        ++i;
    }
    if (i >= b.size() || !std::isdigit(b[i])) return false;
    v = 0;
    // A P1 raster may run its bits together.
    if (b[1] == '1' && out.width > 0) return v = b[i++] - '0', true;
    while (i < b.size() && std::isdigit(b[i])) v = v * 10 + (b[i++] - '0');
    return true;
  };
  if (b.size() < 2 || b[0] != 'P' || b[1] < '1' || b[1] > '3') return false;
  out.width = 0;
  int width = 0, height = 0, maxval = 1;
  if (!number(width) || !number(height)) return false;
  if (b[1] != '1' && !number(maxval)) return false;
  out.width = width;
  out.height = height;
  out.maxval = 255;
  out.pixels.clear();
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t p = 0; p < n; ++p) {
    int v[3];
    const int channels = b[1] == '3' ? 3 : 1;
    for (int c = 0; c < channels; ++c)
      if (!number(v[c])) return false;
    for (int c = 0; c < 3; ++c) {
      const int raw = v[channels == 3 ? c : 0];
      out.pixels.push_back(static_cast<uint8_t>(b[1] == '1' ? (raw ? 0 : 255) : raw * 255 / maxval));
    }
  }
  return true;
}

// pnmtoplainpnm's decode of a file.
inline bool NetpbmToRgb(const std::string& path, Rgb& out) {
  FILE* p = popen(("pnmtoplainpnm " + path + " 2>/dev/null").c_str(), "r");
  if (!p) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  return pclose(p) == 0 && ParsePlainPnm(bytes, out);
}

}  // namespace fmt_test
