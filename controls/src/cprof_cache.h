// The settings service's cache: entries of key and value in the order first stored, accounted as
// the "key=value" NUL-ended entries of a block of KS_PROF_CACHE_BYTES ended by an empty entry.
// Keys match without regard to case and keep the case they were first stored in. Nothing is ever
// evicted, except that a value that no longer fits removes its key's old entry, so reads of it go
// to the profile rather than finding the stale value.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

namespace ks::prof {

class Cache {
 public:
  explicit Cache(size_t bytes) : bytes_(bytes) {}
  // The value, valid until the entry is next changed; null when the key is not cached.
  const char* Find(std::string_view key) const;
  // True when the cache holds the value afterwards.
  bool Put(std::string_view key, std::string_view value);
  // Bytes the entries take, the terminating empty entry not counted.
  size_t Used() const { return end_; }

 private:
  struct Entry {
    std::string key, value;
  };
  static size_t Size(const Entry& e) { return e.key.size() + e.value.size() + 2; }
  std::list<Entry>::iterator Lookup(std::string_view key);
  std::list<Entry>::const_iterator Lookup(std::string_view key) const;

  size_t bytes_;
  size_t end_ = 0;  // where the terminating empty entry lies
  std::list<Entry> entries_;
};

}  // namespace ks::prof
