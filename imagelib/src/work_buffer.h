// Per-call working storage of the library operations: taken from _getmem and given back with
// _freemem when the owner goes out of scope. Allocation failure leaves the buffer empty so that
// callers can turn it into TOV_ERR_NOMEMORY without exceptions.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "tov/image.h"

template <typename T>
class TovWorkBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TovWorkBuffer() = default;
  TovWorkBuffer(const TovWorkBuffer&) = delete;
  TovWorkBuffer& operator=(const TovWorkBuffer&) = delete;
  TovWorkBuffer(TovWorkBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  TovWorkBuffer& operator=(TovWorkBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~TovWorkBuffer() { Release(); }

  // Replaces the contents by count elements, zeroed when asked; false when out of memory.
  bool Allocate(size_t count, bool zero = false) {
    Release();
    if (count > std::numeric_limits<size_t>::max() / sizeof(T)) return false;
    data_ = static_cast<T*>(_getmem(count * sizeof(T)));
    if (!data_) return false;
    size_ = count;
    if (zero) std::memset(static_cast<void*>(data_), 0, count * sizeof(T));
    return true;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  void Release() {
    if (data_) _freemem(data_);
    data_ = nullptr;
    size_ = 0;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
};
