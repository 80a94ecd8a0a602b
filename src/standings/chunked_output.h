// Where a format writes: bytes gathered and handed on in chunks, so that
// memory stays small however long a row is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ranker {

class ChunkedOutput {
 public:
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  // Takes a chunk; throws to end the writing.
  using HandOn = std::function<void(std::string_view bytes)>;

  explicit ChunkedOutput(HandOn handOn) : handOn_(std::move(handOn)) { bytes_.reserve(kChunkBytes + 64); }

  ChunkedOutput& operator+=(std::string_view text) {
    bytes_.append(text);
    if (bytes_.size() >= kChunkBytes) flush();
    return *this;
  }
  ChunkedOutput& operator+=(char c) { return *this += std::string_view(&c, 1); }

  // Hands on what has been gathered.
  void flush() {
    if (bytes_.empty()) return;
    handOn_(bytes_);
    bytes_.clear();
  }

 private:
  HandOn handOn_;
  std::string bytes_;
};

}  // namespace ranker
