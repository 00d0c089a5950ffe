/*
 * Splits a profile into lines, reads applications and keys from the sound ones, and edits both
 * together. Reading records for each key the numbers of the lines that set it and of the headers
 * above them; an edit uses these to touch only the lines concerned. They are places in the line
 * list, so inserting or removing a line must shift all of them in the same step.
 */
#include "prf/ini.h"

#include <algorithm>
#include <optional>

namespace pm::prf {
namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes a name (isName) or a text value for one line.
std::string Escape(std::string_view s, bool isName) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool edgeSpace = c == ' ' && (i == 0 || i + 1 == s.size());
    // In a name = would end the key, a colon could form the :hex mark, a bracket could make a
    // header and a first semicolon a comment. A blank is escaped only at the ends: " a b" is
    // written \x20a b.
    const bool special = c == '\\' || c < 0x20 || c == 0x7F || edgeSpace ||
                         (isName && (c == '=' || c == ':' || c == '[' || c == ']' || (i == 0 && c == ';')));
    if (special) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // An escape is four characters, so i + 3 must still lie inside. Anything but \x and two hex
    // digits fails the whole string, and KeyLine then ignores the line.
    if (i + 3 >= s.size() || s[i + 1] != 'x') return std::nullopt;
    const int hi = HexDigit(s[i + 2]), lo = HexDigit(s[i + 3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
    i += 3;
  }
  return out;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

// One NUL-terminated text without other NULs can be written as text.
bool IsText(const std::vector<uint8_t>& v) {
  return !v.empty() && v.back() == 0 && std::find(v.begin(), v.end() - 1, 0) == v.end() - 1;
}


// The closing NUL of a text is not written and KeyLine puts it back: the bytes 'b', 0 under a give
// a=b, while 1, 255 give a:hex=01ff.
std::string FormatLine(std::string_view key, const std::vector<uint8_t>& v) {
  if (IsText(v))
    return Escape(key, true) + "=" +
           Escape(std::string_view(reinterpret_cast<const char*>(v.data()), v.size() - 1), false);
  std::string out = Escape(key, true) + ":hex=";
  for (uint8_t b : v) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Lines keep the carriage return of a CRLF file, so that Text gives it back; the tests on a line's
// content look past it through here.
std::string_view Trimmed(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool IsHeader(std::string_view line) { return !line.empty() && line[0] == '['; }

// The application a section header names, when it is sound.
std::optional<std::string> HeaderName(std::string_view line) {
  if (line.size() < 2 || line.back() != ']') return std::nullopt;
  auto name = Unescape(line.substr(1, line.size() - 2));
  if (!name || name->empty()) return std::nullopt;
  return name;
}

struct Entry {
  std::string key;
  std::vector<uint8_t> value;
};

std::optional<Entry> KeyLine(std::string_view line) {
  // The first = ends the name, since names escape theirs: a=b=c is the key a with the text b=c.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  std::string_view name = line.substr(0, eq);
  const std::string_view value = line.substr(eq + 1);
  const bool hex = name.size() > 4 && name.substr(name.size() - 4) == ":hex";
  if (hex) name.remove_suffix(4);
  auto key = Unescape(name);
  if (!key || key->empty()) return std::nullopt;
  std::optional<std::vector<uint8_t>> data;
  if (hex) {
    data = FromHex(value);
  } else if (auto t = Unescape(value)) {
    data = std::vector<uint8_t>(t->begin(), t->end());
    data->push_back(0);
  }
  if (!data) return std::nullopt;
  return Entry{std::move(*key), std::move(*data)};
}

// Visits every place where a line number is kept. A new field holding one must be added here, or
// Insert and RemoveLines would leave it pointing at the wrong line.
template <class F>
void ForEachLineRef(std::vector<App>& apps, F&& f) {
  for (App& a : apps) {
    for (size_t& h : a.headers) f(h);
    for (Key& k : a.keys) {
      f(k.line);
      for (size_t& e : k.earlier) f(e);
    }
  }
}

}  // namespace

const App* Store::Find(std::string_view app) const {
  const auto it = index_.find(app);
  return it == index_.end() ? nullptr : &apps_[it->second];
}

App* Store::FindMutable(std::string_view app) { return const_cast<App*>(Find(app)); }

Key* Store::FindKeyMutable(std::string_view app, std::string_view key) {
  return const_cast<Key*>(FindKey(app, key));
}

const Key* Store::FindKey(std::string_view app, std::string_view key) const {
  const App* a = Find(app);
  if (!a) return nullptr;
  const auto it = a->index.find(key);
  return it == a->index.end() ? nullptr : &a->keys[it->second];
}

const std::vector<uint8_t>* Store::Value(std::string_view app, std::string_view key) const {
  const Key* k = FindKey(app, key);
  return k ? &k->value : nullptr;
}

App& Store::AppFor(std::string_view app) {
  if (App* a = FindMutable(app)) return *a;
  // The index takes apps_.size() before the push, which is the place the new application gets. It
  // has no keys yet, so the caller must add one.
  index_.emplace(std::string(app), apps_.size());
  return apps_.emplace_back(App{std::string(app), {}, {}, {}});
}

Key& Store::Add(std::string_view app, std::string_view key, std::vector<uint8_t> value) {
  App* a = &AppFor(app);
  a->index.emplace(std::string(key), a->keys.size());
  return a->keys.emplace_back(Key{std::string(key), std::move(value), 0, {}});
}

void Store::Set(std::string_view app, std::string_view key, std::vector<uint8_t> value) {
  if (Key* k = FindKeyMutable(app, key)) k->value = std::move(value);
  else Add(app, key, std::move(value));
}

void Store::Erase(std::string_view app, std::string_view key) {
  App* a = FindMutable(app);
  if (!a) return;
  const auto it = a->index.find(key);
  if (it == a->index.end()) return;
  const size_t at = it->second;
  a->index.erase(it);
  a->keys.erase(a->keys.begin() + static_cast<std::ptrdiff_t>(at));
  for (size_t i = at; i < a->keys.size(); ++i) a->index[a->keys[i].name] = i;
  if (a->keys.empty()) EraseApp(app);
}

void Store::EraseApp(std::string_view app) {
  const auto it = index_.find(app);
  if (it == index_.end()) return;
  apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
}

void Store::Reindex() {
  index_.clear();
  for (size_t i = 0; i < apps_.size(); ++i) index_.emplace(apps_[i].name, i);
}

Document::Document(std::string_view text) {
  lines_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // A line end at the very end opens no further line. Text ends each line, so a last line that
  // came without its end gets one when written.
  for (size_t pos = 0; pos < text.size();) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    lines_.emplace_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  std::optional<std::string> app;
  size_t header = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = Trimmed(lines_[i]);
    if (line.empty() || line[0] == ';') continue;
    if (IsHeader(line)) {
      app = HeaderName(line);  // keys under a broken header are left where they stand
      header = i;
      continue;
    }
    if (!app) continue;
    if (auto e = KeyLine(line)) AddLine(*app, e->key, std::move(e->value), i, header);
  }
}

std::string Document::Text() const {
  size_t size = 0;
  for (const std::string& l : lines_) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (const std::string& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

void Document::AddLine(std::string_view app, std::string_view key, std::vector<uint8_t> value, size_t line,
                       size_t header) {
  App* a = &store_.AppFor(app);
  const auto [at, fresh] = a->index.try_emplace(std::string(key), a->keys.size());
  if (fresh) {
    a->keys.push_back(Key{std::string(key), std::move(value), line, {}});
  } else {
    Key& k = a->keys[at->second];
    k.earlier.push_back(k.line);
    k.line = line;
    k.value = std::move(value);
  }
  std::vector<size_t>& headers = a->headers;
  // Headers stay sorted and without repeats, as the search in Set needs. Past this test the last
  // header is not below the new one, so lower_bound finds an element to read.
  if (headers.empty() || headers.back() < header) {
    headers.push_back(header);
  } else if (const auto h = std::lower_bound(headers.begin(), headers.end(), header); *h != header) {
    headers.insert(h, header);
  }
}

void Document::Insert(size_t at, std::string line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  ForEachLineRef(store_.apps_, [at](size_t& l) {
    if (l >= at) ++l;
  });
}

void Document::RemoveLines(const std::vector<size_t>& lines) {
  std::vector<size_t> gone = lines;
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  if (gone.empty()) return;
  size_t out = 0;
  for (size_t i = 0, g = 0; i < lines_.size(); ++i) {
    if (g < gone.size() && gone[g] == i) {
      ++g;
      continue;
    }
    if (out != i) lines_[out] = std::move(lines_[i]);
    ++out;
  }
  lines_.resize(out);
  // Each number falls by the count of removed lines before it: with 2 and 5 gone, 4 becomes 3 and
  // 7 becomes 5. The store must have let go of the removed lines by now.
  ForEachLineRef(store_.apps_, [&](size_t& l) {
    l -= static_cast<size_t>(std::lower_bound(gone.begin(), gone.end(), l) - gone.begin());
  });
}

void Document::DropKeyLines(const Key& k, std::vector<size_t>& gone) const {
  // The repeats go too, since an earlier line left behind would set the key again at the next
  // reading.
  gone.push_back(k.line);
  gone.insert(gone.end(), k.earlier.begin(), k.earlier.end());
}

// A section left with nothing but blank lines goes, header and blank lines with it; one with
// other lines under it stays, so that they keep their place. Gives the headers that go.
std::vector<size_t> Document::DropEmptySections(const App& a, std::vector<size_t>& gone) const {
  std::vector<size_t> sorted = gone, dropped;
  std::sort(sorted.begin(), sorted.end());
  for (size_t h : a.headers) {
    std::vector<size_t> blanks;
    bool empty = true;
    // The section ends at the next line that starts with a bracket, broken or not. A comment, a
    // line that does not parse or a key that stays ends the walk with empty false.
    for (size_t i = h + 1; i < lines_.size() && !IsHeader(Trimmed(lines_[i])) && empty; ++i) {
      if (Trimmed(lines_[i]).empty()) blanks.push_back(i);
      else empty = std::binary_search(sorted.begin(), sorted.end(), i);
    }
    if (!empty) continue;
    dropped.push_back(h);
    gone.push_back(h);
    gone.insert(gone.end(), blanks.begin(), blanks.end());
  }
  return dropped;
}

void Document::Set(std::string_view app, std::string_view key, const std::vector<uint8_t>& value) {
  std::string line = FormatLine(key, value);
  if (Key* k = store_.FindKeyMutable(app, key)) {
    lines_[k->line] = std::move(line);
    k->value = value;
    return;
  }
  if (const App* a = store_.Find(app)) {
    // After the application's last key, in the section that holds it.
    size_t last = 0;
    for (const Key& k : a->keys) last = std::max(last, k.line);
    // The last header before that line: with headers 0 and 10 and last 7, it is 0. Standing before
    // the insertion, it is not shifted by it.
    const size_t header = *std::prev(std::upper_bound(a->headers.begin(), a->headers.end(), last));
    Insert(last + 1, std::move(line));
    AddLine(app, key, value, last + 1, header);
    return;
  }
  if (lines_.empty()) lines_.emplace_back("; Orvane profile. Lines are key=text, or key:hex=bytes for other data.");
  if (!Trimmed(lines_.back()).empty()) lines_.emplace_back();
  const size_t header = lines_.size();
  lines_.push_back("[" + Escape(app, true) + "]");
  lines_.push_back(std::move(line));
  AddLine(app, key, value, header + 1, header);
}

void Document::Erase(std::string_view app, std::string_view key) {
  const Key* k = store_.FindKey(app, key);
  if (!k) return;
  std::vector<size_t> gone;
  DropKeyLines(*k, gone);
  // This reads the application's headers, so it comes before the store forgets the key, and
  // perhaps the application with it. The dropped headers then leave the list before RemoveLines
  // shifts the numbers.
  const std::vector<size_t> dropped = DropEmptySections(*store_.Find(app), gone);
  store_.Erase(app, key);
  if (App* a = store_.FindMutable(app))
    std::erase_if(a->headers, [&](size_t h) { return std::find(dropped.begin(), dropped.end(), h) != dropped.end(); });
  RemoveLines(gone);
}

void Document::EraseApp(std::string_view app) {
  const App* a = store_.Find(app);
  if (!a) return;
  std::vector<size_t> gone;
  for (const Key& k : a->keys) DropKeyLines(k, gone);
  // Other lines may keep a header in the text; with no key under it, reading again gives no
  // application.
  DropEmptySections(*a, gone);
  store_.EraseApp(app);
  RemoveLines(gone);
}

}  // namespace pm::prf
