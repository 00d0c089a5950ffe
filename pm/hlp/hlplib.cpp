// Help libraries: reader, writer and the compiler of the text form.
#include "hlp/hlplib.h"

#include <strings.h>

#include <cstring>
#include <set>

namespace pm::hlp {
namespace {

constexpr uint8_t kMagic[8] = {'O', 'R', 'V', 'H', 'L', 'P', 0, 1};
// The header is 8 magic bytes, the panel count, the size of the text area and the title's
// reference: 8 + 4 + 4 + 8 = 24. An entry is number, level and three references: 4 + 4 + 3 * 8 =
// 32. A reference is an offset into the text area and a length.
constexpr size_t kHeader = 24, kEntry = 32;

// Numbers are stored low byte first whatever the machine: 01 02 00 00 reads as 513. The casts come
// before the shifts so that a high top byte does not overflow a signed int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// Carriage returns are stripped too, so sources with CR LF line ends compile alike. The result is
// a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One pass, and what is put out is not looked at again: "&amp.colon." gives the literal text
// "&colon.". An ampersand that starts none of the three names is copied as it is.
std::string Entities(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      bool done = false;
      for (auto [name, ch] : {std::pair{"&colon.", ':'}, std::pair{"&amp.", '&'}, std::pair{"&per.", '.'}}) {
        const size_t n = std::strlen(name);
        if (s.compare(i, n, name) == 0) {
          out += ch;
          i += n - 1;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// The pointer leads into panels and is good only until that vector is changed or destroyed.
const Panel* Library::ByRes(uint16_t res) const {
  for (const Panel& p : panels)
    if (p.res == res) return &p;
  return nullptr;
}

// Case is ignored. Lengths are compared first, so a prefix does not match, and a panel without a
// name is never found, even by an empty name.
const Panel* Library::ByName(std::string_view name) const {
  for (const Panel& p : panels)
    if (!p.name.empty() && p.name.size() == name.size() && strncasecmp(p.name.data(), name.data(), name.size()) == 0)
      return &p;
  return nullptr;
}

std::optional<Library> ParseLibrary(std::span<const uint8_t> b) {
  if (b.size() < kHeader || b.size() > kMaxLibrarySize || std::memcmp(b.data(), kMagic, 8) != 0) return std::nullopt;
  // Held in 64 bits so that the sums below cannot wrap round.
  const uint64_t n = U32(&b[8]), s = U32(&b[12]);
  // The size must fit exactly: 2 panels and 100 bytes of text need 24 + 2 * 32 + 100 = 188 bytes.
  // Once this holds, the header and entries can be read without further tests.
  if (n > 65535 || kHeader + n * kEntry + s != b.size()) return std::nullopt;
  const uint8_t* area = b.data() + kHeader + n * kEntry;
  auto text = [&](const uint8_t* p, std::string* out) {
    const uint64_t off = U32(p), len = U32(p + 4);
    // In 32 bits an offset of 0xFFFFFFFF and a length of 2 would add up to 1 and pass; in 64 bits
    // they do not.
    if (off + len > s) return false;
    out->assign(reinterpret_cast<const char*>(area + off), size_t(len));
    return true;
  };
  Library lib;
  if (!text(&b[16], &lib.title)) return std::nullopt;
  std::set<uint32_t> seen;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* e = b.data() + kHeader + i * kEntry;
    Panel p;
    const uint32_t res = U32(e), level = U32(e + 4);
    // Number 0 is refused, as are repeats, so ByRes has one answer for each number. The level
    // limits are what ShowList relies on for its indent.
    if (res == 0 || res > 65535 || level < 1 || level > 6 || !seen.insert(res).second) return std::nullopt;
    p.res = uint16_t(res);
    p.level = uint16_t(level);
    if (!text(e + 8, &p.name) || !text(e + 16, &p.title) || !text(e + 24, &p.text)) return std::nullopt;
    lib.panels.push_back(std::move(p));
  }
  return lib;
}

// Builds the entries and the text area side by side, then joins them in the order ParseLibrary
// expects: magic, counts, title reference, entries, text.
std::vector<uint8_t> WriteLibrary(const Library& lib) {
  std::string area;
  auto add = [&](const std::string& t, std::vector<uint8_t>& v) {
    // The offset is taken before the text is appended. With the title "Ed" first, its reference is
    // (0, 2) and the first panel's name starts at 2.
    Put32(v, uint32_t(area.size()));
    Put32(v, uint32_t(t.size()));
    area += t;
  };
  std::vector<uint8_t> head(kMagic, kMagic + 8), entries;
  std::vector<uint8_t> titleRef;
  add(lib.title, titleRef);
  for (const Panel& p : lib.panels) {
    Put32(entries, p.res);
    Put32(entries, p.level);
    add(p.name, entries);
    add(p.title, entries);
    add(p.text, entries);
  }
  Put32(head, uint32_t(lib.panels.size()));
  Put32(head, uint32_t(area.size()));
  head.insert(head.end(), titleRef.begin(), titleRef.end());
  head.insert(head.end(), entries.begin(), entries.end());
  head.insert(head.end(), area.begin(), area.end());
  return head;
}

// Works line by line: a heading opens a panel, and text goes to the panel opened last. The first
// error ends the run with no library, and *error, if given, names the line.
std::optional<Library> CompileSource(std::string_view src, std::string* error) {
  Library lib;
  Panel* cur = nullptr;
  std::set<uint32_t> seen;
  size_t lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  auto addLine = [&](const std::string& text) {
    if (!cur) return false;
    // The newline goes in front of each added line, and blank lines at the start are dropped.
    // Adding "a", "" and "b" gives "a", then "a\n", then "a\n\nb".
    if (!cur->text.empty() || !text.empty()) cur->text += (cur->text.empty() ? "" : "\n") + text;
    return true;
  };
  size_t pos = 0;
  // The comparison includes the end, so a last line without a newline is still read; pos then
  // becomes size + 1 and the loop stops.
  while (pos <= src.size()) {
    size_t end = src.find('\n', pos);
    if (end == std::string_view::npos) end = src.size();
    std::string_view line = Trim(src.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.substr(0, 2) == ".*") continue;
    if (line.empty()) {
      if (cur && !cur->text.empty()) addLine("");
      continue;
    }
    if (line[0] != ':') {
      if (!addLine(Entities(line))) return fail("text outside a panel");
      continue;
    }
    const size_t dot = line.find('.');
    if (dot == std::string_view::npos) return fail("tag without \".\"");
    // The first dot ends the tag: ":h1 res=5.Keys" splits into "h1 res=5" and "Keys". An attribute
    // value therefore cannot contain a dot.
    std::string_view tag = line.substr(1, dot - 1), rest = line.substr(dot + 1);
    std::string_view name = tag.substr(0, tag.find(' '));
    if (name == "userdoc" || name == "euserdoc") continue;
    if (name == "title") {
      lib.title = Entities(Trim(rest));
    } else if (name == "p") {
      if (!addLine("")) return fail(":p. outside a panel");
      if (!Trim(rest).empty()) addLine(Entities(Trim(rest)));
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      Panel p;
      p.level = uint16_t(name[1] - '0');
      std::string_view attrs = tag.substr(name.size());
      bool haveRes = false;
      while (!(attrs = Trim(attrs)).empty()) {
        const size_t sp = attrs.find(' ');
        std::string_view a = attrs.substr(0, sp);
        attrs = sp == std::string_view::npos ? std::string_view() : attrs.substr(sp);
        const size_t eq = a.find('=');
        if (eq == std::string_view::npos) return fail("attribute without \"=\"");
        std::string_view key = a.substr(0, eq), val = a.substr(eq + 1);
        if (key == "res") {
          uint32_t v = 0;
          // Five digits give at most 99999, so v cannot overflow before its range is tested.
          if (val.empty() || val.size() > 5) return fail("bad res");
          for (char c : val) {
            if (c < '0' || c > '9') return fail("bad res");
            v = v * 10 + uint32_t(c - '0');
          }
          if (v == 0 || v > 65535) return fail("res out of range");
          if (!seen.insert(v).second) return fail("res " + std::to_string(v) + " used twice");
          p.res = uint16_t(v);
          haveRes = true;
        } else if (key == "name" || key == "id") {
          p.name = std::string(val);
        } else {
          return fail("unknown attribute " + std::string(key));
        }
      }
      if (!haveRes) return fail("panel without res=");
      p.title = Entities(Trim(rest));
      lib.panels.push_back(std::move(p));
      // push_back may move the panels, so cur is set again after each one and never kept across
      // it.
      cur = &lib.panels.back();
    } else {
      return fail("unknown tag :" + std::string(name) + ".");
    }
  }
  // Blank lines before the next heading or the end of the source leave newlines behind, which are
  // cut here.
  for (Panel& p : lib.panels)
    while (!p.text.empty() && p.text.back() == '\n') p.text.pop_back();
  return lib;
}

}  // namespace pm::hlp
