#include "standings/entry_texts.h"
#include "standings/formats.h"
#include "standings/glyph_text.h"

namespace ranker {
namespace {

// A text field as RFC 4180 has it: quoted when it holds a comma or a
// quotation mark (names never hold a line end), its quotation marks
// doubled. A text that a spreadsheet would take for a formula (its first
// character other than a space is =, +, -, @, a tab or a CR: spreadsheets
// may trim the spaces on import) gets a leading apostrophe, the form in
// which spreadsheets show it as text: "=1+2" -> "'=1+2", " =1" -> "' =1".
void appendTextField(ChunkedOutput& out, std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  const bool formula =
      first != std::string_view::npos && std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
  if (text.find_first_of(",\"") == std::string_view::npos) {
    if (formula) out += '\'';
    out += text;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void head(ChunkedOutput& out, const StandingsHead& head) {
  out += head.sortedByPoints ? "name,points,pointsText,rank,title,stars,place,entry\n"
                             : "name,points,pointsText,rank,title,stars\n";
}

void entry(ChunkedOutput& out, const StandingEntry& e) {
  const Standing& s = e.standing;
  std::string name;
  appendGlyphText(name, e.nameBytes);
  appendTextField(out, name);
  out += ',';
  out += shortestNumber(s.points);
  out += ',';
  out += pointsText(s);
  out += ',';
  out += shortestNumber(s.rank);
  out += ',';
  appendTextField(out, titleText(s));
  out += ',';
  out += std::to_string(s.stars);
  if (e.place > 0) {
    out += ',';
    out += std::to_string(e.place);
    out += ',';
    out += std::to_string(e.position);
  }
  out += '\n';
}

void tail(ChunkedOutput&) {}

}  // namespace

const StandingsFormat kCsvFormat{"csv", head, entry, tail, false};

}  // namespace ranker
