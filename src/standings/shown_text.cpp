#include "standings/shown_text.h"

#include <cstdint>

namespace ranker {
namespace {

// The length of the valid UTF-8 sequence at the start of `bytes` (shortest
// form, no surrogates, at most U+10FFFF) and its code point; 0 when there
// is none.
std::size_t utf8Sequence(std::string_view bytes, char32_t& codePoint) {
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length;
  char32_t min;
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, min = 0x80, codePoint = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, min = 0x800, codePoint = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, min = 0x10000, codePoint = b0 & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Each character that may be shown as it is; `replace` for each control
// character, given its bytes, and for each byte that is not UTF-8.
template <class Replace>
std::string shown(std::string_view bytes, Replace replace) {
  std::string out;
  while (!bytes.empty()) {
    char32_t c = 0;
    const std::size_t length = utf8Sequence(bytes, c);
    if (length == 0 || isControl(c)) {
      const std::size_t taken = length == 0 ? 1 : length;
      replace(out, bytes.substr(0, taken));
      bytes.remove_prefix(taken);
    } else {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

std::string terminalSafe(std::string_view bytes) {
  return shown(bytes, [](std::string& out, std::string_view character) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : character) {
      const auto b = static_cast<std::uint8_t>(c);
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
    }
  });
}

std::string pageSafe(std::string_view bytes) {
  return shown(bytes, [](std::string& out, std::string_view) { out += "\uFFFD"; });
}

}  // namespace ranker
