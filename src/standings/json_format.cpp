/*
 * Writes the standings as one JSON object with a line for each player. The head opens the object
 * and its array, each entry adds a player, and the tail closes both, so the text parses only when
 * they run in that order.
 */
#include "standings/entry_texts.h"
#include "standings/formats.h"
#include "standings/glyph_text.h"

namespace ranker {
namespace {

// A JSON string of UTF-8 text without control characters.
void appendString(ChunkedOutput& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// The unsigned cast keeps bytes from 0x80 up from giving a negative index: 0x82 becomes "82".
void appendHex(ChunkedOutput& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
}

void head(ChunkedOutput& out, const StandingsHead& head) {
  out += "{\"pointsPerRank\":";
  out += shortestNumber(head.pointsPerRank);
  out += ",\"players\":[";
}

void entry(ChunkedOutput& out, const StandingEntry& e) {
  const Standing& s = e.standing;
  // The comma goes before a player rather than after, since JSON forbids one behind the last.
  if (e.shown > 1) out += ',';
  out += "\n{\"name\":";
  std::string name;
  appendGlyphText(name, e.nameBytes);
  appendString(out, name);
  out += ",\"nameBytes\":\"";
  appendHex(out, e.nameBytes);
  out += "\",\"points\":";
  // Written without quotation marks, so a value that is not finite becomes JSON's null.
  out += shortestNumber(s.points);
  out += ",\"pointsText\":";
  appendString(out, pointsText(s));
  out += ",\"rank\":";
  out += shortestNumber(s.rank);
  out += ",\"title\":";
  appendString(out, titleText(s));
  out += ",\"stars\":";
  out += std::to_string(s.stars);
  if (e.place > 0) {
    out += ",\"place\":";
    out += std::to_string(e.place);
    out += ",\"entry\":";
    out += std::to_string(e.position);
  }
  out += '}';
}

void tail(ChunkedOutput& out) { out += "\n]}\n"; }

}  // namespace

const StandingsFormat kJsonFormat{"json", head, entry, tail, true};

}  // namespace ranker
