#include "standings/entry_texts.h"
#include "standings/formats.h"
#include "standings/glyph_text.h"

namespace ranker {
namespace {

// Text for an element's content or a quoted attribute.
void appendEscaped(ChunkedOutput& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// U+2605 BLACK STAR, one per star of a star row.
constexpr std::string_view kStar = "\u2605";

// Names keep their spaces (pre-wrap); long names and long runs of stars
// wrap inside their cells, so the table fits a phone's width.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Standings</title>
<style>
body { font-family: system-ui, sans-serif; margin: 1rem; }
table { border-collapse: collapse; width: 100%; max-width: 48rem; }
th, td { padding: 0.3rem 0.5rem; border-bottom: 1px solid #ccc; text-align: left; vertical-align: top; }
td { overflow-wrap: anywhere; }
td.name { white-space: pre-wrap; }
td.position, td.points { text-align: right; white-space: nowrap; }
.stars { color: #b8860b; }
</style>
</head>
<body>
<h1>Standings</h1>
<table>
<caption>)";

void head(ChunkedOutput& out, const StandingsHead& h) {
  out += kHead;
  out += shortestNumber(h.pointsPerRank);
  out +=
      " points per rank</caption>\n"
      "<thead><tr><th>#</th><th>Name</th><th>Points</th><th>Title</th></tr></thead>\n"
      "<tbody>\n";
}

void entry(ChunkedOutput& out, const StandingEntry& e) {
  const Standing& s = e.standing;
  out += "<tr><td class=\"position\">";
  out += std::to_string(e.position);
  out += "</td><td class=\"name\">";
  std::string name;
  appendGlyphText(name, e.nameBytes);
  appendEscaped(out, name);
  out += "</td><td class=\"points\">";
  appendEscaped(out, pointsText(s));
  out += "</td><td class=\"title\">";
  appendEscaped(out, titleText(s));
  if (s.stars > 0) {
    out += " <span class=\"stars\">";
    for (std::uint32_t i = 0; i < s.stars; ++i) out += kStar;
    out += "</span>";
  }
  out += "</td></tr>\n";
}

void tail(ChunkedOutput& out) { out += "</tbody>\n</table>\n</body>\n</html>\n"; }

}  // namespace

const StandingsFormat kHtmlFormat{"html", head, entry, tail, true};

}  // namespace ranker
