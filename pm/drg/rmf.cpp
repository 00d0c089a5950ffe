// The rendering-mechanism-and-format strings of drag items.
#include "drg/drag_int.h"

namespace pm::drg {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Runs i one step past the end so that the last name is flushed like the others. Empty parts are
// dropped, so "a, ,b" gives a and b.
std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ',') {
      std::string_view part = Trim(s.substr(start, i - start));
      if (!part.empty()) out.emplace_back(part);
      start = i + 1;
    }
  }
  return out;
}

// The text inside the bracket that opens at s[pos], or npos when it does not close.
size_t Close(std::string_view s, size_t pos, char close) { return s.find(close, pos + 1); }

}  // namespace

// Each branch moves i past a complete part before the loop goes on, so a break keeps the pairs
// collected so far.
std::vector<Rmf> ParseRmf(std::string_view text) {
  std::vector<Rmf> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    if (c == '<') {
      const size_t e = Close(text, i, '>');
      if (e == std::string_view::npos) break;
      const auto parts = Split(text.substr(i + 1, e - i - 1));
      // Exactly two names must be left after blanks and empty parts are gone: "<m>" and "<m,f,g>"
      // both end the list.
      if (parts.size() != 2) break;
      out.emplace_back(parts[0], parts[1]);
      i = e + 1;
    } else if (c == '(') {
      const size_t e1 = Close(text, i, ')');
      if (e1 == std::string_view::npos) break;
      size_t x = e1 + 1;
      while (x < text.size() && text[x] == ' ') ++x;
      // Only spaces may stand around the x here, not tabs, and either case of the letter is taken.
      if (x >= text.size() || (text[x] != 'x' && text[x] != 'X')) break;
      ++x;
      while (x < text.size() && text[x] == ' ') ++x;
      if (x >= text.size() || text[x] != '(') break;
      const size_t e2 = Close(text, x, ')');
      if (e2 == std::string_view::npos) break;
      const auto mechs = Split(text.substr(i + 1, e1 - i - 1));
      const auto fmts = Split(text.substr(x + 1, e2 - x - 1));
      // "(a,b)x(c,d)" gives a-c, a-d, b-c, b-d. An empty side adds no pairs, and parsing still
      // goes on behind it.
      for (const auto& m : mechs)
        for (const auto& f : fmts) out.emplace_back(m, f);
      i = e2 + 1;
    } else {
      break;
    }
  }
  return out;
}

// Names compare exactly, case included. A malformed tail does not hide the pairs before it.
bool RmfOffers(std::string_view rmf, const char* mech, const char* fmt) {
  for (const Rmf& p : ParseRmf(rmf))
    if ((!mech || p.first == mech) && (!fmt || p.second == fmt)) return true;
  return false;
}

std::vector<std::string> TypeList(std::string_view text) { return Split(text); }

}  // namespace pm::drg
