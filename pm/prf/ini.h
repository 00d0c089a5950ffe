// The profile's text form: "[application]" sections of "key=text" lines, or "key:hex=..." for data
// that is not one NUL-terminated text. Names and texts escape "\", control bytes and the
// characters that would end them as \xHH. A line that does not read back is skipped, so a damaged
// file gives whatever of it is sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::prf {

struct App {
  std::string name;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> keys;  // in the order written
};

struct Store {
  std::vector<App> apps;

  App* Find(std::string_view app);
  const App* Find(std::string_view app) const;
  const std::vector<uint8_t>* Value(std::string_view app, std::string_view key) const;
  void Set(std::string_view app, std::string_view key, std::vector<uint8_t> value);
  void Erase(std::string_view app, std::string_view key);
  void EraseApp(std::string_view app);
};

Store ParseIni(std::string_view text);
std::string FormatIni(const Store& store);

}  // namespace pm::prf
