// A string variable of the program that is assigned a field per record:
// its bytes, replaced whole, copied without a call where they are short.
// The storage only grows, so that after the first records an assignment
// never allocates.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "bytes/byte_copy.h"

namespace ranker {

class TextVariable {
 public:
  TextVariable() = default;
  TextVariable(const TextVariable& other) { assign(other.view()); }
  TextVariable& operator=(const TextVariable& other) {
    assign(other.view());
    return *this;
  }
  TextVariable& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  std::string_view view() const { return {bytes_.get(), size_}; }
  operator std::string_view() const { return view(); }
  bool operator==(std::string_view text) const { return view() == text; }

  // REQUIRES: `text` does not lie in this variable. Throws std::bad_alloc
  // when more storage cannot be had; the variable is then as it was.
  void assign(std::string_view text) {
    if (text.size() > capacity_) grow(text.size());
    copyBytes(bytes_.get(), text.data(), text.size());
    size_ = text.size();
  }

 private:
  void grow(std::size_t size) {
    const std::size_t capacity = size > 2 * capacity_ ? size : 2 * capacity_;
    bytes_ = std::make_unique_for_overwrite<char[]>(capacity);  // the old bytes are replaced anyway
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace ranker
