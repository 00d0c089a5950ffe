// The profile's text form: "[application]" sections of "key=text" lines, or "key:hex=..." for data
// that is not one NUL-terminated text. Names and texts escape "\", control bytes and the
// characters that would end them as \xHH. A line that does not read back is ignored when reading
// and kept as it stands when writing, so that nothing a person or another program put into the
// file is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pm::prf {

// Names are looked up without copying them.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

struct Key {
  std::string name;
  std::vector<uint8_t> value;
  // The file's lines that set it (Document only): the last one counts, earlier ones are repeats.
  size_t line = 0;
  std::vector<size_t> earlier;
};

struct App {
  std::string name;
  std::vector<Key> keys;  // in the order first written
  NameIndex index;  // name -> place in keys
  std::vector<size_t> headers;  // Document only: the section headers its keys stand under
};

// Applications and keys, found by name in constant time. An application lives only while it has
// keys.
class Store {
 public:
  const std::vector<App>& Apps() const { return apps_; }
  const App* Find(std::string_view app) const;
  const Key* FindKey(std::string_view app, std::string_view key) const;
  const std::vector<uint8_t>* Value(std::string_view app, std::string_view key) const;
  void Set(std::string_view app, std::string_view key, std::vector<uint8_t> value);
  void Erase(std::string_view app, std::string_view key);
  void EraseApp(std::string_view app);

 private:
  friend class Document;
  App* FindMutable(std::string_view app);
  Key* FindKeyMutable(std::string_view app, std::string_view key);
  App& AppFor(std::string_view app);  // made when missing
  Key& Add(std::string_view app, std::string_view key, std::vector<uint8_t> value);
  void Reindex();

  std::vector<App> apps_;
  NameIndex index_;
};

// A profile file: its lines as they stand and what its sound lines say. Each change edits only
// the lines of the keys it touches; what the document holds afterwards is what reading its text
// again gives.
class Document {
 public:
  Document() = default;
  explicit Document(std::string_view text);

  const Store& Values() const { return store_; }
  std::string Text() const;

  void Set(std::string_view app, std::string_view key, const std::vector<uint8_t>& value);
  void Erase(std::string_view app, std::string_view key);
  void EraseApp(std::string_view app);

 private:
  void AddLine(std::string_view app, std::string_view key, std::vector<uint8_t> value, size_t line, size_t header);
  void Insert(size_t at, std::string line);
  void RemoveLines(const std::vector<size_t>& lines);
  void DropKeyLines(const Key& k, std::vector<size_t>& gone) const;
  std::vector<size_t> DropEmptySections(const App& a, std::vector<size_t>& gone) const;

  std::vector<std::string> lines_;  // without their line ends
  Store store_;
};

}  // namespace pm::prf
