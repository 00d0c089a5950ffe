/*
 * Fills one argument into a format in a single scan, so inserted text is never read as format: "%d
 * of %d%%" with 5 gives "5 of %d%". A null format gives an empty string.
 */
#include "text_format.h"

namespace {

std::string Substitute(const char* format, char kind, const std::string& value) {
  std::string out;
  bool used = false;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (!used && p[0] == '%' && p[1] == kind) {
      out += value;
      used = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string FormatNumber(const char* format, long number) { return Substitute(format, 'd', std::to_string(number)); }
std::string FormatText(const char* format, const char* text) { return Substitute(format, 's', text ? text : ""); }
