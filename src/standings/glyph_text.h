// A name's bytes as text: each byte shown as its code page 437 glyph, as the
// display shows it, written in UTF-8. No byte becomes a control character.
#pragma once

#include <string>
#include <string_view>

namespace ranker {

// Appends the UTF-8 of each byte's glyph. "A\x01\x82" -> "A\u263A\u00E9".
void appendGlyphText(std::string& out, std::string_view bytes);

}  // namespace ranker
