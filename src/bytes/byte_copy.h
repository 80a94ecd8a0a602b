// A copy of a few bytes without a call: the short texts of a record (a
// name, a number, a title) are copied many times a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ranker {

// Copies `n` bytes from `from` to `to` (ranges that do not overlap): up to
// 32 as two overlapping loads and stores, which never touch a byte outside
// either range.
[[gnu::always_inline]] inline void copyBytes(char* to, const char* from, size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else if (n <= 32) {
    char head[16], tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace ranker
