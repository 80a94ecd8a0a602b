#include <algorithm>
#include <cstdint>
#include <string>

#include "standings/entry_texts.h"
#include "standings/formats.h"
#include "standings/glyph_text.h"
#include "standings/utc_time.h"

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

// U+2605 BLACK STAR, the one way stars are shown: a star row's stars and
// the asterisks of the ladder's "General *" to "General ****" alike.
constexpr std::string_view kStar = "\u2605";
// A longer run is shown as one star and its count: "★×200".
constexpr std::uint32_t kMostStarsDrawn = 10;

// Names keep their spaces (pre-wrap) and break only between words; a word
// longer than kLongWord characters (a name a phone cannot show whole) and a
// run of stars may break anywhere, "★×200" where it must but not in its
// count, and a number never, so that the table stays as wide as the screen. Up to 30rem
// (480 CSS pixels: every phone held upright) the text is a little smaller
// and the gaps narrower, so that a row of 8-digit points and a 7-digit star
// count fits 320 pixels, the narrowest width pages are made for. Every text
// has a contrast of at least 4.5:1 on its background, in the light scheme
// and the dark one.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>)";

constexpr std::string_view kStyle = R"(</title>
<style>
body { font-family: system-ui, sans-serif; margin: 1rem; color: #1a1a1a; background: #ffffff; }
h1 { font-size: 1.5rem; overflow-wrap: break-word; }
p.date, caption { color: #595959; text-align: left; }
table { border-collapse: collapse; width: 100%; max-width: 48rem; }
th, td { padding: 0.3rem 0.5rem; border-bottom: 1px solid #767676; text-align: left; vertical-align: top; }
td { overflow-wrap: normal; word-break: normal; hyphens: none; }
td.name { white-space: pre-wrap; }
th.place, td.place, th.points, td.points { text-align: right; white-space: nowrap; }
.long, .stars { overflow-wrap: anywhere; }
.count { white-space: nowrap; }
.stars { color: #7a5600; }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
@media (max-width: 30rem) {
  body { margin: 0.5rem; }
  table { font-size: 0.875rem; }
  th { font-size: 0.75rem; }
  th, td { padding: 0.3rem 0.1875rem; }
  th:first-child, td:first-child { padding-left: 0; }
  th:last-child, td:last-child { padding-right: 0; }
}
@media (prefers-color-scheme: dark) {
  body { color: #e8e8e8; background: #121212; }
  p.date, caption { color: #b0b0b0; }
  th, td { border-bottom-color: #8a8a8a; }
  .stars { color: #f2c94c; }
}
@media print {
  body { color: #000000; background: #ffffff; margin: 0; }
  p.date, caption, .stars { color: #000000; }
  th, td { border-bottom-color: #000000; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
</style>
</head>
<body>
<h1>)";

// "2026-12-26T05:14:24Z" for the machine, "2026-12-26 05:14 UTC" for people.
void appendTime(ChunkedOutput& out, std::int64_t seconds) {
  const std::optional<UtcTime> utc = utcTimeOf(seconds);
  if (!utc) return;
  const auto twoDigits = [](int n) {
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  const std::string date = std::to_string(utc->year) + "-" + twoDigits(utc->month) + "-" + twoDigits(utc->day);
  const std::string minute = twoDigits(utc->hour) + ":" + twoDigits(utc->minute);
  const std::string machine = date + "T" + minute + ":" + twoDigits(utc->second) + "Z";
  const std::string shown = date + " " + minute + " UTC";
  out += "<p class=\"date\">Standings of <time datetime=\"";
  out += machine;
  out += "\">";
  out += shown;
  out += "</time></p>\n";
}

void head(ChunkedOutput& out, const StandingsHead& h) {
  out += kHead;
  appendEscaped(out, h.title);
  out += kStyle;
  appendEscaped(out, h.title);
  out += "</h1>\n";
  if (h.winnersModified) appendTime(out, *h.winnersModified);
  out += "<table>\n<caption>";
  out += h.sortedByPoints ? "By points, the leader first; " : "In the order of the winners file; ";
  out += shortestNumber(h.pointsPerRank);
  out += " points per rank</caption>\n<thead><tr><th scope=\"col\" class=\"place\">";
  out += h.sortedByPoints ? "Place" : "Entry";
  out +=
      "</th><th scope=\"col\">Name</th><th scope=\"col\" class=\"points\">Points</th><th "
      "scope=\"col\">Title</th></tr></thead>\n"
      "<tbody>\n";
}

// The title's words and its stars, drawn as stars that a screen reader
// skips; where the words do not say how many ("General **"), a hidden text
// does: "General ★★" read as "General, 2 stars".
void appendTitle(ChunkedOutput& out, const Standing& s) {
  std::string title = titleText(s);
  std::uint32_t stars = s.stars;
  bool countInWords = true;
  if (!s.starRow) {
    // "Major General **": the words, a space, the stars.
    const std::size_t starsFrom = title.find_last_not_of('*') + 1;
    stars = static_cast<std::uint32_t>(title.size() - starsFrom);
    title.resize(stars > 0 ? starsFrom - 1 : starsFrom);
    countInWords = false;
  }
  appendEscaped(out, title);
  if (stars == 0) return;
  if (stars <= kMostStarsDrawn) {
    out += " <span class=\"stars\" aria-hidden=\"true\">";
    for (std::uint32_t i = 0; i < stars; ++i) out += kStar;
  } else {
    // The run's line may break anywhere where it must, but never inside
    // the count.
    out += " <span class=\"stars\" aria-hidden=\"true\">";
    out += kStar;
    out += "\u00D7<span class=\"count\">";
    out += std::to_string(stars);
    out += "</span>";
  }
  out += "</span>";
  if (!countInWords) {
    out += "<span class=\"hidden\">, ";
    out += std::to_string(stars);
    out += stars == 1 ? " star" : " stars";
    out += "</span>";
  }
}

// A name's words, each longer than kLongWord characters in a span that may
// break anywhere: "Sable" -> "Sable", "x" * 20 -> <span class="long">x...x</span>.
constexpr std::size_t kLongWord = 16;

void appendName(ChunkedOutput& out, std::string_view name) {
  while (!name.empty()) {
    const std::size_t blanks = std::min(name.find_first_not_of(' '), name.size());
    out += name.substr(0, blanks);
    name.remove_prefix(blanks);
    const std::string_view word = name.substr(0, name.find(' '));
    name.remove_prefix(word.size());
    // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
    const auto characters = static_cast<std::size_t>(
        std::count_if(word.begin(), word.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (characters > kLongWord) out += "<span class=\"long\">";
    appendEscaped(out, word);
    if (characters > kLongWord) out += "</span>";
  }
}

void entry(ChunkedOutput& out, const StandingEntry& e) {
  out += "<tr><td class=\"place\">";
  out += std::to_string(e.place > 0 ? e.place : e.position);
  out += "</td><td class=\"name\">";
  std::string name;
  appendGlyphText(name, e.nameBytes);
  appendName(out, name);
  out += "</td><td class=\"points\">";
  appendEscaped(out, pointsText(e.standing));
  out += "</td><td class=\"title\">";
  appendTitle(out, e.standing);
  out += "</td></tr>\n";
}

void tail(ChunkedOutput& out) { out += "</tbody>\n</table>\n</body>\n</html>\n"; }

}  // namespace

const StandingsFormat kHtmlFormat{"html", head, entry, tail, true};

}  // namespace ranker
