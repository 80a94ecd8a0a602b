/*
 * Appends glyphs byte by byte through a three-byte buffer, enough for BMP characters in UTF-8.
 */
#include "standings/glyph_text.h"

#include "console/cp437.h"

namespace ranker {

void appendGlyphText(std::string& out, std::string_view bytes) {
  char glyph[3];
  for (const char byte : bytes) out.append(glyph, glyphUtf8(static_cast<std::uint8_t>(byte), glyph));
}

}  // namespace ranker
