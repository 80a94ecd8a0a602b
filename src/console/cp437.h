// The glyphs of code page 437: what each of the 256 byte values looks like on the display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ranker {

// Unicode code point of the glyph of each byte. 0x00 and 0xFF show as blank
// cells; 0x01-0x1F and 0x7F have pictures of their own (0x01 is U+263A).
extern const std::array<char32_t, 256> kCp437Glyphs;

// The glyph of `byte` in UTF-8: 1 to 3 bytes into `out`, how many returned.
// glyphUtf8(0x01, out) writes E2 98 BA (U+263A) and returns 3.
std::size_t glyphUtf8(std::uint8_t byte, char out[3]);

}  // namespace ranker
