// Letter case of ASCII text, independent of any locale: the number grammar
// and the file-name lookup compare letters this way.
#pragma once

#include <string_view>

namespace ranker {

// 'a'..'z' as 'A'..'Z'; every other byte as it is.
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace ranker
