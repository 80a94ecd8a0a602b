// The bytes the printer gathers before it hands them to the sink: a plain
// growable array whose appends stay inline, since a report appends a few
// short pieces for every row.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "bytes/byte_copy.h"

namespace ranker {

class ByteBuffer {
 public:
  std::string_view view() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void reserve(size_t capacity) {
    if (capacity > capacity_) reallocate(capacity);
  }

  void append(std::string_view bytes) {
    const size_t n = bytes.size();
    if (n > 16) return appendLong(bytes);
    if (n > capacity_ - size_) reallocate(grownCapacity(n));
    copyBytes(data_.get() + size_, bytes.data(), n);
    size_ += n;
  }
  void append(size_t count, char c) {
    if (count == 0) return;  // there may be no storage yet
    if (count > capacity_ - size_) reallocate(grownCapacity(count));
    std::memset(data_.get() + size_, c, count);
    size_ += count;
  }
  void push_back(char c) {
    if (size_ == capacity_) reallocate(grownCapacity(1));
    data_[size_++] = c;
  }
  ByteBuffer& operator+=(std::string_view bytes) {
    append(bytes);
    return *this;
  }

  // Room for `n` more bytes, to be written at the pointer returned and then
  // made part of the buffer with commit(). Bytes written past what is
  // committed, up to `n`, are simply not part of it.
  char* spare(size_t n) {
    if (n > capacity_ - size_) reallocate(grownCapacity(n));
    return data_.get() + size_;
  }
  // spare() of room reserved before. REQUIRES: the buffer holds room
  // (reserve) for what will be written there.
  char* reservedSpare() { return data_.get() + size_; }
  // REQUIRES: n is at most what the last spare() asked for, or the room
  // written after reservedSpare().
  void commit(size_t n) { size_ += n; }

 private:
  [[gnu::noinline]] void appendLong(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) reallocate(grownCapacity(bytes.size()));
    std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  size_t grownCapacity(size_t extra) const {
    const size_t needed = size_ + extra;
    return needed > 2 * capacity_ ? needed : 2 * capacity_;
  }
  void reallocate(size_t capacity) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace ranker
