/*
 * Holds key and value pairs in a linked list while counting the bytes they would fill in a block.
 * Reading and storing share one linear, case-blind search. Each change to the list adjusts end_ as
 * well, which keeps it the sum of the entries' sizes.
 */
#include "cprof_cache.h"

#include <algorithm>

namespace ks::prof {
namespace {

bool SameKey(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::list<Cache::Entry>::iterator Cache::Lookup(std::string_view key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return SameKey(e.key, key); });
}
std::list<Cache::Entry>::const_iterator Cache::Lookup(std::string_view key) const {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return SameKey(e.key, key); });
}

const char* Cache::Find(std::string_view key) const {
  auto it = Lookup(key);
  return it == entries_.end() ? nullptr : it->value.c_str();
}

bool Cache::Put(std::string_view key, std::string_view value) {
  auto it = Lookup(key);
  if (it != entries_.end()) {
    if (it->value == value) return true;
    const size_t newEnd = end_ - it->value.size() + value.size();
    if (newEnd < bytes_) {
      it->value.assign(value);
      end_ = newEnd;
      return true;
    }
    // The size is taken first, because erasing the entry ends the iterator.
    end_ -= Size(*it);
    entries_.erase(it);
    return false;
  }
  const size_t need = key.size() + value.size() + 2;
  // The sum must stay below bytes_, leaving a byte for the closing empty entry: with bytes_ at 10,
  // a one-character key takes at most a six-character value (1 + 6 + 2 = 9).
  if (end_ + need >= bytes_) return false;
  entries_.push_back({std::string(key), std::string(value)});
  end_ += need;
  return true;
}

}  // namespace ks::prof
