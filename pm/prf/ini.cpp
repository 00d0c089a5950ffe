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

}  // namespace

App* Store::Find(std::string_view app) {
  for (App& a : apps)
    if (a.name == app) return &a;
  return nullptr;
}

const App* Store::Find(std::string_view app) const { return const_cast<Store*>(this)->Find(app); }

const std::vector<uint8_t>* Store::Value(std::string_view app, std::string_view key) const {
  const App* a = Find(app);
  if (!a) return nullptr;
  for (const auto& [k, v] : a->keys)
    if (k == key) return &v;
  return nullptr;
}

void Store::Set(std::string_view app, std::string_view key, std::vector<uint8_t> value) {
  App* a = Find(app);
  if (!a) {
    apps.push_back(App{std::string(app), {}});
    a = &apps.back();
  }
  for (auto& [k, v] : a->keys) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  a->keys.emplace_back(std::string(key), std::move(value));
}

void Store::Erase(std::string_view app, std::string_view key) {
  App* a = Find(app);
  if (!a) return;
  std::erase_if(a->keys, [&](const auto& kv) { return kv.first == key; });
  if (a->keys.empty()) EraseApp(app);  // an application lives only while it has keys
}

void Store::EraseApp(std::string_view app) {
  std::erase_if(apps, [&](const App& a) { return a.name == app; });
}

Store ParseIni(std::string_view text) {
  Store store;
  std::optional<std::string> app;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      app.reset();
      if (line.size() >= 2 && line.back() == ']') {
        auto name = Unescape(line.substr(1, line.size() - 2));
        if (name && !name->empty()) app = std::move(*name);
      }
      continue;  // keys under a broken section header are skipped with it
    }
    if (!app) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string_view name = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    const bool hex = name.size() > 4 && name.substr(name.size() - 4) == ":hex";
    if (hex) name.remove_suffix(4);
    auto key = Unescape(name);
    if (!key || key->empty()) continue;
    std::optional<std::vector<uint8_t>> data;
    if (hex) {
      data = FromHex(value);
    } else if (auto t = Unescape(value)) {
      data = std::vector<uint8_t>(t->begin(), t->end());
      data->push_back(0);
    }
    if (data) store.Set(*app, *key, std::move(*data));
  }
  return store;
}

std::string FormatIni(const Store& store) {
  std::string out = "; Orvane profile. Lines are key=text, or key:hex=bytes for other data.\n";
  for (const App& a : store.apps) {
    if (a.keys.empty()) continue;
    out += "\n[" + Escape(a.name, true) + "]\n";
    for (const auto& [k, v] : a.keys) {
      if (IsText(v)) {
        out += Escape(k, true) + "=" +
               Escape(std::string_view(reinterpret_cast<const char*>(v.data()), v.size() - 1), false) + "\n";
      } else {
        out += Escape(k, true) + ":hex=";
        for (uint8_t b : v) {
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
        out += "\n";
      }
    }
  }
  return out;
}

}  // namespace pm::prf
