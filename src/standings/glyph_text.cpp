#include "standings/glyph_text.h"

#include "console/cp437.h"

namespace ranker {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // The code page's glyphs all lie in the Basic Multilingual Plane.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void appendGlyphText(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) appendUtf8(out, kCp437Glyphs[static_cast<unsigned char>(byte)]);
}

}  // namespace ranker
