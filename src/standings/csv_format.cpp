#include "standings/entry_texts.h"
#include "standings/formats.h"
#include "standings/glyph_text.h"

namespace ranker {
namespace {

// A field as RFC 4180 has it: quoted when it holds a comma or a quotation
// mark (names never hold a line end), its quotation marks doubled.
void appendField(ChunkedOutput& out, std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void head(ChunkedOutput& out, float) { out += "name,points,pointsText,rank,title,stars\n"; }

void entry(ChunkedOutput& out, const StandingEntry& e) {
  const Standing& s = e.standing;
  std::string name;
  appendGlyphText(name, e.nameBytes);
  appendField(out, name);
  out += ',';
  out += shortestNumber(s.points);
  out += ',';
  out += pointsText(s);
  out += ',';
  out += shortestNumber(s.rank);
  out += ',';
  out += titleText(s);
  out += ',';
  out += std::to_string(s.stars);
  out += '\n';
}

void tail(ChunkedOutput&) {}

}  // namespace

const StandingsFormat kCsvFormat{"csv", head, entry, tail, false};

}  // namespace ranker
